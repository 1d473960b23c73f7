// One run of the calculator: passes of four prompts and the results, over
// either the raw terminal or plain line input (a pipe or a file).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "trafcalc/trafo.h"

namespace trafcalc {

// kLeave: the user asked to end the program (Esc on the terminal).
enum class ReadResult { kLine, kEnd, kInterrupt, kLeave };

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitIncomplete = 1;  // input ended inside a pass (a refused line too)
inline constexpr int kExitCannotWrite = 73;  // the results did not reach standard output
inline constexpr int kExitInterrupt = 130;

class Console {
 public:
  virtual ~Console() = default;
  virtual void BeginPass() = 0;
  virtual ReadResult ReadValue(Field field, std::string* text) = 0;
  virtual void ShowError(Field field, std::string_view message) = 0;
  virtual void ShowResults(const ResultLines& lines) = 0;
  // Waits for the key that ends a pass: kLine goes on, kLeave ends the
  // program, kInterrupt aborts it.
  virtual ReadResult WaitKey() = 0;
  // Input ended after some but not all values of a pass were given.
  virtual void ReportIncomplete() = 0;
};

// Runs passes until one with Un = 0 is complete, the user leaves (Esc) or
// the input ends; returns the exit status.
int RunSession(Console& console);

// The status of a run whose results went to `out`: `status`, or
// kExitCannotWrite, said on `err`, when they did not all reach it (a full
// disk, a closed descriptor); an interrupted run keeps its own status.
int WithResultsWritten(std::ostream& out, std::ostream& err, int status);

// Line input without a terminal: one number per line, results as plain
// text on `out`, messages (with the line number) on `err`. When `prompts`
// is given (a person typing with the output redirected) the prompts go
// there.
class LineConsole : public Console {
 public:
  LineConsole(std::istream& in, std::ostream& out, std::ostream& err,
              std::ostream* prompts = nullptr);
  void BeginPass() override {}
  ReadResult ReadValue(Field field, std::string* text) override;
  void ShowError(Field field, std::string_view message) override;
  void ShowResults(const ResultLines& lines) override;
  ReadResult WaitKey() override { return ReadResult::kLine; }
  void ReportIncomplete() override;

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  std::ostream* prompts_;
  long line_number_ = 0;
};

}  // namespace trafcalc
