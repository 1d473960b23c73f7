#include "calc/ordering.h"

#include <gtest/gtest.h>

#include "calc/lf_test_support.h"

namespace sitcalc {
namespace {

using testing::ScriptedConsole;
using testing::SmallNetwork;

// Nodes 1..n, node 1 the reference; edges as pairs.
void Build(SmallNetwork& t, int n, std::initializer_list<std::pair<int, int>> edges) {
  for (int i = 1; i <= n; ++i) {
    std::string name = "N" + std::to_string(i);
    t.AddNode(name.c_str(), i == 1 ? 0 : 5, i == 1 ? 0 : 2);
  }
  t.MakeSupply(1, 1.0, -9999, 9999, 0, 0);
  t.SetReference(1);
  for (auto [a, b] : edges) t.AddLine(a, b, 2.0, 6.0);
}

struct OrderCase {
  const char* name;
  int nodes;
  std::initializer_list<std::pair<int, int>> edges;
  std::vector<int> order;  // expected pivots then the reference node
  int positions;
};

TEST(Ordering, MinimumDegreeWithLowestNumberOnTies) {
  const OrderCase cases[] = {
      // Star around node 2: leaves first; once the centre is down to one
      // neighbour it ties with the last leaf and wins by its lower number.
      {"star", 5, {{1, 2}, {2, 3}, {2, 4}, {2, 5}}, {3, 4, 2, 5, 1}, 7},
      // Ring 2-3-4-5 fed at 2: eliminating 2 joins 3 and 5 in freed slots.
      {"ring", 5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 2}}, {2, 3, 4, 5, 1}, 9},
      // A wheel: the hub is taken last; the rim fills in around it.
      {"wheel", 6, {{1, 6}, {2, 3}, {3, 4}, {4, 5}, {5, 2}, {6, 2}, {6, 3}, {6, 4}, {6, 5}},
       {2, 3, 4, 5, 6, 1}, 17},
  };
  for (const OrderCase& c : cases) {
    SmallNetwork t;
    Build(t, c.nodes, c.edges);
    ASSERT_TRUE(t.Prepare()) << c.name;
    const MatrixBlock& m = t.net->matrix;
    std::vector<int> order(m.order.begin(), m.order.begin() + t.net->c.NEQ + 1);
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(t.net->c.NEQ, c.nodes - 1);
    EXPECT_EQ(m.n_factor, c.positions) << c.name;
    EXPECT_EQ(m.fac_row[c.nodes] - 1, c.positions) << c.name;
  }
}

TEST(Ordering, IsolatedNodesAreLeftOut) {
  SmallNetwork t;
  Build(t, 4, {{1, 2}, {2, 3}});
  t.net->node(4).state = kNodeIsolated;
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(t.net->c.NEQ, 2);
  EXPECT_EQ(t.net->matrix.order[2], 1);
}

// A 6 x 6 grid: 36 nodes, 60 lines. The matrix takes the 120 classic
// positions; the fill-in of its elimination needs more, and more lower
// factors than the classic 92: the stores grow and the load flow solves it.
TEST(Ordering, FillInBeyondTheClassicStoresSolves) {
  SmallNetwork t;
  for (int i = 1; i <= 36; ++i) t.AddNode(("G" + std::to_string(i)).c_str(), 1, 0);
  t.MakeSupply(1, 1.0, -9999, 9999, 0, 0);
  t.SetReference(1);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      const int n = r * 6 + c + 1;
      if (c < 5) t.AddLine(n, n + 1, 1, 4);
      if (r < 5) t.AddLine(n, n + 6, 1, 4);
    }
  ASSERT_EQ(t.branches.size(), 60u);
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(t.net->c.error, 0);
  EXPECT_GT(t.net->matrix.n_factor, kMaxOffDiag);
  EXPECT_TRUE(t.sink.screen.empty());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_LT(t.WorstMismatch(), 0.002);
}

// A meshed network large enough for slot openings and reuse in the
// factorisation: the load flow must still solve it exactly.
TEST(Ordering, MeshedNetworkSolves) {
  SmallNetwork t;
  Build(t, 12,
        {{1, 2}, {1, 5}, {2, 3}, {3, 4}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {2, 6}, {3, 7},
         {5, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 8}, {6, 10}, {7, 11}, {4, 12}});
  t.MakeSupply(7, 1.01, -9999, 9999, 10, 0);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_LT(t.WorstMismatch(), 0.002);
}

}  // namespace
}  // namespace sitcalc
