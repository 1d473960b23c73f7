#include "edit/line_edit.h"

#include <gtest/gtest.h>

#include "edit/element_test_support.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;


// The returned object owns the network, so it has to stay alive as long as the reference taken
// from it.
std::unique_ptr<edit_testing::TestNet> Radial() { return ReadNet("RADIAL22.DAT"); }

// Loading alone leaves the parameters to be rebuilt, so the refresh is part of getting a usable
// form. The load result is dropped here; a test that cares about kFull calls LoadLineForm itself.
LineForm Form(const Network& net, std::string_view name) {
  LineForm f;
  LoadLineForm(net, N(name), f);
  RefreshLine(net, f);
  return f;
}

// The expected figures are the per-km values of type 1 times the default 10 km: R is 0.12 * 10 =
// 1.2 and B is 2.85 * 10 = 28.5.
TEST(LineEdit, NewLineStartsAsTypeOneTenKilometresSwitchedOn) {
  auto t = Radial();
  Network& net = **t;
  LineForm f = Form(net, "NOVE");
  EXPECT_TRUE(f.is_new);
  EXPECT_EQ(f.ITYP, 1);
  EXPECT_FLOAT_EQ(f.DELKA, 10.0f);
  EXPECT_EQ(f.code(), kBranchOn);
  EXPECT_TRUE(f.end_on(0) && f.end_on(1));
  EXPECT_EQ(f.type_name.trimmed(), "AlFe240");
  EXPECT_FLOAT_EQ(f.R, 1.2f);
  EXPECT_FLOAT_EQ(f.X, 4.01f);
  EXPECT_FLOAT_EQ(f.B, 28.5f);
  EXPECT_EQ(f.IMAX, 605);
  f.end_name[0] = N("BOR22");
  f.end_name[1] = N("DUBI22");
  // Cleared so that the flags tested below can only come from this store.
  net.c.check_request = net.c.order_request = net.c.config_request = 0;
  t->sink.Clear();
  ASSERT_TRUE(ApplyLine(net, f, EditMode::kCorrection));
  ASSERT_EQ(net.c.NVED, 5);
  const Line& l = net.line(5);
  EXPECT_EQ(l.type, 1);
  EXPECT_EQ(l.STAV, kBranchOn);
  EXPECT_EQ(l.from, FindName(net, ElementKind::Node, "BOR22"));
  EXPECT_TRUE(net.c.check_request && net.c.order_request && net.c.config_request);
  // The log is indexed by line: 0 is the heading, 2 the ends, type and length, 4 the electrical
  // values. The spaces in the expected texts pin the column widths.
  ASSERT_EQ(t->sink.log.size(), 5u);
  EXPECT_NE(t->sink.log[0].find("* DOPLNENO VEDENI : NOVE"), std::string::npos);
  EXPECT_NE(t->sink.log[2].find("  BOR22    DUBI22   AlFe240       1   10.0"), std::string::npos)
      << t->sink.log[2];
  EXPECT_NE(t->sink.log[4].find("   1.200   4.010   28.5     605  3.000  3.200"),
            std::string::npos)
      << t->sink.log[4];
  EXPECT_TRUE(t->ScreenHas("* DOPLNENO VEDENI : NOVE"));
}

struct LengthCase {
  const char* line;
  float new_km;
  float r, x, b;  // shown after the change
  // A negative number means own parameters, with the record number as its absolute value.
  int stored_type;
};

TEST(LineEdit, LengthScalesImpedanceAndCharging) {
  const LengthCase cases[] = {
      // typed: type 4 (AlFe95) 6.5 km -> 13 km
      {"V22-1", 13.0f, 0.306f * 13, 0.371f * 13, 3.05f * 13, 4},
      // own parameters 0.95 + j1.12, 9 uS over 3 km -> 6 km
      {"V22-3", 6.0f, 1.9f, 2.24f, 18.0f, -1},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.line);
    auto t = Radial();
    Network& net = **t;
    LineForm f = Form(net, c.line);
    SetLineLength(f, c.new_km);
    RefreshLine(net, f);
    RefreshLine(net, f);  // a second display does not scale again
    EXPECT_NEAR(f.R, c.r, 1e-4);
    EXPECT_NEAR(f.X, c.x, 1e-4);
    EXPECT_NEAR(f.B, c.b, 1e-3);
    net.c.check_request = 0;
    ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry));
    EXPECT_FALSE(net.c.check_request);  // same ends, type and state
    EXPECT_TRUE(net.c.config_request);
    const Line& l = net.line(FindName(net, ElementKind::Line, c.line));
    EXPECT_EQ(l.type, c.stored_type);
    EXPECT_FLOAT_EQ(l.DELKA, c.new_km);
    // Only an own line has a record of its own to compare; here -1 leads to record 1, which must
    // hold the scaled values.
    if (l.type < 0) {
      EXPECT_NEAR(net.line_own_rec(-l.type).z.re, c.r, 1e-4);
      EXPECT_NEAR(net.line_own_rec(-l.type).B, c.b, 1e-3);
    }
  }
}

// The state is a position one above a two-bit code, bit 0 for the first end and bit 1 for the
// second. Position 3 is code 2, second end only; switching the first on gives code 3, position 4;
// switching the second off leaves code 1.
TEST(LineEdit, StateListAndEndMarksAgree) {
  auto t = Radial();
  Network& net = **t;
  LineForm f = Form(net, "V22-2");
  SetLineState(f, 3);  // "ZAP.KON"
  EXPECT_FALSE(f.end_on(0));
  EXPECT_TRUE(f.end_on(1));
  SetLineEnd(f, 0, true);
  EXPECT_EQ(f.state, 4);
  SetLineEnd(f, 1, false);
  EXPECT_EQ(f.code(), 1);  // "ZAP.POC"
  // Back to position 3, so the stored STAV is 2 and the first end is the one logged as off.
  SetLineState(f, 3);
  t->sink.Clear();
  ASSERT_TRUE(ApplyLine(net, f, EditMode::kCorrection));
  const Line& l = net.line(FindName(net, ElementKind::Line, "V22-2"));
  EXPECT_EQ(l.STAV, 2);
  EXPECT_EQ(l.saved_state, 0);
  EXPECT_TRUE(net.c.check_request);
  // The switched-off end is logged with a leading "-".
  EXPECT_NE(t->sink.log[2].find("  -LIPA22  DUBI22   AlFe95"), std::string::npos) << t->sink.log[2];
}

TEST(LineEdit, StoredValuesLoadAgain) {
  auto t = Radial();
  Network& net = **t;
  LineForm f = Form(net, "V22-3");
  f.R = 0.5f;
  // Not stored: the form loaded again shows the record.
  EXPECT_FLOAT_EQ(Form(net, "V22-3").R, 0.95f);
  ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry));
  EXPECT_FLOAT_EQ(Form(net, "V22-3").R, 0.5f);
}

// Record 1 belongs to V22-3, so the line turned to own parameters gets record 2 and is stored with
// type -2. Giving up that record must make it available again, or the table would fill up with
// records no line uses.
TEST(LineEdit, TypedLineTurnedToOwnKeepsItsValues) {
  auto t = Radial();
  Network& net = **t;
  LineForm f = Form(net, "V22-1");
  const float r = f.R;
  SetLineType(net, f, 0);
  RefreshLine(net, f);
  EXPECT_FLOAT_EQ(f.R, r);
  EXPECT_EQ(f.own, 2);
  ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry));
  EXPECT_EQ(net.line(FindName(net, ElementKind::Line, "V22-1")).type, -2);
  EXPECT_EQ(net.c.n_line_own, 2);
  // Typed again, then own again: the record it left is taken again.
  f = Form(net, "V22-1");
  ASSERT_TRUE(SetLineTypeName(net, f, N("AlFe95")));
  ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry));
  LineForm g = Form(net, "NOVE");
  g.end_name[0] = N("BOR22"), g.end_name[1] = N("DUBI22");
  SetLineType(net, g, 0);
  EXPECT_EQ(g.own, 2);
  EXPECT_FLOAT_EQ(g.X, 10.0f);  // defaults of a new line
  ASSERT_TRUE(ApplyLine(net, g, EditMode::kEntry));
  EXPECT_EQ(net.c.n_line_own, 2);
}

TEST(LineEdit, SixteenthOwnParameterLineIsAdded) {
  auto t = Radial();
  Network& net = **t;
  ASSERT_EQ(net.c.n_line_own, 1);
  for (int i = 2; i <= kMaxLineOwn + 1; ++i) {
    LineForm f = Form(net, "L" + std::to_string(i));
    f.end_name[0] = N("BOR22"), f.end_name[1] = N("DUBI22");
    SetLineType(net, f, 0);
    ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry)) << i;
  }
  EXPECT_EQ(net.c.n_line_own, kMaxLineOwn + 1);
  const int k = FindName(net, ElementKind::Line, "L16");
  ASSERT_NE(k, 0);
  EXPECT_EQ(net.line(k).type, -(kMaxLineOwn + 1));
}

// The message is matched as a part of the refusal text, so surrounding characters don't matter.
struct RefusalCase {
  const char* what;
  const char* from;
  const char* to;
  float r, x;
  const char* message;
};

// A resistance alone is not enough: 0.5 with zero reactance is refused with the same message as
// zero impedance.
TEST(LineEdit, DataWithoutElectricalValueRefused) {
  const RefusalCase cases[] = {
      {"zero impedance", "BOR22", "DUBI22", 0.0f, 0.0f, "NULOVA REAKTANCE VEDENI NOVE"},
      {"zero reactance", "BOR22", "DUBI22", 0.5f, 0.0f, "NULOVA REAKTANCE VEDENI NOVE"},
      {"missing node", "BOR22", "NIKDE", 1.0f, 1.0f, "NENI DEFINOVAN UZEL : NIKDE"},
      {"blank node", "BOR22", "", 1.0f, 1.0f, "NENI DEFINOVAN UZEL"},
      {"same node", "BOR22", "BOR22", 1.0f, 1.0f, "ZADANY SHODNE UZLY"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Radial();
    Network& net = **t;
    LineForm f = Form(net, "NOVE");
    f.end_name[0] = N(c.from), f.end_name[1] = N(c.to);
    SetLineType(net, f, 0);
    // Set after SetLineType, which on a new line fills in default own parameters at once and would
    // overwrite these.
    f.R = c.r, f.X = c.x;
    Verdict v = CheckLine(net, f);
    EXPECT_NE(v.refusal.find(c.message), std::string::npos) << v.refusal;
    // ApplyLine must reach the same refusal as CheckLine by itself and leave the line count at 4.
    EXPECT_FALSE(ApplyLine(net, f, EditMode::kEntry));
    EXPECT_EQ(net.c.NVED, 4);
  }
}

// Unequal voltages go into the warnings and leave the refusal empty, so ok() still holds.
TEST(LineEdit, UnequalNominalVoltagesOnlyWarn) {
  auto t = Radial();
  Network& net = **t;
  LineForm f = Form(net, "NOVE");
  f.end_name[0] = N("TRNOVA"), f.end_name[1] = N("BOR22");
  Verdict v = CheckLine(net, f);
  EXPECT_TRUE(v.ok());
  ASSERT_EQ(v.warnings.size(), 1u);
  EXPECT_EQ(v.warnings[0], "  NESTEJNA JMENOVITA NAPETI UZLU VETVE");
}

TEST(LineEdit, ThirtyFirstLineIsAdded) {
  auto t = Radial();
  Network& net = **t;
  while (net.c.NVED < kMaxLines + 1) {
    LineForm f = Form(net, "L" + std::to_string(net.c.NVED + 1));
    f.end_name[0] = N("BOR22"), f.end_name[1] = N("DUBI22");
    ASSERT_TRUE(ApplyLine(net, f, EditMode::kEntry));
  }
  EXPECT_EQ(FindName(net, ElementKind::Line, "L31"), kMaxLines + 1);
  LineForm f;
  EXPECT_EQ(LoadLineForm(net, N("L32"), f), BranchStart::kNew);
}

}  // namespace
}  // namespace sitcalc::edit
