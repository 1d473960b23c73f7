// Load profiles in batch runs: every step equals the base network scaled by
// hand with the relative changes and computed alone; the exit statuses; the
// faults of a steps file; the base case's outputs untouched.

#include "app/batch_profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_test_support.h"
#include "calc/compute.h"
#include "calc/flows.h"
#include "calc/outages.h"
#include "calc/params.h"
#include "edit/scaling.h"
#include "model/base_data.h"
#include "model/message.h"
#include "report/outages_report.h"
#include "report/profile_csv.h"
#include "test_support/file_text.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

// The fields of one CSV line (the files checked here quote nothing).
std::vector<std::string> Fields(const std::string& line) {
  // std::getline yields no last field when the line ends in a comma, so that one is added by hand:
  // "heavy,N1,," is read as "heavy", "N1" and "", and the final comma then gives the fourth, empty
  // field. Without it the column numbers used below could run past the end.
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string f; std::getline(s, f, ',');) out.push_back(f);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// (step, name, winding) -> the value of a column, from a long-form file.
using Table = std::map<std::string, std::string>;
// Values stay text, so an empty cell survives as "" and each test decides itself when to convert.
// Row 0 is the heading and is skipped. With a winding the key has three parts, because a
// three-winding transformer has one row per winding and shorter keys would overwrite each other.
Table ReadLong(const fs::path& file, int value_column, bool with_winding) {
  Table t;
  const std::vector<std::string> lines = testing::FileLines(file);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = Fields(lines[k]);
    const std::string key = f[0] + "|" + f[1] + (with_winding ? "|" + f[2] : "");
    t[key] = f[static_cast<std::size_t>(value_column)];
  }
  return t;
}

// A day in hours: the loads follow the day, the supply voltages rise with
// them; with areas, area 2 has factors of its own in the afternoon.
struct Hour {
  std::string label;
  // The factors are relative to the base network.
  float p, q, u;
  // NaN means that area 2 has no factor of its own: Cell then writes an empty cell, and ByHand
  // scales all areas alike. ByHand looks at p2 alone, so p2 and q2 must be set together.
  float p2 = NAN, q2 = NAN;
};
std::vector<Hour> Day(bool area_factors) {
  std::vector<Hour> day;
  for (int h = 0; h < 24; ++h) {
    char label[8];
    std::snprintf(label, sizeof label, "%02d:00", h);
    Hour x{label, 0, 0, 0};
    // A sine with its low of 0.45 at 00:00 and its high of 1.15 at 12:00. Rounding to three
    // decimals keeps the number within the digits Cell writes, so the file and ByHand work with
    // the same factor: at 14:00, 0.8 + 0.35 * 0.866 = 1.1031 becomes 1.103.
    x.p = static_cast<float>(std::lround((0.8 + 0.35 * std::sin(M_PI * (h - 6) / 12)) * 1000) / 1000.0);
    // Reactive power follows the rounded p, so 1.103 gives 0.9927 and then 0.993.
    x.q = static_cast<float>(std::lround(x.p * 0.9 * 1000) / 1000.0);
    x.u = h >= 8 && h < 20 ? 1.02f : 1.0f;
    // Hours 13 to 16 only; the other rows leave the p2 and q2 cells empty, so one file holds steps
    // with and without area factors.
    if (area_factors && h >= 13 && h < 17) {
      x.p2 = 0.6f;
      x.q2 = 1.3f;
    }
    day.push_back(x);
  }
  return day;
}

// The stream's default of six significant digits is enough for the factors of Day, which have at
// most three decimals.
std::string Cell(float v) {
  if (std::isnan(v)) return "";
  std::ostringstream s;
  s << v;
  return s.str();
}

// The heading ends in LF and the data rows in CRLF, so the steps reader meets both line ends in
// one file. The order of the cells must match the heading in both forms.
void WriteDay(const std::string& file, const std::vector<Hour>& day, bool area_factors) {
  std::ofstream out(file);
  out << (area_factors ? "step,p,q,p2,q2,u\n" : "step,p,q,u\n");
  for (const Hour& h : day) {
    out << h.label << ',' << Cell(h.p) << ',' << Cell(h.q);
    if (area_factors) out << ',' << Cell(h.p2) << ',' << Cell(h.q2);
    out << ',' << Cell(h.u) << "\r\n";
  }
}

class QuietSink : public MessageSink {
 public:
  void ScreenLine(std::string_view) override {}
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
};

// The hour done by hand: the network read and computed, then "P" for every
// area with the factors in force there (or once for all), "N" for all, and
// the changed network computed alone.
std::unique_ptr<Network> ByHand(const std::string& file, const Hour& h, QuietSink& sink) {
  auto net = std::make_unique<Network>();
  SetComputationDefaults(*net);
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = file;
  src.type_path = "VNTYPY.TAB";
  EXPECT_FALSE(ReadBaseData(*net, src).error);
  auto work = std::make_unique<LoadFlowWork>();
  EXPECT_EQ(ComputeNetwork(*net, *work).outcome, ComputeOutcome::Computed);
  if (std::isnan(h.p2)) {
    EXPECT_TRUE(edit::ScalePowers(*net, 0, h.p, h.q));
  } else {
    for (int a = 1; a <= net->c.NOBL; ++a)
      EXPECT_TRUE(edit::ScalePowers(*net, a, a == 2 ? h.p2 : h.p, a == 2 ? h.q2 : h.q));
  }
  EXPECT_TRUE(edit::ScaleSupplyVoltages(*net, 0, h.u));
  EXPECT_EQ(ComputeNetwork(*net, *work).outcome, ComputeOutcome::Computed);
  return net;
}

class BatchProfileTest : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    Enter("sitcalc-profile-", {"OKRUH110.DAT", "TROJVIN.DAT", "RADIAL22.DAT", "QLIM.DAT", "VNTYPY.TAB"});
  }
  static void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
};

TEST_F(BatchProfileTest, EveryHourEqualsTheNetworkScaledByHandAndComputedAlone) {
  struct Case {
    const char* file;
    bool area_factors;
  } cases[] = {{"OKRUH110.DAT", true}, {"TROJVIN.DAT", true}, {"RADIAL22.DAT", false},
               {"QLIM.DAT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<Hour> day = Day(c.area_factors);
    WriteDay("day.csv", day, c.area_factors);
    fs::remove_all("out");
    ASSERT_EQ(Run({"--batch", c.file, "--profile", "day.csv", "--csv", "out", "--report", "r.txt"}), 0);
    const Table u = ReadLong("out/profile_nodes.csv", 2, false);
    const Table angle = ReadLong("out/profile_nodes.csv", 3, false);
    const Table loading = ReadLong("out/profile_branches.csv", 3, true);
    const Table p_from = ReadLong("out/profile_branches.csv", 4, true);
    // Night, the morning rise, an afternoon hour with area factors, the last.
    for (int hour : {0, 7, 14, 23}) {
      SCOPED_TRACE(day[hour].label);
      QuietSink sink;
      auto net = ByHand(c.file, day[hour], sink);
      int nodes = 0, rows = 0;
      for (int i = 1; i <= net->c.NUZ; ++i) {
        if (!NodeInComputation(*net, i)) continue;
        const std::string key = day[hour].label + "|" + std::string(net->node(i).name.trimmed());
        ASSERT_TRUE(u.count(key)) << key;
        EXPECT_NEAR(std::stod(u.at(key)), net->node(i).U, 1e-4) << key;
        EXPECT_NEAR(std::stod(angle.at(key)), net->node(i).angle * kDegreesPerRadian, 1e-2) << key;
        ++nodes;
      }
      auto flows = std::make_unique<FlowTable>();
      ComputeAllFlows(*net, *flows);
      auto check = [&](const BranchInput& in, const BranchResult& r, int winding) {
        if (!r.in_service) return;
        const std::string key = day[hour].label + "|" + std::string(in.name.trimmed()) + "|" +
                                std::to_string(winding);
        ASSERT_TRUE(loading.count(key)) << key;
        const double expected = winding == 0 ? r.loading : r.t[winding - 1].loading;
        EXPECT_NEAR(std::stod(loading.at(key)), expected, 0.05) << key;
        EXPECT_NEAR(std::stod(p_from.at(key)), r.t[winding == 0 ? 0 : winding - 1].p, 0.01) << key;
        ++rows;
      };
      for (int k = 0; k < flows->n_lines; ++k) check(flows->line_in[k], flows->line[k], 0);
      for (int k = 0; k < flows->n_trafo2; ++k) check(flows->trafo2_in[k], flows->trafo2[k], 0);
      for (int k = 0; k < flows->n_trafo3; ++k)
        for (int w = 1; w <= 3; ++w) check(flows->trafo3_in[k], flows->trafo3[k], w);
      EXPECT_GT(nodes, 3);
      EXPECT_GT(rows, 2);
    }
  }
}

TEST_F(BatchProfileTest, AreaFactorsChangeOnlyTheirArea) {
  // Against the same hour with the all-area factors only: area 2's factors
  // take its loads down, the reference node then delivers less.
  WriteText("a.csv", "step,p,p2\nall,1.2,\nown,1.2,0.5\n");
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "a.csv", "--csv", "out", "--report", "r.txt"}), 0);
  const std::vector<std::string> rows = Lines("out/profile.csv");
  ASSERT_EQ(rows.size(), 3u);
  // Column 11 holds the active power of the reference node. Step "all" leaves p2 empty, so area 2
  // is scaled by 1.2 like the rest; in "own" it gets 0.5.
  const double slack_all = std::stod(Fields(rows[1])[11]), slack_own = std::stod(Fields(rows[2])[11]);
  EXPECT_LT(slack_own, slack_all - 1.0);
}

// Without reactive factors a step keeps the power factor of the loads:
// the same results as with q (and q2) equal to p (and p2).
TEST_F(BatchProfileTest, WithoutAQColumnTheLoadsKeepTheirPowerFactor) {
  WriteText("p.csv", "step,p,p2\nall,1.2,\nown,1.2,0.5\n");
  WriteText("pq.csv", "step,p,q,p2,q2\nall,1.2,1.2,,\nown,1.2,1.2,0.5,0.5\n");
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "p.csv", "--csv", "p"}), 0);
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "pq.csv", "--csv", "pq"}), 0);
  for (const char* file : {"profile.csv", "profile_nodes.csv", "profile_branches.csv"})
    EXPECT_EQ(FileText(fs::path("p") / file), FileText(fs::path("pq") / file)) << file;
}

TEST_F(BatchProfileTest, TheBaseCaseOutputsStayAsTheyWere) {
  ASSERT_EQ(Run({"--batch", "TROJVIN.DAT", "--csv", "alone", "--report", "alone.txt"}), 0);
  WriteDay("day.csv", Day(true), true);
  ASSERT_EQ(Run({"--batch", "TROJVIN.DAT", "--profile", "day.csv", "--csv", "with", "--report", "with.txt"}), 0);
  EXPECT_EQ(FileText("with/nodes.csv"), FileText("alone/nodes.csv"));
  EXPECT_EQ(FileText("with/branches.csv"), FileText("alone/branches.csv"));
  // The report is the same but for the section inserted after the base
  // case's results (and the clock time of the end block).
  const std::vector<std::string> alone = Lines("alone.txt"), with = Lines("with.txt");
  std::size_t k = 0;
  while (k < alone.size() && alone[k] == with[k]) ++k;
  ASSERT_LT(k + 2, with.size());
  EXPECT_EQ(with[k + 2], " PRUBEH ZATIZENI");
  const std::size_t inserted = with.size() - alone.size();
  for (std::size_t i = k; i < alone.size(); ++i) {
    if (alone[i].find(':') != std::string::npos) continue;
    EXPECT_EQ(with[i + inserted], alone[i]) << i;
  }
  // What follows the section is the end of the variant.
  bool end_follows = false;
  for (std::size_t i = k; i < k + 4 && i < alone.size(); ++i)
    end_follows = end_follows || alone[i].find("KONEC VERSE") != std::string::npos;
  EXPECT_TRUE(end_follows);
}

TEST_F(BatchProfileTest, TheReportSectionHasAStepLineAndTheExtremes) {
  WriteText("d.csv", "step,p,q\nnoc,0.5,0.5\npoledne,1.3,1.2\n");
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--report", "r.txt"}), 0);
  const std::vector<std::string> lines = Lines("r.txt");
  auto at = std::find(lines.begin(), lines.end(), " PRUBEH ZATIZENI");
  ASSERT_NE(at, lines.end());
  // The lines after the title have fixed places: the counts at 1, the steps in file order from 4.
  EXPECT_EQ(at[1], " POCET KROKU:     2   SPOCTENO:     2   NESPOCTENO:     0");
  EXPECT_EQ(at[4].substr(0, 27), " noc          ok           ");
  EXPECT_EQ(at[5].substr(0, 27), " poledne      ok           ");
  // The search starts at the section title, so a like heading earlier in the report does not
  // count.
  auto has = [&](const char* heading) {
    return std::find(at, lines.end(), heading) != lines.end();
  };
  EXPECT_TRUE(has(" VETEV     VINUTI  MAX.ZATIZ%  V KROKU       KROKU NAD 100 %"));
  EXPECT_TRUE(has(" UZEL           UMIN   V KROKU"));
  // Every node's lowest voltage comes at noon, when the loads are highest.
  const auto nodes = std::find(at, lines.end(), " UZEL           UMIN   V KROKU");
  for (auto l = nodes + 1; l != lines.end() && l->size() > 30; ++l)
    if (l->find("1.0000") == std::string::npos) {
      // Rows showing 1.0000 are skipped, as a node held at that voltage has no lower one at noon.
      // The length test of the loop ends the table and keeps this substr within the line.
      EXPECT_EQ(l->substr(23, 7), "poledne") << *l;
    }
}

// A label reaches the report (standard output, a terminal) and the CSV
// files: an escape sequence in it, cut at the label's width or whole, must
// not reach them.
TEST_F(BatchProfileTest, ControlCharactersOfALabelReachNoOutput) {
  WriteText("d.csv", "step,p,q\n\x1b]0;TITLE\x07,1,1\n\"\x1b[2J\x1b[3J\x1b[Hnoon\r\n\",1.1,1.1\n");
  ::testing::internal::CaptureStdout();
  const int rc = Run({"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--csv", "out"});
  const std::string report = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  EXPECT_NE(report.find("\n  ]0;TITLE    ok"), std::string::npos) << report;
  EXPECT_NE(report.find("\n  [2J [3J [Hn ok"), std::string::npos) << report;
  for (const std::string& text : {report, FileText("out/profile.csv"), FileText("out/profile_nodes.csv")}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

// The failing step stands between two good ones, so ok2 also shows that a failure does not spoil
// the step after it.
TEST_F(BatchProfileTest, AStepThatDoesNotComputeGivesStatusTwoAndTheOthersAreWritten) {
  WriteText("d.csv", "step,p,q\nok1,1,1\nheavy,10,10\nok2,0.9,0.9\n");
  EXPECT_EQ(Run({"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--csv", "out", "--report", "r.txt"}), 2);
  const std::vector<std::string> rows = Lines("out/profile.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(Fields(rows[1])[1], "ok");
  EXPECT_NE(Fields(rows[2])[1], "ok");
  EXPECT_EQ(Fields(rows[2])[3], "");  // no figures for it
  EXPECT_EQ(Fields(rows[3])[1], "ok");
  const std::vector<std::string> nodes = Lines("out/profile_nodes.csv");
  int heavy = 0;
  for (const std::string& l : nodes) {
    if (l.rfind("heavy,", 0) != 0) continue;
    // A step without a solution keeps its node rows; two commas at the end mean that voltage and
    // angle are both blank.
    EXPECT_EQ(l.substr(l.size() - 2), ",,") << l;
    ++heavy;
  }
  EXPECT_GT(heavy, 0);
}

// The place in a message is line and field, both from 1: in "2,x" on the third line the fault is
// at 3:2. The area case can be found only once the network is read, yet it too must leave no
// output.
TEST_F(BatchProfileTest, AFaultyStepsFileStopsTheRunBeforeAnythingIsComputed) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"not a number", "step,p\n1,1\n2,x\n", "sitcalc: d.csv:3:2: p: \"x\" is not a number\n"},
      {"voltage limit", "step,u\n1,2\n", "sitcalc: d.csv:2:2: u: factor 2 outside 0.5 to 1.5\n"},
      {"area of no network", "step,p4\n1,1.1\n", "sitcalc: d.csv:2:2: area 4: the network has 3 area(s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("d.csv", c.text);
    // Leftovers of the previous case would make the existence checks below fail for the wrong
    // reason.
    fs::remove_all("out");
    fs::remove("r.txt");
    ::testing::internal::CaptureStderr();
    const int rc = Run({"--batch", "OKRUH110.DAT", "--profile", "d.csv", "--csv", "out", "--report", "r.txt"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, kExitBadProfile);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("r.txt"));
    EXPECT_FALSE(fs::exists("out"));
  }
  EXPECT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "missing.csv"}), kExitNoInput);
}

TEST_F(BatchProfileTest, NoOutputTakesThePlaceOfTheStepsFile) {
  fs::create_directories("out");
  WriteText("out/profile.csv", "step,p\n1,1\n");
  EXPECT_EQ(Run({"--batch", "RADIAL22.DAT", "--profile", "out/profile.csv", "--csv", "out"}),
            kExitCannotWrite);
  EXPECT_EQ(FileText("out/profile.csv"), "step,p\n1,1\n");
}

// Days of hours, each day a little heavier than the one before, so that
// the extremes of the report fall on the last day.
void WriteDays(const std::string& file, int days) {
  std::ofstream out(file);
  out << "step,p,q,u\n";
  const std::vector<Hour> day = Day(false);
  for (int d = 0; d < days; ++d)
    for (const Hour& h : day)
      out << "d" << d << "-" << h.label << ',' << Cell(h.p * (1 + 0.04f * d)) << ','
          << Cell(h.q * (1 + 0.04f * d)) << ',' << Cell(h.u) << '\n';
}

const char* const kProfileFiles[] = {"profile.csv", "profile_nodes.csv", "profile_branches.csv"};

// The report without the lines that carry the date and time.
std::string Undated(const fs::path& p) {
  std::string all;
  for (const std::string& l : testing::FileLines(p))
    if (l.find(':') == std::string::npos || l.find("KONEC VERSE") != std::string::npos) all += l + "\n";
  return all;
}

// The three files and the report of a profile of several days on one
// thread and on several, byte for byte.
TEST_F(BatchProfileTest, ThreadsWriteTheSameFilesAsOneThread) {
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/large/case118.DAT", dir_ / "case118.DAT");
  WriteDays("days.csv", 5);
  for (const char* net : {"OKRUH110.DAT", "TROJVIN.DAT", "case118.DAT"}) {
    SCOPED_TRACE(net);
    ASSERT_EQ(Run({"--batch", net, "--profile", "days.csv", "--csv", "one", "--report", "one.txt",
                   "--jobs", "1"}), 0);
    for (const char* jobs : {"2", "3", "8"}) {
      SCOPED_TRACE(jobs);
      ASSERT_EQ(Run({"--batch", net, "--profile", "days.csv", "--csv", "many", "--report",
                     "many.txt", "--jobs", jobs}), 0);
      for (const char* file : kProfileFiles)
        EXPECT_EQ(FileText(fs::path("many") / file), FileText(fs::path("one") / file)) << file;
      EXPECT_EQ(Undated("many.txt"), Undated("one.txt"));
    }
  }
}

// Each block of 24 steps starts from the base case: the days of a longer
// profile give the rows a profile of those days alone gives, byte for byte.
TEST_F(BatchProfileTest, EachDayStartsFromTheBaseCase) {
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/large/case118.DAT", dir_ / "case118.DAT");
  WriteDays("days.csv", 3);
  const std::vector<std::string> all = testing::FileLines("days.csv");
  {
    std::ofstream last("last.csv");
    last << all[0] << '\n';
    for (std::size_t k = 1 + 2 * 24; k < all.size(); ++k) last << all[k] << '\n';
  }
  ASSERT_EQ(Run({"--batch", "case118.DAT", "--profile", "days.csv", "--csv", "days", "--jobs", "1"}), 0);
  ASSERT_EQ(Run({"--batch", "case118.DAT", "--profile", "last.csv", "--csv", "last", "--jobs", "1"}), 0);
  for (const char* file : kProfileFiles) {
    SCOPED_TRACE(file);
    const std::vector<std::string> days = testing::FileLines(fs::path("days") / file);
    const std::vector<std::string> last = testing::FileLines(fs::path("last") / file);
    ASSERT_EQ((days.size() - 1) % 3, 0u);
    const std::size_t per_day = (days.size() - 1) / 3;
    ASSERT_EQ(last.size(), per_day + 1);
    for (std::size_t k = 1; k < last.size(); ++k) EXPECT_EQ(days[2 * per_day + k], last[k]) << k;
  }
}

// The shares of a profile run by GNU parallel, as the README shows it,
// each of the three files joined by its rule: the first whole, the others
// without their header.
TEST_F(BatchProfileTest, SharesRunByGnuParallelJoinToTheWholeRun) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "no GNU parallel";
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/large/case118.DAT", dir_ / "case118.DAT");
  WriteDays("days.csv", 5);
  ASSERT_EQ(Run({"--batch", "case118.DAT", "--profile", "days.csv", "--csv", "whole"}), 0);
  const std::string sitcalc = std::string(SITCALC_BIN_DIR) + "/sitcalc";
  const std::string shares =
      "parallel -j 2 --halt now,fail=1 '" + sitcalc +
      " --batch case118.DAT --report part{}.txt --csv part{} --profile days.csv --part {}/3' ::: 1 2 3"
      " 2>/dev/null && for f in profile.csv profile_nodes.csv profile_branches.csv; do"
      " { cat part1/$f; for k in 2 3; do tail -n +2 part$k/$f; done; } > $f; done";
  ASSERT_EQ(std::system(shares.c_str()), 0) << shares;
  for (const char* file : kProfileFiles)
    EXPECT_EQ(FileText(file), FileText(fs::path("whole") / file)) << file;
  // 5 days in 3 parts: 1, 2 and 2 days.
  EXPECT_EQ(testing::FileLines("part1/profile.csv").size(), 1u + 24);
  EXPECT_EQ(testing::FileLines("part3/profile.csv").size(), 1u + 48);
}

TEST_F(BatchProfileTest, APartNeedsAProfileOrOutages) {
  WriteDays("days.csv", 1);
  EXPECT_EQ(Run({"--batch", "OKRUH110.DAT", "--part", "1/2"}), kExitUsage);
  // More parts than days: a part without a day writes the headers alone.
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--csv", "p1", "--part", "1/2"}), 0);
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--csv", "p2", "--part", "2/2"}), 0);
  EXPECT_EQ(testing::FileLines("p1/profile.csv").size(), 1u);
  EXPECT_EQ(testing::FileLines("p2/profile.csv").size(), 25u);
}

// Ctrl+C or a kill in the middle of a long profile: the report's and the
// tables' temporaries beside their targets go with the program.
TEST_F(BatchProfileTest, AnInterruptedRunLeavesNoTemporaries) {
  {
    std::ofstream steps("long.csv");
    steps << "step,p\n";
    for (int k = 0; k < 300000; ++k) steps << k << ',' << (k % 2 ? "1.1" : "0.9") << '\n';
  }
  auto temporaries = [] {
    std::vector<std::string> names;
    for (const char* dir : {".", "out"}) {
      if (!fs::exists(dir)) continue;
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(".sitcalc-report-", 0) == 0 || name.find(".csv.") != std::string::npos)
          names.push_back(name);
      }
    }
    return names;
  };
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fs::remove_all("out");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl(SITCALC_BIN_DIR "/sitcalc", "sitcalc", "--batch", "RADIAL22.DAT", "--profile", "long.csv",
            "--csv", "out", "--report", "r.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The run is under way once its tables' temporaries are there.
    int status = 0;
    bool exited = false;
    while (temporaries().size() < 4 && !exited) {
      exited = waitpid(child, &status, WNOHANG) == child;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(exited) << "the run ended before it could be interrupted";
    kill(child, sig);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("r.txt"));  // no report was completed
  }
}

// The progress line fits the terminal whatever the counts: its bar is
// narrowed, then dropped, and the line never reaches the last column.
TEST(ProgressLine, FitsTheTerminalsWidth) {
  struct Case {
    int columns;
    std::size_t done, total;
    int bar;  // columns of the bar, 0 none
  } cases[] = {
      {120, 1, 3, 30},          {80, 3, 3, 30},         {80, 4000, 8760, 26},
      {80, 999999, 1000000, 19}, {60, 4000, 8760, 0},  {40, 4000, 8760, 0},
      {20, 4000, 8760, 0},      {8, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string line = ProgressLine(c.done, c.total, 0.2, c.columns);
    EXPECT_LT(static_cast<int>(line.size()), std::max(c.columns, 1)) << line;
    EXPECT_EQ(line.rfind("profile", 0), 0u) << line;
    const std::size_t open = line.find('['), close = line.find(']');
    if (c.bar == 0) {
      EXPECT_EQ(open, std::string::npos) << line;
    } else {
      ASSERT_NE(open, std::string::npos) << line;
      EXPECT_EQ(static_cast<int>(close - open - 1), c.bar) << line;
      EXPECT_NE(line.find(" " + std::to_string(c.done) + "/" + std::to_string(c.total) + " steps"),
                std::string::npos)
          << line;
    }
  }
  EXPECT_EQ(ProgressLine(15, 30, 1.0, 80).substr(0, 41),
            "profile [###############...............] ");
}

// Without a terminal to ask, $COLUMNS gives the width, else 80.
TEST(ProgressLine, TheWidthComesFromTheTerminalOrColumns) {
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  const char* saved = std::getenv("COLUMNS");
  const std::string kept = saved != nullptr ? saved : "";
  struct Case {
    const char* columns;
    int width;
  } cases[] = {{"100", 100}, {"abc", 80}, {"0", 80}, {"", 80}, {nullptr, 80}};
  for (const Case& c : cases) {
    if (c.columns != nullptr)
      setenv("COLUMNS", c.columns, 1);
    else
      unsetenv("COLUMNS");
    EXPECT_EQ(TerminalColumns(null), c.width) << (c.columns ? c.columns : "unset");
  }
  if (saved != nullptr)
    setenv("COLUMNS", kept.c_str(), 1);
  else
    unsetenv("COLUMNS");
  close(null);
}

TEST_F(BatchProfileTest, NoProgressBarWhenStandardErrorIsNoTerminal) {
  WriteText("d.csv", "step,p\n1,1\n2,1.1\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run({"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--report", "r.txt"}), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The capture sends standard error to a file, so neither the rate text nor the carriage returns
  // that redraw a bar may appear.
  EXPECT_EQ(err.find("steps/s"), std::string::npos) << err;
  EXPECT_EQ(err.find('\r'), std::string::npos);
}


// N-1 of every step: three hours of a day, each screened in the run equal
// to the network scaled by hand, computed and screened alone; the worst
// outage of each step in profile.csv is the first of the report's order.
TEST_F(BatchProfileTest, EveryStepScreenedEqualsItsNetworkScreenedAlone) {
  std::vector<Hour> day = Day(false);
  day = {day[3], day[12], day[15]};
  WriteDay("day.csv", day, false);
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "day.csv", "--outages", "all", "--csv",
                 "out", "--report", "r.txt"}), 0);
  const std::vector<std::string> rows = testing::FileLines("out/profile_outages.csv");
  const std::vector<std::string> steps = testing::FileLines("out/profile.csv");
  ASSERT_EQ(rows[0] + "\n", "step," + CsvHeader(kOutagesCsvColumns));
  ASSERT_EQ(steps[0].substr(steps[0].size() - 27), ",worst_outage,worst_outcome");
  std::size_t row = 1;
  for (std::size_t h = 0; h < day.size(); ++h) {
    SCOPED_TRACE(day[h].label);
    QuietSink sink;
    auto net = ByHand("OKRUH110.DAT", day[h], sink);
    auto list = std::make_unique<OutageList>();
    ListBranchesInService(*net, *list);
    auto work = std::make_unique<OutageWork>();
    ScreenOutages(*net, *list, ScreeningBand(*net), *work);
    ASSERT_GT(work->count, 5);
    const std::vector<std::string> alone = [&] {
      std::vector<std::string> lines;
      std::stringstream s(OutagesCsv(*net, *work));
      for (std::string l; std::getline(s, l);) lines.push_back(l);
      return lines;
    }();
    for (std::size_t k = 1; k < alone.size(); ++k, ++row) {
      ASSERT_LT(row, rows.size());
      const std::vector<std::string> got = Fields(rows[row]), want = Fields(alone[k]);
      ASSERT_EQ(got.size(), want.size() + 1) << rows[row];
      EXPECT_EQ(got[0], day[h].label);
      for (std::size_t f = 0; f < want.size(); ++f) {
        if (f == 3) continue;  // iterations: the run starts from the step's own state
        char* end = nullptr;
        const double v = std::strtod(want[f].c_str(), &end);
        if (want[f].empty() || *end != '\0')
          EXPECT_EQ(got[f + 1], want[f]) << alone[k];
        else
          EXPECT_NEAR(std::stod(got[f + 1]), v, 1e-4 * std::max(1.0, std::fabs(v))) << alone[k];
      }
    }
    std::vector<int> order;
    WorstFirst(*work, order);
    const OutageResult& worst = work->result[order[0]];
    const std::vector<std::string> s = Fields(steps[1 + h]);
    EXPECT_EQ(s[s.size() - 2],
              BranchElementName(*net, worst.element.kind, worst.element.index).trimmed());
    EXPECT_EQ(s.back(), OutageOutcomeWord(worst));
  }
  EXPECT_EQ(row, rows.size());
}

// The screened steps are the same files for any number of threads, their
// shares by whole days join to the whole run, and a named list screens
// those outages alone.
TEST_F(BatchProfileTest, ScreenedStepsAreTheSameForThreadsAndShares) {
  WriteDays("days.csv", 3);
  const std::vector<std::string> files = {"profile.csv", "profile_outages.csv", "profile_nodes.csv"};
  for (const char* outages : {"all", "VT1,VH1"}) {
    SCOPED_TRACE(outages);
    fs::remove_all("one");
    ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--outages", outages,
                   "--csv", "one", "--jobs", "1"}), 0);
    ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--outages", outages,
                   "--csv", "four", "--jobs", "4"}), 0);
    for (const std::string& f : files)
      EXPECT_EQ(FileText(fs::path("four") / f), FileText(fs::path("one") / f)) << f;
    for (const char* part : {"1/2", "2/2"})
      ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--outages", outages,
                     "--csv", std::string("part") + part[0], "--part", part}), 0);
    for (const std::string& f : files) {
      const std::vector<std::string> a = testing::FileLines(fs::path("part1") / f);
      const std::vector<std::string> b = testing::FileLines(fs::path("part2") / f);
      std::vector<std::string> joined = a;
      joined.insert(joined.end(), b.begin() + 1, b.end());
      EXPECT_EQ(joined, testing::FileLines(fs::path("one") / f)) << f;
    }
    const std::size_t per_step = std::string(outages) == "all" ? 8 : 2;
    EXPECT_EQ(testing::FileLines("one/profile_outages.csv").size(), 1 + 72 * per_step);
  }
}

// Without --outages profile.csv keeps its columns and no screening file is
// written; with --outages but no --csv nothing of the steps is screened.
TEST_F(BatchProfileTest, WithoutOutagesProfileCsvKeepsItsColumns) {
  WriteDays("days.csv", 1);
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--profile", "days.csv", "--csv", "out"}), 0);
  EXPECT_EQ(testing::FileLines("out/profile.csv")[0] + "\n", CsvHeader(kProfileStepsColumns));
  EXPECT_FALSE(fs::exists("out/profile_outages.csv"));
}

}  // namespace
}  // namespace sitcalc
