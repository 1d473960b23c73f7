#pragma once
// The end of the program in a test: the screen's exit handler throws Ended
// with the status and message the program would have ended with, so a test
// catches it where the real program would have stopped.
//
//   screen.set_exit_handler(testing::ThrowEnded);

#include <string>
#include <string_view>
#include <utility>

namespace sitcalc::testing {

struct Ended {
  explicit Ended(int status, std::string message = {})
      : status(status), message(std::move(message)) {}
  int status;
  std::string message;
};

[[noreturn]] inline void ThrowEnded(int status, std::string_view message) {
  throw Ended{status, std::string(message)};
}

}  // namespace sitcalc::testing
