// Results that do not reach standard output (a full disk, a closed
// descriptor) end the program with 73, not 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "trafcalc/session.h"

namespace trafcalc {
namespace {

TEST(ResultsOutput, AStatusOfResultsThatDidNotReachTheirFile) {
  struct Case {
    bool written;
    int status, expected;
  } cases[] = {
      {true, kExitOk, kExitOk},
      {true, kExitIncomplete, kExitIncomplete},
      {false, kExitOk, kExitCannotWrite},
      {false, kExitIncomplete, kExitCannotWrite},
      {false, kExitInterrupt, kExitInterrupt},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    if (!c.written) out.setstate(std::ios::badbit);
    EXPECT_EQ(WithResultsWritten(out, err, c.status), c.expected);
    EXPECT_EQ(err.str().empty(), c.expected != kExitCannotWrite) << err.str();
  }
}

TEST(ResultsOutput, TheProgramOnAFullOrClosedStandardOutput) {
  const std::string run =
      "printf '22\\n25\\n150\\n8\\n0\\n1\\n1\\n1\\n' | " SITCALC_BIN_DIR "/trafcalc";
  struct Case {
    const char* redirection;
    int status;
  } cases[] = {{">/dev/full", 73}, {">&-", 73}, {">/dev/null", 0}};
  for (const Case& c : cases) {
    const std::string command = run + " " + c.redirection + " 2>/dev/null";
    const int w = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(w)) << command;
    EXPECT_EQ(WEXITSTATUS(w), c.status) << command;
  }
}

}  // namespace
}  // namespace trafcalc
