/*
 * Checks the message routine through a recording sink, which keeps the screen, report and log
 * lines in separate lists that the tests compare with the expected text. The fixture gives each
 * test a fresh network and sink, so flags and lines carry over only within a test.
 */
#include "model/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/recording_sink.h"

namespace sitcalc {
namespace {

using testing::RecordingSink;

struct Fixture : ::testing::Test {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  RecordingSink sink;
  void SetUp() override { net->sink = &sink; }
};

using ShowMessageTest = Fixture;

TEST_F(ShowMessageTest, PrefixesAndFlagsBySeverity) {
  struct Case { int sev; const char* line; char mark; int error; } cases[] = {
      {0, "TEXT", 'N', 0},
      {1, " ? CHYBA: TEXT", 'N', 0},
      {2, " ! CHYBA: TEXT", 'A', 0},
      {3, "!! CHYBA: TEXT", 'A', 1},
  };
  for (auto c : cases) {
    // ShowMessage raises these flags but never lowers them, so each round has to start from known
    // values.
    net->c.warning_mark = 'N';
    net->c.error = 0;
    sink.screen.clear();
    ShowMessage(*net, c.sev, kToScreen, "TEXT   ");
    ASSERT_EQ(sink.screen.size(), 1u);
    EXPECT_EQ(sink.screen[0], c.line);
    EXPECT_EQ(net->c.warning_mark, c.mark);
    EXPECT_EQ(net->c.error, c.error);
  }
}

TEST_F(ShowMessageTest, CutsTo80Or70CharactersAndKeepsOneCharacter) {
  std::string long_text(120, 'X');
  ShowMessage(*net, 0, kToScreen, long_text);
  EXPECT_EQ(sink.screen.back().size(), 80u);
  ShowMessage(*net, 3, kToScreen, long_text);
  // The text is cut to 70 characters here, and the 10 of the prefix bring the line back to 80.
  EXPECT_EQ(sink.screen.back().size(), 80u);
  EXPECT_EQ(sink.screen.back().substr(0, 10), "!! CHYBA: ");
  ShowMessage(*net, 0, kToScreen, "");
  EXPECT_EQ(sink.screen.back(), " ");
}

TEST_F(ShowMessageTest, KindBitsChooseTheDestinations) {
  ShowMessage(*net, 0, kToReport | kToLog, "A");
  EXPECT_TRUE(sink.screen.empty());
  ASSERT_EQ(sink.report.size(), 1u);
  EXPECT_EQ(sink.report[0], " A");
  ASSERT_EQ(sink.log.size(), 1u);
  EXPECT_EQ(sink.log[0], " A");

  // Both destinations are now closed, so the counts must stay at the one line written before.
  sink.report_is_screen = true;
  sink.log_on = false;
  ShowMessage(*net, 0, kToReport | kToLog, "B");
  EXPECT_EQ(sink.report.size(), 1u);
  EXPECT_EQ(sink.log.size(), 1u);
}

TEST_F(ShowMessageTest, NumericFailureIsReportedOnce) {
  ClearNumericFailure();
  // volatile keeps the division at run time; folded by the compiler, it might not set the
  // divide-by-zero flag.
  volatile double zero = 0.0;
  volatile double r = 1.0 / zero;
  (void)r;
  EXPECT_TRUE(CheckNumericFailure(*net));
  EXPECT_EQ(net->c.error, 1);
  ASSERT_EQ(sink.screen.size(), 1u);
  EXPECT_EQ(sink.screen[0], "!! CHYBA: NUMERICKA CHYBA, PRAVDEPODOBNE CHYBA V DATECH.");
  // The first report cleared the exception flags, so the NaN alone makes this a failure: true is
  // returned, but no second line appears.
  EXPECT_TRUE(CheckNumericFailure(*net, std::nan("")));
  EXPECT_EQ(sink.screen.size(), 1u);
  EXPECT_FALSE(CheckNumericFailure(*net, 1.0));
}

}  // namespace
}  // namespace sitcalc
