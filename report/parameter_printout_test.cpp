#include "report/parameter_printout.h"

#include <gtest/gtest.h>

#include <memory>

#include "calc/lf_test_support.h"
#include "calc/params.h"

namespace sitcalc {
namespace {

TEST(Parameters, IntermediateOutputLetters) {
  const struct {
    int ntm;
    char letter;
    int back;
  } rows[] = {{0, 'N', 0}, {1, 'I', 1}, {2, 'Z', 2}, {3, 'U', 3}, {4, 'L', 4}, {5, 'L', 4}};
  for (const auto& r : rows) {
    EXPECT_EQ(IntermediateOutputLetter(r.ntm), r.letter) << r.ntm;
    EXPECT_EQ(IntermediateOutputValue(r.letter), r.back) << r.letter;
  }
}

TEST(Parameters, ScreenLines) {
  auto net = std::make_unique<Network>();
  SetComputationDefaults(*net);
  net->c.RKP = -1.5f;
  char buf[81];
  EXPECT_EQ(ParameterTitleLine(' ', buf), "  PLATNE PARAMETRY VYPOCTU :");
  EXPECT_EQ(ParameterToleranceLine(*net, buf),
            "   EDP= 0.250  EDQ= 0.750  EPSU=0.30  NIMN= 4  NIMX= 8  NRS=66  NZR=132");
  const std::string_view exp = ParameterExponentLine(*net, buf);
  EXPECT_EQ(exp.substr(54), "RKP=-1.50    RKQ= 0.00");
  // Field columns of the form: EDP at 7, EDQ at 19, EPSU 32, NIMN 43, NIMX 52,
  // NRS 60, NZR 68; RKP 58, RKQ 71.
  std::string_view tol = ParameterToleranceLine(*net, buf);
  EXPECT_EQ(tol.substr(7, 6), " 0.250");
  EXPECT_EQ(tol.substr(19, 6), " 0.750");
  EXPECT_EQ(tol.substr(32, 4), "0.30");
  EXPECT_EQ(tol.substr(43, 2), " 4");
  EXPECT_EQ(tol.substr(52, 2), " 8");
  EXPECT_EQ(tol.substr(60, 2), "66");
  EXPECT_EQ(tol.substr(68, 3), "132");
}

TEST(Parameters, AnswersFollowTheModel) {
  auto net = std::make_unique<Network>();
  SetComputationDefaults(*net);
  net->c.NTM = 5;
  net->c.start_mode = 'J';
  net->c.qlimit_mode = 'H';
  net->c.echo_input = 1;
  const char expected[kParameterQuestions] = {'L', 'A', 'J', 'N', 'A', 'H', 'M'};
  for (int q = 0; q < kParameterQuestions; ++q) {
    EXPECT_EQ(ParameterAnswer(*net, q), expected[q]) << q;
    EXPECT_NE(kParameterAnswerLetters[q].find(expected[q]), std::string_view::npos);
    char buf[81];
    const std::string_view line = ParameterQuestionLine(*net, q, buf);
    EXPECT_EQ(line.size(), 76u);
    EXPECT_EQ(line[75], expected[q]);
    EXPECT_EQ(line.substr(0, kParameterQuestionText[q].size()), kParameterQuestionText[q]);
  }
}

TEST(Parameters, PrintGoesToAReportFileOnly) {
  for (bool to_file : {false, true}) {
    auto net = std::make_unique<Network>();
    SetComputationDefaults(*net);
    testing::LoadFlowSink sink;
    sink.report_is_screen = !to_file;
    net->sink = &sink;
    PrintParameters(*net, '1');
    if (!to_file) {
      EXPECT_TRUE(sink.report.empty());
      continue;
    }
    ASSERT_EQ(sink.report.size(), 10u);
    EXPECT_EQ(sink.report[0], " 1 PLATNE PARAMETRY VYPOCTU :");
    EXPECT_EQ(sink.report[1].substr(0, 10), "    EDP= 0");
    EXPECT_EQ(sink.report[3].substr(0, 43), "  mezivysledky Uplne/Zkracene/Informacni/Ne");
    EXPECT_EQ(sink.report[3].back(), 'I');
    EXPECT_EQ(sink.report[9].back(), 'M');
    EXPECT_TRUE(sink.screen.empty());
  }
}

}  // namespace
}  // namespace sitcalc
