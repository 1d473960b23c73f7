#include "calc/admittance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "calc/lf_test_support.h"

namespace sitcalc {
namespace {

using testing::SmallNetwork;

TEST(Admittance, ParallelBranchesShareOnePositionPair) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 1, 0), c = t.AddNode("C", 1, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 2, 8, 40);
  t.AddLine(b, a, 2, 8, 40);  // written the other way round
  t.AddLine(b, c, 4, 10);
  // A, B and C have 1, 2 and 1 distinct neighbours, which gives the starts 1, 2, 4, 5. Counting
  // the second A-B line as well would move the start of row B to 3.
  ASSERT_TRUE(AssembleAdmittance(*t.net, t.branches.data(), 3));
  const MatrixBlock& m = t.net->matrix;
  EXPECT_EQ(m.adm_row[0], 1);
  EXPECT_EQ(m.adm_row[1], 2);  // A: B
  EXPECT_EQ(m.adm_row[2], 4);  // B: A, C
  EXPECT_EQ(m.adm_row[3], 5);  // C: B
  EXPECT_EQ(m.adm_col[0], b);
  EXPECT_EQ(m.adm_col[1], a);
  EXPECT_EQ(m.adm_col[2], c);
  const PiBranch& l = t.branches[0];
  EXPECT_DOUBLE_EQ(m.off_g[0], 2 * l.g);
  EXPECT_DOUBLE_EQ(m.off_b[1], 2 * l.b_series);
  // The second line has A as its b end and brings b2 here, so this expects equal shunts at both
  // ends of a line.
  EXPECT_DOUBLE_EQ(m.diag_b[0], 2 * (l.b_series + l.b1));
  EXPECT_DOUBLE_EQ(m.diag_g[1], 2 * l.g + t.branches[2].g);
}

// The matrix kept with its branches is the part the nodes use, however much
// room the matrix block has grown to (an ordering of a larger structure
// leaves it larger): keeping it again for the next structure copies counts
// and allocates nothing; the same matrix is still known as the kept one.
TEST(Admittance, KeptMatrixIsThePartTheNodesUse) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 1, 0), c = t.AddNode("C", 1, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 2, 8, 40);
  t.AddLine(b, c, 4, 10);
  t.net->matrix.Reserve(500, 4000);
  AssembledBranches kept;
  std::copy(t.branches.begin(), t.branches.end(), kept.branch.begin());
  ASSERT_TRUE(AssembleCollectedBranches(*t.net, kept, 2));
  EXPECT_EQ(kept.diag_g.size(), 3u);
  EXPECT_EQ(kept.diag_b.size(), 3u);
  EXPECT_EQ(kept.adm_row.size(), 4u);
  for (const std::vector<double>* v : {&kept.off_g, &kept.off_b}) EXPECT_EQ(v->size(), 4u);
  EXPECT_EQ(kept.adm_col.size(), 4u);
  EXPECT_EQ(&BranchesOfMatrix(*t.net, kept), &kept);
  EXPECT_EQ(kept.count, 2);
  t.net->matrix.off_b[1] += 1.0;  // another matrix: collected again from the network
  BranchesOfMatrix(*t.net, kept);
  EXPECT_EQ(kept.off_b[1], t.net->matrix.off_b[1]);
}

// Parallel branches met in any order, between others: each pair keeps the
// positions of its first branch, rows in the order their pairs first occur.
TEST(Admittance, ParallelBranchesAmongOthersKeepTheFirstPositions) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 1, 0), c = t.AddNode("C", 1, 0),
            d = t.AddNode("D", 1, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 2, 8);
  t.AddLine(c, d, 2, 8);
  t.AddLine(b, c, 2, 8);
  t.AddLine(d, c, 2, 8);
  t.AddLine(b, a, 2, 8);
  t.AddLine(b, b, 2, 8);
  t.AddLine(a, c, 2, 8);
  t.AddLine(c, b, 2, 8);
  ASSERT_TRUE(AssembleAdmittance(*t.net, t.branches.data(), 8));
  const MatrixBlock& m = t.net->matrix;
  EXPECT_EQ(std::vector<int>(m.adm_row.begin(), m.adm_row.begin() + 5), (std::vector<int>{1, 3, 5, 8, 9}));
  EXPECT_EQ(std::vector<int>(m.adm_col.begin(), m.adm_col.begin() + 8),
            (std::vector<int>{b, c, a, c, d, b, a, c}));
  const double g = t.branches[0].g;
  EXPECT_EQ(std::vector<double>(m.off_g.begin(), m.off_g.begin() + 8),
            (std::vector<double>{2 * g, g, 2 * g, 2 * g, 2 * g, 2 * g, g, 2 * g}));
}

TEST(Admittance, BranchOnOneNodeAddsOnlyItsShunts) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 1, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 2, 8);
  t.AddLine(b, b, 2, 8, 100);  // both ends joined into B
  ASSERT_TRUE(AssembleAdmittance(*t.net, t.branches.data(), 2));
  const MatrixBlock& m = t.net->matrix;
  // Row B holds A alone; the line from B to B takes no position.
  EXPECT_EQ(m.adm_row[2] - m.adm_row[1], 1);
  EXPECT_DOUBLE_EQ(m.diag_b[1], t.branches[0].b_series + 2 * t.branches[1].b1);
}

TEST(Admittance, NonFiniteBranchIsRefusedByName) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 1, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 0, 0);  // zero impedance
  EXPECT_FALSE(AssembleAdmittance(*t.net, t.branches.data(), 1));
  EXPECT_EQ(t.net->c.error, 1);
  EXPECT_TRUE(t.sink.ScreenHas("NEPLATNE PARAMETRY VETVE L1"));
}

}  // namespace
}  // namespace sitcalc
