#include "calc/elimination_program.h"

#include <gtest/gtest.h>

#include <memory>

#include "calc/lf_test_support.h"

namespace sitcalc {
namespace {

using testing::SmallNetwork;

// A meshed network whose elimination creates fill-ins.
void BuildMesh(SmallNetwork& t) {
  for (int i = 1; i <= 9; ++i) t.AddNode(("M" + std::to_string(i)).c_str(), 5, 2);
  t.MakeSupply(1, 1.0, -9999, 9999, 0, 0);
  t.SetReference(1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int n = r * 3 + c + 1;
      if (c < 2) t.AddLine(n, n + 1, 1, 4);
      if (r < 2) t.AddLine(n, n + 3, 1, 4);
    }
}

// The stores of a program are sized by counting the factor rows: a program
// whose stores hold nothing yet grows them and records the same program.
TEST(EliminationProgram, StoresGrowToWhatTheStructureNeeds) {
  SmallNetwork t;
  BuildMesh(t);
  ASSERT_TRUE(t.Prepare());
  bool in_service[kMaxCompNodes] = {};
  for (int i = 1; i <= t.net->c.NNODES; ++i) in_service[i - 1] = NodeInComputation(*t.net, i);
  auto full = std::make_unique<EliminationProgram>();
  PrepareEliminationProgram(*t.net, in_service, *full);
  ASSERT_TRUE(full->feasible);
  auto grown = std::make_unique<EliminationProgram>();
  for (auto* v : {&grown->upper_node, &grown->upper_block, &grown->lower_block}) v->clear();
  grown->target.clear();
  grown->fill.clear();
  PrepareEliminationProgram(*t.net, in_service, *grown);
  ASSERT_TRUE(grown->feasible);
  ASSERT_EQ(grown->n_steps, full->n_steps);
  const EliminationStep& last = grown->step[grown->n_steps - 1];
  const int blocks = last.last;
  int products = 0;
  for (int s = 0; s < grown->n_steps; ++s)
    products += (grown->step[s].last - grown->step[s].first) * (grown->step[s].last - grown->step[s].first - 1);
  EXPECT_GE(static_cast<int>(grown->target.size()), products);
  EXPECT_EQ(grown->n_slots, full->n_slots);
  for (int e = 0; e < blocks; ++e) EXPECT_EQ(grown->upper_node[e], full->upper_node[e]);
  for (int k = 0; k < products; ++k) EXPECT_EQ(grown->target[k], full->target[k]);
  ASSERT_EQ(grown->n_fills, full->n_fills);
  for (int f = 0; f < grown->n_fills; ++f) EXPECT_EQ(grown->fill[f], full->fill[f]);
}

}  // namespace
}  // namespace sitcalc
