// A network given in kW and kvar computes the same state as the same
// network given in MW and Mvar: each pair in testdata differs only in the
// power unit letter and in every power (loads, deliveries, compensation,
// reactive limits, mismatch limits) written 1000 times larger. Voltages,
// angles, currents and loadings must agree; every power must be 1000 times
// its MW value, in nodes.csv, branches.csv and the report.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/batch_test_support.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

using Row = std::map<std::string, std::string>;

std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char ch : line) {
    if (ch == '"') quoted = !quoted;
    else if (ch == ',' && !quoted) out.emplace_back();
    else out.back() += ch;
  }
  return out;
}

std::vector<Row> ReadCsv(const fs::path& p) {
  std::ifstream in(p);
  std::vector<Row> rows;
  std::string line;
  if (!std::getline(in, line)) return rows;
  const std::vector<std::string> head = SplitCsvLine(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitCsvLine(line);
    Row r;
    for (std::size_t i = 0; i < head.size() && i < cells.size(); ++i) r[head[i]] = cells[i];
    rows.push_back(r);
  }
  return rows;
}

class PowerUnit : public ::testing::Test {
 protected:
  // Runs the batch on testdata/NAME.DAT; the outputs go to dir_/NAME.
  int Run(const std::string& name) {
    const std::string data = std::string(SITCALC_TESTDATA) + "/";
    const fs::path out = dir_ / name;
    return testing::RunBatchWith({"--batch", data + name + ".DAT",
                                  "--types", data + "VNTYPY.TAB",
                                  "--csv", out.string(),
                                  "--report", (dir_ / (name + ".txt")).string()});
  }

  // Short: the report file name has a field of 60 characters.
  testing::ScratchDir scratch{"sitcalc-kw-"};
  fs::path dir_ = scratch.path();
};

// Columns compared as they are and columns that scale with the unit.
struct Column {
  const char* name;
  double scale;
};
const Column kNodeColumns[] = {{"u_pu", 1},       {"u_kv", 1},       {"angle_deg", 1},
                               {"p_gen", 1000},   {"q_gen", 1000},   {"p_load", 1000},
                               {"q_load", 1000}};
const Column kBranchColumns[] = {{"p_from", 1000},  {"q_from", 1000}, {"i_from_a", 1},
                                 {"p_to", 1000},    {"q_to", 1000},   {"i_to_a", 1},
                                 {"losses", 1000},  {"loading_pct", 1}};

template <std::size_t N>
void ExpectScaled(const std::vector<Row>& mw, const std::vector<Row>& kw, const Column (&cols)[N]) {
  ASSERT_EQ(mw.size(), kw.size());
  ASSERT_FALSE(mw.empty());
  for (std::size_t i = 0; i < mw.size(); ++i) {
    const Row& a = mw[i];
    const Row& b = kw.at(i);
    EXPECT_EQ(a.at("name"), b.at("name"));
    if (a.count("state")) {
      EXPECT_EQ(a.at("state"), b.at("state")) << a.at("name");
    }
    for (const Column& c : cols) {
      const std::string& x = a.at(c.name);
      const std::string& y = b.at(c.name);
      ASSERT_EQ(x.empty(), y.empty()) << a.at("name") << " " << c.name;
      if (x.empty()) continue;
      const double want = std::atof(x.c_str()) * c.scale, got = std::atof(y.c_str());
      ASSERT_TRUE(std::isfinite(got)) << a.at("name") << " " << c.name;
      // Single-precision factors and loads: agreement to about 1e-6.
      EXPECT_NEAR(got, want, 1e-6 * c.scale + 2e-6 * std::fabs(want)) << a.at("name") << " " << c.name;
    }
  }
}

TEST_F(PowerUnit, KilowattNetworksComputeTheSameState) {
  struct Pair {
    const char* mw;
    const char* kw;
  } pairs[] = {
      {"RADIAL22", "RADIAL22K"},  // nameplate transformers with taps and I0
      {"ZATEZ", "ZATEZK"},        // voltage-dependent loads, compensation
      {"QLIM", "QLIMK"},          // supply nodes, one stopped at its upper limit
      {"QVOLNE", "QVOLNEK"},      // a supply without limits absorbing over 9999 kvar
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.kw);
    ASSERT_EQ(Run(p.mw), 0);
    ASSERT_EQ(Run(p.kw), 0);
    ExpectScaled(ReadCsv(dir_ / p.mw / "nodes.csv"), ReadCsv(dir_ / p.kw / "nodes.csv"), kNodeColumns);
    ExpectScaled(ReadCsv(dir_ / p.mw / "branches.csv"), ReadCsv(dir_ / p.kw / "branches.csv"),
                 kBranchColumns);
    const std::string report = FileText(dir_ / (std::string(p.kw) + ".txt"));
    for (const char* heading : {"    P-KW  Q-KVAr  I-A", "DODAVKA KW  ODBER KW ZTRATY KW",
                                "DOD.KVAr  ODB.KVAr  KAP.KVAr KOMP.KVAr", " KW\n"})
      EXPECT_NE(report.find(heading), std::string::npos) << heading;
    EXPECT_EQ(report.find("MW"), std::string::npos);
    EXPECT_EQ(report.find("MVAr"), std::string::npos);
    EXPECT_EQ(report.find("nan"), std::string::npos);
  }
}

}  // namespace
}  // namespace sitcalc
