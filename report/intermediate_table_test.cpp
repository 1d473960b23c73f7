#include "report/intermediate_table.h"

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

// A console that draws the intermediate results through the table.
class IntermediateConsole : public RecordingProtocol, public IntermediatePager {
 public:
  void ShowIntermediate(const Network& net, const LoadFlowWork& w) override {
    ShowIntermediateResults(net, w, *this);
  }
  std::vector<std::string> records;
  int tables = 0;
  int IntermediateTable(int, Name9&) override {
    ++tables;
    return 0;
  }
  void IntermediateLine(std::string_view l) override { records.emplace_back(l); }
};

TEST(IntermediateTable, IntermediateResultsByNtm) {
  struct Row {
    int16_t ntm;
    bool some;
    bool every;
  } rows[] = {{1, false, false}, {2, true, false}, {3, true, true}, {5, true, true}};
  for (const Row& r : rows) {
    SmallNetwork t;
    BuildRing(t, false);
    t.net->c.NTM = r.ntm;
    t.net->node(4).state = kNodeIsolated;
    t.branches.pop_back();
    t.branches.pop_back();
    ASSERT_TRUE(t.Prepare());
    auto work = std::make_unique<LoadFlowWork>();
    IntermediateConsole con;
    ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
    EXPECT_EQ(!con.records.empty(), r.some) << r.ntm;
    if (r.every) {
      // Three nodes in service (two lines each), one isolated line, per iteration.
      EXPECT_EQ(con.records.size(), static_cast<size_t>(work->iter * 7));
      EXPECT_EQ(con.tables, work->iter * 5);  // the start and one per node
      EXPECT_EQ(con.records[6], "    4 D            ISOLOVAN");
      EXPECT_EQ(con.records[0].substr(0, 17), "   1 A           ");
    }
  }
}

// The intermediate table shows an evaluation already complete: whenever
// the pager is asked, the iteration's largest mismatches are those of all
// its nodes, and its jump back to a node shows the same records again
// without evaluating anything anew.
TEST(IntermediateTable, ThePagerShowsACompleteEvaluationAndNeverRestartsIt) {
  class PagingConsole : public RecordingProtocol, public IntermediatePager {
   public:
    void ShowIntermediate(const Network& net, const LoadFlowWork& w) override {
      ShowIntermediateResults(net, w, *this);
    }
    const LoadFlowWork* work = nullptr;
    std::vector<std::string> records;
    std::vector<int> table_iter;
    std::vector<float> table_dpmax, table_dqmax;  // at each call of the pager
    std::vector<float> line_dpmax, line_dqmax;    // at each iteration line
    bool jumped = false;
    int IntermediateTable(int mode, Name9& search) override {
      table_iter.push_back(work->iter);
      table_dpmax.push_back(work->dpmax);
      table_dqmax.push_back(work->dqmax);
      if (mode == 3 && !jumped) {  // after node C: back to B
        jumped = true;
        search.set("B");
        return 1;
      }
      return 0;
    }
    void IntermediateLine(std::string_view l) override { records.emplace_back(l); }
    void ProtocolLine(std::string_view l, bool at_bottom) override {
      if (l.rfind(" ITER.", 0) == 0) {
        line_dpmax.push_back(work->dpmax);
        line_dqmax.push_back(work->dqmax);
      }
      RecordingProtocol::ProtocolLine(l, at_bottom);
    }
  };
  SmallNetwork t;
  BuildRing(t, false);
  t.net->c.NTM = 3;
  ASSERT_TRUE(t.Prepare());
  auto work = std::make_unique<LoadFlowWork>();
  PagingConsole con;
  con.work = work.get();
  ASSERT_EQ(RunLoadFlow(*t.net, *work, &con), ComputeOutcome::Computed);
  ASSERT_TRUE(con.jumped);
  ASSERT_EQ(con.line_dpmax.size(), static_cast<size_t>(work->iter));
  for (size_t k = 0; k < con.table_iter.size(); ++k) {
    const int it = con.table_iter[k] - 1;
    EXPECT_EQ(con.table_dpmax[k], con.line_dpmax[it]) << "call " << k;
    EXPECT_EQ(con.table_dqmax[k], con.line_dqmax[it]) << "call " << k;
  }
  // Iteration 1: A, B, C, then from B again: B, C, D; two lines a node.
  ASSERT_EQ(con.records.size(), static_cast<size_t>(12 + (work->iter - 1) * 8));
  EXPECT_EQ(con.records[0].substr(0, 6), "   1 A");
  EXPECT_EQ(con.records[6].substr(0, 6), "   2 B");
  for (int line = 2; line < 6; ++line) EXPECT_EQ(con.records[line], con.records[line + 4]) << line;
  EXPECT_EQ(con.records[10].substr(0, 6), "   4 D");
}

}  // namespace
}  // namespace sitcalc
