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
  const SyntaxCase cases[] = {
      {"a word in a matrix", "mpc.baseMVA = 100;\nmpc.bus = [\n 1 3 0 0 x 0 1 1 0 22 1 1.1 0.9;\n];\n",
       "3:10:"},
      {"an unclosed matrix", "mpc.version = '2';\n\nmpc.gen = [ 1 0 0\n", "3:11:"},
      {"a short bus row", "mpc.bus = [\n 1 3 0 0;\n];\n", "2:1:"},
      {"an unclosed text", "mpc.version = '2;\n", "1:15:"},
      {"a statement that is no field", "x = 5;\n", "1:1:"},
      // Octave reads 900-1 as 899 and 2+1 as 3; split into two numbers they
      // would shift every later column of the row.
      {"a difference in a matrix", "mpc.bus = [\n 900-1 3 0 0 0 0 1 1 0 22 1 1.1 0.9;\n];\n", "2:2:"},
      {"a sum in a matrix", "mpc.gen = [ 1 0 0 2+1 -1 1 100 1 10 0 ];\n", "1:19:"},
      {"an exponent then a difference", "mpc.bus = [ 1e-3-1 ];\n", "1:13:"},
      {"infinity minus one", "mpc.bus = [ 1 Inf-1 ];\n", "1:15:"},
      {"a difference in a scalar", "mpc.baseMVA = 100-1;\n", "1:15:"},
      {"a version of 1e86", "mpc.version = 1e86;\n", "1:15:"},
      {"a version that is not whole", "mpc.version = 2.5;\n", "1:15:"},
      {"a version of NaN", "mpc.version = NaN;\n", "1:15:"},
  };
  for (const SyntaxCase& c : cases) {
    MatpowerCase mpc;
    std::string error;
    EXPECT_FALSE(ParseMatpowerCase(c.text, mpc, error)) << c.what;
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
  }
}

TEST(MatpowerCaseReader, SignsAfterABlankStartNumbers) {
  MatpowerCase mpc;
  std::string error;
  ASSERT_TRUE(ParseMatpowerCase("mpc.version = 2;\nmpc.bus = [ 1 -1 +2 1e-3 -Inf 2.5e+1 0 0 0 0 0 0 0 ];\n",
                                mpc, error))
      << error;
  EXPECT_EQ(mpc.version, "2");
  const std::vector<double> want = {1, -1, 2, 1e-3, -INFINITY, 25, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(mpc.bus.at(0).v, want);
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

template <std::size_t N>
void ExpectRefused(const RefusalCase (&cases)[N]) {
  for (const RefusalCase& c : cases) {
    Converted r = Convert(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.message.find(c.element), std::string::npos) << c.what << ": " << r.message;
    EXPECT_NE(r.message.find(c.limit), std::string::npos) << c.what << ": " << r.message;
  }
}

// Chain(3) with the text from of its bus rows, gen row or branch rows
// replaced by to.
std::string Chain3With(const std::string& from, const std::string& to) {
  std::string t = Chain(3);
  const std::size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) t.replace(at, from.size(), to);
  return t;
}

// Cases beyond the classic slots convert whole: the tables grow.
TEST(MatpowerImport, TakesCasesBeyondTheClassicSlots) {
  std::string lv6;  // six voltage levels
  {
    lv6 = Chain(6);
    for (int i = 2; i <= 6; ++i) {
      const std::string from = std::to_string(i) + " 1 1 0.5 0 0 1 1 0 22 ";
      lv6.replace(lv6.find(from), from.size(),
                  std::to_string(i) + " 1 1 0.5 0 0 1 1 0 " + std::to_string(22 + 10 * i) + " ");
    }
  }
  const std::string six_trafos =
      Chain(2, "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n"
               "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n"
               "1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n1 2 0.01 0.1 0 0 0 0 1.02 0 1 -360 360;\n");
  const struct {
    const char* what;
    std::string text;
    int nodes, lines, trafo2, levels;
  } cases[] = {
      {"41 buses", Chain(41), 41, 40, 0, 1},
      {"16 lines", Chain(17), 17, 16, 0, 1},
      {"six transformers", six_trafos, 2, 1, 6, 1},
      {"six voltage levels", lv6, 6, 0, 5, 6},
  };
  for (const auto& c : cases) {
    Converted r = Convert(c.text);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
    EXPECT_EQ(r.net->c.NUZ, c.nodes) << c.what;
    EXPECT_EQ(r.net->c.NVED, c.lines) << c.what;
    EXPECT_EQ(r.net->c.NT2, c.trafo2) << c.what;
    EXPECT_EQ(r.net->c.n_levels, c.levels) << c.what;
  }
}

TEST(MatpowerImport, RefusesWhatTheTablesCannotHold) {
  const RefusalCase cases[] = {
      {"a phase shifter", Chain(3, "1 3 0.01 0.02 0 0 0 0 1.0 5 1 -360 360;\n"),
       "branch 3 (bus 1-3)", "phase shift"},
      {"two set points on a bus", Chain(3, "", "1 1 0 5 -5 1.02 100 1 10 0;\n"),
       "generator 2 (bus 1) (line 11): the voltage set point Vg = 1.02 p.u. differs from Vg = 1 "
       "p.u. of generator 1 (bus 1)", "one voltage set point"},
  };
  ExpectRefused(cases);
  std::string two_slacks = Chain(3);
  two_slacks.replace(two_slacks.find("3 1 1 0.5"), 9, "3 3 1 0.5");
  Converted r = Convert(two_slacks);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("bus 3"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("one reference node"), std::string::npos) << r.message;
}

// Every number that becomes an integer of the tables (bus numbers, bus
// types, areas, the buses of generators and branch ends) is a whole number
// within its range, and every value for a field of the data file is a
// number it holds; anything else is refused, never cast.
TEST(MatpowerImport, RefusesNumbersOutsideTheirRange) {
  const RefusalCase cases[] = {
      {"a bus type of 1e86", Chain3With("2 1 1 0.5", "2 1e86 1 0.5"), "bus 2", "bus type 1e+86"},
      {"a bus type of NaN", Chain3With("2 1 1 0.5", "2 NaN 1 0.5"), "bus 2", "bus type nan"},
      {"a bus type of 0", Chain3With("2 1 1 0.5", "2 0 1 0.5"), "bus 2", "4 (isolated)"},
      {"a bus type of 2.5", Chain3With("2 1 1 0.5", "2 2.5 1 0.5"), "bus 2", "bus type 2.5"},
      {"a bus number of 1e300", Chain3With("2 1 1 0.5", "1e300 1 1 0.5"), "bus 1e+300",
       "whole numbers from 1 to 2147483647"},
      {"a bus number of NaN", Chain3With("2 1 1 0.5", "NaN 1 1 0.5"), "bus nan", "whole numbers"},
      {"a bus number of -Inf", Chain3With("2 1 1 0.5", "-Inf 1 1 0.5"), "bus -inf", "whole numbers"},
      {"a bus number beyond the names", Chain3With("2 1 1 0.5", "123456789 1 1 0.5"),
       "bus 123456789", "up to 99999999"},
      {"an area of 1e300", Chain3With("2 1 1 0.5 0 0 1 ", "2 1 1 0.5 0 0 1e300 "), "bus 2",
       "area number 1e+300"},
      {"an area of NaN", Chain3With("2 1 1 0.5 0 0 1 ", "2 1 1 0.5 0 0 NaN "), "bus 2",
       "area number nan"},
      {"a generator on bus 1e300", Chain3With("\n1 0 0 10", "\n1e300 0 0 10"), "generator 1",
       "no such bus"},
      {"a generator on bus NaN", Chain3With("\n1 0 0 10", "\nNaN 0 0 10"), "generator 1",
       "no such bus"},
      {"a branch from bus 1e300", Chain3With("\n1 2 0.01", "\n1e300 2 0.01"), "branch 1",
       "no such bus"},
      {"a branch to bus NaN", Chain3With("\n1 2 0.01", "\n1 NaN 0.01"), "branch 1", "no such bus"},
      {"a branch to bus 2.5", Chain3With("\n1 2 0.01", "\n1 2.5 0.01"), "branch 1", "no such bus"},
      {"a load of 1e40 MW", Chain3With("2 1 1 0.5", "2 1 1e40 0.5"), "bus 2 (line 6): Pd = 1e+40 MW",
       "up to 3.4"},
      {"a load of NaN", Chain3With("2 1 1 0.5", "2 1 1 NaN"), "bus 2 (line 6): Qd = nan Mvar",
       "not a number"},
      {"a resistance of 1e40", Chain3With("\n1 2 0.01", "\n1 2 1e40"),
       "branch 1 (bus 1-2) (line 13): r = 1e+40 p.u.", "up to 3.4"},
      {"a reactance of -Inf", Chain3With("\n1 2 0.01 0.02", "\n1 2 0.01 -Inf"),
       "branch 1 (bus 1-2) (line 13): x = -inf p.u.", "up to 3.4"},
      {"a ratio of NaN", Chain3With("\n1 2 0.01 0.02 0 0 0 0 0", "\n1 2 0.01 0.02 0 0 0 0 NaN"),
       "branch 1", "ratio nan"},
      {"a ratio of 1e-40", Chain3With("\n1 2 0.01 0.02 0 0 0 0 0", "\n1 2 0.01 0.02 0 0 0 0 1e-40"),
       "branch 1", "ratio = 1e-40 (1e+40 in the data file)"},
      {"a generator of 1e39 MW", Chain3With("\n1 0 0 10", "\n1 1e39 0 10"), "generator 1",
       "Pg = 1e+39 MW"},
      {"a baseKV of Inf", Chain3With("1 1 0 22 1", "1 1 0 Inf 1"), "bus 1", "baseKV = inf kV"},
  };
  ExpectRefused(cases);
}

// Huge area numbers once all became the same one.
TEST(MatpowerImport, AreasBeyondTheIntegersDoNotMerge) {
  std::string text = Chain3With("2 1 1 0.5 0 0 1 ", "2 1 1 0.5 0 0 1e20 ");
  const std::size_t at = text.find("3 1 1 0.5 0 0 1 ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "3 1 1 0.5 0 0 2e20 ");
  Converted r = Convert(text);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("area number 1e+20"), std::string::npos) << r.message;
}

// Areas beyond the nine of the classic tables are taken up to the 35 that
// the one-character area code of the reports shows (renumbered in
// ascending order, as any case with an area number above 9 is).
TEST(MatpowerImport, TakesAsManyAreasAsTheAreaCodeShows) {
  for (int n : {10, 35, 36}) {
    std::string text = Chain(n);
    for (int i = 1; i <= n; ++i) {
      const std::string row = "\n" + std::to_string(i) + (i == 1 ? " 3" : " 1") + " 1 0.5 0 0 1 ";
      const std::size_t at = text.find(row);
      ASSERT_NE(at, std::string::npos) << row;
      text.replace(at, row.size(), row.substr(0, row.size() - 2) + std::to_string(100 + i) + " ");
    }
    Converted c = Convert(text);
    if (n > kMaxAreaNumber) {
      EXPECT_FALSE(c.ok);
      EXPECT_NE(c.message.find("more than 35 areas"), std::string::npos) << c.message;
      continue;
    }
    ASSERT_TRUE(c.ok) << n << ": " << c.message;
    EXPECT_EQ(c.net->c.NOBL, n);
    EXPECT_EQ(c.net->node(n).area, n);
    EXPECT_EQ(c.net->area(n).connected, 1);
  }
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

// A reactive limit is written in the power unit of the file, where 9999
// means none: a limit of 9.999 Mvar or more cannot be written in kvar, so
// the file takes MW rather than lose the limit.
TEST(MatpowerImport, AReactiveLimitIsNeverWrittenAsNone) {
  struct Row {
    const char* qmax;
    char unit;
    float written;
  } rows[] = {{"9.998", 'K', 9998}, {"9.9995", 'M', 9.9995f}, {"10", 'M', 10}, {"12", 'M', 12}};
  for (const Row& row : rows) {
    std::string text = Chain(2, "", std::string("2 1 0 ") + row.qmax + " -1 1.0 100 1 2 0;\n");
    text.replace(text.find("\n2 1 "), 5, "\n2 2 ");  // bus 2 a PV bus
    Converted c = Convert(text);
    ASSERT_TRUE(c.ok) << row.qmax << ": " << c.message;
    EXPECT_EQ(c.net->c.JEDV, row.unit) << row.qmax;
    EXPECT_FLOAT_EQ(c.net->supply(c.net->node(2).supply).QMAX, row.written) << row.qmax;
  }
}

// A transformer branch with charging b keeps MATPOWER's admittance matrix:
// the transformer plus b/2 at the to bus and b/(2 tap^2) at the from bus,
// as compensation of the two nodes (baseMVA 100: b = 0.04 is 4 Mvar).
TEST(MatpowerImport, TransformerChargingBecomesShuntsAtItsEnds) {
  const std::string head =
      "mpc.baseMVA = 100;\nmpc.bus = [\n1 3 0 0 0 3 1 1 0 110 1 1.1 0.9;\n"
      "2 1 5 2 0 0 1 1 0 22 1 1.1 0.9;\n];\nmpc.gen = [ 1 0 0 100 -100 1.02 100 1 100 0 ];\n";
  struct Row {
    const char* branch;
    int qkomp1, qkomp2;
  };
  const Row rows[] = {
      {"1 2 0.01 0.2 0.04 0 0 0 0 0 1 -360 360", 5, 2},      // Bs 3 at bus 1 and 2 Mvar
      {"2 1 0.01 0.2 0.04 0 0 0 0.5 0 1 -360 360", 5, 8},    // from bus 2: 2 / 0.25
      {"1 2 0.01 0.2 0.04 0 0 0 0 0 0 -360 360", 3, 0},      // out of service: no shunt
  };
  for (const Row& row : rows) {
    Converted c = Convert(head + "mpc.branch = [ " + row.branch + " ];\n");
    ASSERT_TRUE(c.ok) << row.branch << ": " << c.message;
    ASSERT_EQ(c.net->c.NT2, 1);
    EXPECT_EQ(c.net->node(1).QKOMP, row.qkomp1) << row.branch;
    EXPECT_EQ(c.net->node(2).QKOMP, row.qkomp2) << row.branch;
  }
  // Small powers but a charging beyond 10 Mvar: the file takes MW.
  const std::string small =
      "mpc.baseMVA = 10;\nmpc.bus = [\n1 3 0 0 0 0 1 1 0 110 1 1.1 0.9;\n"
      "2 1 0.5 0.2 0 0 1 1 0 22 1 1.1 0.9;\n];\nmpc.gen = [ 1 0 0 5 -5 1.02 10 1 5 0 ];\n";
  Converted mw = Convert(small + "mpc.branch = [ 1 2 0.01 0.2 2.4 0 0 0 0.5 0 1 -360 360 ];\n");
  ASSERT_TRUE(mw.ok) << mw.message;
  EXPECT_EQ(mw.net->c.JEDV, 'M');
  EXPECT_EQ(mw.net->node(1).QKOMP, 48);
  EXPECT_EQ(mw.net->node(2).QKOMP, 12);
  Converted kw = Convert(small + "mpc.branch = [ 1 2 0.01 0.2 0.0024 0 0 0 0.5 0 1 -360 360 ];\n");
  ASSERT_TRUE(kw.ok) << kw.message;
  EXPECT_EQ(kw.net->c.JEDV, 'K');
  EXPECT_EQ(kw.net->node(1).QKOMP, 48);
  // A charging that is not whole Mvar gives a compensation with decimals.
  Converted odd = Convert(head + "mpc.branch = [ 1 2 0.01 0.2 0.03 0 0 0 0 0 1 -360 360 ];\n");
  ASSERT_TRUE(odd.ok) << odd.message;
  EXPECT_FLOAT_EQ(odd.net->node(1).QKOMP, 4.5f);
  EXPECT_FLOAT_EQ(odd.net->node(2).QKOMP, 1.5f);
}

// The generators of one bus are the sources of its node: the node's
// records hold their sums (powers, limits; no limit stays none), the
// further ones are kept each with its own part.
TEST(MatpowerImport, GeneratorsOfABusAreTheSourcesOfItsNode) {
  const std::string text =
      "mpc.baseMVA = 100;\nmpc.bus = [\n1 3 0 0 0 0 1 1 0 110 1 1.1 0.9;\n"
      "2 2 50 10 0 0 1 1 0 110 1 1.1 0.9;\n3 1 20 5 0 0 1 1 0 110 1 1.1 0.9;\n];\n"
      "mpc.gen = [\n1 0 0 9999 -9999 1.02 100 1 100 0;\n2 30 0 20 -10 1.01 100 1 100 0;\n"
      "2 15 0 12 -6 1.01 100 1 100 0;\n3 4 1 0 0 1 100 1 100 0;\n3 6 2 0 0 1 100 1 100 0;\n"
      "1 5 0 40 -40 1.02 100 1 100 0;\n];\n"
      "mpc.branch = [ 1 2 0.01 0.05 0 0 0 0 0 0 1 -360 360; 2 3 0.01 0.05 0 0 0 0 0 0 1 -360 360 ];\n";
  Converted c = Convert(text);
  ASSERT_TRUE(c.ok) << c.message;
  const Network& net = *c.net;
  EXPECT_EQ(net.c.n_sources, 3);
  const Supply& pv = net.supply(net.node(2).supply);
  EXPECT_FLOAT_EQ(pv.EZAD, 1.01f);
  EXPECT_EQ(pv.QMIN, -16);
  EXPECT_EQ(pv.QMAX, 32);
  EXPECT_FLOAT_EQ(net.deliveries[net.node(2).delivery - 1].PDOD, 45.0f);
  EXPECT_FLOAT_EQ(net.deliveries[net.node(3).delivery - 1].PDOD, 10.0f);  // a PQ bus: deliveries
  EXPECT_FLOAT_EQ(net.deliveries[net.node(3).delivery - 1].QDOD, 3.0f);
  EXPECT_EQ(net.node(3).supply, 0);
  EXPECT_EQ(net.supply(net.node(1).supply).QMAX, 9999);  // none and 40: none
  EXPECT_EQ(net.sources[0].node, 2);
  EXPECT_FLOAT_EQ(net.sources[0].PDOD, 15.0f);
  EXPECT_EQ(net.sources[0].QMAX, 12);
}

}  // namespace
}  // namespace sitcalc
