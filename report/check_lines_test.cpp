#include "report/check_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/recording_sink.h"
#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

// REF - A - B, A isolated by the user: the check reaches it again and asks
// about it.
struct IsolatedByHand {
  testing::NetworkBuilder nb;
  testing::RecordingSink sink;
  int a = 0;
  IsolatedByHand() {
    const int ref = nb.Node("REF", 110), b = nb.Node("B", 110);
    a = nb.Node("A", 110);
    nb.Supply(ref, 1.02f);
    nb.Reference("REF");
    const int type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
    nb.TypedLine("RA", ref, a, type, 10);
    nb.TypedLine("AB", a, b, type, 10);
    nb.net().sink = &sink;
    nb.net().node(a).state = kNodeIsolated;
    nb.net().node(a).auto_isolated = 0;
  }
};

// Shown: the heading, then the question with its preset answer taken, on
// the screen channel. Not shown: no heading and no question; the preset
// answer is taken all the same.
TEST(CheckLines, TheHeadingThenTheQuestionWithItsPresetAnswer) {
  for (const int show : {1, 0}) {
    SCOPED_TRACE(show);
    IsolatedByHand g;
    CheckLines lines;
    CheckConnectivity(g.nb.net(), show, &lines);
    EXPECT_EQ(g.nb.net().node(g.a).state, kNodeIsolated);
    if (show == 0) {
      EXPECT_TRUE(g.sink.screen.empty());
      continue;
    }
    ASSERT_GE(g.sink.screen.size(), 2u);
    EXPECT_EQ(g.sink.screen[0], "                 ----- KONTROLA ZAPOJENI SITE -----");
    EXPECT_EQ(g.sink.screen[1], "PRIPOJIT MANUALNE ISOLOVANY UZEL A ? [NA] : N");
  }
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
