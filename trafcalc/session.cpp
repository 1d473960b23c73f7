#include "trafcalc/session.h"

#include <istream>
#include <ostream>

namespace trafcalc {
namespace {

// Asks for one field until it is accepted; false when the input ended or
// the user left or aborted (`*status` then holds the exit status). `*typed` tells
// whether anything was given in this pass, refused lines included: only
// input that ends before a pass begins ends the program cleanly.
bool AskField(Console& console, Field field, Nameplate* plate, bool* typed, int* status) {
  for (;;) {
    std::string text;
    const ReadResult read = console.ReadValue(field, &text);
    if (read == ReadResult::kInterrupt) {
      *status = kExitInterrupt;
      return false;
    }
    if (read == ReadResult::kLeave) {
      *status = kExitOk;
      return false;
    }
    if (read == ReadResult::kEnd) {
      if (!*typed) {
        *status = kExitOk;
      } else {
        console.ReportIncomplete();
        *status = kExitIncomplete;
      }
      return false;
    }
    *typed = true;
    const InputError error = AcceptField(field, text, plate);
    if (error == InputError::kNone) return true;
    console.ShowError(field, ErrorText(error, *plate));
  }
}

}  // namespace

int RunSession(Console& console) {
  for (;;) {
    console.BeginPass();
    Nameplate plate;
    int status = kExitOk;
    bool typed = false;
    for (int f = 0; f < kFieldCount; ++f)
      if (!AskField(console, static_cast<Field>(f), &plate, &typed, &status))
        return status;
    console.ShowResults(FormatResults(Compute(plate)));
    const ReadResult key = console.WaitKey();
    if (key == ReadResult::kInterrupt) return kExitInterrupt;
    if (key == ReadResult::kLeave || plate.un == 0) return kExitOk;
  }
}

int WithResultsWritten(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (out || status == kExitInterrupt) return status;
  err << "trafcalc: výsledky se nepodařilo zapsat na standardní výstup.\n" << std::flush;
  return kExitCannotWrite;
}

LineConsole::LineConsole(std::istream& in, std::ostream& out,
                         std::ostream& err, std::ostream* prompts)
    : in_(in), out_(out), err_(err), prompts_(prompts) {}

ReadResult LineConsole::ReadValue(Field field, std::string* text) {
  if (prompts_ != nullptr) *prompts_ << kPrompts[field] << std::flush;
  if (!std::getline(in_, *text)) return ReadResult::kEnd;
  ++line_number_;
  return ReadResult::kLine;
}

void LineConsole::ShowError(Field field, std::string_view message) {
  const std::string_view prompt = kPrompts[field];
  err_ << "trafcalc: řádek " << line_number_ << " ("
       << prompt.substr(0, prompt.size() - 1) << "): " << message << '\n'
       << std::flush;
}

void LineConsole::ShowResults(const ResultLines& lines) {
  for (const std::string& line : lines.line) out_ << line << '\n';
  out_ << '\n' << std::flush;
}

void LineConsole::ReportIncomplete() {
  err_ << "trafcalc: vstup skončil před zadáním všech čtyř hodnot, výsledky "
          "nebyly spočteny.\n"
       << std::flush;
}

}  // namespace trafcalc
