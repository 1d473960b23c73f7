#include "edit/trafo3_edit.h"

#include <gtest/gtest.h>

#include "edit/element_test_support.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;

// Loading alone leaves the nameplate data unfilled; the refresh brings them in. The load result is
// dropped, so a full table would go unnoticed here.
Trafo3Form Form(const Network& net, std::string_view name) {
  Trafo3Form f;
  LoadTrafo3Form(net, N(name), f);
  RefreshTrafo3(net, f);
  return f;
}

void Ends(Trafo3Form& f) {
  f.end_name[0] = N("OPAVA110"), f.end_name[1] = N("OPAVA22"), f.end_name[2] = N("OPAVA6");
}

TEST(Trafo3Edit, NewTransformerDefaultsFollowThePowerUnit) {
  const std::pair<char, float> cases[] = {{'M', 100.0f}, {'K', 1000.0f}};
  for (auto [unit, sn1] : cases) {
    auto t = ReadNet("TROJVIN.DAT");
    Network& net = **t;
    net.c.JEDV = unit;
    Trafo3Form f = Form(net, "T3NEW");
    EXPECT_TRUE(f.is_new);
    EXPECT_EQ(f.ITYP, 1);
    EXPECT_EQ(f.NODB, 0);
    EXPECT_EQ(f.code(), kTrafo3On);
    // The new form starts on catalogue type 1, so it has to be switched to own data before the
    // defaults can be seen.
    SetTrafo3Type(net, f, 0);
    RefreshTrafo3(net, f);
    EXPECT_FLOAT_EQ(f.SN[0], sn1);
    EXPECT_FLOAT_EQ(f.SN[2], sn1 / 2);
    EXPECT_FLOAT_EQ(f.UN[2], 6.0f);
    EXPECT_FLOAT_EQ(f.Ek[2], 32.0f);
    EXPECT_EQ(f.IMAX(), 4811);
    EXPECT_EQ(f.zap[2], 'D');
  }
}

TEST(Trafo3Edit, EightStatesAreBitMasksOfTheWindings) {
  Trafo3Form f;
  for (int pos = 1; pos <= 8; ++pos) {
    SetTrafo3State(f, pos);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(f.end_on(e), ((pos - 1) >> e) & 1) << pos;
  }
  // Position 1 is code 0; setting bit 2 gives code 4, hence position 5.
  SetTrafo3State(f, 1);
  SetTrafo3End(f, 2, true);
  EXPECT_EQ(f.state, 5);  // "ZAP.TER"
}

TEST(Trafo3Edit, PrimaryAndTertiaryOnStoredAsFive) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  Trafo3Form f = Form(net, "T3OPA");
  EXPECT_EQ(f.ITYP, 0);
  EXPECT_FLOAT_EQ(f.SN[0], 25.0f);
  // Position 6 is code 5, binary 101: primary and tertiary on, secondary off.
  SetTrafo3State(f, 6);  // "ZAP.P+T"
  EXPECT_TRUE(f.end_on(0));
  EXPECT_FALSE(f.end_on(1));
  EXPECT_TRUE(f.end_on(2));
  // Drops earlier output so that the count below covers this one change: a title and four pairs of
  // heading and values.
  t->sink.Clear();
  ASSERT_TRUE(ApplyTrafo3(net, f, EditMode::kCorrection));
  EXPECT_EQ(net.trafo3(FindName(net, ElementKind::Trafo3, "T3OPA")).STAV, 5);
  EXPECT_TRUE(net.c.check_request);
  ASSERT_EQ(t->sink.log.size(), 9u);
  EXPECT_NE(t->sink.log[0].find("* OPRAVENO 3-V.TRAFO : T3OPA"), std::string::npos);
  // The minus before OPAVA22 marks the end that is switched off.
  EXPECT_NE(t->sink.log[2].find("  OPAVA110  -OPAVA22  OPAVA6"), std::string::npos)
      << t->sink.log[2];
}

TEST(Trafo3Edit, SixthTransformerIsAdded) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  while (net.c.NT3 < kMaxTrafo3 + 1) {
    Trafo3Form f = Form(net, "T3N" + std::to_string(net.c.NT3));
    Ends(f);
    ASSERT_TRUE(ApplyTrafo3(net, f, EditMode::kEntry));
  }
  EXPECT_EQ(net.c.NT3, kMaxTrafo3 + 1);
  Trafo3Form f;
  EXPECT_EQ(LoadTrafo3Form(net, N("T3X"), f), BranchStart::kNew);
}

TEST(Trafo3Edit, ZeroStarImpedanceRefused) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  Trafo3Form f = Form(net, "T3OPA");
  // Equal powers, no losses and Ek13 + Ek23 = Ek12: the tertiary star
  // impedance is zero.
  for (float& sn : f.SN) sn = 25.0f;
  for (float& pk : f.Pk) pk = 0.0f;
  // With equal powers the percentages can be combined directly: (5 + 5 - 10) / 2 = 0 for the
  // tertiary branch.
  f.Ek[0] = 10.0f, f.Ek[1] = 5.0f, f.Ek[2] = 5.0f;
  Verdict v = CheckTrafo3(net, f);
  EXPECT_EQ(v.refusal, "NEPRIPUSTNE PARAMETRY 3V-TRAFA T3OPA");
  // Read just before the apply, so the comparison shows that a refused apply leaves the own record
  // unchanged.
  const float before = net.trafo3_own_rec(1).Ek[0];
  EXPECT_FALSE(ApplyTrafo3(net, f, EditMode::kEntry));
  EXPECT_FLOAT_EQ(net.trafo3_own_rec(1).Ek[0], before);
}

TEST(Trafo3Edit, BlankEndNodesAreNamedInTheRefusal) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  Trafo3Form f = Form(net, "T3NEW");
  f.end_name[0] = N("OPAVA110"), f.end_name[1] = N(""), f.end_name[2] = N("");
  // Both faulty ends are reported in one message, not just the first one found.
  EXPECT_EQ(CheckTrafo3(net, f).refusal,
            "VE VETVI T3NEW     NENI DEFINOVAN UZEL S.UZ, T.UZ (PRAZDNE JMENO)");
}

TEST(Trafo3Edit, EqualLevelsWarn) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  Trafo3Form f = Form(net, "T3NEW");
  // Only the second and third nodes share a level; one equal pair is enough for the warning, and
  // the check still passes.
  f.end_name[0] = N("OPAVA110"), f.end_name[1] = N("OPAVA22"), f.end_name[2] = N("KYLESO22");
  Verdict v = CheckTrafo3(net, f);
  EXPECT_TRUE(v.ok()) << v.refusal;
  ASSERT_EQ(v.warnings.size(), 1u);
  EXPECT_EQ(v.warnings[0], "  STEJNA JMENOVITA NAPETI UZLU 3V-TRAFA");
}

}  // namespace
}  // namespace sitcalc::edit
