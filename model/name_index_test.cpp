#include "model/name_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sitcalc {
namespace {

// The index answers as the scan does while the table grows (names given
// twice, blank names, names that are not there), and again after the
// table was cut back and filled anew.
TEST(NameIndex, AnswersAsTheScanWhileTheTableGrows) {
  auto net = std::make_unique<Network>();
  net->Reset();
  NameIndex nodes(ElementKind::Node), lines(ElementKind::Line);
  const char* const names[] = {"A", "B", "A", "", "C", "B", "LONGNAME9", "D"};
  const char* const asked[] = {"A", "B", "C", "D", "", "LONGNAME9", "LONGNAME9X", "E", "a"};
  auto expect_same = [&](const std::string& when) {
    for (const char* q : asked) {
      EXPECT_EQ(nodes.Find(*net, q), FindName(*net, ElementKind::Node, q)) << when << " " << q;
      EXPECT_EQ(lines.Find(*net, q), FindName(*net, ElementKind::Line, q)) << when << " " << q;
    }
  };
  for (int round = 0; round < 2; ++round) {
    net->c.NUZ = net->c.NVED = 0;
    expect_same("empty");
    for (int k = 0; k < 8; ++k) {
      net->node(k + 1).name = Name9(names[(k + round) % 8]);
      net->c.NUZ = static_cast<int16_t>(k + 1);
      net->line(k + 1).name = Name9(names[7 - k]);
      net->c.NVED = static_cast<int16_t>(k + 1);
      expect_same("round " + std::to_string(round) + " count " + std::to_string(k + 1));
    }
  }
}

// Enough elements for the table to grow several times, many names given
// twice: every name, and each one missing, is answered as the scan does.
TEST(NameIndex, AnswersAsTheScanOnAFullTable) {
  auto net = std::make_unique<Network>();
  net->Reset();
  NameIndex nodes(ElementKind::Node);
  for (int i = 1; i <= kMaxNodes; ++i) net->node(i).name = Name9("N" + std::to_string(i % 37));
  net->c.NUZ = kMaxNodes;
  for (int i = 0; i < 45; ++i) {
    const std::string name = "N" + std::to_string(i);
    EXPECT_EQ(nodes.Find(*net, name), FindName(*net, ElementKind::Node, name)) << name;
  }
}

}  // namespace
}  // namespace sitcalc
