// The MATPOWER case reader and its conversion into our tables: syntax
// errors named by line and column, what the tables cannot hold refused with
// the element and the limit, the transformer ratio on either side.

#include "model/matpower_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/matpower_case.h"
#include "model/network.h"

namespace sitcalc {
namespace {

// A case with n buses in a chain on 22 kV, bus 1 the reference.
std::string Chain(int n, const std::string& extra_branches = "", const std::string& gens = "") {
  std::string t = "function mpc = chain\nmpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n";
  for (int i = 1; i <= n; ++i)
    t += std::to_string(i) + (i == 1 ? " 3" : " 1") + " 1 0.5 0 0 1 1 0 22 1 1.1 0.9;\n";
  // The reference bus already has generator 1 here, so the first row passed in gens is generator
  // 2.
  t += "];\nmpc.gen = [\n1 0 0 10 -10 1.0 100 1 10 0;\n" + gens + "];\nmpc.branch = [\n";
  // The chain takes branches 1 to n - 1, so the first row of extra_branches is branch n: after
  // Chain(2) six extra rows are branches 2 to 7.
  for (int i = 1; i < n; ++i)
    t += std::to_string(i) + " " + std::to_string(i + 1) + " 0.01 0.02 0 0 0 0 0 0 1 -360 360;\n";
  return t + extra_branches + "];\n";
}

struct Converted {
  bool ok = false;
  std::string message;
  std::unique_ptr<Network> net = std::make_unique<Network>();
};

Converted Convert(const std::string& text) {
  Converted c;
  MatpowerCase mpc;
  // A syntax error and a refused conversion both leave ok false and share message, so a test must
  // look at the text to know which of the two it got.
  if (!ParseMatpowerCase(text, mpc, c.message)) return c;
  c.ok = ConvertMatpowerCase(mpc, *c.net, c.message);
  return c;
}

struct SyntaxCase {
  const char* what;
  std::string text;
  const char* where;  // "LINE:COLUMN:"
};

TEST(MatpowerCaseReader, NamesTheLineAndColumnOfASyntaxError) {
  // The x is the tenth character of its line; an unclosed matrix or text is placed at its opening
  // bracket or quote, columns 11 and 15. The short row is placed at column 1, although its first
  // number stands in column 2.
  const SyntaxCase cases[] = {
      {"a word in a matrix", "mpc.baseMVA = 100;\nmpc.bus = [\n 1 3 0 0 x 0 1 1 0 22 1 1.1 0.9;\n];\n",
       "3:10:"},
      {"an unclosed matrix", "mpc.version = '2';\n\nmpc.gen = [ 1 0 0\n", "3:11:"},
      {"a short bus row", "mpc.bus = [\n 1 3 0 0;\n];\n", "2:1:"},
      {"an unclosed text", "mpc.version = '2;\n", "1:15:"},
      {"a statement that is no field", "x = 5;\n", "1:1:"},
  };
  for (const SyntaxCase& c : cases) {
    MatpowerCase mpc;
    std::string error;
    EXPECT_FALSE(ParseMatpowerCase(c.text, mpc, error)) << c.what;
    // rfind limited to position 0 matches only at the start, so the message has to begin with the
    // position, not merely contain it.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
  }
}

TEST(MatpowerCaseReader, ReadsNumbersTextsCommentsAndContinuations) {
  const std::string text =
      "function mpc = small  % a comment\n"
      "mpc.version = '2';\n"
      "mpc.baseMVA = 1e2;\n"
      "mpc.bus = [ 1, 3, 0, 0, 0, 0, 1, 1, 0, 22, 1, 1.1, 0.9; % first\n"
      "  2 1 1.5 ...\n  0.5 0 0 1 1 0 22 1 Inf -Inf ];\n"
      "mpc.gencost = [ 2 0 0 3 0.1 20 0 ];\n"
      "mpc.bus_name = { 'A''B'; \"C\" };\n";
  MatpowerCase mpc;
  std::string error;
  ASSERT_TRUE(ParseMatpowerCase(text, mpc, error)) << error;
  EXPECT_EQ(mpc.name, "small");
  EXPECT_DOUBLE_EQ(mpc.baseMVA, 100.0);
  ASSERT_EQ(mpc.bus.size(), 2u);
  EXPECT_EQ(mpc.bus[1].line, 5);
  EXPECT_DOUBLE_EQ(mpc.bus[1].v[mpc_bus::kQd], 0.5);
  EXPECT_TRUE(std::isinf(mpc.bus[1].v[mpc_bus::kVmin]));
  ASSERT_EQ(mpc.bus_name.size(), 2u);
  EXPECT_EQ(mpc.bus_name[0], "A'B");
  EXPECT_EQ(mpc.bus_name[1], "C");
}

struct RefusalCase {
  const char* what;
  std::string text;
  const char* element;
  const char* limit;
};

TEST(MatpowerImport, RefusesWhatTheTablesCannotHold) {
  std::string lv6;  // six voltage levels
  {
    // Bus 1 stays at 22 kV and buses 2 to 6 get 22 + 10i, that is 42 to 82 kV, so bus 6 brings the
    // sixth level. The five branches now join different voltages and become transformers, just as
    // many as the limit of 5 allows, so the levels are what gets refused.
    lv6 = Chain(6);
    for (int i = 2; i <= 6; ++i) {
      const std::string from = std::to_string(i) + " 1 1 0.5 0 0 1 1 0 22 ";
      lv6.replace(lv6.find(from), from.size(),
                  std::to_string(i) + " 1 1 0.5 0 0 1 1 0 " + std::to_string(22 + 10 * i) + " ");
    }
  }
  // A chain of 17 buses is needed for 16 lines. The tap of 1.02 is what makes transformers of
  // branches whose buses are both at 22 kV.
  const RefusalCase cases[] = {
      {"41 buses", Chain(41), "bus 41 (line 45)", "40 nodes"},
      {"16 lines", Chain(17), "branch 16 (bus 16-17)", "15 lines"},
      {"a phase shifter", Chain(3, "1 3 0.01 0.02 0 0 0 0 1.0 5 1 -360 360;\n"),
       "branch 3 (bus 1-3)", "phase shift"},
      {"six transformers",
       Chain(2, "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n"
                "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n"
                "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n"),
       "branch 7 (bus 1-2)", "5 transformers"},
      {"two generators on a bus", Chain(3, "", "1 1 0 5 -5 1.0 100 1 10 0;\n"),
       "generator 2 (bus 1)", "one supply"},
      {"six voltage levels", lv6, "bus 6", "5 levels"},
  };
  for (const RefusalCase& c : cases) {
    Converted r = Convert(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.message.find(c.element), std::string::npos) << c.what << ": " << r.message;
    EXPECT_NE(r.message.find(c.limit), std::string::npos) << c.what << ": " << r.message;
  }
  std::string two_slacks = Chain(3);
  // Only the type of bus 3 changes, from 1 to 3, which gives the case a second reference bus.
  two_slacks.replace(two_slacks.find("3 1 1 0.5"), 9, "3 3 1 0.5");
  Converted r = Convert(two_slacks);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("bus 3"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("one reference node"), std::string::npos) << r.message;
}

// MATPOWER puts tap:1 at the from bus and the impedance at the to bus; our
// impedance data have the impedance at the primary (the higher voltage) and
// PREVOD at the secondary.
TEST(MatpowerImport, TransformerRatioOnEitherSide) {
  const std::string head =
      "mpc.baseMVA = 100;\nmpc.bus = [\n1 3 0 0 0 0 1 1 0 110 1 1.1 0.9;\n"
      "2 1 5 2 0 0 1 1 0 22 1 1.1 0.9;\n];\nmpc.gen = [ 1 0 0 100 -100 1.02 100 1 100 0 ];\n";
  // With the from bus at the primary, the ratio 0.95 lies between the primary and the impedance,
  // so moving the impedance there multiplies it by 0.95² = 0.9025: r = 0.01 * 121 * 0.9025 = 1.092
  // ohm, and PREVOD is 1 / 0.95. With the from bus at the secondary, the impedance is already at
  // the primary and stays 1.21 ohm, and PREVOD is 0.95 itself. A tap of 0 counts as 1.
  struct Row {
    const char* branch;
    int primary;
    double prevod, r, x;
  };
  // Z base at 110 kV: 121 ohm.
  const Row rows[] = {
      {"1 2 0.01 0.2 0 0 0 0 0.95 0 1 -360 360", 1, 1 / 0.95, 0.01 * 121 * 0.9025, 0.2 * 121 * 0.9025},
      {"2 1 0.01 0.2 0 0 0 0 0.95 0 1 -360 360", 1, 0.95, 0.01 * 121, 0.2 * 121},
      {"1 2 0.01 0.2 0 0 0 0 0 0 1 -360 360", 1, 1.0, 0.01 * 121, 0.2 * 121},
  };
  for (const Row& row : rows) {
    Converted c = Convert(head + "mpc.branch = [ " + row.branch + " ];\n");
    ASSERT_TRUE(c.ok) << c.message;
    const Network& net = *c.net;
    // Buses of 110 and 22 kV make the branch a transformer even with tap 0, and the checks below
    // read record 1.
    ASSERT_EQ(net.c.NT2, 1);
    ASSERT_EQ(net.c.NVED, 0);
    EXPECT_EQ(net.trafo2(1).from, row.primary) << row.branch;
    EXPECT_NEAR(net.trafo2(1).PREVOD, row.prevod, 1e-6) << row.branch;
    EXPECT_NEAR(net.trafo2_own_rec(1).z.re, row.r, 1e-5) << row.branch;
    EXPECT_NEAR(net.trafo2_own_rec(1).z.im, row.x, 1e-4) << row.branch;
  }
}

TEST(MatpowerImport, NodesTakeLevelsAreasSuppliesAndUnits) {
  const std::string text =
      "mpc.baseMVA = 10;\nmpc.bus = [\n"
      "5 3 0 0 0 0 4 1 0 0 1 1.1 0.9;\n"
      "7 2 0.4 0.1 0 0.3 12 1 0 0 1 1.1 0.9;\n"
      "9 1 0.2 0.1 0 0 12 1 0 0 1 1.1 0.9;\n];\n"
      "mpc.gen = [ 5 0 0 9999 -9999 1.03 10 1 10 0; 7 1 0 2 -1.5 1.01 10 1 2 0;"
      " 9 0.1 0.05 0 0 1 10 1 1 0 ];\n"
      "mpc.branch = [ 5 7 0.01 0.02 0 0 0 0 0 0 1 -360 360; 7 9 0.01 0.02 0 0 0 0 0 0 0 -360 360 ];\n";
  Converted c = Convert(text);
  ASSERT_TRUE(c.ok) << c.message;
  const Network& net = *c.net;
  // The 9999 Mvar limits of the first generator mean none, so they do not push the case into MW.
  EXPECT_EQ(net.c.JEDV, 'K');  // every power within 10 MW
  EXPECT_EQ(net.c.n_levels, 1);
  EXPECT_FLOAT_EQ(net.UJMEN(1), kImportDefaultKV);  // baseKV 0
  // Area 12 is outside 1..9, so area 4 is renumbered along with it: ascending order gives 4 -> 1
  // and 12 -> 2.
  EXPECT_EQ(net.node(1).area, 1);                    // areas 4 and 12 renumbered
  EXPECT_EQ(net.node(2).area, 2);
  EXPECT_TRUE(net.c.ref_name.equals("B5"));
  // 0.3 Mvar is a whole number only in the smaller unit, 300 kvar.
  EXPECT_EQ(net.node(2).QKOMP, 300);
  const Supply& s = net.supply(net.node(2).supply);
  EXPECT_FLOAT_EQ(s.EZAD, 1.01f);
  EXPECT_EQ(s.QMIN, -1500);
  EXPECT_EQ(s.QMAX, 2000);
  // The mark for no limit is kept as 9999 and not scaled by 1000 as the real limits above are.
  EXPECT_EQ(net.supply(net.node(1).supply).QMAX, 9999);  // none
  EXPECT_EQ(net.node(3).supply, 0);                      // a generator on a PQ bus: a delivery
  // The node holds a delivery number counted from 1, while deliveries is indexed from 0. The
  // generator's 0.1 MW becomes 100 kW.
  EXPECT_FLOAT_EQ(net.deliveries[net.node(3).delivery - 1].PDOD, 100.0f);
  // A branch with status 0 is still entered as a line, only switched off, so it keeps its number.
  EXPECT_EQ(net.line(2).STAV, 0);
}

}  // namespace
}  // namespace sitcalc
