// The real program with its standard output on a full disk or closed: what
// it was to print did not reach its file, so it must not end with 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "test_support/scratch_dir.h"

namespace {

// The exit status of a shell command line.
int StatusOf(const std::string& command) {
  const int w = std::system(command.c_str());
  return WIFEXITED(w) ? WEXITSTATUS(w) : -1;
}

TEST(StandardOutput, HelpAndVersionThatCannotBeWrittenExit73) {
  const std::string sitcalc = SITCALC_BIN_DIR "/sitcalc";
  struct Case {
    const char* args;
    const char* redirection;
    int status;
  } cases[] = {
      {"--help", ">/dev/full", 73},   {"--help", ">&-", 73},   {"--help", ">/dev/null", 0},
      {"--version", ">/dev/full", 73}, {"--version", ">&-", 73}, {"--version", ">/dev/null", 0},
  };
  for (const Case& c : cases) {
    const std::string command = sitcalc + " " + c.args + " " + c.redirection + " 2>/dev/null";
    EXPECT_EQ(StatusOf(command), c.status) << command;
  }
}

// A run whose report goes to a file and not to the closed standard output
// computes as usual; the report to the closed standard output is refused.
TEST(StandardOutput, ABatchRunWithStandardOutputClosed) {
  const std::string run = std::string("cd ") + SITCALC_TESTDATA + " && " SITCALC_BIN_DIR
                          "/sitcalc --batch RADIAL22.DAT --types VNTYPY.TAB";
  const sitcalc::testing::ScratchDir dir("sitcalc-closed-stdout-");
  const std::string report = (dir / "report.txt").string();
  EXPECT_EQ(StatusOf(run + " --report " + report + " >&- 2>/dev/null"), 0);
  EXPECT_EQ(StatusOf(run + " >&- 2>/dev/null"), 73);
  EXPECT_EQ(StatusOf(run + " >/dev/full 2>/dev/null"), 73);
}

}  // namespace
