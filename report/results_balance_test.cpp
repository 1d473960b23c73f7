// The results report against a converged load flow: every printed figure
// must agree with the state the computation left.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "calc/admittance.h"
#include "calc/area_exchange.h"
#include "calc/lf_test_support.h"
#include "calc/loadflow.h"
#include "calc/ordering.h"
#include "calc/params.h"
#include "model/test_network_builder.h"
#include "report/capture_target.h"
#include "report/results.h"

namespace sitcalc {
namespace {

// Three areas: a 110 kV ring over areas 1 and 2 with a generator in 2, a
// nameplate transformer from area 1 into area 3, a three-winding
// transformer with windings in areas 2, 2 and 3, one 22 kV line.
std::unique_ptr<Network> ThreeAreaNetwork(testing::LoadFlowSink& sink) {
  testing::NetworkBuilder b;
  Network& n = b.net();
  n.sink = &sink;
  SetComputationDefaults(n);
  n.c.EDP = n.c.EDQ = 0.0001f;
  n.c.start_mode = 'N';
  const int a1 = b.Node("A1", 110, 1);
  const int a2 = b.Node("A2", 110, 1);
  const int b1 = b.Node("B1", 110, 2);
  const int c1 = b.Node("C1", 22, 3);
  const int c2 = b.Node("C2", 22, 3);
  const int m = b.Node("M35", 35, 2);
  b.Supply(a1, 1.03f);
  b.Reference("A1");
  n.c.ref_node = static_cast<int32_t>(a1);
  n.c.n_delivery = 2;
  n.node(a1).delivery = 1;
  n.delivery(2) = {25.0f, 5.0f};
  n.node(b1).delivery = 2;
  const struct {
    int node;
    float p, q;
    int16_t qkomp;
  } loads[] = {{a2, 30, 12, 0}, {b1, 18, 6, 2}, {c1, 9, 3, 0}, {c2, 4, 1.5, 1}, {m, 6, 2, 0}};
  for (const auto& l : loads) {
    n.node(l.node).PODB = l.p;
    n.node(l.node).QODB = l.q;
    n.node(l.node).QKOMP = l.qkomp;
  }
  n.c.n_load_chars = 1;
  n.load_char(1) = {1.0f, 2.0f};
  n.node(c2).load_char = 1;
  const int t185 = b.LineType("AlFe185", 0.157f, 0.409f, 2.78f, 535);
  const int tkab = b.LineType("KAB240", 0.125f, 0.112f, 78.0f, 420);
  b.TypedLine("L12", a1, a2, t185, 20);
  b.TypedLine("L2B", a2, b1, t185, 25);
  b.TypedLine("LB1", b1, a1, t185, 30);
  b.TypedLine("LC", c1, c2, tkab, 4);
  const int tt = b.NameplateType("110/23", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S', 201, 1004);
  b.Trafo("TR1", a2, c1, tt, 't', 2);
  testing::NetworkBuilder::Trafo3Plate p{{40, 40, 25}, {110, 38.5f, 23}, {10.5f, 17.5f, 6.5f},
                                         {200, 160, 130}, 30, 0.5f, 1.78f, 'S', {201, 600, 628}};
  b.Trafo3("T3", b1, m, c2, b.OwnTrafo3(p), 1);
  return b.take();
}

// The branches as the load flow takes them, from the same branch records
// the report reads.
int CollectFromBranchRecords(Network& n, PiBranch (&list)[kMaxSubBranches]) {
  int count = 0;
  auto add = [&](BranchKind kind, int elements) {
    for (int k = 1; k <= elements; ++k) {
      BranchInput in;
      FillBranchInput(n, kind, k, in);
      if (!in.in_service) continue;
      for (int m = 0; m < in.n_sections; ++m) list[count++] = in.section[m];
    }
  };
  add(BranchKind::Line, n.c.NVED);
  add(BranchKind::Trafo2, n.c.NT2);
  add(BranchKind::Trafo3, n.c.NT3);
  return count;
}

class ConvergedReport : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = ThreeAreaNetwork(sink_);
    Network& n = *net_;
    PiBranch list[kMaxSubBranches];
    const int count = CollectFromBranchRecords(n, list);
    ASSERT_TRUE(AssembleAdmittance(n, list, count));
    ASSERT_TRUE(OrderElimination(n));
    auto lf = std::make_unique<LoadFlowWork>();
    testing::ScriptedConsole con;
    ASSERT_EQ(RunLoadFlow(n, *lf, &con), ComputeOutcome::Computed)
        << (sink_.screen.empty() ? "" : sink_.screen.back());
    ASSERT_TRUE(n.c.results_valid);
    AccumulateAreaExchange(n, list, count);
    work_ = std::make_unique<ResultsWork>();
    ASSERT_TRUE(ResultsReport(n, 'U', out_, *work_, kNoResultsText));
  }

  testing::LoadFlowSink sink_;
  std::unique_ptr<Network> net_;
  std::unique_ptr<ResultsWork> work_;
  testing::CaptureTarget out_;
};

// Sum of what the branches draw out of each node equals its generation less
// its load: the flows belong to the converged voltages.
TEST_F(ConvergedReport, TerminalFlowsCloseEveryNode) {
  const Network& n = *net_;
  const FlowTable& f = work_->flows;
  double p[kMaxCompNodes + 1] = {}, q[kMaxCompNodes + 1] = {};
  auto add = [&](const BranchInput* in, const BranchResult* r, int count) {
    for (int k = 0; k < count; ++k)
      for (int t = 0; t < in[k].n_terminals; ++t) {
        p[in[k].terminal_node[t]] += r[k].t[t].p;
        q[in[k].terminal_node[t]] += r[k].t[t].q;
      }
  };
  add(f.line_in.data(), f.line.data(), f.n_lines);
  add(f.trafo2_in.data(), f.trafo2.data(), f.n_trafo2);
  add(f.trafo3_in.data(), f.trafo3.data(), f.n_trafo3);
  for (int i = 1; i <= n.c.NUZ; ++i) {
    const NodeValues v = NodeValuesAt(n, i, n.node(i).U);
    EXPECT_NEAR(p[i], v.PDOD - v.PODB, 0.01) << i;
    EXPECT_NEAR(q[i], v.QDOD - v.QODB + v.QKOMP, 0.01) << i;
  }
}

TEST_F(ConvergedReport, LossesAreTheDifferenceOfTheEnds) {
  const FlowTable& f = work_->flows;
  for (int k = 0; k < f.n_lines; ++k)
    EXPECT_NEAR(f.line[k].losses, f.line[k].t[0].p + f.line[k].t[1].p, 1e-9);
  for (int k = 0; k < f.n_trafo2; ++k) {
    EXPECT_NEAR(f.trafo2[k].losses, f.trafo2[k].t[0].p + f.trafo2[k].t[1].p, 1e-9);
    EXPECT_GT(f.trafo2_in[k].noload, 0.0);
    EXPECT_LT(f.trafo2_in[k].noload, f.trafo2[k].losses);
  }
  const BranchResult& t3 = f.trafo3[0];
  EXPECT_NEAR(t3.losses, t3.t[0].p + t3.t[1].p + t3.t[2].p, 1e-9);
}

TEST_F(ConvergedReport, AreaBalancesAddUp) {
  const Network& n = *net_;
  const BalanceSums& s = work_->sums;
  double exchange = 0, losses = 0;
  for (int a = 1; a <= n.c.NOBL; ++a) {
    const AreaSums& x = s.area[a - 1];
    // Exact up to the mismatch the computation stopped at.
    EXPECT_NEAR(x.gen_p, x.load_p + x.losses + x.exchange_p, 1e-3) << "area " << a;
    EXPECT_NEAR(x.losses, x.line_losses + x.trafo_losses, 1e-9);
    EXPECT_NEAR(x.trafo_losses, x.noload_losses + x.load_losses, 1e-9);
    exchange += x.exchange_p;
    losses += x.losses;
    // The load flow's accumulation of the same exchange.
    EXPECT_NEAR(x.exchange_p, n.area(a).exchange_p, 0.01) << "area " << a;
    EXPECT_NEAR(x.exchange_q, n.area(a).exchange_q, 0.01) << "area " << a;
  }
  EXPECT_NEAR(exchange, 0.0, 1e-9);
  EXPECT_NEAR(losses, s.branch_losses, 1e-9);
  // Every area exchanges something in this network.
  for (int a = 1; a <= 3; ++a) EXPECT_GT(std::fabs(s.area[a - 1].exchange_p), 0.5) << a;
  // The totals: ZTRATY = generation - load, which the losses match at the
  // solution.
  EXPECT_NEAR(s.sum_pdod - s.sum_podb, s.branch_losses, 0.01);
}

TEST_F(ConvergedReport, ThreeWindingLossesFollowTheWindingAreas) {
  const BalanceSums& s = work_->sums;
  const FlowTable& f = work_->flows;
  // Windings in areas 2, 2, 3: two thirds to area 2, one third to area 3;
  // the two-winding TR1 (areas 1 and 3) halves.
  const double l3 = f.trafo3[0].losses, l2 = f.trafo2[0].losses;
  EXPECT_NEAR(s.area[1].trafo_losses, 2 * l3 / 3, 1e-9);
  EXPECT_NEAR(s.area[2].trafo_losses, l3 / 3 + l2 / 2, 1e-9);
  EXPECT_NEAR(s.area[0].trafo_losses, l2 / 2, 1e-9);
}

// The printed figures round the same values the sums hold.
TEST_F(ConvergedReport, PrintedBalanceMatchesTheSums) {
  const BalanceSums& s = work_->sums;
  auto find = [&](const std::string& start) -> std::string {
    for (const auto& l : out_.lines)
      if (l.compare(0, start.size(), start) == 0) return l;
    return {};
  };
  char want[100];
  std::snprintf(want, sizeof want, "   2%9.1f%9.1f%9.2f", s.area[1].gen_p, s.area[1].load_p,
                s.area[1].losses);
  EXPECT_EQ(find("   2").substr(0, std::strlen(want)), want);
  std::snprintf(want, sizeof want, "              3%9.1f%9.1f%9.1f%9.1f%9.1f", s.area[2].gen_q,
                s.area[2].load_q, s.area[2].comp, s.area[2].charging, s.area[2].exchange_q);
  EXPECT_EQ(find("              3"), want);
  std::snprintf(want, sizeof want, " CELKOVE ZTRATY VE VETVICH : %9.3f MW", s.branch_losses);
  EXPECT_EQ(find(" CELKOVE"), want);
}

}  // namespace
}  // namespace sitcalc
