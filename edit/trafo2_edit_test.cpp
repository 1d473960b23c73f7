#include "edit/trafo2_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "edit/element_test_support.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;

// Loads and refreshes together, because loading alone leaves the electrical parameters unset. A
// name not in the network yields a new transformer.
Trafo2Form Form(const Network& net, std::string_view name) {
  Trafo2Form f;
  LoadTrafo2Form(net, N(name), f);
  RefreshTrafo2(net, f);
  return f;
}

// ITYP must be 0 here: with the form's default of 1, SetTrafo2Kind would return true without
// converting.
Trafo2Form OwnImpedance(float r, float x, int imax) {
  Trafo2Form f;
  f.name = N("TX");
  f.ITYP = 0;
  f.kind = 'T';
  f.R = r, f.X = x, f.IMAX = static_cast<int16_t>(imax);
  return f;
}

TEST(Trafo2Conversion, ImpedanceToNameplateAndBack) {
  Trafo2Form f = OwnImpedance(1.0f, 15.0f, 300);
  ASSERT_TRUE(ImpedanceToNameplate(f, 40.0f, 110.0f, 22.0f));
  EXPECT_EQ(f.kind, 't');
  // |Z| = sqrt(1 + 225) = 15.0333; Ek = 15.0333 * 40 * 100 / 110^2.
  EXPECT_NEAR(f.Ek, 4.9697, 1e-3);
  // Pk = 1 * 40^2 / (110^2 * 0.001).
  EXPECT_NEAR(f.Pk, 132.231, 1e-2);
  EXPECT_EQ(f.IN2, 300);
  // 300 * 22 / 110 = 60.
  EXPECT_EQ(f.IN1, 60);
  EXPECT_FLOAT_EQ(f.I0, 0.0f);
  EXPECT_FLOAT_EQ(f.EOD, 1.0f);
  EXPECT_EQ(f.REG, 'S');
  // The way back needs only what the first conversion wrote, so R, X and the limit must return to
  // their starting values.
  ASSERT_TRUE(NameplateToImpedance(f));
  EXPECT_EQ(f.kind, 'T');
  EXPECT_NEAR(f.R, 1.0, 1e-4);
  EXPECT_NEAR(f.X, 15.0, 1e-3);
  EXPECT_EQ(f.IMAX, 300);
}

TEST(Trafo2Conversion, NameplateToImpedanceHandValues) {
  Trafo2Form f;
  f.ITYP = 0, f.kind = 't';
  f.SN = 40, f.UN1 = 115, f.UN2 = 23, f.Ek = 11, f.Pk = 180, f.IN1 = 201, f.IN2 = 1004;
  ASSERT_TRUE(NameplateToImpedance(f));
  // |Z| = 11 * 115^2 / 4000 = 36.3688, R = 180 * 115^2 * 0.001 / 40^2.
  EXPECT_NEAR(f.R, 1.48781, 1e-4);
  // sqrt(36.3688^2 - 1.4878^2) = 36.3383.
  EXPECT_NEAR(f.X, 36.3383, 1e-3);
  EXPECT_EQ(f.IMAX, 1004);
}

TEST(Trafo2Conversion, RatedCurrentWhenNoLimitGiven) {
  // A limit of 0 makes the conversion work out the rated current instead of copying the limit.
  Trafo2Form f = OwnImpedance(1.0f, 15.0f, 0);
  ASSERT_TRUE(ImpedanceToNameplate(f, 40.0f, 110.0f, 22.0f));
  EXPECT_EQ(f.IN2, 1049);  // 40000 / (sqrt(3) 22) = 1049.7
  EXPECT_EQ(f.IN1, 209);   // 1049 * 22 / 110 = 209.8
}

// Stands in for the operator's answers; the context pointer is not used.
bool Answer40MVA(void*, float& sn, float& un1, float& un2) {
  sn = 40, un1 = 110, un2 = 22;
  return true;
}

TEST(Trafo2Conversion, KindChangesOfTheForm) {
  Trafo2Form f = OwnImpedance(1.0f, 15.0f, 300);
  std::string why;
  // An unknown letter is turned down before the question is asked, and the kind stays as it was.
  EXPECT_FALSE(SetTrafo2Kind(f, 'X', Answer40MVA, nullptr, &why));
  EXPECT_EQ(why, "PRIPUSTNY KOD JE POUZE T/t");
  EXPECT_EQ(f.kind, 'T');
  ASSERT_TRUE(SetTrafo2Kind(f, 't', Answer40MVA, nullptr, &why));
  EXPECT_NEAR(f.Ek, 4.97, 0.005);
  // Losses too large for the short-circuit voltage: no reactance, refused.
  f.Ek = 0.1f, f.Pk = 1000.0f;
  // |Z| = 0.1 * 12100 / 4000 = 0.3025 ohm, while R = 1000 * 12.1 / 1600 = 7.5625 ohm, so the root
  // would be negative. No question is needed in this direction, hence the null callback.
  EXPECT_FALSE(SetTrafo2Kind(f, 'T', nullptr, nullptr, &why));
  EXPECT_EQ(why, "NEPRIPUSTNE PARAMETRY TRAFA TX");
  EXPECT_EQ(f.kind, 't');
  // A refused conversion writes nothing, so no NaN from the root may reach the form.
  EXPECT_TRUE(std::isfinite(f.R) && std::isfinite(f.X));
  // Zero impedance has no nameplate.
  Trafo2Form z = OwnImpedance(0.0f, 0.0f, 300);
  EXPECT_FALSE(SetTrafo2Kind(z, 't', Answer40MVA, nullptr, &why));
}

TEST(Trafo2Edit, NewTransformerDefaults) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  Trafo2Form f;
  ASSERT_EQ(LoadTrafo2Form(net, N("TNEW"), f), BranchStart::kNew);
  EXPECT_EQ(f.kind, 'T');
  // The sample catalogue has types, so a new transformer starts with the first.
  EXPECT_EQ(f.ITYP, 1);
  EXPECT_FLOAT_EQ(f.PREVOD, 1.0f);
  EXPECT_EQ(f.state, 4);
  RefreshTrafo2(net, f);
  EXPECT_EQ(f.type_name.trimmed(), "T110/22");
  // Type 0 on a new transformer with no own record loaded leads to the built-in defaults.
  SetTrafo2Type(net, f, 0);
  RefreshTrafo2(net, f);
  EXPECT_FLOAT_EQ(f.R, 1.0f);
  EXPECT_FLOAT_EQ(f.X, 15.0f);
  EXPECT_EQ(f.IMAX, 300);
  EXPECT_FLOAT_EQ(f.R0R1, 1.0f);
}

TEST(Trafo2Edit, TapValuesAgree) {
  Network net;
  net.Reset();
  Trafo2Form f;
  // The form's reload flag is false by default, so the refresh only reconciles the taps: 1 + 2 *
  // 1.5 / 100 = 1.03.
  f.ITYP = 0, f.kind = 't', f.NODB = 2, f.EOD = 1.5f;
  RefreshTrafo2(net, f);
  EXPECT_NEAR(f.PREVOD, 1.030, 1e-6);
  f.kind = 'T', f.PREVOD = 0.97f, f.EOD = 1.5f;
  RefreshTrafo2(net, f);
  // (0.97 - 1) * 100 / 1.5 = -2.
  EXPECT_EQ(f.NODB, -2);
  f.EOD = 0.0f;
  RefreshTrafo2(net, f);
  // With no step size the step number falls to 0 and nothing is divided.
  EXPECT_EQ(f.NODB, 0);
}

TEST(Trafo2Edit, TypedTransformerTapStoredAndLogged) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  Trafo2Form f = Form(net, "TR1");
  EXPECT_EQ(f.kind, 't');
  EXPECT_EQ(f.NODB, 3);
  f.NODB = 5;
  // Cleared beforehand so that the later expectation shows whether this edit raised it.
  net.c.check_request = 0;
  t->sink.Clear();
  ASSERT_TRUE(ApplyTrafo2(net, f, EditMode::kCorrection));
  const Trafo2& tr = net.trafo2(FindName(net, ElementKind::Trafo2, "TR1"));
  EXPECT_EQ(tr.NODB, 5);
  EXPECT_EQ(tr.type, 2);
  // Only the tap changed, which is not a topology change; the configuration request is raised
  // regardless.
  EXPECT_FALSE(net.c.check_request);
  EXPECT_TRUE(net.c.config_request);
  // One title line and three pairs of heading and values.
  ASSERT_EQ(t->sink.log.size(), 7u);
  EXPECT_NE(t->sink.log[0].find("* OPRAVENO TRAFO : TR1"), std::string::npos);
  EXPECT_NE(t->sink.log[1].find(" NODB"), std::string::npos);
  EXPECT_NE(t->sink.log[2].find("TRNOVA    BOR22     110/23-40     5"), std::string::npos)
      << t->sink.log[2];
}

TEST(Trafo2Edit, SixthOwnParameterTransformerIsAdded) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  for (int i = 1; i <= kMaxTrafo2Own + 1; ++i) {
    Trafo2Form f = Form(net, "TO" + std::to_string(i));
    f.end_name[0] = N("HAJEK110"), f.end_name[1] = N("HAJEK22");
    SetTrafo2Type(net, f, 0);
    RefreshTrafo2(net, f);
    ASSERT_TRUE(ApplyTrafo2(net, f, EditMode::kEntry)) << i;
  }
  EXPECT_EQ(net.c.n_trafo2_own, kMaxTrafo2Own + 1);
  EXPECT_EQ(net.c.NT2, 3 + kMaxTrafo2Own);
  EXPECT_EQ(net.trafo2(FindName(net, ElementKind::Trafo2, "TO6")).type, -(kMaxTrafo2Own + 1));
}

TEST(Trafo2Edit, RefusalsAndWarnings) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  Trafo2Form f = Form(net, "TBAD");
  f.end_name[0] = N("HAJEK110"), f.end_name[1] = N("HAJEK22");
  SetTrafo2Type(net, f, 0);
  RefreshTrafo2(net, f);
  f.kind = 't';
  f.SN = 1, f.UN1 = 110, f.UN2 = 22, f.Ek = 1, f.Pk = 1000;
  // |Z| = 1 * 12100 / 100 = 121 ohm, but R = 1000 * 12.1 = 12100 ohm, so the nameplate gives no
  // reactance.
  Verdict v = CheckTrafo2(net, f);
  EXPECT_EQ(v.refusal, "NEPRIPUSTNE PARAMETRY TRAFA TBAD");
  f.kind = 'T', f.X = 0.0f;
  // The zero reactance test applies to own "T" data, which is why the kind is switched as well.
  EXPECT_EQ(CheckTrafo2(net, f).refusal, "NULOVA REAKTANCE TRAFA TBAD");
  f.X = 15.0f;
  f.end_name[1] = N("TRNOVA");
  v = CheckTrafo2(net, f);
  // Both ends now have the same voltage level, which gives a warning but does not block the edit.
  EXPECT_TRUE(v.ok());
  ASSERT_EQ(v.warnings.size(), 1u);
  EXPECT_EQ(v.warnings[0], "  STEJNA JMENOVITA NAPETI UZLU TRAFA");
}

// Ends left blank are named by their labels in one line, not as missing
// nodes without a name followed by equal ends.
TEST(Trafo2Edit, BlankEndNodesAreNamedInTheRefusal) {
  const struct {
    const char* from;
    const char* to;
    const char* refusal;
  } cases[] = {
      {"", "", "VE VETVI TX        NENI DEFINOVAN UZEL P.UZ, K.UZ (PRAZDNE JMENO)"},
      {"", "HAJEK22", "VE VETVI TX        NENI DEFINOVAN UZEL P.UZ (PRAZDNE JMENO)"},
      {"HAJEK110", "", "VE VETVI TX        NENI DEFINOVAN UZEL K.UZ (PRAZDNE JMENO)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "/" + c.to);
    // A fresh network for each case keeps the cases independent.
    auto t = ReadNet("RADIAL22.DAT");
    Network& net = **t;
    Trafo2Form f = Form(net, "TX");
    f.end_name[0] = N(c.from), f.end_name[1] = N(c.to);
    EXPECT_EQ(CheckTrafo2(net, f).refusal, c.refusal);
  }
}

TEST(Trafo2Edit, SixteenthTransformerIsAdded) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  while (net.c.NT2 < kMaxTrafo2 + 1) {
    Trafo2Form f = Form(net, "TT" + std::to_string(net.c.NT2 + 1));
    f.end_name[0] = N("HAJEK110"), f.end_name[1] = N("HAJEK22");
    ASSERT_TRUE(ApplyTrafo2(net, f, EditMode::kEntry));
  }
  EXPECT_EQ(FindName(net, ElementKind::Trafo2, "TT16"), kMaxTrafo2 + 1);
  Trafo2Form f;
  EXPECT_EQ(LoadTrafo2Form(net, N("TT17"), f), BranchStart::kNew);
}

}  // namespace
}  // namespace sitcalc::edit
