// Supplies that keep switching at their reactive limits. In the
// full-capacity network with VH1-H2 or VH6-H7 out, computed from its own
// start, the check of every iteration throws the supply E1 between its
// limits (-2 and 3 Mvar) until the iteration limit; the states are then
// held and settled. The result must be a solution of the network: every
// node's balance holds, checked here from the branch flows, and every
// supply agrees with its state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "calc/balance_test_support.h"
#include "calc/compute.h"
#include "calc/flows.h"
#include "model/base_data.h"
#include "model/recording_sink.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

std::string TestData(const std::string& name) { return std::string(SITCALC_TESTDATA) + "/" + name; }

// The full-capacity network with the line named written switched off, in
// the directory given.
std::string WithLineOff(const testing::ScratchDir& dir, const std::string& name) {
  std::ifstream in(TestData("capacity/PLNA.DAT"), std::ios::binary);
  std::string line, out;
  const std::string record = "V " + (name + "         ").substr(0, 9);
  while (std::getline(in, line)) {
    if (line.compare(0, record.size(), record) == 0) line[1] = '-';
    out += line + "\n";
  }
  const std::string path = (dir / ("held_" + name + ".DAT")).string();
  std::ofstream(path, std::ios::binary) << out;
  return path;
}

using testing_balance::WorstBalance;

class HeldSupplies : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldSupplies, SwitchingSupplySettlesAtASolutionOfTheNetwork) {
  auto net = std::make_unique<Network>();
  testing::RecordingSink sink;
  BaseDataSources src;
  const testing::ScratchDir dir("sitcalc_held_");
  src.base_path = WithLineOff(dir, GetParam());
  src.type_path = TestData("VNTYPY.TAB");
  ReadBaseData(*net, src);
  ASSERT_EQ(net->c.error, 0);
  net->sink = &sink;
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*net, *work).outcome, ComputeOutcome::Computed);

  // The screen and the report say what the computation did.
  for (const char* said : {" NAPAJECE PREPINAJI NA MEZICH JALOVINY, STAVY PODRZENY OD ITERACE 12",
                           " NAPAJEC E1        UVOLNEN Z MEZE, DRZI NAPETI  1.000"}) {
    EXPECT_TRUE(sink.ScreenHas(said)) << said;
    EXPECT_NE(std::find(sink.report.begin(), sink.report.end(), std::string(" ") + said),
              sink.report.end())
        << said;
  }

  double dp, dq;
  WorstBalance(*net, dp, dq);
  EXPECT_LT(dp, 2 * net->c.EDP);
  EXPECT_LT(dq, 2 * net->c.EDQ);

  for (int i = 1; i <= net->c.NUZ; ++i) {
    const Node& n = net->node(i);
    if (n.supply == 0 || i == net->c.ref_node) continue;
    const Supply& s = net->supply(n.supply);
    const double q = net->delivery(n.delivery).QDOD;
    SCOPED_TRACE(std::string(n.name.trimmed()));
    switch (s.source_state) {
      case 0:
        EXPECT_DOUBLE_EQ(n.U, s.EZAD);
        EXPECT_GE(q, s.QMIN - net->c.EDQ);
        EXPECT_LE(q, s.QMAX + net->c.EDQ);
        break;
      case 1:
        EXPECT_EQ(q, s.QMAX);
        EXPECT_LE(n.U, s.EZAD);
        break;
      case -1:
        EXPECT_EQ(q, s.QMIN);
        EXPECT_GE(n.U, s.EZAD);
        break;
      default: ADD_FAILURE() << "state " << int{s.source_state};
    }
  }
  EXPECT_EQ(net->supply(net->node(FindName(*net, ElementKind::Node, "E1       ")).supply).source_state, 0);
}

INSTANTIATE_TEST_SUITE_P(FullCapacity, HeldSupplies, ::testing::Values("VH1-H2", "VH6-H7"));

}  // namespace
}  // namespace sitcalc

#include "calc/held_supplies.h"
#include "calc/lf_test_support.h"

namespace sitcalc {
namespace {

// The rule that settles held states, on a converged state set by hand: the
// supplies C and D, each at 1.01 p.u. with limits -10 and 20 Mvar (A is the
// reference).
struct SettleCase {
  const char* name;
  char mode;                 // PNAP
  int8_t state_c, state_d;   // held states
  double u_c, u_d;           // converged voltages
  double q_c, q_d;           // reactive generation needed where the voltage is held
  int changes;               // held states changed before
  Settling expected;
  int8_t after_c, after_d;   // states afterwards
  float qdod_c;              // QDOD of C afterwards (NaN: left as it was)
};

class SettleRule : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleRule, OneSupplyMostWrongChanges) {
  const SettleCase& k = GetParam();
  testing::SmallNetwork t;
  const int a = t.AddNode("A", 0, 0), b = t.AddNode("B", 10, 5);
  const int c = t.AddNode("C", 0, 0), d = t.AddNode("D", 0, 0);
  (void)b;
  t.MakeSupply(a, 1.0, -9999, 9999, 0, 0);
  t.SetReference(a);
  t.MakeSupply(c, 1.01, -10, 20, 5, 7);
  t.MakeSupply(d, 1.01, -10, 20, 5, 7);
  Network& net = *t.net;
  net.c.qlimit_mode = k.mode;
  net.c.EDQ = 0.5f;
  auto w = std::make_unique<LoadFlowWork>();
  for (int i = 0; i < 4; ++i) w->in_service[i] = true;
  w->hold.held = true;
  w->hold.changes = k.changes;
  net.supply(2).source_state = k.state_c;
  net.supply(3).source_state = k.state_d;
  net.node(c).U = k.u_c;
  net.node(d).U = k.u_d;
  w->hold.q_needed[1] = k.q_c;
  w->hold.q_needed[2] = k.q_d;

  EXPECT_EQ(SettleHeldSupplies(net, *w), k.expected);
  EXPECT_EQ(net.supply(2).source_state, k.after_c);
  EXPECT_EQ(net.supply(3).source_state, k.after_d);
  if (!std::isnan(k.qdod_c)) {
    EXPECT_EQ(net.delivery(2).QDOD, k.qdod_c);
  }
  EXPECT_EQ(w->hold.changed, k.expected == Settling::Changed);
}

constexpr float kKept = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Held, SettleRule,
    ::testing::Values(
        SettleCase{"all_agree", 'O', 0, 1, 1.01, 1.005, 19.9, 0, 0, Settling::Settled, 0, 1, kKept},
        SettleCase{"upper_above_set_voltage", 'O', 1, 0, 1.02, 1.01, 0, 5, 0, Settling::Changed, 0, 0, kKept},
        SettleCase{"lower_below_set_voltage", 'O', -1, 0, 1.0, 1.01, 0, 5, 0, Settling::Changed, 0, 0, kKept},
        SettleCase{"lower_above_set_voltage", 'O', -1, 0, 1.02, 1.01, 0, 5, 0, Settling::Settled, -1, 0, kKept},
        SettleCase{"beyond_upper", 'O', 0, 0, 1.01, 1.01, 21, 5, 0, Settling::Changed, 1, 0, 20},
        SettleCase{"beyond_upper_within_edq", 'O', 0, 0, 1.01, 1.01, 20.4, 5, 0, Settling::Settled, 0, 0, kKept},
        SettleCase{"below_lower", 'O', 0, 0, 1.01, 1.01, -11, 5, 0, Settling::Changed, -1, 0, -10},
        SettleCase{"beyond_upper_only_lower_on", 'D', 0, 0, 1.01, 1.01, 25, 5, 0, Settling::Settled, 0, 0, kKept},
        SettleCase{"below_lower_only_upper_on", 'H', 0, 0, 1.01, 1.01, -15, 5, 0, Settling::Settled, 0, 0, kKept},
        SettleCase{"release_before_limit", 'O', 0, 1, 1.01, 1.011, 50, 0, 0, Settling::Changed, 0, 0, kKept},
        SettleCase{"most_wrong_released", 'O', 1, 1, 1.02, 1.03, 0, 0, 0, Settling::Changed, 1, 0, kKept},
        SettleCase{"most_beyond_goes_to_limit", 'O', 0, 0, 1.01, 1.01, 25, -30, 0, Settling::Changed, 0, -1, kKept},
        SettleCase{"changed_often_enough", 'O', 1, 0, 1.02, 1.01, 0, 5, 6, Settling::GaveUp, 1, 0, kKept}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sitcalc
