// Relative changes of node powers and supply voltages, checked on the data,
// on the balance totals of the computed network, and through the forms.
#include "edit/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "edit/join.h"
#include "edit/join_test_support.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::BalanceOf;
using testing::RecordingSink;
using testing::Compute;
using testing::NodeNamed;
using testing::ReadJoinNetwork;

// A newly read network for each test, with the messages from reading it cleared away. The sink is
// declared before net, since its address is needed while net is being read.
class ScalingTest : public ::testing::Test {
 protected:
  ScalingTest() : net(ReadJoinNetwork("JOINNET.DAT", &sink)) { sink.Clear(); }
  int N(std::string_view name) { return NodeNamed(*net, name); }
  // Follows the node's record number at each call, so it finds the right record even after a join
  // or split has given the node another one.
  const Delivery& DeliveryOf(std::string_view name) { return net->delivery(net->node(N(name)).delivery); }
  float Ezad(std::string_view name) { return net->supply(net->node(N(name)).supply).EZAD; }

  RecordingSink sink;
  std::unique_ptr<Network> net;
};

// ---- powers ---------------------------------------------------------------------------

TEST_F(ScalingTest, AllAreasScaleTheLoadTotals) {
  ASSERT_TRUE(Compute(*net));
  const BalanceSums before = BalanceOf(*net);
  ASSERT_TRUE(ScalePowers(*net, 0, 1.2f, 1.2f));
  // Scaling leaves the topology alone, so none of the three requests may be raised.
  EXPECT_EQ(net->c.check_request + net->c.order_request + net->c.config_request, 0);
  ASSERT_TRUE(Compute(*net));
  const BalanceSums after = BalanceOf(*net);
  // The loads do not depend on the voltage (RKP = RKQ = 0).
  EXPECT_NEAR(after.sum_podb, 1.2 * before.sum_podb, 1e-3);
  EXPECT_NEAR(after.sum_qodb, 1.2 * before.sum_qodb, 1e-3);
  for (int a = 0; a < 2; ++a) EXPECT_NEAR(after.area[a].load_p, 1.2 * before.area[a].load_p, 1e-3);
  // From the file's values: 30 * 1.2 = 36 and 10 * 1.2 = 12 for C, 20 * 1.2 = 24 for G. Generation
  // scales along with the loads.
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 36.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("C").QDOD, 12.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("G").PDOD, 24.0f);
}

TEST_F(ScalingTest, OneAreaLeavesTheOthersAlone) {
  ASSERT_TRUE(Compute(*net));
  const BalanceSums before = BalanceOf(*net);
  // Different factors for P and Q, so that a mix-up of the two would show.
  ASSERT_TRUE(ScalePowers(*net, 2, 0.5f, 2.0f));
  ASSERT_TRUE(Compute(*net));
  const BalanceSums after = BalanceOf(*net);
  EXPECT_NEAR(after.area[0].load_p, before.area[0].load_p, 1e-3);
  EXPECT_NEAR(after.area[0].load_q, before.area[0].load_q, 1e-3);
  EXPECT_NEAR(after.area[1].load_p, 0.5 * before.area[1].load_p, 1e-3);
  EXPECT_NEAR(after.area[1].load_q, 2.0 * before.area[1].load_q, 1e-3);
  // A lies in area 1 and keeps its 20. D and C lie in area 2: D's reactive load goes from 6 to 12,
  // C's generation from 30 to 15.
  EXPECT_FLOAT_EQ(net->node(N("A")).PODB, 20.0f);
  EXPECT_FLOAT_EQ(net->node(N("D")).QODB, 12.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 15.0f);
}

TEST_F(ScalingTest, LogLinesCarryTheFactorsTheScreenLineDoesNot) {
  ASSERT_TRUE(ScalePowers(*net, 0, 1.2f, 0.9f));
  EXPECT_EQ(sink.screen, std::vector<std::string>{"* OPRAVENY VYKONY VE VSECH UZLECH."});
  EXPECT_EQ(sink.log,
            std::vector<std::string>{" * OPRAVENY VYKONY VE VSECH UZLECH.   KPZ,KQZ=  1.200  0.900"});
  // Report and log get the same line, with the factors and a leading blank.
  EXPECT_EQ(sink.report, sink.log);
  sink.Clear();
  ASSERT_TRUE(ScalePowers(*net, 2, 1.0f, 1.0f));
  EXPECT_EQ(sink.screen, std::vector<std::string>{"* OPRAVENY VYKONY UZLU V OBLASTI : 2"});
  EXPECT_EQ(sink.log,
            std::vector<std::string>{" * OPRAVENY VYKONY UZLU V OBLASTI : 2   KPZ,KQZ=  1.000  1.000"});
}

TEST_F(ScalingTest, AnAreaWithoutNodesChangesNothingButIsLogged) {
  // Makes 3 a permitted area number although no node belongs to it; with NOBL at 2 the call would
  // be refused.
  net->c.NOBL = 3;
  const auto before = std::make_unique<Network>(*net);
  ASSERT_TRUE(ScalePowers(*net, 3, 2.0f, 2.0f));
  // Nodes are numbered from 1. The comparison is exact, since an untouched value has no rounding.
  for (int i = 1; i <= net->c.NUZ; ++i) EXPECT_EQ(net->node(i).PODB, before->node(i).PODB);
  EXPECT_EQ(sink.log.size(), 1u);
}

// A refused input. For powers both factors are used; the voltage call takes the one that is not 1.
struct BadScaling {
  const char* what;
  int area;
  float kp, kq;
};

// The file has two areas, so 3 is the first number too high. NaN needs its own row because
// comparisons with it are false: a test for "below the minimum or above the maximum" would let it
// pass.
const BadScaling kBadPowers[] = {
    {"an area above NOBL", 3, 1.0f, 1.0f},
    {"a negative area", -1, 1.0f, 1.0f},
    {"a negative factor", 0, -1.0f, 1.0f},
    {"a factor above the limit", 0, 1.0f, 10.5f},
    {"a factor that is no number", 1, std::numeric_limits<float>::quiet_NaN(), 1.0f},
};

TEST_F(ScalingTest, OutOfRangeInputChangesNothing) {
  for (const BadScaling& t : kBadPowers) {
    SCOPED_TRACE(t.what);
    EXPECT_FALSE(ScalePowers(*net, t.area, t.kp, t.kq));
    EXPECT_FLOAT_EQ(net->node(N("A")).PODB, 20.0f);
    EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 30.0f);
    // Picks the bad factor: -1 and NaN come from kp, since neither equals 1, and 10.5 from kq. In
    // the two area rows the factor is 1 and the area alone causes the refusal.
    EXPECT_FALSE(ScaleSupplyVoltages(*net, t.area, t.kp == 1.0f ? t.kq : t.kp));
    EXPECT_FLOAT_EQ(Ezad("R"), 1.02f);
  }
  // Voltages have narrower limits than powers: 1.6 is refused here, while ScalePowers takes 2.0.
  EXPECT_FALSE(ScaleSupplyVoltages(*net, 0, 0.4f));
  EXPECT_FALSE(ScaleSupplyVoltages(*net, 0, 1.6f));
  EXPECT_TRUE(sink.log.empty());
  EXPECT_TRUE(sink.screen.empty());
}

TEST_F(ScalingTest, AJoinedGroupScalesItsMembersShares) {
  // D (area 2) joined into B (area 1): scaling area 2 scales D's share of
  // B's sums only, and the split gives each node its own figures.
  const int d = N("D");
  ASSERT_EQ(JoinNodes(*net, N("B"), std::span<const int>(&d, 1)), JoinOutcome::kJoined);
  ASSERT_TRUE(ScalePowers(*net, 2, 2.0f, 2.0f));
  // B's own 15 stays and D's 12 doubles to 24; likewise 5 stays and 6 becomes 12 in the reactive
  // sum.
  EXPECT_FLOAT_EQ(net->node(N("B")).PODB, 15.0f + 24.0f);
  EXPECT_FLOAT_EQ(net->node(N("B")).QODB, 5.0f + 12.0f);
  // Now the other way round: B's own 15 halves to 7.5 and D's 24 is left alone.
  ASSERT_TRUE(ScalePowers(*net, 1, 0.5f, 1.0f));
  EXPECT_FLOAT_EQ(net->node(N("B")).PODB, 7.5f + 24.0f);
  ASSERT_EQ(SplitNode(*net, N("B")), SplitOutcome::kSplit);
  EXPECT_FLOAT_EQ(net->node(N("B")).PODB, 7.5f);
  EXPECT_FLOAT_EQ(net->node(N("D")).PODB, 24.0f);
  EXPECT_FLOAT_EQ(net->node(N("D")).QODB, 12.0f);
}

TEST_F(ScalingTest, AJoinedGeneratorScalesOnce) {
  // G's generation lies in its own delivery record and in the copy C got.
  const int g = N("G");
  ASSERT_EQ(JoinNodes(*net, N("C"), std::span<const int>(&g, 1), true), JoinOutcome::kJoined);
  // C's own 30 plus G's 20.
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 50.0f);
  ASSERT_TRUE(ScalePowers(*net, 0, 1.5f, 1.0f));
  // 50 * 1.5. Had G's part been scaled in both places, the sum would be higher than 75.
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 75.0f);
  ASSERT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  // The split takes the scaled shares apart again: 30 * 1.5 = 45 for C and 20 * 1.5 = 30 for G.
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 45.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("G").PDOD, 30.0f);
}

// ---- supply voltages ---------------------------------------------------------------------

TEST_F(ScalingTest, SupplyVoltagesOfOneAreaOrAll) {
  ASSERT_TRUE(ScaleSupplyVoltages(*net, 2, 1.02f));
  EXPECT_FLOAT_EQ(Ezad("R"), 1.02f);
  EXPECT_FLOAT_EQ(Ezad("G"), 1.01f * 1.02f);
  EXPECT_EQ(sink.screen, std::vector<std::string>{"* OPRAVENA NAPETI NAPAJECICH UZLU V OBLASTI : 2."});
  EXPECT_EQ(sink.log, std::vector<std::string>{" * OPRAVENA NAPETI NAPAJECICH UZLU V OBLASTI : 2.   KUZ=  1.020"});
  sink.Clear();
  ASSERT_TRUE(ScaleSupplyVoltages(*net, 0, 0.98f));
  EXPECT_FLOAT_EQ(Ezad("R"), 1.02f * 0.98f);
  EXPECT_FLOAT_EQ(Ezad("H"), 0.005f * 0.98f);
  EXPECT_EQ(sink.screen, std::vector<std::string>{"* OPRAVENA NAPETI VSECH NAPAJECICH UZLU."});
  EXPECT_EQ(sink.log, std::vector<std::string>{" * OPRAVENA NAPETI VSECH NAPAJECICH UZLU.  KUZ=  0.980"});
  EXPECT_EQ(net->c.check_request + net->c.order_request + net->c.config_request, 0);
  ASSERT_TRUE(Compute(*net));
  EXPECT_NEAR(net->node(N("R")).U, 1.02 * 0.98, 1e-6);
  EXPECT_NEAR(net->node(N("G")).U, 1.01 * 1.02 * 0.98, 1e-6);
}

// ---- forms ---------------------------------------------------------------------------------

class ScalingFormTest : public ScalingTest {
 protected:
  ScalingFormTest() : screen(con) {
    // If a script ran out of keys, the exit would surface as a thrown int and fail the test, not
    // end the test program.
    screen.set_exit_handler([](int status, std::string_view) { throw status; });
  }
  // Must stand before screen, which is built on it.
  term::HeadlessConsole con;
  ui::Screen screen;
};

TEST_F(ScalingFormTest, KpzAloneScalesBothPowers) {
  // Area kept at 0, KPZ 1.2 (which presets KQZ), KQZ kept, then A.
  con.PushScript("{Enter}{Ctrl+Y}1.2{Enter}{Enter}A");
  RelativePowerCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  // 20 * 1.2 for the active load and 8 * 1.2 = 9.6 for the reactive one, though only KPZ was
  // typed.
  EXPECT_FLOAT_EQ(net->node(N("A")).PODB, 24.0f);
  EXPECT_FLOAT_EQ(net->node(N("A")).QODB, 9.6f);
  // The form starts at row 0, so KQZ is on row 2, redrawn with the copied 1.200.
  EXPECT_EQ(con.Text(0, 0, 25), "  OBLAST (0=VSECHNY) :  0");
  EXPECT_EQ(con.Text(2, 0, 24), "  JALOVY VYKON :   1.200");
}

TEST_F(ScalingFormTest, RepeatAsksAgainAndNoLeavesEverything) {
  // Esc in the first field goes straight to the question and O reopens the form. KPZ is then set
  // to 3, Esc leaves from KQZ, and N drops it all.
  con.PushScript("{Esc}O{Enter}{Ctrl+Y}3{Enter}{Esc}N");
  RelativePowerCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_FLOAT_EQ(net->node(N("A")).PODB, 20.0f);
  EXPECT_TRUE(sink.log.empty());
}

TEST_F(ScalingFormTest, AnOutOfRangeFactorIsEnteredAgain) {
  // 20 is refused by the field ("hodnota mimo meze"); Enter confirms the
  // message, then 1.1 is taken.
  con.PushScript("{Enter}{Ctrl+Y}20{Enter}{Enter}{Ctrl+Y}1.1{Enter}{Ctrl+Y}1{Enter}A");
  RelativePowerCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  // KPZ 1.1 gives 20 * 1.1 = 22. It also preset KQZ to 1.1, but the 1 typed afterwards replaces
  // that, so the reactive load stays 8.
  EXPECT_FLOAT_EQ(net->node(N("A")).PODB, 22.0f);
  EXPECT_FLOAT_EQ(net->node(N("A")).QODB, 8.0f);
}

TEST_F(ScalingFormTest, VoltageFormForOneArea) {
  // The last Enter takes the offered answer, A.
  con.PushScript("{Ctrl+Y}2{Enter}{Ctrl+Y}1.05{Enter}{Enter}");
  RelativeVoltageCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_FLOAT_EQ(Ezad("G"), 1.01f * 1.05f);
  EXPECT_FLOAT_EQ(Ezad("R"), 1.02f);
  // Both fields in one row of 47 characters: the factor starts at column 40 and is seven wide.
  EXPECT_EQ(con.Text(0, 0, 47), "  OBLAST (0=VSECHNY) :  2  KOEFICIENT :   1.050");
}

}  // namespace
}  // namespace sitcalc::edit
