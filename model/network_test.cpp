#include "model/network.h"

#include <gtest/gtest.h>

#include <memory>

namespace sitcalc {
namespace {

TEST(NetworkCapacity, TablesHaveTheirFixedSizes) {
  Network net;
  EXPECT_EQ(std::size(net.nodes), 45u);
  EXPECT_EQ(std::size(net.lines), 30u);
  EXPECT_EQ(std::size(net.line_own), 15u);
  EXPECT_EQ(std::size(net.trafo2s), 15u);
  EXPECT_EQ(std::size(net.trafo2_own), 5u);
  EXPECT_EQ(std::size(net.trafo3s), 5u);
  EXPECT_EQ(std::size(net.trafo3_own), 5u);
  EXPECT_EQ(std::size(net.line_types), 10u);
  EXPECT_EQ(std::size(net.trafo2_types), 8u);
  EXPECT_EQ(std::size(net.trafo3_types), 5u);
  EXPECT_EQ(std::size(net.levels), 5u);
  EXPECT_EQ(std::size(net.supplies), 5u);
  EXPECT_EQ(std::size(net.deliveries), 10u);
  EXPECT_EQ(std::size(net.load_chars), 5u);
  EXPECT_EQ(std::size(net.short_imps), 5u);
  EXPECT_EQ(std::size(net.short_ratings), 5u);
  EXPECT_EQ(std::size(net.areas), 35u);  // every area the one-character code shows
  EXPECT_EQ(sizeof(Name9), 9u);
  EXPECT_EQ(sizeof(net.c.message), 300u);
}

TEST(NetworkReset, LeavesAnEmptyModel) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = 3;
  net->node(1).name.set("A");
  net->node(45).U = 0.9;
  net->line(30).STAV = 3;
  net->selection.node[0] = 0;
  net->Reset();
  EXPECT_EQ(net->c.NUZ, 0);
  EXPECT_TRUE(net->node(1).name.blank());
  for (int i = 1; i <= kMaxCompNodes; ++i) {
    EXPECT_EQ(net->node(i).state, kNodeIsolated);
    EXPECT_EQ(net->node(i).area, 1);
    EXPECT_DOUBLE_EQ(net->node(i).U, 1.0);
  }
  EXPECT_EQ(net->line(30).STAV, 0);
  EXPECT_EQ(net->selection.node[0], 1);
  EXPECT_EQ(net->selection.mask[1].view(), "******");
}

TEST(FindName, MatchesTheWholeBlankPaddedFieldFirstMatchWins) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = 3;
  net->node(1).name.set("UZ1");
  net->node(2).name.set("uz1");
  net->node(3).name.set("UZ1");
  net->c.NVED = 1;
  net->line(1).name.set("UZ1");
  // UZ1 stands at 1 and 3, so the lower number must win, and uz1 at 2 shows that letter case
  // counts. A mere prefix, a leading blank and an empty name find nothing.
  struct Case { const char* name; int want; } cases[] = {
      {"UZ1", 1}, {"UZ1      ", 1}, {"uz1", 2}, {"UZ", 0}, {" UZ1", 0}, {"", 0},
      {"UZ1      X", 1},  // cut to the 9-character field
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindName(*net, ElementKind::Node, c.name), c.want) << c.name;
  EXPECT_EQ(FindName(*net, ElementKind::Line, "UZ1"), 1);
  EXPECT_EQ(FindName(*net, ElementKind::Trafo2, "UZ1"), 0);
}

TEST(FindName, ACountBeyondTheTableNeverReadsPastIt) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = 1000;
  net->c.NVED = -3;
  EXPECT_EQ(FindName(*net, ElementKind::Node, "NOWHERE"), 0);
  EXPECT_EQ(FindName(*net, ElementKind::Line, "NOWHERE"), 0);
}

TEST(FindName, LooksOnlyAtElementsInUse) {
  auto net = std::make_unique<Network>();
  net->node(2).name.set("B");
  net->c.NUZ = 1;
  EXPECT_EQ(FindName(*net, ElementKind::Node, "B"), 0);
}

TEST(ElementCount, CountsOfTheControlBlockWithinTheTables) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = 7;
  net->c.NVED = -1;              // damaged: nothing to visit
  net->c.NT2 = kMaxTrafo2 + 1;   // damaged: stops at the table's end
  net->c.NT3 = 2;
  EXPECT_EQ(ElementCount(*net, ElementKind::Node), 7);
  EXPECT_EQ(ElementCount(*net, ElementKind::Line), 0);
  EXPECT_EQ(ElementCount(*net, ElementKind::Trafo2), kMaxTrafo2);
  EXPECT_EQ(ElementCount(*net, ElementKind::Trafo3), 2);
}

TEST(FindTypeName, LooksInTheKindsTypeTableWithinItsCount) {
  auto net = std::make_unique<Network>();
  net->c.n_line_types = 2;
  net->line_type(1).name.set("AlFe95");
  net->line_type(2).name.set("AlFe240");
  net->line_type(3).name.set("Kabel");  // beyond the count
  net->c.n_trafo2_types = 1;
  net->trafo2_type(1).name.set("T40");
  // The name sits in slot 5, the last one, so the cut from 99 must still leave that slot searched.
  net->c.n_trafo3_types = 99;  // a damaged count stops at the table's end
  net->trafo3_type(kMaxTrafo3Types).name.set("T3");
  struct Case { ElementKind kind; const char* name; int want; } cases[] = {
      {ElementKind::Line, "AlFe240", 2}, {ElementKind::Line, "AlFe", 0},
      {ElementKind::Line, "Kabel", 0},   {ElementKind::Trafo2, "T40", 1},
      {ElementKind::Trafo2, "AlFe95", 0}, {ElementKind::Trafo3, "T3", kMaxTrafo3Types},
      {ElementKind::Node, "AlFe95", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTypeName(*net, c.kind, Name9(c.name)), c.want) << c.name;
}

TEST(AreaChar, DigitsLettersAndStar) {
  // Letters start at 10, so 35 is the last one: 10 + 25 gives Z.
  struct Case { int n; char want; } cases[] = {
      {0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, '*'}, {-1, '*'}, {1000, '*'}};
  for (auto c : cases) EXPECT_EQ(AreaChar(c.n), c.want) << c.n;
}

TEST(JoinedNode, MapsJoinedNodesToTheirHead) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = net->c.NNODES = 3;
  net->node(1).state = kNodeConnected;
  net->node(2).state = 1;
  net->node(3).state = kNodeIsolated;
  EXPECT_EQ(JoinedNode(*net, 1), 1);
  EXPECT_EQ(JoinedNode(*net, 2), 1);
  EXPECT_EQ(JoinedNode(*net, 3), 3);
  EXPECT_TRUE(NodeInComputation(*net, 1));
  EXPECT_FALSE(NodeInComputation(*net, 2));
  // Isolation by the connectivity check takes node 1 out although its state still says connected.
  net->node(1).auto_isolated = 1;
  EXPECT_FALSE(NodeInComputation(*net, 1));
}

}  // namespace
}  // namespace sitcalc
