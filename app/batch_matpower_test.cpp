// The batch options that talk to other tools: a MATPOWER case imported and
// computed against MATPOWER's own runpf results, refusals that write
// nothing, the export's rows against hand computations, and the Graphviz
// picture.

#include "app/batch_matpower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_test_support.h"
#include "model/matpower_case.h"
#include "report/dot_graph.h"
#include "test_support/file_text.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

// A 22 kV feeder with a second generator holding its voltage.
constexpr const char* kFeeder4 = R"(function mpc = feeder4
% 22 kV feeder: four buses, a small generator holding its voltage at bus 4.
mpc.version = '2';
mpc.baseMVA = 10;
mpc.bus = [
	1	3	0	0	0	0	1	1.02	0	22	1	1.1	0.9;
	2	1	2.0	0.8	0	0	1	1	0	22	1	1.1	0.9;
	3	1	1.5	0.5	0	0.3	1	1	0	22	1	1.1	0.9;
	4	2	0.4	0.1	0	0	1	1	0	22	1	1.1	0.9;
];
mpc.gen = [
	1	0	0	10	-10	1.02	10	1	10	0	0	0	0	0	0	0	0	0	0	0	0;
	4	1.0	0	2	-1	1.016	10	1	2	0	0	0	0	0	0	0	0	0	0	0	0;
];
mpc.branch = [
	1	2	0.0124	0.0165	0.0004	6	0	0	0	0	1	-360	360;
	2	3	0.0186	0.0248	0.0003	6	0	0	0	0	1	-360	360;
	3	4	0.0248	0.0330	0.0002	6	0	0	0	0	1	-360	360;
	1	4	0.0310	0.0413	0.0005	6	0	0	0	0	1	-360	360;
];
mpc.bus_name = {
	'KOLIN22';
	'VELIM';
	'PECKY';
	'SADSKA';
};
)";

// 110/22 kV: nine buses, transformers with the tap at the high-voltage
// from bus, at the low-voltage from bus and at nominal ratio, a shunt, a
// generator on a PQ bus, no bus names.
constexpr const char* kGrid9 = R"(function mpc = grid9
% 110/22 kV: six 110 kV and three 22 kV buses, three transformers.
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	1	3	0	0	0	0	1	1.03	0	110	1	1.1	0.9;
	2	1	20	8	0	0	1	1	0	110	1	1.1	0.9;
	3	2	10	3	0	0	1	1	0	110	1	1.1	0.9;
	4	1	15	5	0	0	2	1	0	110	1	1.1	0.9;
	5	1	12	4	0	0	2	1	0	110	1	1.1	0.9;
	6	1	6	2	0	0	2	1	0	22	1	1.1	0.9;
	7	1	5	1.5	0	0	1	1	0	22	1	1.1	0.9;
	8	1	4	1.2	0	2	2	1	0	22	1	1.1	0.9;
	9	1	3	1	0	0	2	1	0	22	1	1.1	0.9;
];
mpc.gen = [
	1	0	0	100	-50	1.03	100	1	200	0	0	0	0	0	0	0	0	0	0	0	0;
	3	30	0	40	-20	1.025	100	1	50	0	0	0	0	0	0	0	0	0	0	0	0;
	7	2	0.5	0	0	1	100	1	5	0	0	0	0	0	0	0	0	0	0	0	0;
];
mpc.branch = [
	1	2	0.0100	0.0330	0.0060	120	0	0	0	0	1	-360	360;
	1	3	0.0150	0.0500	0.0080	120	0	0	0	0	1	-360	360;
	2	3	0.0120	0.0400	0.0070	120	0	0	0	0	1	-360	360;
	3	4	0.0200	0.0650	0.0100	100	0	0	0	0	1	-360	360;
	4	5	0.0180	0.0600	0.0090	100	0	0	0	0	1	-360	360;
	2	5	0.0250	0.0800	0.0120	100	0	0	0	0	1	-360	360;
	4	6	0.0060	0.1800	0	40	0	0	0.975	0	1	-360	360;
	9	5	0.0080	0.2500	0	25	0	0	1.02	0	1	-360	360;
	2	7	0.0070	0.2000	0	40	0	0	0	0	1	-360	360;
	6	8	0.3000	0.4000	0	12	0	0	0	0	1	-360	360;
	7	8	0.2500	0.3500	0	12	0	0	0	0	1	-360	360;
	8	9	0.3500	0.4500	0	12	0	0	0	0	1	-360	360;
];
)";

// Powers within 10 MW, so the import takes kW: a generator without
// reactive limits (9999 Mvar) holds bus 4 and absorbs about 11 Mvar, more
// than the 9999 kvar that a limit of 9999 would be in kW.
constexpr const char* kKilowatt4 = R"(function mpc = kw4
% 12.5 kV: four buses, bus 4 held at 0.98 p.u. by a generator without limits.
mpc.version = '2';
mpc.baseMVA = 1;
mpc.bus = [
	1	3	0	0	0	0	1	1.05	0	12.5	1	1.1	0.9;
	2	1	0.4	0.2	0	0	1	1	0	12.5	1	1.1	0.9;
	3	1	0.4	0.2	0	0	1	1	0	12.5	1	1.1	0.9;
	4	2	0.4	0.2	0	0	1	1	0	12.5	1	1.1	0.9;
];
mpc.gen = [
	1	0	0	9999	-9999	1.05	1	1	10	0	0	0	0	0	0	0	0	0	0	0	0;
	4	0	0	9999	-9999	0.98	1	1	10	0	0	0	0	0	0	0	0	0	0	0	0;
];
mpc.branch = [
	2	3	0.003	0.006	0	0	0	0	0	0	1	-360	360;
	1	2	0.003	0.006	0	0	0	0	0	0	1	-360	360;
	4	1	0.003	0.006	0	0	0	0	0	0	1	-360	360;
];
)";

struct Expected {
  const char* name;
  double vm, va_deg;
};

// MATPOWER 8.1 runpf of the cases above (Newton, pf.tol 1e-10; no reactive
// limit binds), computed once and noted here.
const Expected kFeeder4Result[] = {
    {"KOLIN22", 1.020000, 0.000000},
    {"VELIM", 1.015248, -0.151920},
    {"PECKY", 1.013730, -0.188232},
    {"SADSKA", 1.016000, 0.012833},
};
const Expected kGrid9Result[] = {
    {"B1", 1.030000, 0.000000},  {"B2", 1.023735, -0.493761}, {"B3", 1.025000, -0.290610},
    {"B4", 1.016085, -1.042929}, {"B5", 1.016236, -1.081876}, {"B6", 1.036226, -1.710151},
    {"B7", 1.025876, -1.053845}, {"B8", 1.028718, -1.762865}, {"B9", 1.032927, -1.612577},
};

// (runpf as above; bus 4 takes -10.9552 Mvar.)
const Expected kKilowatt4Result[] = {
    {"B1", 1.050000, 0.000000},
    {"B2", 1.045395, -0.187913},
    {"B3", 1.043093, -0.282491},
    {"B4", 0.980000, 1.730021},
};

constexpr double kTolPu = 1e-5, kTolDeg = 0.005;

class MatpowerBatch : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override { Enter("sitcalc-matpower-", {"VNTYPY.TAB", "EXPORT3.DAT", "ODPOJ.DAT"}); }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // name -> (u_pu, angle_deg) from nodes.csv.
  static std::map<std::string, std::pair<double, double>> NodeVoltages(const std::string& csv) {
    std::map<std::string, std::pair<double, double>> out;
    std::vector<std::string> lines = Lines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> f;
      std::stringstream s(lines[i]);
      for (std::string x; std::getline(s, x, ',');) f.push_back(x);
      out[f[0]] = {std::stod(f[3]), std::stod(f[5])};
    }
    return out;
  }
};

struct ImportCase {
  const char* file;
  const char* text;
  const Expected* result;
  std::size_t n;
};

TEST_F(MatpowerBatch, ImportedCasesComputeToMatpowerResults) {
  const ImportCase cases[] = {
      {"feeder4.m", kFeeder4, kFeeder4Result, std::size(kFeeder4Result)},
      {"grid9.m", kGrid9, kGrid9Result, std::size(kGrid9Result)},
      {"kw4.m", kKilowatt4, kKilowatt4Result, std::size(kKilowatt4Result)},
  };
  for (const ImportCase& c : cases) {
    Write(c.file, c.text);
    ASSERT_EQ(Run({"--import-matpower", c.file, "--write-data", "NET.DAT", "--types", "VNTYPY.TAB"}),
              kExitComputed)
        << c.file;
    ASSERT_EQ(Run({"--batch", "NET.DAT", "--types", "VNTYPY.TAB", "--report", "r.txt", "--csv", "out"}),
              kExitComputed)
        << c.file;
    const auto got = NodeVoltages("out/nodes.csv");
    ASSERT_EQ(got.size(), c.n) << c.file;
    for (std::size_t i = 0; i < c.n; ++i) {
      const Expected& e = c.result[i];
      ASSERT_EQ(got.count(e.name), 1u) << c.file << " " << e.name;
      EXPECT_NEAR(got.at(e.name).first, e.vm, kTolPu) << c.file << " " << e.name;
      EXPECT_NEAR(got.at(e.name).second, e.va_deg, kTolDeg) << c.file << " " << e.name;
    }
  }
}

// The shunt conductance takes G U^2 at its node, and the balance shows what
// all of them take on a line of its own: case14_gs has 5 MW at bus 9 and
// 2 MW at bus 13.
TEST_F(MatpowerBatch, TheBalanceShowsTheShuntConductanceLosses) {
  Write("case14_gs.m", FileText(std::string(SITCALC_TESTDATA) + "/matpower/case14_gs.m"));
  ASSERT_EQ(Run({"--import-matpower", "case14_gs.m", "--write-data", "NET.DAT", "--types", "VNTYPY.TAB"}),
            kExitComputed);
  ASSERT_EQ(Run({"--batch", "NET.DAT", "--types", "VNTYPY.TAB", "--report", "r.txt", "--csv", "out"}),
            kExitComputed);
  const auto u = NodeVoltages("out/nodes.csv");
  const double taken = 5 * u.at("B9").first * u.at("B9").first + 2 * u.at("B13").first * u.at("B13").first;
  const std::string report = FileText("r.txt");
  const std::string label = "Z TOHO ZTRATY V PRICNE VODIVOSTI UZLU MW";
  const std::size_t at = report.find(label);
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_NEAR(std::stod(report.substr(at + label.size(), 10)), taken, 0.005);
}

TEST_F(MatpowerBatch, RefusedOrMalformedCaseExits65AndWritesNothing) {
  std::string big = "mpc.baseMVA = 100;\nmpc.bus = [\n";
  for (int i = 1; i <= 41; ++i) big += std::to_string(i) + (i == 1 ? " 3" : " 1") + " 1 0 0 0 1 1 0 22 1 1.1 0.9;\n";
  big += "];\n";
  const std::string feeder = kFeeder4;
  auto feeder_with = [&](const char* from, const char* to) {
    std::string t = feeder;
    t.replace(t.find(from), std::strlen(from), to);
    return t;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"too many buses", big},
      {"a syntax error", "mpc.baseMVA = 100;\nmpc.bus = [ 1 3 0 0 0 0 1 1 0 22 1 1.1 zero ];\n"},
      // Octave reads 4-1 as 3: the branch joins buses 2 and 3, not 2 and 4.
      {"a difference in a number", feeder_with("2\t3\t0.0186", "2\t4-1\t0.0186")},
      // Converted data that the file holds but the reader or the element
      // parameters refuse: a ratio of -1 has no pi-equivalent, a ratio of
      // 1e-30 leaves a reactance the file writes as 0.
      {"a ratio of -1", feeder_with("0.0248\t0.0003\t6\t0\t0\t0", "0.0248\t0\t6\t0\t0\t-1")},
      {"a ratio of 1e-30", feeder_with("0.0248\t0.0003\t6\t0\t0\t0", "0.0248\t0\t6\t0\t0\t1e-30")},
      // Beyond the file's fields: no longer "cannot write" (73).
      {"a resistance of 1e40 p.u.", feeder_with("0.0186", "1e40")},
  };
  for (const auto& [what, text] : cases) {
    Write("case.m", text);
    Write("OLD.DAT", "old contents\n");
    EXPECT_EQ(Run({"--import-matpower", "case.m", "--write-data", "NET.DAT"}), kExitBadInput) << what;
    EXPECT_FALSE(fs::exists("NET.DAT")) << what;
    EXPECT_EQ(Run({"--import-matpower", "case.m", "--write-data", "OLD.DAT"}), kExitBadInput) << what;
    EXPECT_EQ(FileText("OLD.DAT"), "old contents\n") << what;
  }
  // Nothing is left beside the targets either.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"EXPORT3.DAT", "ODPOJ.DAT", "OLD.DAT", "VNTYPY.TAB", "case.m"}));
  EXPECT_EQ(Run({"--import-matpower", "missing.m", "--write-data", "NET.DAT"}), kExitNoInput);
  EXPECT_EQ(Run({"--import-matpower", "case.m"}), kExitUsage);
  EXPECT_EQ(Run({"--import-matpower", "case.m", "--write-data", "NET.DAT", "--batch", "X.DAT"}),
            kExitUsage);
}

// The converted data refer to no type: they are checked without a type
// table when there is none, and a broken one is named (exit 1) without
// holding the file back.
TEST_F(MatpowerBatch, ImportChecksWithoutATypeTableAndNamesABrokenOne) {
  fs::remove("VNTYPY.TAB");
  std::string bad_ratio = kFeeder4;
  const std::string branch = "0.0248\t0.0003\t6\t0\t0\t0";
  bad_ratio.replace(bad_ratio.find(branch), branch.size(), "0.0248\t0\t6\t0\t0\t-1");
  Write("bad.m", bad_ratio);
  EXPECT_EQ(Run({"--import-matpower", "bad.m", "--write-data", "NET.DAT"}), kExitBadInput);
  EXPECT_FALSE(fs::exists("NET.DAT"));
  Write("feeder4.m", kFeeder4);
  EXPECT_EQ(Run({"--import-matpower", "feeder4.m", "--write-data", "NET.DAT"}), kExitComputed);
  EXPECT_TRUE(fs::exists("NET.DAT"));
  fs::remove("NET.DAT");
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/types/BAD_COUNTS.TAB", "BAD.TAB");
  EXPECT_EQ(Run({"--import-matpower", "feeder4.m", "--write-data", "NET.DAT", "--types", "BAD.TAB"}),
            kExitDataErrors);
  EXPECT_TRUE(fs::exists("NET.DAT"));
}

// The converted text is read back from memory: a temporary folder where
// nothing can be written does not stop the import.
TEST_F(MatpowerBatch, TheConvertedDataAreReadBackFromMemory) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir != nullptr ? tmpdir : "";
  setenv("TMPDIR", "/proc", 1);
  Write("feeder4.m", kFeeder4);
  const int rc = Run({"--import-matpower", "feeder4.m", "--write-data", "NET.DAT"});
  if (tmpdir != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(rc, kExitComputed);
  EXPECT_TRUE(fs::exists("NET.DAT"));
}

// EXPORT3: line VAB 2 + j20 ohm on 110 kV; transformer TBE 1 + j20 ohm at
// its 110 kV primary, PREVOD 1.05; three-winding T3 110/35/22 kV, 100 MVA
// each, Ek 10/20/14 %, no losses. On 100 MVA and 110 kV (121 ohm):
//   VAB: r = 2/121, x = 20/121.
//   TBE: y = y12/1.05 is tap 1/1.05 at the primary with z = 1.05^2 (1 + j20)/121.
//   T3: star x1 = 0.08, x2 = 0.02, x3 = 0.12; delta x12 = x1 + x2 + x1 x2/x3
//       = 0.113333, x13 = 0.68, x23 = 0.17, no node shunts, tap 1.
struct BranchRow {
  int from, to;
  double r, x, b, tap;
};
const BranchRow kExport3Branches[] = {
    {1, 2, 2.0 / 121, 20.0 / 121, 0, 0},
    {2, 5, 1.1025 / 121, 22.05 / 121, 0, 1 / 1.05},
    {1, 3, 0, 0.34 / 3, 0, 1},
    {1, 4, 0, 0.68, 0, 1},
    {3, 4, 0, 0.17, 0, 1},
};

TEST_F(MatpowerBatch, ExportRowsAreTheHandComputedOnes) {
  ASSERT_EQ(Run({"--batch", "EXPORT3.DAT", "--report", "r.txt", "--export-matpower", "export3.m"}),
            kExitComputed);
  MatpowerCase mpc;
  std::string error;
  ASSERT_TRUE(ParseMatpowerCase(FileText("export3.m"), mpc, error)) << error;
  EXPECT_EQ(mpc.name, "export3");
  EXPECT_DOUBLE_EQ(mpc.baseMVA, 100.0);
  ASSERT_EQ(mpc.branch.size(), std::size(kExport3Branches));
  for (std::size_t k = 0; k < mpc.branch.size(); ++k) {
    const std::vector<double>& v = mpc.branch[k].v;
    const BranchRow& e = kExport3Branches[k];
    EXPECT_EQ(v[mpc_branch::kFrom], e.from) << k;
    EXPECT_EQ(v[mpc_branch::kTo], e.to) << k;
    EXPECT_NEAR(v[mpc_branch::kR], e.r, 1e-7) << k;
    EXPECT_NEAR(v[mpc_branch::kX], e.x, 1e-7) << k;
    EXPECT_NEAR(v[mpc_branch::kB], e.b, 1e-9) << k;
    EXPECT_NEAR(v[mpc_branch::kTap], e.tap, 1e-7) << k;
  }
  // No bus holds a shunt: the sections' shunts are all in the branches.
  const double kv[] = {110, 110, 35, 22, 22};
  ASSERT_EQ(mpc.bus.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(mpc.bus[i].v[mpc_bus::kGs], 0) << i;
    EXPECT_EQ(mpc.bus[i].v[mpc_bus::kBs], 0) << i;
    EXPECT_EQ(mpc.bus[i].v[mpc_bus::kBaseKV], kv[i]) << i;
  }
  EXPECT_EQ(mpc.bus[0].v[mpc_bus::kType], mpc_bus::kRef);
  ASSERT_EQ(mpc.gen.size(), 1u);
  EXPECT_NEAR(mpc.gen[0].v[mpc_gen::kVg], 1.02, 1e-7);
  EXPECT_EQ(mpc.bus_name[4], "E");
}

// A supply without reactive limits in a kW network is exported without
// limits (9999 Mvar), not with the 9.999 Mvar that 9999 kvar would be; the
// case imports back to the same voltages.
TEST_F(MatpowerBatch, NoReactiveLimitStaysNoneThroughTheExportInKilowatts) {
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/QVOLNEK.DAT", "QVOLNEK.DAT");
  ASSERT_EQ(Run({"--batch", "QVOLNEK.DAT", "--report", "r.txt", "--csv", "a", "--export-matpower",
                 "qvolnek.m"}),
            kExitComputed);
  MatpowerCase mpc;
  std::string error;
  ASSERT_TRUE(ParseMatpowerCase(FileText("qvolnek.m"), mpc, error)) << error;
  ASSERT_EQ(mpc.gen.size(), 2u);
  for (const MatpowerRow& g : mpc.gen) {
    EXPECT_GE(g.v[mpc_gen::kQmax], 9999) << g.v[mpc_gen::kBus];
    EXPECT_LE(g.v[mpc_gen::kQmin], -9999) << g.v[mpc_gen::kBus];
  }
  ASSERT_EQ(Run({"--import-matpower", "qvolnek.m", "--write-data", "BACK.DAT", "--types", "VNTYPY.TAB"}),
            kExitComputed);
  ASSERT_EQ(Run({"--batch", "BACK.DAT", "--types", "VNTYPY.TAB", "--report", "r2.txt", "--csv", "b"}),
            kExitComputed);
  const auto a = NodeVoltages("a/nodes.csv"), b = NodeVoltages("b/nodes.csv");
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, v] : a) {
    ASSERT_EQ(b.count(name), 1u) << name;
    EXPECT_NEAR(b.at(name).first, v.first, 1e-6) << name;
    EXPECT_NEAR(b.at(name).second, v.second, 1e-4) << name;
  }
}

// MATPOWER calls a case file by its name as a function: a name that is no
// MATLAB identifier, or a keyword, is refused before anything is computed.
TEST_F(MatpowerBatch, AnExportMatlabCannotCallIsACommandLineError) {
  const struct {
    const char* file;
    bool taken;
  } cases[] = {
      {"case.m", false},   {"my-net.m", false}, {"1net.m", false},   {"end.m", false},
      {"sub/for.m", false}, {"net.v2.m", false}, {"_net.m", false},  {"net.m", true},
      {"Net_2.m", true},   {"case9.m", true},   {"sub/endnet.m", true},
  };
  fs::create_directories("sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ::testing::internal::CaptureStderr();
    const int rc = Run({"--batch", "EXPORT3.DAT", "--report", "r.txt", "--export-matpower", c.file});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, c.taken ? kExitComputed : kExitUsage);
    EXPECT_EQ(fs::exists(c.file), c.taken);
    EXPECT_EQ(fs::exists("r.txt"), c.taken);
    EXPECT_EQ(err.find("MATLAB function name") != std::string::npos, !c.taken) << err;
    fs::remove("r.txt");
  }
}

// A conversion takes --write-data and --types only: every other option is
// a mistake of the command line, not silently left out.
TEST_F(MatpowerBatch, AnImportRefusesTheOptionsOfAComputation) {
  Write("case.m", kFeeder4);
  const std::vector<std::string> others[] = {
      {"--profile", "missing.csv"}, {"--outages", "all"},     {"--band", "90:110"},
      {"--mask-nodes", "*"},        {"--band-nodes", "90:110"}, {"--hide-switched-off"},
      {"--print-switched-off"},     {"--print-input"},        {"--print-types"},
      {"--select", "U"},            {"--report", "-"},        {"--wide"},
      {"--csv", "out"},             {"--dot", "n.dot"},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other[0]);
    std::vector<std::string> args = {"--import-matpower", "case.m", "--write-data", "NET.DAT"};
    args.insert(args.begin() + 2, other.begin(), other.end());
    ::testing::internal::CaptureStderr();
    const int rc = Run(args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, kExitUsage);
    EXPECT_NE(err.find("not " + other[0]), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("NET.DAT"));
  }
  EXPECT_EQ(Run({"--import-matpower", "case.m", "--write-data", "NET.DAT", "--types", "VNTYPY.TAB"}),
            kExitComputed);
}

// The report without the clock time of its end block (two runs may fall
// into different seconds).
std::string WithoutClock(const std::string& report) {
  static const std::regex clock(R"( *[0-9]+\. *[0-9]+\.[0-9]{4}\. +[0-9]{2}:[0-9]{2}:[0-9]{2}\n)");
  return std::regex_replace(report, clock, "");
}

TEST_F(MatpowerBatch, OtherToolFilesLeaveTheReportAsItWas) {
  ASSERT_EQ(Run({"--batch", "ODPOJ.DAT", "--report", "plain.txt"}), kExitComputed);
  ASSERT_EQ(Run({"--batch", "ODPOJ.DAT", "--report", "with.txt", "--export-matpower", "odpoj.m",
                 "--dot", "odpoj.dot"}),
            kExitComputed);
  EXPECT_NE(WithoutClock(FileText("plain.txt")), FileText("plain.txt")) << "the clock line is found";
  EXPECT_EQ(WithoutClock(FileText("plain.txt")), WithoutClock(FileText("with.txt")));
  EXPECT_TRUE(fs::exists("odpoj.m"));
  EXPECT_TRUE(fs::exists("odpoj.dot"));
}

TEST_F(MatpowerBatch, PictureMarksSwitchedOffBranchesIsolatedNodesAndTheReference) {
  ASSERT_EQ(Run({"--batch", "ODPOJ.DAT", "--report", "r.txt", "--dot", "net.dot"}), kExitComputed);
  const std::string dot = FileText("net.dot");
  EXPECT_EQ(dot.rfind("graph network {", 0), 0u);
  EXPECT_NE(dot.find("style=dashed"), std::string::npos);       // switched off or open at one end
  EXPECT_NE(dot.find("\\nisolated\""), std::string::npos);      // isolated nodes
  EXPECT_NE(dot.find("fillcolor=\"#BBBBBB\""), std::string::npos);
  EXPECT_NE(dot.find("peripheries=2"), std::string::npos);      // the reference node
  EXPECT_NE(dot.find("shape=doublecircle"), std::string::npos); // transformers
  EXPECT_NE(dot.find("shape=point"), std::string::npos);        // fictitious nodes
}

TEST(DotClasses, VoltageAgainstTheBandAndLoadingInThreeSteps) {
  EXPECT_EQ(ClassifyVoltage(89.9, 90, 110), VoltageClass::Below);
  EXPECT_EQ(ClassifyVoltage(90.0, 90, 110), VoltageClass::Inside);
  EXPECT_EQ(ClassifyVoltage(110.0, 90, 110), VoltageClass::Inside);
  EXPECT_EQ(ClassifyVoltage(110.1, 90, 110), VoltageClass::Above);
  EXPECT_EQ(ClassifyLoading(79.9), LoadingClass::Normal);
  EXPECT_EQ(ClassifyLoading(80.0), LoadingClass::High);
  EXPECT_EQ(ClassifyLoading(100.0), LoadingClass::High);
  EXPECT_EQ(ClassifyLoading(100.1), LoadingClass::Over);
}

// Graphviz draws the picture of a reference network (skipped where it is
// not installed).
TEST_F(MatpowerBatch, GraphvizRendersTheReferenceNetwork) {
  if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz dot not installed";
  ASSERT_EQ(Run({"--batch", "EXPORT3.DAT", "--report", "r.txt", "--dot", "net.dot"}), kExitComputed);
  ASSERT_EQ(std::system("dot -Tsvg net.dot > net.svg 2> dot.err"), 0) << FileText("dot.err");
  const std::string svg = FileText("net.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(">T3<"), std::string::npos);
  EXPECT_EQ(FileText("dot.err"), "");
}

// Names with the characters DOT and Graphviz give a meaning inside a
// quoted label: the file is accepted and every name is drawn as it is
// written, with no escape (\N the node's id, \G the graph's name, \L ...)
// or entity expanded.
TEST_F(MatpowerBatch, GraphvizDrawsNamesWithQuotesBackslashesAndEscapesAsWritten) {
  if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz dot not installed";
  struct Rename {
    const char* from;  // as a whole field of EXPORT3.DAT
    const char* to;    // as drawn in the SVG, which escapes & and "
    const char* svg;
  };
  const Rename renames[] = {
      {"A        ,", "A\\       ,", ">A\\<"},
      {"B        ,", "\\N\\G     ,", ">\\N\\G<"},
      {"C        ,", "\"Q\"&lt;  ,", ">&quot;Q&quot;&amp;lt;<"},
      {"D        ,", "D\\L\\E\\n ,", ">D\\L\\E\\n<"},
      {"E        ,", "E\\\\      ,", ">E\\\\<"},
      {"VAB      ,", "V\\T\\H\\l ,", ">V\\T\\H\\l<"},
      {"A EXPORT: VEDENI", "A EXPORT\\ VEDENI", ">EXPORT\\ VEDENI"},
  };
  std::string data = FileText("EXPORT3.DAT");
  for (const Rename& r : renames) {
    for (std::size_t at; (at = data.find(r.from)) != std::string::npos;)
      data.replace(at, std::string(r.from).size(), r.to);
  }
  std::ofstream("NAMES.DAT") << data;
  ASSERT_EQ(Run({"--batch", "NAMES.DAT", "--report", "r.txt", "--dot", "net.dot"}), kExitComputed);
  ASSERT_EQ(std::system("dot -Tsvg net.dot > net.svg 2> dot.err"), 0) << FileText("dot.err");
  EXPECT_EQ(FileText("dot.err"), "");
  const std::string svg = FileText("net.svg");
  for (const Rename& r : renames) EXPECT_NE(svg.find(r.svg), std::string::npos) << r.svg << "\n" << svg;
}

}  // namespace
}  // namespace sitcalc
