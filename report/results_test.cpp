#include "report/results.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/message.h"
#include "model/recording_sink.h"
#include "report/capture_target.h"

namespace sitcalc {
namespace {

using testing::CaptureTarget;

// A small network whose flows the tests set by hand, so that every printed
// figure is known exactly.
class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<Network>();
    work_ = std::make_unique<ResultsWork>();
    Network& n = *net_;
    n.Reset();
    n.c.JEDV = 'M';
    n.c.results_valid = 1;
    n.c.n_levels = 2;
    n.level(1).UJMEN = 110.0f;
    n.level(2).UJMEN = 22.0f;
  }

  // Nodes are numbered from 1 in order of creation, and the highest area seen becomes the area
  // count. The angle is stored in radians, which the report turns back into degrees.
  int AddNode(const char* name, int level, int area, double u, double deg) {
    Network& n = *net_;
    const int i = ++n.c.NUZ;
    n.c.NNODES = n.c.NUZ;
    n.node(i).name.set(name);
    n.node(i).level = static_cast<int8_t>(level);
    n.node(i).area = static_cast<int8_t>(area);
    n.node(i).U = u;
    n.node(i).angle = deg / 57.2958;
    n.node(i).state = kNodeConnected;
    if (area > n.c.NOBL) n.c.NOBL = static_cast<int16_t>(area);
    return i;
  }

  struct End {
    int node;
    double p, q, current;
    double charging = 0;
  };

  // A line or two-winding transformer with the given end figures.
  void AddBranch(BranchKind kind, const char* name, End a, End b, double losses, double loading,
                 int imax, double noload = 0) {
    // Loading, currents and imax are stored as given and not derived from one another, so a test
    // can set them independently. Branches print in the order they were added within their kind.
    FlowTable& f = work_->flows;
    const bool line = kind == BranchKind::Line;
    const int k = line ? f.n_lines++ : f.n_trafo2++;
    BranchInput& in = line ? f.line_in[k] : f.trafo2_in[k];
    BranchResult& r = line ? f.line[k] : f.trafo2[k];
    in = BranchInput{};
    in.kind = kind;
    in.name.set(name);
    in.in_service = true;
    in.imax[0] = imax;
    in.noload = noload;
    r = BranchResult{};
    r.in_service = true;
    r.losses = losses;
    r.loading = loading;
    const End ends[2] = {a, b};
    for (int e = 0; e < 2; ++e) {
      const Node& nd = net_->node(ends[e].node);
      in.terminal_node[e] = ends[e].node;
      in.terminal_area[e] = nd.area;
      in.terminal_name[e] = nd.name;
      r.t[e].p = ends[e].p;
      r.t[e].q = ends[e].q;
      r.t[e].current_a = ends[e].current;
      r.t[e].charging = ends[e].charging;
      r.t[e].u_kv = nd.U * net_->UJMEN(ends[e].node);
      r.t[e].angle_deg = nd.angle * 57.2958;
      // Adds up from the zeroed result: 0.3 and 0.4 at the two ends print as 0.7.
      r.charging += ends[e].charging;
    }
    in.section[0] = PiBranch{};
    in.section[0].a = static_cast<int16_t>(a.node);
    in.section[0].b = static_cast<int16_t>(b.node);
  }

  std::vector<std::string> Report(char selector, CaptureTarget& out) {
    // WriteResults takes the flow table as it is; ResultsReport would compute it anew over the
    // hand-set figures.
    WriteResults(*net_, selector, out, *work_);
    return out.lines;
  }

  std::unique_ptr<Network> net_;
  std::unique_ptr<ResultsWork> work_;
};

// Rows come out filled to the heading width, so the expected text is filled too. A string longer
// than n would be cut.
std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// 1.012264 of 110 is 111.349 and prints as 111.3; -0.514 degrees prints as -1. The transformer
// rows end in its no-load 0.0213 and losses 0.0412, where the line rows have losses and charging.
// The total is 0.0601 + 0.0412 = 0.1013.
TEST_F(ResultsTest, NarrowLineAndTransformerRows) {
  const int a = AddNode("TRNOVA", 1, 1, 1.02, 0.0);
  const int b = AddNode("HAJEK110", 1, 1, 1.012264, -0.514);
  const int c = AddNode("HAJEK22", 2, 1, 0.99309, -2.913);
  AddBranch(BranchKind::Line, "V110-1", {a, 17.5, 7.4, 98.2, 0.3}, {b, -17.44, -7.9, 99.4, 0.4}, 0.0601,
            16.4, 600);
  AddBranch(BranchKind::Trafo2, "TR2", {b, 9.5, 4.9, 55.4}, {c, -9.44, -4.2, 273.0}, 0.0412, 43.2, 630,
            0.0213);
  CaptureTarget out;
  out.header_width = 66;
  const auto lines = Report('V', out);
  const std::vector<std::string> want = {
      "#HEADER V V",
      Pad(" V110-1    TRNOVA    1  112.2    0    17.5     7.4   98  0.06  16", 66),
      Pad("           HAJEK110  1  111.3   -1   -17.4    -7.9   99   0.7", 66),
      "#HEADER V T",
      Pad(" TR2       HAJEK110  1  111.3   -1     9.5     4.9   55  0.02  43", 66),
      Pad("           HAJEK22   1   21.8   -3    -9.4    -4.2  273  0.04", 66),
      "",
      " CELKOVE ZTRATY VE VETVICH :     0.101 MW",
  };
  EXPECT_EQ(lines, want);
}

// The charging of the two ends, 0.5 each, prints as 1.00 after the losses, and the zero loading
// leaves its four columns blank.
TEST_F(ResultsTest, WideLineRow) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 2, 1.0, -1.0);
  AddBranch(BranchKind::Line, "L1", {a, 10.0, 2.0, 52.4, 0.5}, {b, -9.9, -2.6, 53.7, 0.5}, 0.1, 0, 0);
  CaptureTarget out;
  out.wide = true;
  out.header_width = 120;
  const auto lines = Report('V', out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], Pad(" L1        A         1     10.0     2.0    52   B         2     -9.9    -2.6    54"
                          "   0.10   1.00",
                          120));
}

// Both powers, the current, the losses and the loading outgrow their fields of 8, 8, 5, 6 and 4
// columns. A field that spilled over instead would shift the columns behind it.
TEST_F(ResultsTest, TooLargeValuesPrintAsterisksInTheirColumns) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, -1.0);
  AddBranch(BranchKind::Line, "BIG", {a, 123456789.0, -99999999.0, 1e7, 0}, {b, -1.0, 0.0, 1.0, 0}, 1e6,
            12345.0, 1);
  CaptureTarget out;
  out.header_width = 66;
  const auto lines = Report('V', out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], Pad(std::string(" BIG       A         1  110.0    0") + std::string(8, '*') +
                              std::string(8, '*') + std::string(5, '*') + std::string(6, '*') +
                              std::string(4, '*'),
                          66));
  // The row keeps its width and the second row is untouched.
  EXPECT_EQ(lines[1].size(), 66u);
  EXPECT_EQ(lines[2].substr(0, 40), "           B         1  110.0   -1    -1");
}

// Of the five loadings, 90 alone lies strictly inside the band; 80 and 100 sit on its limits and
// are printed.
TEST_F(ResultsTest, LoadingBandDecidesWhichLinesArePrinted) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, 0.0);
  const struct {
    const char* name;
    double loading;
    bool printed;
  } cases[] = {{"L90", 90, false}, {"L105", 105, true}, {"L70", 70, true},
               {"L80", 80, true},  {"L100", 100, true}};
  for (const auto& c : cases)
    AddBranch(BranchKind::Line, c.name, {a, 1, 0, 1}, {b, -1, 0, 1}, 0, c.loading, 100);
  net_->selection.band[2] = 80;
  net_->selection.band[3] = 100;
  CaptureTarget out;
  const auto lines = Report('V', out);
  for (const auto& c : cases) {
    bool found = false;
    for (const auto& l : lines) found = found || l.compare(0, 10, Pad(std::string(" ") + c.name, 10)) == 0;
    EXPECT_EQ(found, c.printed) << c.name;
  }
}

TEST_F(ResultsTest, OverloadedCurrentsAreHighlightedOnTheScreen) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, 0.0);
  AddBranch(BranchKind::Line, "OVER", {a, 1, 0, 105}, {b, -1, 0, 99}, 0, 105, 100);
  AddBranch(BranchKind::Line, "FULL", {a, 1, 0, 100}, {b, -1, 0, 100}, 0, 100, 100);
  CaptureTarget out;
  out.screen = true;
  const auto lines = Report('V', out);
  // Only the first end of OVER carries more than its limit.
  ASSERT_EQ(out.highlighted.size(), 1u);
  EXPECT_EQ(lines[out.highlighted[0]].substr(0, 5), " OVER");
  // The total losses close the tables on the screen as in a file.
  EXPECT_EQ(lines.back(), " CELKOVE ZTRATY VE VETVICH :     0.000 MW");
}

// 12.34 shortens to 12.3 in the row, while the total keeps three decimals in either unit and
// changes its unit letter.
TEST_F(ResultsTest, KilowattNetworkPrintsOneDecimalLosses) {
  net_->c.JEDV = 'K';
  const int a = AddNode("A", 2, 1, 1.0, 0.0);
  const int b = AddNode("B", 2, 1, 1.0, 0.0);
  AddBranch(BranchKind::Line, "L", {a, 500, 100, 13.4}, {b, -487.66, -100, 13.1}, 12.34, 0, 0);
  CaptureTarget out;
  out.header_width = 66;
  const auto lines = Report('V', out);
  EXPECT_EQ(lines[1], Pad(" L         A         1   22.0    0   500.0   100.0   13  12.3", 66));
  EXPECT_EQ(lines.back(), " CELKOVE ZTRATY VE VETVICH :    12.340 KW");
}

TEST_F(ResultsTest, SwitchedOffBranchListedOnlyWhenAskedFor) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, 0.0);
  AddBranch(BranchKind::Line, "OFF", {a, 0, 0, 0}, {b, 0, 0, 0}, 0, 0, 100);
  // AddBranch creates branches in service, so the flag is cleared afterwards. When the
  // switched-off row is suppressed, the line after the heading is the blank one ahead of the total
  // losses.
  work_->flows.line_in[0].in_service = false;
  work_->flows.line[0] = BranchResult{};
  for (bool shown : {false, true}) {
    CaptureTarget out;
    out.print_switched_off = shown;
    out.header_width = 66;
    const auto lines = Report('V', out);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[1] == Pad("-OFF      VYPNUTO", 66), shown);
  }
}

// The first pass prints L1 and is stopped by the pager; the second must keep L3 as the name to
// find. Were it reset to the first element, L1 would be printed again.
TEST_F(ResultsTest, NamedElementInThePagerRestartsAndPrintsFromIt) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, 0.0);
  for (const char* name : {"L1", "L2", "L3"})
    AddBranch(BranchKind::Line, name, {a, 1, 0, 1}, {b, -1, 0, 1}, 0, 0, 0);
  CaptureTarget out;
  out.screen = true;
  // After L1 the user names L3: nothing until L3, then L3 is printed.
  out.pager_answers = {{1, "L3"}};
  const auto lines = Report('V', out);
  std::vector<std::string> names;
  // A branch's first row has its name from the second character on. Second rows start with blanks
  // and headings with '#', so neither is taken for a name.
  for (const auto& l : lines)
    if (l.size() > 3 && l[1] == 'L') names.push_back(l.substr(1, 2));
  EXPECT_EQ(names, (std::vector<std::string>{"L1", "L3"}));
}

// Esc at the pager leaves the whole report: no later table, no node table,
// no balance; the screen shows the total losses before the last prompt.
TEST_F(ResultsTest, EscAtThePagerLeavesTheResults) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 1, 1.0, 0.0);
  AddBranch(BranchKind::Line, "L1", {a, 1, 0, 1}, {b, -1, 0, 1}, 0.5, 0, 0);
  AddBranch(BranchKind::Line, "L2", {a, 1, 0, 1}, {b, -1, 0, 1}, 0.25, 0, 0);
  AddBranch(BranchKind::Trafo2, "T1", {a, 1, 0, 1}, {b, -1, 0, 1}, 0.125, 0, 0);
  struct Case {
    const char* name;
    char selector;
    std::vector<CaptureTarget::PagerAnswer> answers;
    std::vector<std::string> tables;  // the header markers written
    bool losses;
  } cases[] = {
      {"Esc in the lines", 'V', {{2, ""}}, {"#HEADER V V"}, false},
      {"Esc in the lines of TC", 'U', {{2, ""}}, {"#HEADER V V"}, false},
      // lines: after L1, after L2, end; trafos: after T1, the losses, end
      {"Esc at the last table's end", 'U',
       {{0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {2, ""}},
       {"#HEADER V V", "#HEADER V T"}, true},
      {"Enter throughout", 'V', {}, {"#HEADER V V", "#HEADER V T"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureTarget out;
    out.screen = true;
    out.pager_answers = c.answers;
    const auto lines = Report(c.selector, out);
    std::vector<std::string> tables;
    bool losses = false;
    for (const auto& l : lines) {
      if (l.rfind("#HEADER", 0) == 0) tables.push_back(l);
      if (l == " CELKOVE ZTRATY VE VETVICH :     0.875 MW") losses = true;
    }
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(losses, c.losses);
    EXPECT_EQ(out.prompts, 0);  // no balance block
  }
}

// A node's second row fills the 71 columns by itself, while the first stops at 61 and needs
// padding. HAJEK110 has no supply, so its EZAD field is blank. 1.02 in single precision differs
// from 1.02 by less than the tolerance, so TRNOVA gets no marker from its voltage.
TEST_F(ResultsTest, NodeTableNarrow) {
  const int a = AddNode("TRNOVA", 1, 1, 1.02, 0.0);
  AddNode("HAJEK110", 1, 1, 1.012264, -0.514);
  Network& n = *net_;
  n.c.NAP = 1;
  n.supply(1).EZAD = 1.02f;
  n.node(a).supply = 1;
  n.c.n_delivery = 1;
  n.delivery(1) = {37.6f, 17.6f};
  n.node(a).delivery = 1;
  n.node(2).PODB = 8.0f;
  n.node(2).QODB = 3.0f;
  CaptureTarget out;
  out.header_width = 71;
  const auto lines = Report('Z', out);
  const std::vector<std::string> want = {
      "#HEADER V U",
      Pad(" TRNOVA    1    110.0   112.200     0.000      37.6       0.0", 71),
      "                1.020     1.020                17.6       0.0       0.0",
      Pad(" HAJEK110  1    110.0   111.349    -0.514       0.0       8.0", 71),
      "                          1.012                 0.0       3.0       0.0",
  };
  EXPECT_EQ(lines, want);
}

TEST_F(ResultsTest, NodeLimitMarkerAndVoltageDependentLoads) {
  const int a = AddNode("GEN", 1, 1, 1.0, 0.0);
  const int b = AddNode("LOAD", 1, 1, 0.9, -5.0);
  Network& n = *net_;
  n.c.NAP = 1;
  // EZAD 1.05 above the node's voltage of 1.0 is enough for the MAX marker, whatever QDOD is.
  n.supply(1) = {1.05f, -10, 20, 0};
  n.node(a).supply = 1;
  n.c.n_delivery = 1;
  n.delivery(1) = {50.0f, 20.0f};
  n.node(a).delivery = 1;
  n.node(b).PODB = 10.0f;
  n.node(b).QODB = 4.0f;
  n.node(b).QKOMP = 2;
  n.c.n_load_chars = 1;
  // Exponent 1 applies to active power and 2 to reactive power and compensation: at 0.9, 10
  // becomes 9.0, 4 becomes 3.24 and 2 becomes 1.62.
  n.load_char(1) = {1.0f, 2.0f};
  n.node(b).load_char = 1;
  CaptureTarget out;
  out.screen = true;  // the whole line, marker included
  const auto lines = Report('Z', out);
  ASSERT_EQ(lines.size(), 5u);
  // Held below EZAD at its reactive limit.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 3), "MAX");
  // 10·0.9, 4·0.81, 2·0.81
  EXPECT_EQ(lines[3], " LOAD      1    110.0    99.000    -5.000       0.0       9.0");
  EXPECT_EQ(lines[4], "                          0.900                 0.0       3.2       1.6    ");
}

TEST_F(ResultsTest, JoinedNodeFollowsItsHeadAtTheHeadsVoltage) {
  const int a = AddNode("HEAD", 1, 1, 0.95, -2.0);
  const int b = AddNode("PART", 1, 1, 1.0, 0.0);
  Network& n = *net_;
  // The state holds the number of the head, which takes PART out of the list and puts it under
  // HEAD.
  n.node(b).state = static_cast<int16_t>(a);
  n.node(b).PODB = 4.0f;
  n.node(b).QODB = 2.0f;
  n.c.RKP = 2.0f;
  n.c.RKQ = 2.0f;
  CaptureTarget out;
  out.screen = true;
  const auto lines = Report('Z', out);
  ASSERT_EQ(lines.size(), 5u);
  // 4·0.95² is 3.61; at the node's own voltage of 1.0 the row would show 4.0. The count of five
  // lines proves that PART is not listed a second time.
  EXPECT_EQ(lines[3], "   PART         110.0                           0.0       3.6");
  EXPECT_EQ(lines[4], "                                                0.0       1.8       0.0");
}

TEST_F(ResultsTest, BalanceOnlyPrintsNoTablesButTheSameSums) {
  const int a = AddNode("A", 1, 1, 1.0, 0.0);
  const int b = AddNode("B", 1, 2, 1.0, 0.0);
  Network& n = *net_;
  n.c.n_delivery = 1;
  n.delivery(1) = {10.0f, 3.0f};
  n.node(a).delivery = 1;
  n.node(b).PODB = 9.9f;
  n.node(b).QODB = 2.0f;
  AddBranch(BranchKind::Line, "L", {a, 10.0, 3.0, 52}, {b, -9.9, -2.0, 53}, 0.1, 0, 0);
  CaptureTarget full, only;
  Report('U', full);
  // Copied by value, since the second report clears and refills the same sums.
  const BalanceSums u = work_->sums;
  Report('B', only);
  const BalanceSums bsum = work_->sums;
  EXPECT_EQ(only.lines.front(), "\f");
  for (const auto& l : only.lines) EXPECT_EQ(l.find("#HEADER"), std::string::npos) << l;
  EXPECT_DOUBLE_EQ(u.branch_losses, bsum.branch_losses);
  EXPECT_DOUBLE_EQ(u.sum_pdod, bsum.sum_pdod);
  EXPECT_DOUBLE_EQ(u.area[1].exchange_p, bsum.area[1].exchange_p);
  // The 'U' report ends with the same balance block.
  ASSERT_GE(full.lines.size(), only.lines.size());
  // Compared from the last line backwards, because the full report has its tables ahead of the
  // balance.
  EXPECT_TRUE(std::equal(only.lines.rbegin(), only.lines.rend(), full.lines.rbegin()));
}

TEST_F(ResultsTest, NoReportBeforeASuccessfulComputation) {
  AddNode("A", 1, 1, 1.0, 0.0);
  net_->c.results_valid = 0;
  testing::RecordingSink sink;
  sink.log_on = false;
  net_->sink = &sink;
  CaptureTarget out;
  EXPECT_FALSE(ResultsReport(*net_, 'U', out, *work_, kNoResultsText));
  EXPECT_TRUE(out.lines.empty());
  ASSERT_EQ(sink.screen.size(), 1u);
  EXPECT_NE(sink.screen[0].find(kNoResultsText), std::string::npos);
  ASSERT_EQ(sink.report.size(), 1u);
}

// Menu codes and selectors are different sets: 'Z' is a selector, but it is reached by "TU", and
// "TZ" is refused. "T" is refused for its length.
TEST(ReportSelector, MenuCodes) {
  EXPECT_EQ(ReportSelector("TC"), 'U');
  EXPECT_EQ(ReportSelector("TP"), 'P');
  EXPECT_EQ(ReportSelector("TU"), 'Z');
  EXPECT_EQ(ReportSelector("TB"), 'B');
  EXPECT_EQ(ReportSelector("TV"), 'V');
  EXPECT_EQ(ReportSelector("TZ"), 0);
  EXPECT_EQ(ReportSelector("T"), 0);
}

}  // namespace
}  // namespace sitcalc
