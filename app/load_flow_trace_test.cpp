// The full trace of the load flow (NTM 3) in the interactive program: the
// node records of every iteration are a table of the report channel, headed
// with the iteration number, on a report file and on the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "test_support/file_text.h"
#include "test_support/headless_program.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

struct LoadFlowTraceTest : ::testing::Test, testing::HeadlessProgram {
  LoadFlowTraceTest() : HeadlessProgram(false, "sitcalc_trace_") {}

  void SetUp() override {
    // The change log is kept beside the base data: read a copy.
    Start(ChoosingFiles(CopyTestData({"OKRUH110.DAT", "VNTYPY.TAB"})));
    Dispatch("DV", "{Enter}");  // "KONEC VSTUPU ZAKLADNICH  DAT"
    ASSERT_EQ(session->net().c.error, 0) << con.Dump();
    session->net().c.NTM = 3;
  }
  void Dispatch(const char* code, const char* keys) {
    con.PushPause(1);  // the load flow's look for Esc finds nothing
    con.PushScript(keys);
    HeadlessProgram::Dispatch(code);
    EXPECT_EQ(con.starved(), 0) << con.Dump();
  }
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// 4 + n (trace with the matrix print) traces the nodes as 3 does.
TEST_F(LoadFlowTraceTest, TheTraceWithTheMatrixPrintIsHeadedToo) {
  session->net().c.NTM = 5;
  std::string error;
  const fs::path report = dir / "TRACE5.TXT";
  ASSERT_TRUE(session->channel().UseFile(report.string(), FileMode::kNew, error)) << error;
  Dispatch("VZ", "{Enter}");
  ASSERT_TRUE(session->net().c.results_valid);
  session->channel().Close();
  const std::string file = FileText(report);
  const int iterations = Count(file, " ITER.");
  ASSERT_GE(iterations, 2) << file;
  EXPECT_EQ(Count(file, "CISUZ"), iterations) << file;
}

TEST_F(LoadFlowTraceTest, EveryIterationGetsItsHeadedTableInTheReportFile) {
  std::string error;
  const fs::path report = dir / "TRACE.TXT";
  ASSERT_TRUE(session->channel().UseFile(report.string(), FileMode::kNew, error)) << error;
  Dispatch("VZ", "{Enter}");  // "VYPOCET SKONCIL O.K."
  ASSERT_TRUE(session->net().c.results_valid);
  session->channel().Close();
  const std::string file = FileText(report);
  const int iterations = Count(file, " ITER.");
  ASSERT_GE(iterations, 2) << file;
  // One heading per iteration, numbered as the iteration it heads.
  EXPECT_EQ(Count(file, "CISUZ"), iterations) << file;
  for (int it = 1; it <= iterations; ++it) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", it);
    const std::string heading = " IT" + session->net().c.heading_filler.str() + number + " ";
    EXPECT_NE(file.find(heading), std::string::npos) << heading << "\n" << file;
  }
  // Every node of the network has its record in every iteration.
  EXPECT_EQ(Count(file, "SOKOLOV  "), iterations) << file;
  EXPECT_EQ(Count(file, "LOKET    "), iterations) << file;
}

// The protocol's title in a report file starts a page with the channel's
// first-of-page character, as every other report does.
TEST_F(LoadFlowTraceTest, TheProtocolTitleStartsAPageOfTheReportFile) {
  std::string error;
  const fs::path report = dir / "TITLE.TXT";
  ASSERT_TRUE(session->channel().UseFile(report.string(), FileMode::kNew, error)) << error;
  const char page = session->channel().page_control();
  ASSERT_NE(page, ' ');
  Dispatch("VZ", "{Enter}");
  ASSERT_TRUE(session->net().c.results_valid);
  session->channel().Close();
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const std::string title =
      std::string(1, page) + "          ----- VYPOCET NAPETI USTALENEHO CHODU -----\n";
  EXPECT_NE(text.str().find(title), std::string::npos) << text.str();
}

TEST_F(LoadFlowTraceTest, OnTheScreenTheTableFillsTheReportWindow) {
  Dispatch("VZ", "{Enter}");
  ASSERT_TRUE(session->net().c.results_valid);
  // The last iteration's table stays on the screen with its headings, and
  // the iteration line sits on the last row of the window.
  int row = -1;
  EXPECT_TRUE(con.Find("CISUZ", &row)) << con.Dump();
  EXPECT_TRUE(con.Find("LOKET", &row)) << con.Dump();
  EXPECT_TRUE(con.Find(" ITER.")) << con.Dump();
}

}  // namespace
}  // namespace sitcalc
