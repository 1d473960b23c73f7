#include "report/check_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/recording_sink.h"
#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

// A node the user isolated that the check reaches again: the heading, then
// the question with its preset answer taken, on the screen channel.
TEST(CheckLines, TheHeadingThenTheQuestionWithItsPresetAnswer) {
  testing::NetworkBuilder nb;
  testing::RecordingSink sink;
  const int ref = nb.Node("REF", 110), a = nb.Node("A", 110), b = nb.Node("B", 110);
  nb.Supply(ref, 1.02f);
  nb.Reference("REF");
  const int type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
  nb.TypedLine("RA", ref, a, type, 10);
  nb.TypedLine("AB", a, b, type, 10);
  Network& net = nb.net();
  net.sink = &sink;
  net.node(a).state = kNodeIsolated;
  net.node(a).auto_isolated = 0;
  CheckLines lines;
  CheckConnectivity(net, 1, &lines);
  EXPECT_EQ(net.node(a).state, kNodeIsolated);
  ASSERT_GE(sink.screen.size(), 2u);
  EXPECT_EQ(sink.screen[0], "                 ----- KONTROLA ZAPOJENI SITE -----");
  EXPECT_EQ(sink.screen[1], "PRIPOJIT MANUALNE ISOLOVANY UZEL A ? [NA] : N");
}

// Not shown, the check draws no heading and asks nothing; the question
// takes its preset answer all the same.
TEST(CheckLines, NothingWhenTheCheckIsNotShown) {
  testing::NetworkBuilder nb;
  testing::RecordingSink sink;
  const int ref = nb.Node("REF", 110), a = nb.Node("A", 110);
  nb.Supply(ref, 1.02f);
  nb.Reference("REF");
  nb.TypedLine("RA", ref, a, nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605), 10);
  Network& net = nb.net();
  net.sink = &sink;
  net.node(a).state = kNodeIsolated;
  net.node(a).auto_isolated = 0;
  CheckLines lines;
  CheckConnectivity(net, 0, &lines);
  EXPECT_EQ(net.node(a).state, kNodeIsolated);
  EXPECT_TRUE(sink.screen.empty());
}

TEST(CheckLines, OdpojShowsTheHeadingThenChangesAndTheQuestionInNodeOrder) {
  Network net;
  testing::RecordingSink sink;
  sink.log_on = false;
  net.sink = &sink;
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/ODPOJ.DAT";
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ReadBaseData(net, src);
  sink.report.clear();
  sink.screen.clear();
  CheckLines lines;
  CheckConnectivity(net, 1, &lines);
  const std::vector<std::string> want = {
      "                 ----- KONTROLA ZAPOJENI SITE -----",
      "  IZOLOVAN UZEL    : BELOVES",
      "PRIPOJIT MANUALNE ISOLOVANY UZEL STUDNICE ? [NA] : N",
      "  IZOLOVAN UZEL    : PROVODOV",
      "  IZOLOVAN UZEL    : RYZBURK",
      "  VYPNUTO VEDENI   : VZS"};
  EXPECT_EQ(sink.screen, want);
}

}  // namespace
}  // namespace sitcalc
