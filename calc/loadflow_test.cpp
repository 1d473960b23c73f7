#include "calc/loadflow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/jacobian.h"
#include "calc/admittance.h"
#include "calc/lf_full_network.h"
#include "calc/lf_test_support.h"
#include "calc/ordering.h"

namespace sitcalc {
namespace {

using testing::ScriptedConsole;
using testing::SmallNetwork;
using testing::BuildRing;

struct ConvergingCase {
  const char* name;
  bool pv;
  char start_mode;
  uint8_t pjak;
};

class Converging : public ::testing::TestWithParam<ConvergingCase> {};

TEST_P(Converging, NodeBalancesHoldAtTheSolution) {
  const ConvergingCase& k = GetParam();
  SmallNetwork t;
  BuildRing(t, k.pv);
  t.net->c.start_mode = k.start_mode;
  t.net->c.PJAK = k.pjak;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(t.net->c.error, 0);
  EXPECT_LT(t.WorstMismatch(), 0.002);
  EXPECT_DOUBLE_EQ(t.net->node(1).U, 1.03f);
  EXPECT_DOUBLE_EQ(t.net->node(1).angle, 0.0);
  if (k.pv) {
    EXPECT_DOUBLE_EQ(t.net->node(3).U, 1.01f);
  }
  // The slack covers loads and losses: more than the net load.
  const double net_load = 95.0 - (k.pv ? 25.0 : 0.0);
  EXPECT_GT(t.net->delivery(1).PDOD, net_load);
  EXPECT_LT(t.net->delivery(1).PDOD, net_load + 5.0);
  EXPECT_EQ(con.started, 1);
  ASSERT_FALSE(con.evaluations.empty());
  EXPECT_EQ(con.evaluations[0], 1);
}

// Four of the eight combinations are run, chosen so that every pair of settings still occurs: both
// start modes and both PJAK values with and without a supply at C, and each start mode with each
// PJAK value.
INSTANTIATE_TEST_SUITE_P(Ring, Converging,
                         ::testing::Values(ConvergingCase{"pq_flat", false, 'J', 1},
                                           ConvergingCase{"pq_supply_start", false, 'N', 0},
                                           ConvergingCase{"pv_node", true, 'N', 1},
                                           ConvergingCase{"pv_reused_factors", true, 'J', 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadFlowStart, PreviousResultsConvergeAtOnce) {
  SmallNetwork t;
  BuildRing(t, true);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole first;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &first), ComputeOutcome::Computed);
  // Kept from the first run to show that the second one, starting from these voltages, leaves them
  // in place to within 1e-6. The same work record serves both runs, so a run must not rely on a
  // fresh one.
  const double u2 = t.net->node(2).U;
  t.net->c.start_mode = 'P';
  t.net->c.NIMN = 1;
  ScriptedConsole second;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &second), ComputeOutcome::Computed);
  // One iteration means that the first evaluation was already within tolerance and no further step
  // was needed.
  EXPECT_EQ(work->iter, 1);
  EXPECT_NEAR(t.net->node(2).U, u2, 1e-6);
}

// A radial feeder: slack, then a chain of loads, solved against the
// two-node closed form for the first section.
TEST(LoadFlowAccuracy, TwoNodeClosedForm) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 50, 20);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  // The closed form below knows only a series impedance, so the line is added without the fifth
  // argument that BuildRing passes.
  t.AddLine(a, b, 3.0, 10.0);
  // Tighter than the 0.002 other tests accept for the mismatch, because the powers are compared to
  // 1e-3 and the voltages to 1e-6 below.
  t.net->c.EDP = t.net->c.EDQ = 1e-4f;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  // Losses I^2 R with I = S* / V* at the load node.
  const std::complex<double> vb = t.Voltage(b);
  const std::complex<double> i = std::conj(std::complex<double>(50, 20) / vb);
  const std::complex<double> z(3.0 / SmallNetwork::kScale, 10.0 / SmallNetwork::kScale);
  // Going back from the solved load voltage over the line must arrive at the reference, 1.0 at
  // angle 0. This checks the solution without using the solver's own equations.
  const std::complex<double> va = vb + z * i;
  EXPECT_NEAR(std::abs(va), 1.0, 1e-6);
  EXPECT_NEAR(std::arg(va), 0.0, 1e-6);
  // The sending-end power uses the same current, so it holds the load of 50 + j20 plus the line's
  // own consumption, which is what the slack has to deliver.
  const std::complex<double> sa = va * std::conj(i);
  EXPECT_NEAR(t.net->delivery(1).PDOD, sa.real(), 1e-3);
  EXPECT_NEAR(t.net->delivery(1).QDOD, sa.imag(), 1e-3);
}

TEST(LoadFlowAccuracy, OffNominalRatioBranch) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 20, 8);
  const int c = t.AddNode("C", 10, 3);
  t.MakeSupply(a, 1.02, -9999, 9999, 0, 0);
  t.SetReference(a);
  // The branch has a ratio of 1.05 and feeds B, with C behind it on a plain line. Only the node
  // balances are checked, so this test pins down no particular voltage on either side of the
  // ratio.
  t.AddRatioBranch(a, b, 1.0, 30.0, 1.05);
  t.AddLine(b, c, 6.0, 9.0, 0);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_LT(t.WorstMismatch(), 0.002);
}

TEST(LoadCharacteristics, ExponentsShapeTheLoad) {
  // Constant impedance (KP = KQ = 2) on one node, defaults RKP/RKQ 1 on the
  // other, exact constant power where the exponent is 0.
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 60, 25);
  const int c = t.AddNode("C", 30, 10);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 6.0, 20.0);
  t.AddLine(b, c, 6.0, 20.0);
  // B follows characteristic 1 and C the defaults RKP and RKQ. At 0.95 of nominal voltage, for
  // example, B would draw 60 * 0.9025 = 54.15 active, while C would draw 30 * 0.95 = 28.5 active
  // and its full 10 reactive.
  t.net->c.n_load_chars = 1;
  t.net->load_char(1).KP = 2;
  t.net->load_char(1).KQ = 2;
  t.net->node(b).load_char = 1;
  t.net->c.RKP = 1;
  t.net->c.RKQ = 0;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_LT(t.WorstMismatch(), 0.002);
  EXPECT_LT(t.net->node(b).U, 1.0);
}

TEST(LoadCharacteristics, CompensationIsInjected) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 20, 0);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  // The voltage drop goes roughly with R * P + X * Q. With 20 active drawn and 10 reactive
  // injected that is 3 * 20 - 12 * 10 = -60, a rise, so B ends above the slack's 1.0.
  t.AddLine(a, b, 3.0, 12.0);
  t.net->node(b).QKOMP = 10;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_LT(t.WorstMismatch(), 0.002);
  EXPECT_GT(t.net->node(b).U, 1.0);  // the compensation lifts the voltage
  // B draws no reactive power of its own, so the surplus of the injected 10 flows back and the
  // slack's reactive delivery turns negative.
  EXPECT_LT(t.net->delivery(1).QDOD, 0.0);
}

// ---- supply nodes with reactive limits -------------------------------------

struct LimitCase {
  const char* name;
  char mode;       // PNAP
  int qmin, qmax;  // limits of the supply node C
  int8_t state;    // expected source state
  double qdod;     // expected QDOD (NaN: whatever holds the voltage)
};

// The source state tells how the supply node ended: 0 when it still holds its voltage, 1 when it
// is fixed at QMAX and -1 when it is fixed at QMIN.
class ReactiveLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReactiveLimits, SupplyNodeEndsInItsState) {
  const LimitCase& k = GetParam();
  SmallNetwork t;
  BuildRing(t, true);  // C is a supply node at 1.01 that absorbs about 9.4 Mvar
  t.net->supply(2).QMIN = static_cast<int16_t>(k.qmin);
  t.net->supply(2).QMAX = static_cast<int16_t>(k.qmax);
  t.net->c.qlimit_mode = k.mode;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(t.net->supply(2).source_state, k.state);
  // NaN compares unequal to everything, itself included, so the rows without an expected delivery
  // have to be recognised with isnan and skipped.
  if (!std::isnan(k.qdod)) {
    EXPECT_FLOAT_EQ(t.net->delivery(2).QDOD, k.qdod);
  }
  // Holding the voltage and sitting at a limit exclude each other: once the reactive delivery is
  // fixed, the voltage is free and moves off 1.01.
  if (k.state == 0) {
    EXPECT_DOUBLE_EQ(t.net->node(3).U, 1.01f);
  } else {
    EXPECT_NE(t.net->node(3).U, 1.01f);
  }
  EXPECT_LT(t.WorstMismatch(), 0.002);
}

// NaN serves as the mark because every ordinary number, zero included, could be a real reactive
// delivery.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();
// Holding 1.01 takes about -9.4 Mvar. A QMAX of -20 lies below that and a QMIN of -2 above it, so
// each forces its limit, while -50 to 50 leaves room. The rows show 'O' applying both limits, 'H'
// the upper but not the lower and 'D' the lower but not the upper; 'Z' is tried against the upper
// one and ignores it.
INSTANTIATE_TEST_SUITE_P(
    Ring, ReactiveLimits,
    ::testing::Values(LimitCase{"within", 'O', -50, 50, 0, kAny},
                      LimitCase{"upper_hit", 'O', -50, -20, 1, -20.0},
                      LimitCase{"upper_hit_H", 'H', -50, -20, 1, -20.0},
                      LimitCase{"upper_ignored_D", 'D', -50, -20, 0, kAny},
                      LimitCase{"upper_ignored_Z", 'Z', -50, -20, 0, kAny},
                      LimitCase{"lower_hit", 'O', -2, 60, -1, -2.0},
                      LimitCase{"lower_hit_D", 'D', -2, 60, -1, -2.0},
                      LimitCase{"lower_ignored_H", 'H', -2, 60, 0, kAny}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReactiveLimitsSingleSupply, OnlyTheReferenceIsNeverLimited) {
  SmallNetwork t;
  BuildRing(t, false);
  // The loads need 15 + 10 + 2 - 5 = 22 Mvar before the lines are counted, far outside -1 to 1.
  // The reference has to close the balance, so it must stay in state 0 and deliver more than its
  // QMAX.
  t.net->supply(1).QMIN = -1;
  t.net->supply(1).QMAX = 1;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(t.net->supply(1).source_state, 0);
  EXPECT_GT(t.net->delivery(1).QDOD, 1.0);
}

// ---- stopping, failures ------------------------------------------------------

TEST(IterationLimit, QuestionAfterNimxAndMoreOnYes) {
  struct Row {
    int nimx, answers_yes;
    ComputeOutcome result;
    // The number of times the user is asked to go on; -1 means that the exact count is left open
    // and only at least one question is required.
    int asked;
  } rows[] = {{1, 0, ComputeOutcome::NotConverged, 1},
              {1, 10, ComputeOutcome::Computed, -1},
              {2, 0, ComputeOutcome::NotConverged, 1}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, true);
    t.net->c.NIMX = static_cast<int16_t>(r.nimx);
    t.net->c.start_mode = 'J';
    ASSERT_TRUE(t.Prepare());
    auto work = std::make_unique<LoadFlowWork>();
    ScriptedConsole con;
    // With 0 the first question is answered no and the run ends; with 10 the scripted user keeps
    // agreeing long enough for the iteration to converge from a limit of 1.
    con.continue_answers = r.answers_yes;
    const double u_before = t.net->node(2).U;
    EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), r.result);
    if (r.asked >= 0) {
      EXPECT_EQ(con.asked, r.asked);
    }
    if (r.result == ComputeOutcome::NotConverged) {
      EXPECT_EQ(t.net->c.error, 1);
      EXPECT_EQ(t.net->node(2).U, u_before);  // previous voltages kept
      // Without a yes no iteration is made past the limit, so the counter stops exactly at NIMX.
      EXPECT_EQ(work->iter, r.nimx);
    } else {
      EXPECT_EQ(t.net->c.error, 0);
      EXPECT_GE(con.asked, 1);
    }
  }
}

TEST(IterationLimit, EscAsksAtOnce) {
  SmallNetwork t;
  BuildRing(t, false);
  t.net->c.start_mode = 'J';
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  // Esc comes in the first iteration and the user does not ask to go on. The outcome must be
  // StoppedByUser, distinct from the NotConverged that a refusal at the NIMX limit gives.
  con.esc_at = 1;
  EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::StoppedByUser);
  EXPECT_EQ(con.asked, 1);
  EXPECT_EQ(work->iter, 1);
}

// Outside the band from iteration NIMN on the iteration stops at once;
// before NIMN it goes on, and the converged result is tested at the end.
TEST(VoltageBand, OutsideEpsuStopsFromNimnOn) {
  enum class End { kConverged, kStoppedAtNimn, kFailedAtTheEnd };
  struct Row {
    float epsu;
    int16_t nimn;
    End end;
  } rows[] = {{0.3f, 3, End::kConverged},
              {0.0f, 3, End::kStoppedAtNimn},
              {0.01f, 1, End::kStoppedAtNimn},
              {0.01f, 12, End::kFailedAtTheEnd}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, false);
    t.net->c.EPSU = r.epsu;
    t.net->c.NIMN = r.nimn;
    // Above the largest NIMN in the table, 12, so that the iteration limit cannot end a run before
    // the band test has had its chance.
    t.net->c.NIMX = 20;
    ASSERT_TRUE(t.Prepare());
    auto work = std::make_unique<LoadFlowWork>();
    ScriptedConsole con;
    const ComputeOutcome res = RunLoadFlow(*t.net, *work, &con);
    const bool fails = r.end != End::kConverged;
    EXPECT_EQ(res, fails ? ComputeOutcome::OutOfBand : ComputeOutcome::Computed)
        << r.epsu << " " << r.nimn;
    // Checked in both directions: the message has to appear when the band is violated and has to
    // be absent when the run succeeds.
    EXPECT_EQ(t.sink.ScreenHas(" MIMO MEZ ,U="), fails);
    if (fails) {
      EXPECT_EQ(t.net->c.error, 1);
      // A failed run puts back the voltage from before it, here the 1.0 the prepared network
      // starts with, instead of leaving the last iterate.
      EXPECT_EQ(t.net->node(2).U, 1.0);
    }
    if (r.end == End::kStoppedAtNimn) {
      EXPECT_EQ(work->iter, r.nimn) << r.epsu;
    }
    if (r.end == End::kFailedAtTheEnd) {
      // With NIMN at 12 the tolerance is met earlier, so the test made during the iteration never
      // applies and the failure must come from the check of the finished result.
      EXPECT_LT(work->iter, r.nimn) << "converged before NIMN";
    }
  }
}

// However the iteration reached its end (at NIMN, before it, or at once
// from the previous results), a node left outside 1 +- EPSU makes the
// computation a failure that names the node.
TEST(VoltageBand, AConvergedResultOutsideTheBandFails) {
  struct Row {
    const char* name;
    double ezad;  // the reference voltage, which the load node follows
    float epsu;
    int16_t nimn;
    bool from_previous;  // a first computation, then 'P' with NIMN 1
  } rows[] = {{"twice_nominal", 2.0, 0.3f, 3, false},
              {"zero_band", 1.0, 0.0f, 3, false},
              {"zero_band_long_nimn", 1.0, 0.0f, 12, false},
              {"previous_results", 1.0, 0.001f, 1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SmallNetwork t;
    const int a = t.AddNode("ZDROJ", 0, 0);
    const int b = t.AddNode("ODBER", 10, 5);
    t.MakeSupply(a, r.ezad, -9999, 9999, 0, 0);
    t.SetReference(a);
    t.AddLine(a, b, 2.0, 8.0);
    ASSERT_TRUE(t.Prepare());
    auto work = std::make_unique<LoadFlowWork>();
    // The first run needs the band it finds by default, so EPSU is narrowed only afterwards; set
    // earlier, it would make this run fail too. The sink is cleared so that the messages checked
    // below belong to the second run.
    if (r.from_previous) {
      ScriptedConsole first;
      ASSERT_EQ(RunLoadFlow(*t.net, *work, &first), ComputeOutcome::Computed);
      t.net->c.start_mode = 'P';
      t.sink.Clear();
    }
    t.net->c.EPSU = r.epsu;
    t.net->c.NIMN = r.nimn;
    // Taken after the optional first run, because the state to be put back is then that run's
    // result and not the nominal start voltage.
    const double u_before = t.net->node(b).U;
    ScriptedConsole con;
    EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::OutOfBand);
    EXPECT_EQ(t.net->c.error, 1);
    EXPECT_FALSE(t.net->c.results_valid);
    // The message names the load node by number and name. In the first row the source stands at
    // 2.0, outside 0.7 to 1.3 as well, and still must not be listed.
    EXPECT_TRUE(t.sink.ScreenHas("!! CHYBA:       2 ODBER        MIMO MEZ ,U="));
    EXPECT_FALSE(t.sink.ScreenHas("ZDROJ"));  // it holds its voltage
    EXPECT_EQ(t.net->node(b).U, u_before);   // the start state is put back
  }
}

TEST(NumericFailure, UnconnectedByZeroAdmittanceIsReportedNotPropagated) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 10, 5);
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 3.0, 10.0);
  t.branches[0].g = t.branches[0].b_series = 0;  // nothing carries power to B
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::ArithmeticFailure);
  EXPECT_EQ(t.net->c.error, 1);
  EXPECT_TRUE(t.sink.ScreenHas("NUMERICKA CHYBA, PRAVDEPODOBNE CHYBA V DATECH."));
  // The failure must not leak into the network: the voltage has to be finite and back at its start
  // value, and the slack's delivery finite too.
  EXPECT_TRUE(std::isfinite(t.net->node(b).U));
  EXPECT_EQ(t.net->node(b).U, 1.0);
  EXPECT_TRUE(std::isfinite(t.net->delivery(1).PDOD));
}

// Previous results taken over from a damaged variant may hold a NaN
// voltage: a NaN mismatch must not count as converged.
TEST(NumericFailure, NanStartVoltageIsNotConverged) {
  struct Row {
    const char* name;
    int node;       // node whose previous voltage is NaN
    bool angle;     // the angle instead of the magnitude
  } rows[] = {{"load_magnitude", 2, false}, {"load_angle", 3, true}, {"last_node", 4, false}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, false);
    ASSERT_TRUE(t.Prepare());
    // With 'P' the run starts from the voltages already in the nodes, so the NaN written after
    // Prepare reaches the first evaluation. Another start mode would replace it.
    t.net->c.start_mode = 'P';
    if (r.angle)
      t.net->node(r.node).angle = std::nan("");
    else
      t.net->node(r.node).U = std::nan("");
    auto work = std::make_unique<LoadFlowWork>();
    ScriptedConsole con;
    // A comparison with NaN is false, so a test of the form mismatch > tolerance would take the
    // node for converged. The rows place the NaN in the magnitude, in the angle and at the last
    // node, so that no position in the scan for the maximum can hide it.
    EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::ArithmeticFailure) << r.name;
    EXPECT_EQ(t.net->c.error, 1) << r.name;
    EXPECT_EQ(t.net->c.results_valid, 0) << r.name;
  }
}

TEST(Divergence, OverloadedFeederEndsWithErrorAndKeepsVoltages) {
  SmallNetwork t;
  const int a = t.AddNode("A", 0, 0);
  const int b = t.AddNode("B", 3000, 1500);  // far beyond what the line carries
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.AddLine(a, b, 5.0, 20.0);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  // The kind of failure is left open, since an overloaded case may run into the iteration limit,
  // the band or the arithmetic check. What counts is that it is not reported as computed.
  EXPECT_NE(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(t.net->c.error, 1);
  EXPECT_EQ(t.net->node(b).U, 1.0);
  EXPECT_EQ(t.net->node(b).angle, 0.0);
  // The delivery is still zero as set up, so a failed run must not write partial supply results
  // either.
  EXPECT_EQ(t.net->delivery(1).PDOD, 0.0f);
}

TEST(ReferenceNode, MissingOrNotSupplyingIsRefused) {
  struct Row {
    bool isolate;
    float ezad;
    const char* text;
  } rows[] = {{true, 1.0f, "VZTAZNY UZEL NENI ZADAN/ISOLOVAN A"},
              {false, 0.0f, "VZTAZNY UZEL NENI NAPAJECI A"}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, false);
    ASSERT_TRUE(t.Prepare());
    // The network is spoiled after Prepare has succeeded, so the refusal comes from RunLoadFlow
    // itself. The first row keeps a valid EZAD of 1.0 and the second keeps the node connected, so
    // each row has one cause and its own message.
    if (r.isolate) t.net->node(1).state = kNodeIsolated;
    t.net->supply(1).EZAD = r.ezad;
    auto work = std::make_unique<LoadFlowWork>();
    ScriptedConsole con;
    EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::DataError);
    EXPECT_EQ(t.net->c.error, 1);
    EXPECT_TRUE(t.sink.ScreenHas(r.text)) << r.text;
  }
}

TEST(ReferenceNode, ErrorFlagBlocksTheComputation) {
  SmallNetwork t;
  BuildRing(t, false);
  ASSERT_TRUE(t.Prepare());
  t.net->c.error = 1;
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  EXPECT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::DataError);
  EXPECT_EQ(con.started, 0);
}

// ---- what the console hears -----------------------------------------------------

// Every evaluation names the nodes with the largest mismatches.
TEST(Evaluation, TheIterationFiguresNameTheWorstNodes) {
  class WorstConsole : public ScriptedConsole {
   public:
    int checked = 0;
    void Evaluated(Network& net, const LoadFlowWork& w) override {
      ScriptedConsole::Evaluated(net, w);
      ++checked;
      ASSERT_GE(w.dp_node, 1);
      ASSERT_GE(w.dq_node, 1);
      EXPECT_EQ(std::fabs(w.node[w.dp_node - 1].dp), w.dpmax);
      EXPECT_EQ(std::fabs(w.node[w.dq_node - 1].dq), w.dqmax);
      for (int i = 1; i <= net.c.NNODES; ++i) {
        EXPECT_LE(std::fabs(w.node[i - 1].dp), w.dpmax) << i;
        EXPECT_LE(std::fabs(w.node[i - 1].dq), w.dqmax) << i;
      }
    }
  };
  SmallNetwork t;
  BuildRing(t, true);
  t.net->c.start_mode = 'J';
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  WorstConsole con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(con.checked, work->iter);
  EXPECT_GE(work->iter, 2);
}

// ---- a network at full capacity, through the branch working record ----------

TEST(FullCapacity, BuildsOrdersAndConverges) {
  auto net = testing::FullCapacityNetwork();
  testing::LoadFlowSink sink;
  net->sink = &sink;
  EXPECT_EQ(net->c.NUZ, 40);
  EXPECT_EQ(net->c.NVED, 30);
  EXPECT_EQ(net->c.NT2, 15);
  EXPECT_EQ(net->c.NT3, 5);
  // The same order a caller has to keep: the admittance matrix first, then the elimination order,
  // then the run. If the ordering fails, the last screen message is added to the test output.
  ASSERT_TRUE(BuildAdmittanceMatrix(*net));
  ASSERT_TRUE(OrderElimination(*net)) << (sink.screen.empty() ? "" : sink.screen.back());
  // One equation set fewer than the 40 nodes, because the reference node's voltage is given.
  EXPECT_EQ(net->c.NEQ, 39);
  // The entries counted for the factor must stay within the fixed capacity of the matrix arrays.
  EXPECT_LE(net->matrix.n_factor, kMaxOffDiag);
  auto work = std::make_unique<LoadFlowWork>();
  ScriptedConsole con;
  ASSERT_EQ(RunLoadFlow(*net, *work, &con), ComputeOutcome::Computed);
  EXPECT_EQ(net->c.error, 0);
  for (int i = 1; i <= 40; ++i) {
    EXPECT_GT(net->node(i).U, 0.9) << i;
    EXPECT_LT(net->node(i).U, 1.1) << i;
  }
  // Two areas: what one exports the other imports.
  EXPECT_NE(net->area(1).exchange_p, 0.0f);
  EXPECT_LT(std::fabs(net->area(1).exchange_p + net->area(2).exchange_p), 1e-3f);
}

}  // namespace
}  // namespace sitcalc
