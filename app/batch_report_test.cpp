// The results report and branches.csv of batch runs on the reference
// networks: flows, currents and losses against an independent solution,
// the identities every printed figure must satisfy, and the report of
// RADIAL22 line for line against its checked-in copy.

#include <gtest/gtest.h>

#include <regex>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>  // getpid

#include "app/batch.h"
#include "app/batch_compute.h"
#include "app/batch_report.h"
#include "app/batch_test_support.h"
#include "calc/loadflow.h"
#include "model/base_data.h"
#include "model/message.h"
#include "model/recording_sink.h"
#include "report/capture_target.h"
#include "report/results.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

std::string TestData(const std::string& name) { return std::string(SITCALC_TESTDATA) + "/" + name; }

struct RefFlow {
  const char* net;
  const char* name;
  int winding;  // 0 line or two-winding, 1..3 three-winding
  bool off;
  double p_from, q_from, i_from, p_to, q_to, i_to, losses;
};
struct RefArea {
  const char* net;
  int area;
  double gen_p, load_p, losses, exchange_p, gen_q, load_q, charging, exchange_q;
};

// Branch flows of the reference solutions: line and two-winding rows end
// values, three-winding rows one per winding (to-values 0).
const RefFlow kRefFlows[] = {
    {"RADIAL22", "V110-1", 0, false, 17.5190, 7.4312, 97.92, -17.4546, -7.8712, 99.28, 0.0644},
    {"RADIAL22", "V22-1", 0, false, 10.5459, 4.3464, 289.41, -10.0460, -3.7500, 289.50, 0.4999},
    {"RADIAL22", "V22-2", 0, false, 3.8460, 1.2500, 109.18, -3.8000, -1.2000, 109.23, 0.0460},
    {"RADIAL22", "V22-3", 0, false, 2.4133, 0.9114, 68.17, -2.4000, -0.9000, 68.21, 0.0133},
    {"RADIAL22", "TR1", 0, false, 20.1287, 10.1259, 115.94, -20.0459, -8.4464, 551.91, 0.0828},
    {"RADIAL22", "TR2", 0, false, 9.4546, 4.8712, 55.15, -9.4133, -4.2114, 272.51, 0.0413},
    {"OKRUH110", "VS1", 0, false, 38.5022, 13.3138, 207.60, -38.3154, -13.1244, 208.32, 0.1868},
    {"OKRUH110", "VS2", 0, false, 38.5022, 13.3138, 207.60, -38.3154, -13.1244, 208.32, 0.1868},
    {"OKRUH110", "VT1", 0, false, 34.6308, 11.2489, 187.29, -34.2732, -11.0577, 188.47, 0.3575},
    {"OKRUH110", "VC1", 0, false, 8.0017, 1.1579, 42.31, -7.9939, -1.4418, 42.57, 0.0078},
    {"OKRUH110", "VC2", 0, false, 8.2716, 1.8998, 44.42, -8.2651, -2.1907, 44.81, 0.0064},
    {"OKRUH110", "VL1", 0, false, -11.2410, -6.3676, 67.70, 11.2637, 5.9569, 66.48, 0.0227},
    {"OKRUH110", "VL2", 0, false, 42.9257, 11.8569, 226.93, -42.2915, -11.1112, 228.15, 0.6342},
    {"OKRUH110", "VH1", 0, false, 11.0278, -2.3457, 58.83, -11.0000, 2.0000, 58.43, 0.0278},
    {"TROJVIN", "VO110", 0, false, 17.7777, 1.7813, 92.85, -17.7091, -2.3219, 93.31, 0.0686},
    {"TROJVIN", "VK22", 0, false, -0.3585, -5.8499, 162.24, 0.4018, 5.7349, 158.00, 0.0433},
    {"TROJVIN", "TKY", 0, false, 3.4712, 7.3367, 128.62, -3.4018, -6.7349, 207.37, 0.0694},
    {"TROJVIN", "T3VIT", 1, false, 23.6090, 17.7065, 153.36, 0, 0, 0, 0.1378},
    {"TROJVIN", "T3VIT", 2, false, -15.4712, -11.3367, 303.94, 0, 0, 0, 0.1378},
    {"TROJVIN", "T3VIT", 3, false, -8.0000, -3.0000, 241.05, 0, 0, 0, 0.1378},
    {"TROJVIN", "T3OPA", 1, false, 13.7091, 1.3219, 71.95, 0, 0, 0, 0.0677},
    {"TROJVIN", "T3OPA", 2, false, -8.6415, 2.3499, 247.89, 0, 0, 0, 0.0677},
    {"TROJVIN", "T3OPA", 3, false, -5.0000, -2.2000, 558.42, 0, 0, 0, 0.0677},
    {"ODPOJ", "VNK1", 0, false, 34.2544, 10.5703, 184.47, -34.1562, -10.5275, 184.90, 0.0982},
    {"ODPOJ", "VNH", 0, false, 9.0307, 2.7204, 48.53, -9.0186, -3.1811, 49.33, 0.0121},
    {"ODPOJ", "VKB", 0, false, -0.0000, -0.0000, 0.00, 0.0000, -0.6926, 3.58, 0.0000},
    {"ODPOJ", "VZP", 0, false, 0.0000, -0.0179, 0.47, 0.0000, 0.0000, 0.00, 0.0000},
    {"ODPOJ", "VZK", 0, false, 6.0909, 2.1051, 168.16, -6.0000, -2.0000, 168.20, 0.0909},
    {"ODPOJ", "TKZ", 0, false, 7.1212, 2.8810, 39.74, -7.0909, -2.4871, 196.08, 0.0303},
    {"ODPOJ", "THR", 0, false, 0.0186, 0.1811, 0.94, -0.0000, -0.0000, 0.00, 0.0186},
    {"ODPOJ", "T3KR", 1, false, 7.0350, 2.3391, 38.35, 0, 0, 0, 0.0350},
    {"ODPOJ", "T3KR", 2, false, -7.0000, -2.0000, 113.34, 0, 0, 0, 0.0350},
    {"ODPOJ", "T3KR", 3, false, -0.0000, -0.0000, 0.00, 0, 0, 0, 0.0350},
    {"ODPOJ", "VHB", 0, true, 0, 0, 0, 0, 0, 0, 0},
    {"ODPOJ", "VZS", 0, true, 0, 0, 0, 0, 0, 0, 0},
    {"ZATEZ", "VR", 0, false, 9.0696, 2.0482, 244.87, -8.5741, -1.4597, 244.94, 0.4956},
    {"ZATEZ", "VM", 0, false, 3.8151, 1.8159, 118.99, -3.7370, -1.7288, 119.08, 0.0780},
    {"ZATEZ", "VD", 0, false, 8.4391, 3.1993, 237.69, -8.0759, -2.7687, 237.78, 0.3632},
    {"ZATEZ", "VV", 0, false, 2.8935, -0.0725, 80.61, -2.8457, 0.1200, 80.60, 0.0477},
    {"ZATEZ", "THOD", 0, false, 23.6256, 11.2568, 137.36, -23.4665, -8.2263, 654.89, 0.1591},
};

// Area balances: generation, load, losses, exchange (active, reactive).
const RefArea kRefAreas[] = {
    {"RADIAL22", 1, 37.6477, 36.9000, 0.7477, 0.0000, 17.5572, 15.0000, 0.6749, 0.0000},
    {"OKRUH110", 1, 124.9301, 47.0000, 0.8695, 77.0606, 40.4846, 17.0000, 1.7104, 22.6545},
    {"OKRUH110", 2, 12.0000, 57.5000, 0.2043, -45.7043, 3.0000, 21.0000, 1.2221, -17.3230},
    {"OKRUH110", 3, 0.0000, 31.0000, 0.3563, -31.3563, 0.0000, 5.5000, 1.0767, -5.3315},
    {"TROJVIN", 1, 41.3868, 4.0000, 0.1371, 37.2497, 19.4878, 1.0000, 0.7698, 17.4145},
    {"TROJVIN", 2, 0.0000, 37.0000, 0.2497, -37.2497, 0.0000, 13.7000, 0.1538, -17.4145},
    {"ODPOJ", 1, 43.2851, 43.0000, 0.2851, 0.0000, 13.2906, 13.4000, 1.5023, 0.0000},
    {"ZATEZ", 1, 23.6256, 22.4820, 1.1436, 0.0000, 11.2568, 10.5098, 0.0399, 0.0000},
};

// Reads and computes one reference network, then runs the complete report.
struct Computed {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<ResultsWork> work = std::make_unique<ResultsWork>();
  testing::CaptureTarget out;
  testing::QuietSink sink;

  explicit Computed(const std::string& name) {
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = TestData(name + ".DAT");
    src.type_path = TestData("VNTYPY.TAB");
    net->c.VERSE = 1;
    const BaseDataOutcome r = ReadBaseData(*net, src);
    EXPECT_FALSE(r.error) << name;
    auto lf = std::make_unique<LoadFlowWork>();
    EXPECT_TRUE(ComputeBatch(*net, *lf).computed()) << name;
    EXPECT_TRUE(ResultsReport(*net, 'U', out, *work, kNoResultsText)) << name;
  }

  // The flows of element `name` (kind from the winding), or null.
  const BranchResult* Find(const char* name, bool three, const BranchInput** in) const {
    const FlowTable& f = work->flows;
    auto look = [&](const BranchInput* ins, const BranchResult* rs, int n) -> const BranchResult* {
      for (int k = 0; k < n; ++k)
        if (ins[k].name.equals(name)) {
          *in = &ins[k];
          return &rs[k];
        }
      return nullptr;
    };
    if (three) return look(f.trafo3_in.data(), f.trafo3.data(), f.n_trafo3);
    if (const BranchResult* r = look(f.line_in.data(), f.line.data(), f.n_lines)) return r;
    return look(f.trafo2_in.data(), f.trafo2.data(), f.n_trafo2);
  }
};

const char* const kCases[] = {"RADIAL22", "OKRUH110", "TROJVIN", "ODPOJ", "ZATEZ"};

constexpr double kPowerTol = 0.01;  // MW, Mvar
constexpr double kCurrentTol = 0.5;  // A

TEST(ReferenceResults, BranchFlowsCurrentsAndLosses) {
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    Computed c(name);
    int checked = 0;
    for (const RefFlow& e : kRefFlows) {
      if (std::string(e.net) != name) continue;
      SCOPED_TRACE(e.name);
      const BranchInput* in = nullptr;
      const BranchResult* r = c.Find(e.name, e.winding > 0, &in);
      ASSERT_NE(r, nullptr);
      ++checked;
      if (e.off) {
        EXPECT_FALSE(r->in_service);
        continue;
      }
      ASSERT_TRUE(r->in_service);
      EXPECT_NEAR(r->losses, e.losses, kPowerTol);
      if (e.winding > 0) {
        const TerminalResult& t = r->t[e.winding - 1];
        EXPECT_NEAR(t.p, e.p_from, kPowerTol);
        EXPECT_NEAR(t.q, e.q_from, kPowerTol);
        EXPECT_NEAR(t.current_a, e.i_from, kCurrentTol);
        continue;
      }
      EXPECT_NEAR(r->t[0].p, e.p_from, kPowerTol);
      EXPECT_NEAR(r->t[0].q, e.q_from, kPowerTol);
      EXPECT_NEAR(r->t[0].current_a, e.i_from, kCurrentTol);
      EXPECT_NEAR(r->t[1].p, e.p_to, kPowerTol);
      EXPECT_NEAR(r->t[1].q, e.q_to, kPowerTol);
      EXPECT_NEAR(r->t[1].current_a, e.i_to, kCurrentTol);
      // Losses are the difference of the two ends.
      EXPECT_NEAR(r->losses, r->t[0].p + r->t[1].p, 1e-9);
    }
    EXPECT_GT(checked, 0);
  }
}

TEST(ReferenceResults, AreaBalancesAddUpAndMatch) {
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    Computed c(name);
    const BalanceSums& s = c.work->sums;
    double exchange = 0;
    for (const RefArea& e : kRefAreas) {
      if (std::string(e.net) != name) continue;
      SCOPED_TRACE(e.area);
      const AreaSums& x = s.area[e.area - 1];
      EXPECT_NEAR(x.gen_p, e.gen_p, kPowerTol);
      EXPECT_NEAR(x.load_p, e.load_p, kPowerTol);
      EXPECT_NEAR(x.losses, e.losses, kPowerTol);
      EXPECT_NEAR(x.exchange_p, e.exchange_p, kPowerTol);
      EXPECT_NEAR(x.gen_q, e.gen_q, kPowerTol);
      EXPECT_NEAR(x.load_q, e.load_q, kPowerTol);
      EXPECT_NEAR(x.charging, e.charging, kPowerTol);
      EXPECT_NEAR(x.exchange_q, e.exchange_q, kPowerTol);
      // generation = load + losses + exchange, up to the mismatch limit.
      EXPECT_NEAR(x.gen_p, x.load_p + x.losses + x.exchange_p, 2 * c.net->c.EDP);
      exchange += x.exchange_p;
    }
    EXPECT_NEAR(exchange, 0.0, 1e-9);
  }
}

// A batch run in a scratch directory holding copies of the inputs.
class BatchRun : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    Enter("sitcalc-batch-", {"RADIAL22.DAT", "OKRUH110.DAT", "QLIM.DAT", "VNTYPY.TAB",
                             "RADIAL22.golden.txt", "RADIAL22.printouts.golden.txt"});
  }
};

// A report file compared line for line with its checked-in copy; the date
// and time of the end-of-variant block are masked.
void ExpectGolden(std::vector<std::string> got, const std::vector<std::string>& want) {
  // The end-of-variant block carries the date and time of the run.
  const std::regex stamp(R"(^ {15}[ 0-9][0-9]\.[ 0-9][0-9]\.[0-9]{4}\. {6}[0-9]{2}:[0-9]{2}:[0-9]{2}$)");
  int stamps = 0;
  for (auto& l : got)
    if (std::regex_match(l, stamp)) l = "               DD.MM.YYYY.      HH:MM:SS", ++stamps;
  EXPECT_EQ(stamps, 1);
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
    ASSERT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>")
        << "line " << i + 1;
}

// The report of RADIAL22 as the program writes it to a file. The checked-in
// copy is the independent reading of the layout with the reader's message
// of kind 2 at its head (a batch report is a file from the start).
TEST_F(BatchRun, GoldenReportLineForLine) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--types", "VNTYPY.TAB", "--report", "out.txt"}), 0);
  ExpectGolden(Lines(dir_ / "out.txt"), Lines(dir_ / "RADIAL22.golden.txt"));
}

// The input-data and type-table printouts ("DT", "DY") as a report file.
TEST_F(BatchRun, GoldenPrintoutsLineForLine) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--types", "VNTYPY.TAB", "--print-input",
                 "--print-types", "--select", "V", "--report", "out.txt"}),
            0);
  ExpectGolden(Lines(dir_ / "out.txt"), Lines(dir_ / "RADIAL22.printouts.golden.txt"));
}

TEST_F(BatchRun, BranchesCsvAndSelectors) {
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--types", "VNTYPY.TAB", "--report", "v.txt", "--select",
                 "V", "--csv", "out"}),
            0);
  const auto csv = Lines(dir_ / "out" / "branches.csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv[0], "name,kind,winding,from,to,p_from,q_from,i_from_a,p_to,q_to,i_to_a,losses,loading_pct");
  EXPECT_EQ(csv[1].rfind("VS1,line,0,SOKOLOV,VRESOVA,38.50", 0), 0u) << csv[1];
  const auto v = Lines(dir_ / "v.txt");
  bool lines = false, nodes = false, balance = false;
  for (const auto& l : v) {
    lines = lines || l.find("VYSLEDNE HODNOTY VEDENI") != std::string::npos;
    nodes = nodes || l.find("VYSLEDNE HODNOTY UZLU") != std::string::npos;
    balance = balance || l.find("CELKOVA BILANCE") != std::string::npos;
  }
  EXPECT_TRUE(lines);
  EXPECT_FALSE(nodes);
  EXPECT_FALSE(balance);
}

TEST_F(BatchRun, WideFormUsesTheWideHeadings) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--types", "VNTYPY.TAB", "--report", "w.txt", "--wide",
                 "--select", "Z"}),
            0);
  const auto w = Lines(dir_ / "w.txt");
  bool wide_heading = false;
  for (const auto& l : w) wide_heading = wide_heading || l.find("PDOD-MW QDOD-MVAr") != std::string::npos;
  EXPECT_TRUE(wide_heading);
}

// LIPA22 of QLIM stops at its upper reactive limit (1 Mvar) below its set
// voltage; the marker after its row must reach the report file in every
// form that prints it, although it lies beyond the last heading column.
TEST_F(BatchRun, ReactiveLimitMarkerReachesTheFile) {
  struct Case {
    std::vector<std::string> options;
    std::string row_start;  // the LIPA22 row that carries the marker
  } cases[] = {
      {{}, "                1.000     0.997                 1.0       2.5       0.0"},
      {{"--wide"}, " LIPA22    1     22.0     1.000     0.997"},
      {{"--select", "P"}, " LIPA22    1                22.0    21.9"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--batch", "QLIM.DAT", "--types", "VNTYPY.TAB", "--report", "q.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.row_start);
    ASSERT_EQ(Run(args), 0);
    int with_marker = 0, rows = 0;
    for (const std::string& l : Lines(dir_ / "q.txt")) {
      if (l.rfind(c.row_start, 0) != 0) continue;
      ++rows;
      const std::size_t end = l.find_last_not_of(' ');
      if (end != std::string::npos && end >= 2 && l.compare(end - 2, 3, "MAX") == 0) ++with_marker;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(with_marker, 1);
  }
}

// Reports written with short pages: wherever a page break repeats the
// column headings, a data line follows them. A break after the last element
// of a table would leave a page of bare headings.
class ShortPages : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override { Enter("sitcalc-pages-", {"TROJVIN.DAT", "RADIAL22.DAT", "VNTYPY.TAB"}); }

  // A copy of a base-data file with NRS (columns 52-58 of "P") replaced.
  static void WithLines(const std::string& from, const std::string& to, int nrs) {
    std::ofstream out(to);
    for (std::string l : Lines(from)) {
      if (l.rfind("P ", 0) == 0 && l.size() >= 58) {
        char field[8];
        std::snprintf(field, sizeof field, "%7d", nrs);
        l.replace(51, 7, field);
      }
      out << l << "\n";
    }
  }
};

TEST_F(ShortPages, NoPageEndsWithBareHeadings) {
  for (const char* net : {"TROJVIN.DAT", "RADIAL22.DAT"}) {
    for (const bool wide : {false, true}) {
      for (int nrs = 6; nrs <= 40; ++nrs) {
        SCOPED_TRACE(std::string(net) + (wide ? " wide" : " narrow") + " NRS " + std::to_string(nrs));
        WithLines(net, "paged.dat", nrs);
        std::vector<std::string> args = {"--batch", "paged.dat", "--types", "VNTYPY.TAB",
                                         "--print-input", "--report", "r.txt"};
        if (wide) args.push_back("--wide");
        ASSERT_EQ(Run(args), 0);
        const auto r = Lines(dir_ / "r.txt");
        int breaks = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
          if (r[i] != "\f") continue;
          std::size_t k = i + 1;
          while (k < r.size() && r[k] != " ") ++k;  // the headings end in one blank line
          ++k;
          ++breaks;
          ASSERT_LT(k, r.size()) << "page at line " << i + 1;
          EXPECT_NE(r[k], "\f") << "page at line " << i + 1;
          EXPECT_NE(r[k], "") << "page at line " << i + 1;
        }
        EXPECT_GT(breaks, 4);
      }
    }
  }
}

// NRS 0 in the data switches page breaks off: every place that would start
// a page gets one empty line instead of the form feed.
TEST_F(ShortPages, NrsZeroFromTheDataWritesEmptyLinesForPageStarts) {
  WithLines("TROJVIN.DAT", "paged.dat", 0);
  ASSERT_EQ(Run({"--batch", "paged.dat", "--types", "VNTYPY.TAB", "--print-input", "--print-types",
                 "--report", "r.txt"}),
            0);
  const auto r = Lines(dir_ / "r.txt");
  for (const std::string& l : r) ASSERT_EQ(l.find('\f'), std::string::npos);
  const char* const starts[] = {
      "            P R E T I S K    V S T U P N I C H   D A T",
      "                  PRETISK HODNOT VEDENI",
      "           TYPOVA TABULKA VEDENI",
      "                      VYSLEDNE HODNOTY UZLU",
      "                              CELKOVA BILANCE",
  };
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    std::size_t i = 0;
    while (i < r.size() && r[i] != start) ++i;
    ASSERT_LT(i, r.size());
    ASSERT_GE(i, 2u);
    EXPECT_EQ(r[i - 1], "");
    EXPECT_NE(r[i - 2], "");
  }
}

TEST_F(BatchRun, UnwritableReportGoesToStandardOutputWithStatus73) {
  // A folder that does not exist: the file cannot be created.
  ::testing::internal::CaptureStdout();
  const int rc = Run({"--batch", "RADIAL22.DAT", "--types", "VNTYPY.TAB", "--report", "nodir/r.txt"});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, kExitCannotWrite);
  EXPECT_NE(out.find("CELKOVA BILANCE"), std::string::npos);
}

}  // namespace
}  // namespace sitcalc
