// Re-solving with one working store: what the store keeps from one
// computation (the ordering and its structure, the elimination program, the
// branches of the matrix) must give every later variant exactly what a
// fresh store gives it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "calc/admittance.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/lf_test_support.h"

namespace sitcalc {
namespace {

template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool SameMatrix(const MatrixBlock& a, const MatrixBlock& b) {
  return Same(a.diag_g, b.diag_g) && Same(a.diag_b, b.diag_b) && Same(a.off_g, b.off_g) &&
         Same(a.off_b, b.off_b) && a.n_factor == b.n_factor && Same(a.adm_row, b.adm_row) &&
         Same(a.fac_row, b.fac_row) && Same(a.adm_col, b.adm_col) && Same(a.fac_col, b.fac_col) &&
         Same(a.order, b.order);
}

void ExpectSameResult(const Network& got, const Network& want, const char* step) {
  EXPECT_EQ(got.c.results_valid, want.c.results_valid) << step;
  EXPECT_EQ(got.c.NEQ, want.c.NEQ) << step;
  for (int i = 1; i <= want.c.NNODES; ++i) {
    EXPECT_EQ(got.node(i).U, want.node(i).U) << step << " node " << i;
    EXPECT_EQ(got.node(i).angle, want.node(i).angle) << step << " node " << i;
  }
  for (int a = 1; a <= kMaxAreas; ++a) {
    EXPECT_EQ(got.area(a).exchange_p, want.area(a).exchange_p) << step << " area " << a;
    EXPECT_EQ(got.area(a).exchange_q, want.area(a).exchange_q) << step << " area " << a;
  }
  for (int d = 1; d <= kMaxDelivery; ++d) {
    EXPECT_EQ(got.deliveries[d - 1].PDOD, want.deliveries[d - 1].PDOD) << step << " delivery " << d;
    EXPECT_EQ(got.deliveries[d - 1].QDOD, want.deliveries[d - 1].QDOD) << step << " delivery " << d;
  }
  EXPECT_TRUE(SameMatrix(got.matrix, want.matrix)) << step;
}

struct Step {
  const char* name;
  void (*change)(Network&);
};

void Nothing(Network&) {}
void PairLineOff(Network& n) { n.line(1).STAV = 0; }           // V01A, its twin stays
void TransformerOff(Network& n) { n.trafo2(1).STAV = 0; }      // T01: node 16 isolated
void TieLineOff(Network& n) { n.line(15).STAV = 0; }           // V08A between the areas
void AllOnAgain(Network& n) {
  n.line(1).STAV = n.line(15).STAV = kBranchOn;
  n.trafo2(1).STAV = kBranchOn;
}
void LoadsUp(Network& n) {
  for (Node& node : n.nodes) {
    node.PODB *= 1.03f;
    node.QODB *= 1.03f;
  }
}
void LongerTieLine(Network& n) { n.line(16).DELKA = 15.0f; }  // V08B

TEST(Resolve, OneWorkComputesEachVariantAsAFreshWorkDoes) {
  const Step steps[] = {
      {"flat start", Nothing},          {"a line of a pair off", PairLineOff},
      {"a transformer off", TransformerOff}, {"a tie line off", TieLineOff},
      {"all on again", AllOnAgain},     {"loads up 3 %", LoadsUp},
      {"a longer tie line", LongerTieLine}, {"unchanged", Nothing},
  };
  testing::LoadFlowSink sink;
  auto net = testing::FullCapacityNetwork();
  net->sink = &sink;
  auto kept = std::make_unique<LoadFlowWork>();
  auto fresh_net = std::make_unique<Network>();
  for (const Step& s : steps) {
    s.change(*net);
    *fresh_net = *net;
    auto fresh = std::make_unique<LoadFlowWork>();
    const ComputeOutcome want = ComputeNetwork(*fresh_net, *fresh).outcome;
    ASSERT_EQ(want, ComputeOutcome::Computed) << s.name;
    EXPECT_EQ(ComputeNetwork(*net, *kept).outcome, want) << s.name;
    EXPECT_EQ(kept->iter, fresh->iter) << s.name;
    ExpectSameResult(*net, *fresh_net, s.name);
    net->c.start_mode = 'P';  // the next variant starts from these voltages
  }
}

// A matrix built without the working store (a variant read from a file
// brings its own) is not the one the store's branches gave: the exchange
// takes the branches as they are.
TEST(Resolve, TheExchangeTakesTheBranchesOfTheMatrixSolved) {
  testing::LoadFlowSink sink;
  auto net = testing::FullCapacityNetwork();
  net->sink = &sink;
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*net, *work).outcome, ComputeOutcome::Computed);
  LongerTieLine(*net);
  ASSERT_TRUE(BuildAdmittanceMatrix(*net));
  auto fresh_net = std::make_unique<Network>(*net);
  auto fresh = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*fresh_net, *fresh, kLoadFlowStage).outcome, ComputeOutcome::Computed);
  ASSERT_EQ(ComputeNetwork(*net, *work, kLoadFlowStage).outcome, ComputeOutcome::Computed);
  ExpectSameResult(*net, *fresh_net, "longer tie line");
  EXPECT_NE(net->area(1).exchange_p, 0.0f);
}

}  // namespace
}  // namespace sitcalc
