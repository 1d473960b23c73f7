/*
 * Checks against hand-calculated numbers how line and transformer data become an equivalent
 * circuit: a series admittance between two nodes and a shunt at either end, per unit in the power
 * unit that JEDV selects. A test builds a small network with NetworkBuilder, lets a fill function
 * write a BranchRecord, and checks its admittances directly or through the short-circuit and
 * no-load behaviour they imply. JEDV, taps and node voltages live in the network, so they must be
 * set before the fill, and a change needs a new fill. A three-winding transformer is filled as
 * three sub-branches, which are joined into one matrix before winding pairs are checked. Data that
 * give no equivalent must clear params_ok.
 */
#include "model/element_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "model/branch_record.h"
#include "model/message.h"
#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

using Complex = std::complex<double>;
using testing::NetworkBuilder;

// The susceptance is signed, so an inductive series branch has a negative b and line charging a
// positive b1 and b2.
Complex Series(const BranchRecord& r) { return {r.g, r.b}; }
Complex Shunt1(const BranchRecord& r) { return {r.g1, r.b1}; }
Complex Shunt2(const BranchRecord& r) { return {r.g2, r.b2}; }

// Power flowing into a (sub-)branch at its ends for complex per-unit
// voltages, in the unit of JEDV.
Complex PowerAtEnd1(const BranchRecord& r, Complex u1, Complex u2) {
  // The current leaving node 1 is the shunt current plus the series current, (y + sh1) u1 - y u2.
  // Conjugating it below makes inductive consumption count as positive reactive power.
  Complex i1 = (Series(r) + Shunt1(r)) * u1 - Series(r) * u2;
  return u1 * std::conj(i1);
}

// ---- lines -------------------------------------------------------------------

struct LineCase {
  const char* what;
  char jedv;
  bool typed;
  float r, x, b;   // per km when typed, whole line otherwise
  // Scales typed data only. The own line is 2 km long, yet its 1 + j3 ohm is already the whole
  // line: 1 / (1 + 9) * 12100 = 1210.
  float km;
  double g, bs, bsh;  // expected series g, b and each end's charging b1 = b2
};

// Hand values: 10 km of 0.12 + j0.401 ohm/km, 2.85 uS/km on 110 kV:
// |Z|^2 = 1.2^2 + 4.01^2 = 17.5201; g = 1.2 / 17.5201 * 12100 = 828.76239,
// b = -4.01 / 17.5201 * 12100 = -2769.44766, b1 = 28.5e-6 / 2 * 12100.
const LineCase kLineCases[] = {
    {"typed line, MW", 'M', true, 0.12f, 0.401f, 2.85f, 10.0f, 828.76239, -2769.44766,
     0.172425},
    {"typed line, kW", 'K', true, 0.12f, 0.401f, 2.85f, 10.0f, 828762.39, -2769447.66,
     172.425},
    {"own line without charging", 'M', false, 1.0f, 3.0f, 0.0f, 2.0f, 1210.0, -3630.0, 0.0},
};

TEST(LineParameters, MatchHandValues) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.what);
    NetworkBuilder nb;
    nb.net().c.JEDV = c.jedv;
    int a = nb.Node("A", 110), b = nb.Node("B", 110);
    // Both builders return the branch index that the fill takes; a typed line refers to a table
    // entry created first, an own line carries its data itself.
    int k = c.typed ? nb.TypedLine("L", a, b, nb.LineType("T1", c.r, c.x, c.b, 605), c.km)
                    : nb.OwnLine("L", a, b, c.r, c.x, c.b, 300, c.km);
    BranchRecord rec;
    FillLineRecord(nb.net(), k, kFillValues, rec);
    ASSERT_TRUE(rec.params_ok);
    // The tolerance is relative, because the kW row expects numbers a thousand times larger, and
    // wide enough for input data held in single precision.
    EXPECT_NEAR(rec.g, c.g, 1e-6 * std::abs(c.g));
    EXPECT_NEAR(rec.b, c.bs, 1e-6 * std::abs(c.bs));
    // The small constant matters for the row without charging, where the expected value is 0 and
    // the relative part vanishes.
    EXPECT_NEAR(rec.b1, c.bsh, 1e-6 * std::abs(c.bsh) + 1e-12);
    // The charging is split into equal halves, so exact equality is required. A line has no shunt
    // conductance and therefore no no-load losses.
    EXPECT_EQ(rec.b1, rec.b2);
    EXPECT_EQ(rec.g1, 0.0);
    EXPECT_EQ(rec.g2, 0.0);
    EXPECT_EQ(rec.noload_losses, 0.0);
  }
}

// Over 4 km the per-km data give 0.125 * 4 = 0.5 ohm, 0.112 * 4 = 0.448 ohm and 78 * 4 = 312 uS,
// while the current limit is taken over unscaled. Type numbers start at 1, and own_number stays 0
// for a typed line.
TEST(LineParameters, TypedLineScalesWithLengthAndCopiesTypeData) {
  NetworkBuilder nb;
  int a = nb.Node("A", 22), b = nb.Node("B", 22);
  int k = nb.TypedLine("L", a, b, nb.LineType("KAB240", 0.125f, 0.112f, 78, 420), 4.0f);
  BranchRecord rec;
  FillLineRecord(nb.net(), k, kFillShow, rec);
  EXPECT_FLOAT_EQ(rec.z.re, 0.5f);
  EXPECT_FLOAT_EQ(rec.z.im, 0.448f);
  EXPECT_FLOAT_EQ(rec.B, 312.0f);
  EXPECT_EQ(rec.IMAX, 420);
  EXPECT_EQ(rec.type_number, 1);
  EXPECT_EQ(rec.own_number, 0);
  EXPECT_EQ(rec.type_name.trimmed(), "KAB240");
  EXPECT_FLOAT_EQ(rec.U1, 22.0f);
}

// ---- two-winding transformers ------------------------------------------------

// Short-circuit power at u = 1 on one side with the other side shorted.
double ShortCircuitPowerFromSide1(const BranchRecord& r) {
  // With u1 = 1 and u2 = 0 the result is |y + sh1|, so the shunt at the shorted end has no
  // influence.
  return std::abs(PowerAtEnd1(r, 1.0, 0.0));
}
double ShortCircuitPowerFromSide2(const BranchRecord& r) {
  // With u1 = 0 and u2 = 1 the series term of node 1 drops out, and the magnitude of the power
  // equals that of the current.
  Complex i2 = (Series(r) + Shunt2(r));
  return std::abs(i2);
}

struct ShortCircuitCase {
  const char* what;
  float un1, un2;    // transformer
  float u1, u2;      // nodes
  // Tap position, multiplied by the step eod in percent: +3 at 1.5 % gives a factor of 1.045. The
  // letter reg selects the winding it acts on.
  int nodb;
  char reg;
  char jedv;
};

// The impedance of nameplate data is referred to UN1, so seen from the
// primary node the short-circuit power is U1^2 / |Z| whatever the ratios;
// seen from the secondary node it is U2^2 / (|Z| (UN2 f / UN1)^2) with the
// secondary tap factor f.
const ShortCircuitCase kShortCircuitCases[] = {
    {"115/23 on 110/22", 115, 23, 110, 22, 0, 'S', 'M'},
    {"115/23 on 110/22, kW", 115, 23, 110, 22, 0, 'S', 'K'},
    {"110/22 on 110/22", 110, 22, 110, 22, 0, 'S', 'M'},
    {"115/22 on 110/22, secondary tap +3", 115, 22, 110, 22, 3, 'S', 'M'},
    {"115/23 on 110/22, primary tap -2", 115, 23, 110, 22, -2, 'P', 'M'},
};

// No-load losses and current are 0 here, so the shunts come from the winding ratios alone and the
// short-circuit power depends on nothing but the impedance and those ratios.
TEST(TwoWindingParameters, ShortCircuitPowerFollowsTheNodeVoltages) {
  const float sn = 40, ek = 11, pk = 180, eod = 1.5f;
  for (const ShortCircuitCase& c : kShortCircuitCases) {
    SCOPED_TRACE(c.what);
    NetworkBuilder nb;
    nb.net().c.JEDV = c.jedv;
    int a = nb.Node("HV", c.u1), b = nb.Node("LV", c.u2);
    int t = nb.NameplateType("TT", sn, c.un1, c.un2, ek, pk, 0, 0, eod, c.reg);
    int k = nb.Trafo("TR", a, b, t, 't', c.nodb);
    BranchRecord rec;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    ASSERT_TRUE(rec.params_ok);
    const double unit = c.jedv == 'K' ? 1000.0 : 1.0;
    // Nameplate impedance on the untapped UN1: 11 * 115^2 / (100 * 40) = 36.36875 ohm. A tap must
    // not change this base.
    const double zabs = ek * double(c.un1) * c.un1 / (100.0 * sn);
    const double f = 1.0 + c.nodb * eod / 100.0;
    // A primary tap divides UN1 while a secondary tap multiplies UN2, so a positive position
    // raises the secondary voltage in both cases.
    const double un1_eff = c.reg == 'P' ? c.un1 / f : c.un1;
    const double un2_eff = c.reg == 'P' ? c.un2 : c.un2 * f;
    // From the primary: the impedance sits behind the tapped winding.
    const double ratio1 = c.un1 / un1_eff;
    // Seen from the primary only a primary tap counts. Position -2 gives f = 0.97 and 110^2 *
    // 0.97^2 / 36.36875 = 313.04 MVA.
    EXPECT_NEAR(ShortCircuitPowerFromSide1(rec) / unit,
                double(c.u1) * c.u1 * ratio1 * ratio1 / zabs, 1e-6 * c.u1 * c.u1 / zabs);
    // Divided by the untapped UN1, because a primary tap lies beyond the impedance and does not
    // show when the primary is shorted.
    const double ratio2 = un2_eff / c.un1;
    EXPECT_NEAR(ShortCircuitPowerFromSide2(rec) / unit,
                double(c.u2) * c.u2 / (zabs * ratio2 * ratio2), 1e-6 * c.u1 * c.u1 / zabs);
  }
}

// Both windings are 4.5 % above their nodes, so t1 and t2 are equal and their quotient hides the
// mismatch. The power still has to use the node voltage: with 115 kV instead of 110 kV it would
// come out as 40 / 0.11 = 363.6 MVA.
TEST(TwoWindingParameters, DesignCheck115On110GivesU1SquaredOverZ) {
  NetworkBuilder nb;
  int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
  int k = nb.Trafo("TR", a, b, nb.NameplateType("T", 40, 115, 23, 11, 180, 0, 0, 1.5f, 'S'), 't');
  BranchRecord rec;
  FillTransformerRecord(nb.net(), k, kFillValues, rec);
  // |Z| = 11 * 115^2 / (100 * 40) = 36.36875 ohm; 110^2 / |Z| = 332.7029 MVA.
  EXPECT_NEAR(ShortCircuitPowerFromSide1(rec), 332.7029, 1e-3);
  EXPECT_NEAR(rec.t1, 115.0 / 110.0, 1e-6);
  EXPECT_NEAR(rec.t2, 23.0 / 22.0, 1e-6);
}

struct TapCase {
  const char* what;
  char reg;
  int nodb;
  // In these rows effective is the ratio of the tapped winding itself, not t2 / t1: primary +2
  // expects 1 / 1.05, although the open secondary rises to 1.05.
  double t1, t2, effective;  // expected (UN1 = U1, UN2 = U2, step 2.5 %)
};

const TapCase kTapCases[] = {
    {"no tap, REG P", 'P', 0, 1.0, 1.0, 1.0},
    {"no tap, REG S", 'S', 0, 1.0, 1.0, 1.0},
    {"primary +2", 'P', 2, 1.0 / 1.05, 1.0, 1.0 / 1.05},
    {"secondary +2", 'S', 2, 1.0, 1.05, 1.05},
    {"secondary -4", 'S', -4, 1.0, 0.9, 0.9},
    {"any other letter acts as secondary", 'Y', 2, 1.0, 1.05, 1.05},
};

TEST(TwoWindingParameters, TapsChangeTheRatioOfTheirWinding) {
  for (const TapCase& c : kTapCases) {
    SCOPED_TRACE(c.what);
    NetworkBuilder nb;
    int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
    int k = nb.Trafo("TR", a, b, nb.NameplateType("T", 25, 110, 22, 10, 100, 0, 0, 2.5f, c.reg),
                     't', c.nodb);
    BranchRecord rec;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    EXPECT_NEAR(rec.t1, c.t1, 1e-6);
    EXPECT_NEAR(rec.t2, c.t2, 1e-6);
    EXPECT_NEAR(rec.effective_ratio, c.effective, 1e-6);
    // The tap factor does not depend on the winding: position +2 gives 1.05 for primary and
    // secondary alike, and -4 gives 0.9.
    EXPECT_NEAR(rec.tap_factor, 1.0 + c.nodb * 0.025, 1e-6);
    // Open secondary: u2 = u1 t2 / t1, so a positive tap raises the secondary.
    Complex y = Series(rec), sh2 = Shunt2(rec);
    // Follows from zero current at node 2 with u1 = 1: (y + sh2) u2 - y = 0.
    Complex u2 = y / (y + sh2);
    EXPECT_NEAR(std::abs(u2), c.t2 / c.t1, 1e-9);
  }
}

TEST(TwoWindingParameters, ImpedanceDataWithoutNoLoadLosses) {
  NetworkBuilder nb;
  int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
  const float r = 1.361f, x = 33.25f, prevod = 1.05f;
  int k = nb.Trafo("TR", a, b, nb.ImpedanceType("T110", r, x, 0, 656), 'T', 0, prevod);
  BranchRecord rec;
  FillTransformerRecord(nb.net(), k, kFillValues, rec);
  ASSERT_TRUE(rec.params_ok);
  const Complex y12 = 1.0 / Complex(r, x);
  const double s = 110.0 * 110.0;
  // Widens the float as stored. Writing 1.05 as a double would differ by about 5e-8, more than the
  // 1e-9 tolerance allows.
  const double p = prevod;
  // Pi equivalent of an impedance with an ideal ratio p at the secondary. Series plus first shunt
  // give y12, series plus second shunt give y12 / p^2, and s = U1^2 turns siemens into per-unit
  // power in MW.
  const Complex want_y = y12 / p * s;
  const Complex want_sh1 = y12 * (1.0 - 1.0 / p) * s;
  const Complex want_sh2 = y12 * (1.0 / (p * p) - 1.0 / p) * s;
  EXPECT_NEAR(std::abs(Series(rec) - want_y), 0.0, 1e-9 * std::abs(want_y));
  // The shunts are small differences of nearly equal terms, so their error is measured against the
  // series admittance.
  EXPECT_NEAR(std::abs(Shunt1(rec) - want_sh1), 0.0, 1e-9 * std::abs(want_y));
  EXPECT_NEAR(std::abs(Shunt2(rec) - want_sh2), 0.0, 1e-9 * std::abs(want_y));
  EXPECT_EQ(rec.noload_losses, 0.0);
  EXPECT_FLOAT_EQ(rec.effective_ratio, prevod);
  EXPECT_FLOAT_EQ(rec.tap_factor, prevod);
  EXPECT_EQ(rec.IMAX, 656);
}

TEST(TwoWindingParameters, ImpedanceDataNoLoadLossesUseTheNodeVoltage) {
  NetworkBuilder nb;
  int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
  int k = nb.Trafo("TR", a, b, nb.ImpedanceType("T110", 1.361f, 33.25f, 40, 656), 'T');
  BranchRecord rec;
  FillTransformerRecord(nb.net(), k, kFillValues, rec);
  // Purely resistive magnetising branch: G0 = 40 / (110^2 * 1000) S, so at
  // 1 p.u. on both sides the no-load losses are close to 40 kW.
  EXPECT_NEAR(rec.noload_losses, 0.040, 0.040 * 1e-3);
  // At equal voltages the series branch carries no current, so the two shunts together hold the
  // whole no-load consumption.
  Complex sh = Shunt1(rec) + Shunt2(rec);
  EXPECT_GT(sh.real(), 0.0);
}

TEST(TwoWindingParameters, NameplateNoLoadLossesAtTheCurrentVoltages) {
  for (char jedv : {'M', 'K'}) {
    SCOPED_TRACE(jedv);
    NetworkBuilder nb;
    nb.net().c.JEDV = jedv;
    int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
    int k = nb.Trafo("TR", a, b, nb.NameplateType("T", 40, 110, 22, 11, 180, 25, 0.6f, 1.5f, 'S'),
                     't');
    const double unit = jedv == 'K' ? 1000.0 : 1.0;
    BranchRecord rec;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    // Rated voltage on both sides: P0 = 25 kW.
    EXPECT_NEAR(rec.noload_losses / unit, 0.025, 0.025 * 1e-3);
    // Magnetising reactive power at rated voltage: I0 SN / 100 = 0.24 Mvar,
    // the same in both units (no extra factor on the susceptance).
    EXPECT_NEAR(-(rec.b1 + rec.b2) / unit, 0.24, 0.24 * 1e-2);
    // The losses are computed during the fill from the node voltages, hence the second fill. Half
    // of the magnetising branch sits at either end, so the mean of the squares counts: (1.1025 +
    // 0.9025) / 2 = 1.0025. That shift is 2.5 times the tolerance, so ignoring the voltages would
    // fail.
    nb.net().node(a).U = 1.05;
    nb.net().node(b).U = 0.95;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    EXPECT_NEAR(rec.noload_losses / unit, 0.025 * (1.05 * 1.05 + 0.95 * 0.95) / 2, 0.025 * 1e-3);
  }
}

TEST(TwoWindingParameters, KwScaleIsExactlyAThousandTimesMw) {
  double mw[6], kw[6];
  for (char jedv : {'M', 'K'}) {
    NetworkBuilder nb;
    nb.net().c.JEDV = jedv;
    int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
    // Unequal winding ratios (the tap makes UN2 23.69 kV) and a magnetising branch put both kinds
    // of shunt term into the comparison, so a unit factor missing from one of them shows up.
    int k = nb.Trafo("TR", a, b, nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S'),
                     't', 2);
    BranchRecord rec;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    double* out = jedv == 'M' ? mw : kw;
    double v[6] = {rec.g, rec.b, rec.g1, rec.b1, rec.g2, rec.b2};
    for (int i = 0; i < 6; ++i) out[i] = v[i];
  }
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(kw[i], 1000.0 * mw[i], 1e-9 * std::abs(kw[i]));
}

struct UnusableCase {
  const char* what;
  float sn, ek, pk;
  int nodb;
  float eod;
};

// Rated power 0 leaves the impedance without a base. Losses of 1000 kW on 1 MVA mean 100 %
// resistance against an Ek of 1 %, so no real reactance remains. Position -11 at 10 % gives a
// factor of 1 - 1.1 = -0.1.
const UnusableCase kUnusableCases[] = {
    {"rated power 0", 0, 10, 100, 0, 1.5f},
    {"losses too large for Ek", 1, 1, 1000, 0, 1.5f},
    {"tap factor not positive", 10, 10, 10, -11, 10.0f},
};

TEST(TwoWindingParameters, DataWithoutAnEquivalentAreMarkedAndReported) {
  for (const UnusableCase& c : kUnusableCases) {
    SCOPED_TRACE(c.what);
    NetworkBuilder nb;
    int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
    int k = nb.Trafo("TR", a, b, nb.NameplateType("T", c.sn, 110, 22, c.ek, c.pk, 0, 0, c.eod, 'S'),
                     't', c.nodb);
    BranchRecord rec;
    FillTransformerRecord(nb.net(), k, kFillValues, rec);
    EXPECT_FALSE(rec.params_ok);
    // The six admittances must be exactly zero, so that a caller that adds them up without looking
    // at params_ok gets no contribution.
    for (double v : {rec.g, rec.b, rec.g1, rec.b1, rec.g2, rec.b2}) EXPECT_EQ(v, 0.0);
    // The check works from the network and does not receive the record filled above.
    EXPECT_EQ(CheckBranchParameters(nb.net(), kToScreen), 1);
    EXPECT_EQ(nb.net().c.error, 1);
    EXPECT_EQ(nb.net().c.message.trimmed(), "NEPRIPUSTNE PARAMETRY TRAFA TR");
  }
}

// The type table is empty, so reference 7 must end in a marked record with a blank type name
// instead of a table access.
TEST(TwoWindingParameters, TypeReferenceOutsideTheTableGivesNoEquivalent) {
  NetworkBuilder nb;
  int a = nb.Node("HV", 110), b = nb.Node("LV", 22);
  int k = nb.Trafo("TR", a, b, 7, 't');  // no such type
  BranchRecord rec;
  FillTransformerRecord(nb.net(), k, kFillShow, rec);
  EXPECT_FALSE(rec.params_ok);
  EXPECT_TRUE(rec.type_name.blank());
}

// ---- three-winding transformers ------------------------------------------------

// Nodal admittance matrix of the three sub-branches.
struct Y3 {
  Complex y[3][3];
};

Y3 ThreeWindingMatrix(Network& net, int k) {
  Y3 m{};
  // End windings of sub-branches 1, 2 and 3, counted from 0: 1-2, 1-3 and 2-3. Series and first
  // shunt belong to the first winding named, the second shunt to the other.
  static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  BranchRecord rec;
  for (int sub = 1; sub <= 3; ++sub) {
    // Sub-branch and winding are inputs carried in the record and must be set before the fill.
    rec.subbranch = static_cast<int16_t>(sub);
    rec.winding = 1;
    FillThreeWindingRecord(net, k, kFillValues, rec);
    // An ASSERT macro cannot be used here, because it returns without a value and this function
    // returns a matrix.
    EXPECT_TRUE(rec.params_ok);
    int i = kEnds[sub - 1][0], j = kEnds[sub - 1][1];
    m.y[i][i] += Series(rec) + Shunt1(rec);
    m.y[j][j] += Series(rec) + Shunt2(rec);
    m.y[i][j] -= Series(rec);
    m.y[j][i] -= Series(rec);
  }
  return m;
}

// Short-circuit power from winding `from` at u = 1 with winding `shorted` at
// u = 0 and the third one open (no current).
double PairShortCircuitPower(const Y3& m, int from, int shorted) {
  // The indices 0, 1 and 2 add up to 3, which leaves the third winding; from and shorted must
  // differ.
  int open = 3 - from - shorted;
  // Zero current at the open winding fixes its voltage. The shorted winding contributes no term,
  // since its voltage is 0.
  Complex u_open = -m.y[open][from] / m.y[open][open];
  Complex i = m.y[from][from] + m.y[from][open] * u_open;
  return std::abs(i);
}

struct PairCase {
  const char* what;
  float UN[3];
  float U[3];
  int nodb;
  char reg;
};

const PairCase kPairCases[] = {
    {"rated voltages on the nodes", {110, 22, 6}, {110, 22, 6}, 0, 'S'},
    {"115/23/6.3 on 110/22/6", {115, 23, 6.3f}, {110, 22, 6}, 0, 'S'},
    {"secondary tap", {115, 23, 6.3f}, {110, 22, 6}, 2, 'S'},
    {"primary tap", {115, 23, 6.3f}, {110, 22, 6}, -3, 'P'},
    {"tertiary tap", {115, 23, 6.3f}, {110, 22, 6}, 1, 'T'},
};

// Without magnetising branch, shorting one winding and leaving the third
// open must give the pair's own short-circuit impedance (1-2 on SN2, 1-3 and
// 2-3 on SN3), referred through the tapped winding ratios.
TEST(ThreeWindingParameters, PairShortCircuitsGiveTheirNameplateImpedances) {
  for (const PairCase& c : kPairCases) {
    SCOPED_TRACE(c.what);
    NetworkBuilder nb;
    int n1 = nb.Node("P", c.U[0]), n2 = nb.Node("S", c.U[1]), n3 = nb.Node("T", c.U[2]);
    NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {c.UN[0], c.UN[1], c.UN[2]}, {10.8f, 17.6f, 6.2f},
                                  {140, 105, 88}, 0, 0, 1.5f, c.reg, {126, 628, 1470}};
    int k = nb.Trafo3("T3", n1, n2, n3, nb.OwnTrafo3(p), c.nodb);
    Y3 m = ThreeWindingMatrix(nb.net(), k);
    const double f = 1.0 + c.nodb * 1.5 / 100.0;
    double un[3] = {c.UN[0], c.UN[1], c.UN[2]};
    // The secondary ratio is multiplied by the factor, the other two are divided by it: primary -3
    // gives 115 / 0.955 = 120.42 kV, tertiary +1 gives 6.3 / 1.015 = 6.207 kV.
    if (c.reg == 'P') un[0] /= f;
    else if (c.reg == 'T') un[2] /= f;
    else un[1] *= f;
    const double un1sq = double(c.UN[0]) * c.UN[0];
    // Ek alone fixes the magnitude; the short-circuit losses only divide it into resistance and
    // reactance. For UN1 = 115 this is 10.8 * 13225 / 2500 = 57.132 ohm.
    const double z12 = 10.8 * un1sq / (100 * 25.0);
    const double z13 = 17.6 * un1sq / (100 * 16.0);
    const double z23 = 6.2 * un1sq / (100 * 16.0);
    // Impedance seen from winding i: Z (un_i / UN1)^2 in ohms on that winding.
    auto expect = [&](int from, double z) {
      // The numerator is the tapped voltage and the denominator the untapped UN1, the base of z.
      // Without a tap, from the primary, this is 1 and 110^2 / 57.132 = 211.79 MVA.
      double ref = un[from] / c.UN[0];
      double u = c.U[from];
      return u * u / (z * ref * ref);
    };
    EXPECT_NEAR(PairShortCircuitPower(m, 0, 1), expect(0, z12), 1e-6 * expect(0, z12));
    EXPECT_NEAR(PairShortCircuitPower(m, 0, 2), expect(0, z13), 1e-6 * expect(0, z13));
    EXPECT_NEAR(PairShortCircuitPower(m, 1, 2), expect(1, z23), 1e-6 * expect(1, z23));
    // Repeats pair 2-3 from its other end, so a ratio applied to the wrong winding cannot go
    // unnoticed.
    EXPECT_NEAR(PairShortCircuitPower(m, 2, 1), expect(2, z23), 1e-6 * expect(2, z23));
  }
}

TEST(ThreeWindingParameters, NoLoadAtRatedVoltageDrawsP0AndI0) {
  for (char jedv : {'M', 'K'}) {
    SCOPED_TRACE(jedv);
    NetworkBuilder nb;
    nb.net().c.JEDV = jedv;
    int n1 = nb.Node("P", 110), n2 = nb.Node("S", 22), n3 = nb.Node("T", 6);
    NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                  {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
    int k = nb.Trafo3("T3", n1, n2, n3, nb.OwnTrafo3(p));
    const double unit = jedv == 'K' ? 1000.0 : 1.0;
    Y3 m = ThreeWindingMatrix(nb.net(), k);
    // All windings at 1 p.u., in phase: only the shunts draw power, P0 and
    // I0 SN1 / 100 up to the small voltage drop of the magnetising current.
    Complex total = 0.0;
    // Summing the whole matrix cancels the series admittances, which enter twice with plus and
    // twice with minus, and leaves the six shunts.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) total += m.y[i][j];
    EXPECT_NEAR(total.real() / unit, 0.022, 0.022 * 3e-3);
    // A magnetising branch is inductive, so its susceptance is negative and the sign is turned:
    // 0.6 * 25 / 100 = 0.15 Mvar.
    EXPECT_NEAR(-total.imag() / unit, 0.6 * 25 / 100.0, 0.15 * 1e-3);
    double losses[3];
    BranchRecord rec;
    for (int sub = 1; sub <= 3; ++sub) {
      rec.subbranch = static_cast<int16_t>(sub);
      FillThreeWindingRecord(nb.net(), k, kFillValues, rec);
      losses[sub - 1] = rec.noload_losses;
    }
    EXPECT_NEAR(losses[0] / unit, 0.022, 0.022 * 3e-3);
    // Each sub-branch record carries the losses of the whole transformer, so adding the three
    // would count them three times.
    EXPECT_EQ(losses[0], losses[1]);
    EXPECT_EQ(losses[0], losses[2]);
  }
}

// The star arm of winding 1 is (5 + 5 - 10) / 2 = 0 %, which has no finite admittance, so the data
// must be rejected although the pair values themselves are usable.
TEST(ThreeWindingParameters, ZeroStarImpedanceIsMarked) {
  NetworkBuilder nb;
  int n1 = nb.Node("P", 110), n2 = nb.Node("S", 22), n3 = nb.Node("T", 6);
  // Ek12 + Ek13 = Ek23 on the same base (SN2 = SN3) and no losses: Z1 = 0.
  NetworkBuilder::Trafo3Plate p{{25, 25, 25}, {110, 22, 6}, {5, 5, 10},
                                {0, 0, 0}, 0, 0, 1.5f, 'S', {131, 628, 1470}};
  int k = nb.Trafo3("T3", n1, n2, n3, nb.OwnTrafo3(p));
  BranchRecord rec;
  FillThreeWindingRecord(nb.net(), k, kFillValues, rec);
  EXPECT_FALSE(rec.params_ok);
  EXPECT_EQ(CheckBranchParameters(nb.net(), kToScreen), 1);
  EXPECT_EQ(nb.net().c.message.trimmed(), "NEPRIPUSTNE PARAMETRY 3V-TRAFA T3");
}

TEST(ThreeWindingParameters, SubBranchLimitIsTheSelectedWindings) {
  NetworkBuilder nb;
  int n1 = nb.Node("P", 110), n2 = nb.Node("S", 22), n3 = nb.Node("T", 6);
  NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
  int k = nb.Trafo3("T3", n1, n2, n3, nb.OwnTrafo3(p));
  BranchRecord rec;
  const int want[3] = {131, 628, 1470};
  for (int w = 1; w <= 3; ++w) {
    rec.winding = static_cast<int16_t>(w);
    // Stays at 1 while the winding changes, which shows that the limit follows the selected
    // winding and not the sub-branch: winding 3 yields 1470 although sub-branch 1 joins windings 1
    // and 2.
    rec.subbranch = 1;
    FillThreeWindingRecord(nb.net(), k, kFillShow, rec);
    EXPECT_EQ(rec.IMAX, want[w - 1]);
    EXPECT_EQ(rec.plate.IN[w - 1], want[w - 1]);
  }
}

}  // namespace
}  // namespace sitcalc
