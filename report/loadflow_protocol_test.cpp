#include "report/loadflow_protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/lf_test_support.h"
#include "report/protocol_test_support.h"

namespace sitcalc {
namespace {

using testing::BuildRing;
using testing::RecordingProtocol;
using testing::SmallNetwork;

// The ring ready for its load flow, the report a file (else the screen),
// the protocol's trace NTM at ntm.
void PrepareRing(SmallNetwork& t, bool report_file, int16_t ntm) {
  BuildRing(t, false);
  t.sink.report_is_screen = !report_file;
  t.net->c.NTM = ntm;
  ASSERT_TRUE(t.Prepare());
}

TEST(Protocol, StartModeMessages) {
  struct Row {
    char mode;
    const char* text;
  } rows[] = {{'J', " POCATECNI NAPETI JMENOVITA"},
              {'N', " POCATECNI NAPETI NAPAJECE"},
              {'P', " POCATECNI NAPETI VYSLEDKY Z PREDESLE VERZE"}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, false);
    t.net->c.start_mode = r.mode;
    ASSERT_TRUE(t.Prepare());
    auto work = std::make_unique<LoadFlowWork>();
    RecordingProtocol con;
    RunLoadFlow(*t.net, *work, &con);
    ASSERT_FALSE(con.lines.empty());
    EXPECT_EQ(con.lines[0], r.text) << r.mode;
  }
}

TEST(Protocol, IterationLinesGoToScreenAndReport) {
  struct Row {
    bool report_file;
    int16_t ntm;
    bool screen_lines;
    bool report_lines;
  } rows[] = {{false, 0, true, false}, {true, 0, true, false}, {true, 1, true, true}};
  for (const Row& r : rows) {
    SmallNetwork t;
    ASSERT_NO_FATAL_FAILURE(PrepareRing(t, r.report_file, r.ntm));
    auto work = std::make_unique<LoadFlowWork>();
    RecordingProtocol con;
    con.page_control = '1';
    ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
    int screen_iters = 0;
    for (const auto& l : con.lines) screen_iters += l.rfind(" ITER.", 0) == 0;
    EXPECT_EQ(screen_iters > 0, r.screen_lines);
    int report_iters = 0;
    for (const auto& l : t.sink.report) report_iters += l.rfind("  ITER.", 0) == 0;
    EXPECT_EQ(report_iters, r.report_lines ? work->iter : 0);
    if (r.report_lines) {
      ASSERT_GE(t.sink.report.size(), 2u);
      EXPECT_EQ(t.sink.report[0], "1          ----- VYPOCET NAPETI USTALENEHO CHODU -----");
      EXPECT_EQ(t.sink.report[2], "  POCATECNI NAPETI NAPAJECE");
      EXPECT_EQ(t.sink.report[3], " ");
      EXPECT_EQ(t.sink.report[4].substr(0, 10), "  ITER. 1 ");
    }
  }
}

TEST(Protocol, IterationLineLayout) {
  SmallNetwork t;
  BuildRing(t, false);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  RecordingProtocol con;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  // The figures as the protocol has always had them, then the node with
  // the largest mismatch: in the first iteration from the supply voltage
  // that is B, the heaviest load next to the slack.
  const std::string& l = con.lines[1];
  ASSERT_EQ(l.size(), 50u);
  EXPECT_EQ(l.substr(0, 16), " ITER. 1 DPMAX= ");
  EXPECT_EQ(l.substr(21, 1), ".");
  EXPECT_EQ(l.substr(25, 7), " DQMAX=");
  EXPECT_EQ(l.substr(42), "  UZEL B");
}

// Every iteration line ends with the node whose mismatch, active or
// reactive, is the largest of that evaluation, in the report as well.
TEST(Protocol, EveryIterationLineNamesTheWorstNode) {
  class NamingConsole : public RecordingProtocol {
   public:
    const Network* net = nullptr;
    const LoadFlowWork* work = nullptr;
    std::vector<std::string> expected;
    void ProtocolLine(std::string_view l, bool at_bottom) override {
      RecordingProtocol::ProtocolLine(l, at_bottom);
      if (l.rfind(" ITER.", 0) != 0) return;
      const LoadFlowWork& w = *work;
      const int worst = w.dpmax >= w.dqmax ? w.dp_node : w.dq_node;
      expected.push_back("  UZEL " + std::string(net->node(worst).name.trimmed()));
    }
  };
  SmallNetwork t;
  BuildRing(t, true);
  t.net->c.start_mode = 'J';
  t.net->c.NTM = 1;
  t.sink.report_is_screen = false;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  NamingConsole con;
  con.net = t.net.get();
  con.work = work.get();
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  std::vector<std::string> screen, report;
  for (const auto& l : con.lines)
    if (l.rfind(" ITER.", 0) == 0) screen.push_back(l);
  for (const auto& l : t.sink.report)
    if (l.rfind("  ITER.", 0) == 0) report.push_back(l);
  ASSERT_EQ(screen.size(), static_cast<size_t>(work->iter));
  ASSERT_EQ(report.size(), screen.size());
  for (size_t k = 0; k < screen.size(); ++k) {
    EXPECT_EQ(screen[k].substr(42), con.expected[k]) << k;
    EXPECT_EQ(report[k], " " + screen[k]) << k;
  }
}

// With the full trace (3, or 4 + n) on the screen the iteration line sits
// on the window's last row, clear of the node pages.
TEST(Protocol, IterationLineAtTheBottomWithFullTrace) {
  class PlacementConsole : public RecordingProtocol {
   public:
    std::vector<bool> bottom;
    void ProtocolLine(std::string_view l, bool at_bottom) override {
      if (l.rfind(" ITER.", 0) == 0) bottom.push_back(at_bottom);
    }
  };
  struct Row {
    int16_t ntm;
    bool report_file;
    bool at_bottom;
  } rows[] = {{0, false, false}, {1, false, false}, {2, false, false}, {3, false, true},
              {5, false, true},  {3, true, false},  {5, true, false}};
  for (const Row& r : rows) {
    SmallNetwork t;
    ASSERT_NO_FATAL_FAILURE(PrepareRing(t, r.report_file, r.ntm));
    auto work = std::make_unique<LoadFlowWork>();
    PlacementConsole con;
    ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
    ASSERT_FALSE(con.bottom.empty()) << r.ntm;
    for (bool b : con.bottom) EXPECT_EQ(b, r.at_bottom) << r.ntm << " file " << r.report_file;
  }
}

// The protocol of the report alone writes it line for line as the
// protocol on a screen does; without a console the load flow writes none.
TEST(Protocol, WithoutAScreenTheReportKeepsItsProtocol) {
  std::vector<std::string> reports[3];
  for (int watch = 0; watch < 3; ++watch) {
    SmallNetwork t;
    ASSERT_NO_FATAL_FAILURE(PrepareRing(t, true, 3));
    auto work = std::make_unique<LoadFlowWork>();
    LoadFlowProtocol report_only;
    RecordingProtocol on_screen;
    LoadFlowConsole* const consoles[] = {&report_only, &on_screen, nullptr};
    ASSERT_EQ(RunLoadFlow(*t.net, *work, consoles[watch]), ComputeOutcome::Computed);
    reports[watch] = t.sink.report;
  }
  ASSERT_GE(reports[0].size(), 4u);
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_TRUE(reports[2].empty());
}

// The title offers Esc only where a user can press it; a computation the
// reference node stops shows no protocol at all.
TEST(Protocol, TheTitleOffersEscOnlyWhereItCanCome) {
  class NoEsc : public RecordingProtocol {
    bool TakesEsc() const override { return false; }
  };
  SmallNetwork t;
  BuildRing(t, false);
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  RecordingProtocol with_esc;
  NoEsc without;
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &with_esc), ComputeOutcome::Computed);
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &without), ComputeOutcome::Computed);
  EXPECT_EQ(with_esc.title, "----- VYPOCET NAPETI USTALENEHO CHODU - ESC KONCI ITERACE -----");
  EXPECT_EQ(without.title, "----- VYPOCET NAPETI USTALENEHO CHODU -----");
  ASSERT_GE(with_esc.lines.size(), 2u);
  EXPECT_EQ(with_esc.lines[1].substr(0, 9), " ITER. 1 ");
  t.net->c.error = 1;
  RecordingProtocol refused;
  EXPECT_EQ(RunLoadFlow(*t.net, *work, &refused), ComputeOutcome::DataError);
  EXPECT_TRUE(refused.title.empty());
  EXPECT_TRUE(refused.lines.empty());
}

}  // namespace
}  // namespace sitcalc
