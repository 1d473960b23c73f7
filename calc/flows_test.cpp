#include "calc/flows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

using C = std::complex<double>;

// A section between nodes a and b: series g + jb, shunts g1 + jb1 and g2 + jb2.
PiBranch Section(int a, int b, double g, double bs, double g1, double b1, double g2, double b2) {
  PiBranch s;
  s.a = static_cast<int32_t>(a);
  s.b = static_cast<int32_t>(b);
  s.g = g, s.b_series = bs, s.g1 = g1, s.b1 = b1, s.g2 = g2, s.b2 = b2;
  return s;
}

// End powers straight from the complex pi-model.
void Reference(const PiBranch& s, C v1, C v2, C& s1, C& s2) {
  // Complex arithmetic keeps real and imaginary parts together, so a sign slip in the expanded
  // real formulas shows up as a difference.
  const C y(s.g, s.b_series), y10(s.g1, s.b1), y20(s.g2, s.b2);
  s1 = v1 * std::conj((y + y10) * v1 - y * v2);
  s2 = v2 * std::conj((y + y20) * v2 - y * v1);
}

TEST(SectionFlows, AgreeWithComplexPiModel) {
  struct Case {
    PiBranch s;
    double u1, th1, u2, th2;
  };
  const Case cases[] = {
      // line with charging
      {Section(1, 2, 900.0, -2500.0, 0, 0.12, 0, 0.12), 1.02, 0.0, 1.0, -0.02},
      // trafo with ratio shunts
      {Section(1, 2, 40.0, -400.0, 0.3, -2.0, -0.2, 1.5), 1.0, -0.05, 1.03, -0.11},
      // no voltage difference
      {Section(1, 2, 10.0, -30.0, 0, 0, 0, 0), 0.95, 0.3, 0.95, 0.3},
      // lossless
      {Section(1, 2, 0, -50.0, 0, 0, 0, 0), 1.0, 0.0, 1.0, -0.1},
  };
  for (const Case& c : cases) {
    C s1, s2;
    Reference(c.s, std::polar(c.u1, c.th1), std::polar(c.u2, c.th2), s1, s2);
    const SectionFlow f = SectionFlows(c.s, c.u1, c.th1, c.u2, c.th2);
    // Terms reach the thousands here, where double rounding is around 1e-12, so 1e-9 leaves room
    // without hiding a wrong term.
    EXPECT_NEAR(f.p1, s1.real(), 1e-9);
    EXPECT_NEAR(f.q1, s1.imag(), 1e-9);
    EXPECT_NEAR(f.p2, s2.real(), 1e-9);
    EXPECT_NEAR(f.q2, s2.imag(), 1e-9);
  }
}

TEST(SectionFlows, SeriesLossesAreCurrentSquaredTimesResistance) {
  // y = 1/(R + jX) with no shunts: P1 + P2 = |I|^2 R, Q1 + Q2 = |I|^2 X.
  const double r = 0.02, x = 0.08;
  // The inverse of 0.02 + j0.08 is about 2.94 - j11.76, so an inductive branch has a negative
  // b_series.
  const C y = 1.0 / C(r, x);
  const PiBranch s = Section(1, 2, y.real(), y.imag(), 0, 0, 0, 0);
  const C v1 = std::polar(1.03, 0.0), v2 = std::polar(0.98, -0.07);
  // std::norm returns the squared magnitude, so this is already |I|² and needs no further
  // squaring.
  const double i2 = std::norm(y * (v1 - v2));
  const SectionFlow f = SectionFlows(s, 1.03, 0.0, 0.98, -0.07);
  EXPECT_NEAR(f.p1 + f.p2, i2 * r, 1e-12);
  EXPECT_NEAR(f.q1 + f.q2, i2 * x, 1e-12);
}

TEST(CurrentFactor, ByPowerUnit) {
  EXPECT_NEAR(CurrentFactor('M'), 577.35027, 1e-5);
  EXPECT_NEAR(CurrentFactor('K'), 0.57735027, 1e-8);
}

class EvaluateBranchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<Network>();
    net_->Reset();
    Network& n = *net_;
    n.c.n_levels = 2;
    n.level(1).UJMEN = 110.0f;
    n.level(2).UJMEN = 22.0f;
    n.c.NUZ = n.c.NNODES = 3;
    const struct {
      int level;
      double u, th;
    } nodes[] = {{1, 1.02, 0.0}, {1, 1.0, -0.02}, {2, 0.97, -0.08}};
    for (int i = 1; i <= 3; ++i) {
      n.node(i).level = static_cast<int32_t>(nodes[i - 1].level);
      n.node(i).U = nodes[i - 1].u;
      n.node(i).angle = nodes[i - 1].th;
      n.node(i).state = kNodeConnected;
    }
  }
  std::unique_ptr<Network> net_;
};

TEST_F(EvaluateBranchTest, LineEndsCurrentsLoadingAndCharging) {
  BranchInput in;
  in.kind = BranchKind::Line;
  in.in_service = true;
  in.section[0] = Section(1, 2, 300.0, -900.0, 0, 0.2, 0, 0.2);
  in.terminal_node[0] = 1;
  in.terminal_node[1] = 2;
  in.imax[0] = 400;
  BranchResult r;
  EvaluateBranch(*net_, in, r);
  // The fixture voltages are written out again, so the expected flows do not depend on the node
  // lookup being tested.
  const SectionFlow f = SectionFlows(in.section[0], 1.02, 0.0, 1.0, -0.02);
  EXPECT_DOUBLE_EQ(r.t[0].p, f.p1);
  EXPECT_DOUBLE_EQ(r.t[1].q, f.q2);
  // The sum can be compared without fabs because a series conductance with no shunt conductance
  // consumes power: 300 · |V1 - V2|² is about 0.24.
  EXPECT_NEAR(r.losses, f.p1 + f.p2, 1e-12);
  EXPECT_NEAR(r.t[0].u_kv, 112.2, 1e-9);
  EXPECT_NEAR(r.t[1].angle_deg, -0.02 * 57.2958, 1e-12);
  const double i1 = 1000.0 / std::sqrt(3.0) * std::hypot(f.p1, f.q1) / 112.2;
  const double i2 = 1000.0 / std::sqrt(3.0) * std::hypot(f.p2, f.q2) / 110.0;
  EXPECT_NEAR(r.t[0].current_a, i1, 1e-9);
  EXPECT_NEAR(r.t[1].current_a, i2, 1e-9);
  // One limit serves both ends, so the larger current decides the loading.
  EXPECT_NEAR(r.loading, std::max(i1, i2) / 400 * 100, 1e-9);
  EXPECT_NEAR(r.t[0].charging, 0.2 * 1.02 * 1.02, 1e-12);
  // The second end is at 1.0 per unit, so its share is the bare 0.2 and the total is 0.20808 + 0.2
  // = 0.40808.
  EXPECT_NEAR(r.charging, 0.2 * 1.02 * 1.02 + 0.2, 1e-12);
}

TEST_F(EvaluateBranchTest, OffBranchHasNoFlowsAndNoLimitGivesNoLoading) {
  BranchInput in;
  // in_service keeps its default of false, so the first evaluation must leave the flows at zero
  // although the section and nodes are valid.
  in.section[0] = Section(1, 2, 300.0, -900.0, 0, 0, 0, 0);
  in.terminal_node[0] = 1;
  in.terminal_node[1] = 2;
  BranchResult r;
  EvaluateBranch(*net_, in, r);
  EXPECT_FALSE(r.in_service);
  EXPECT_EQ(r.t[0].p, 0.0);
  in.in_service = true;
  // The same input and result object are used again; the flag is all that changed.
  EvaluateBranch(*net_, in, r);
  EXPECT_GT(r.t[0].current_a, 0.0);
  EXPECT_EQ(r.loading, 0.0);  // IMAX 0
}

TEST_F(EvaluateBranchTest, ThreeWindingTerminalsSumTheirSections) {
  BranchInput in;
  in.kind = BranchKind::Trafo3;
  in.in_service = true;
  in.n_sections = 3;
  in.n_terminals = 3;
  in.section[0] = Section(1, 2, 20.0, -200.0, 0.1, -0.5, 0.1, -0.4);
  in.section[1] = Section(1, 3, 15.0, -150.0, 0.1, -0.5, 0.05, -0.2);
  in.section[2] = Section(2, 3, 12.0, -180.0, 0.1, -0.4, 0.05, -0.2);
  for (int w = 0; w < 3; ++w) in.terminal_node[w] = w + 1;
  // The middle winding keeps limit 0, to show that a missing limit gives zero loading for that
  // winding alone.
  in.imax[0] = 300;
  in.imax[2] = 1000;
  BranchResult r;
  EvaluateBranch(*net_, in, r);
  const SectionFlow a = SectionFlows(in.section[0], 1.02, 0.0, 1.0, -0.02);
  const SectionFlow b = SectionFlows(in.section[1], 1.02, 0.0, 0.97, -0.08);
  const SectionFlow c = SectionFlows(in.section[2], 1.0, -0.02, 0.97, -0.08);
  // Terminal 1 takes the first ends of sections 1-2 and 1-3. Terminal 2 takes the second end of
  // 1-2 and the first end of 2-3, and terminal 3 the second ends of 1-3 and 2-3.
  EXPECT_NEAR(r.t[0].p, a.p1 + b.p1, 1e-12);
  EXPECT_NEAR(r.t[1].p, a.p2 + c.p1, 1e-12);
  EXPECT_NEAR(r.t[2].q, b.q2 + c.q2, 1e-12);
  EXPECT_NEAR(r.losses, std::fabs(r.t[0].p + r.t[1].p + r.t[2].p), 1e-12);
  EXPECT_NEAR(r.t[2].u_kv, 0.97 * 22.0, 1e-9);
  EXPECT_NEAR(r.t[2].loading, r.t[2].current_a / 1000 * 100, 1e-9);
  EXPECT_EQ(r.t[1].loading, 0.0);  // IM2 0
  // The sections do have shunt susceptances, but charging is reported for lines alone.
  EXPECT_EQ(r.charging, 0.0);
}

// Each winding and each section of a three-winding transformer as the
// filling of the working record with that winding or sub-branch selected
// gives them, whatever the record held before.
TEST(FillBranchInput, ThreeWindingTerminalsAndSectionsAreThoseOfTheirSelections) {
  const int states[] = {7, 3, 5, 1};
  for (int stav : states) {
    SCOPED_TRACE(stav);
    testing::NetworkBuilder nb;
    const int a = nb.Node("ALPHA", 110, 1);
    const int lv = nb.Node("LOWSIDE22", 22, 2);
    const int t6 = nb.Node("TERT6", 6, 3);
    const int line_type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
    nb.TypedLine("L1", a, lv, line_type, 5);
    const int type3 = nb.OwnTrafo3({{25, 25, 16}, {110, 22, 6}, {11, 18, 6}, {150, 110, 90},
                                    22, 0.6f, 1.5f, 'S', {131, 628, 1470}});
    const int k = nb.Trafo3("TT", a, lv, t6, type3, 1, stav);
    Network& net = nb.net();
    net.c.n_fict_trafo3 = static_cast<int32_t>(stav == 7 ? 0 : stav == 1 ? 2 : 1);
    net.c.NNODES = static_cast<int32_t>(net.c.NUZ + net.c.n_fict_trafo3);
    net.node(lv).U = 1.03;
    net.node(t6).U = 0.98;

    BranchRecord rec;
    FillLineRecord(net, 1, kFillShow, rec);
    BranchInput in;
    FillBranchInput(net, BranchKind::Trafo3, k, rec, in);
    EXPECT_EQ(in.n_terminals, 3);
    EXPECT_EQ(in.n_sections, 3);
    for (int w = 1; w <= 3; ++w) {
      SCOPED_TRACE(w);
      BranchRecord one;
      one.winding = static_cast<int16_t>(w);
      FillThreeWindingRecord(net, k, kFillShow, one);
      EXPECT_EQ(in.terminal_node[w - 1], one.winding_node);
      EXPECT_EQ(in.terminal_name[w - 1], one.printed_end_name[0]);
      EXPECT_EQ(in.stored_name[w - 1], one.end_name[w - 1]);
      EXPECT_EQ(in.terminal_area[w - 1], one.winding_area[w - 1]);
      EXPECT_EQ(in.imax[w - 1], one.IMAX);
    }
    const int first_winding[3] = {1, 1, 2};
    for (int m = 1; m <= 3; ++m) {
      SCOPED_TRACE(m);
      BranchRecord one;
      one.subbranch = static_cast<int16_t>(m);
      one.winding = static_cast<int16_t>(first_winding[m - 1]);
      FillThreeWindingRecord(net, k, kFillShow, one);
      const PiBranch want = ToPiBranch(one);
      const PiBranch& got = in.section[m - 1];
      EXPECT_EQ(got.a, want.a);
      EXPECT_EQ(got.b, want.b);
      EXPECT_EQ(got.sub, want.sub);
      EXPECT_EQ(got.g, want.g);
      EXPECT_EQ(got.b_series, want.b_series);
      EXPECT_EQ(got.g1, want.g1);
      EXPECT_EQ(got.b1, want.b1);
      EXPECT_EQ(got.g2, want.g2);
      EXPECT_EQ(got.b2, want.b2);
      EXPECT_EQ(got.params_ok, want.params_ok);
      // The no-load losses are the same on every section.
      EXPECT_EQ(in.noload, one.noload_losses);
    }
    EXPECT_EQ(in.name, rec.name);
    EXPECT_TRUE(in.in_service);
  }
}

}  // namespace
}  // namespace sitcalc
