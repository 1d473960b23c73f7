// The terminal in raw mode (termios), just enough for the calculator: keys
// one by one, UTF-8 text and cursor escapes out. The settings are restored
// on every way out, including Ctrl+C, SIGTERM, SIGHUP and fatal signals.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

#include "trafcalc/session.h"

namespace trafcalc {

// Keys beyond single bytes.
inline constexpr int kKeyEnd = -1;       // end of input or read error
inline constexpr int kKeySignal = -2;    // SIGTERM/SIGHUP/SIGINT arrived
inline constexpr int kKeySequence = -3;  // an escape sequence (arrows, F-keys)
inline constexpr int kKeyCtrlC = 3;
inline constexpr int kKeyEsc = 27;       // Esc alone (nothing follows it at once)

// Typed-line editing: printable ASCII is added, Backspace removes the last
// character, Ctrl+U clears the line, Enter ends it, Esc leaves the program,
// Ctrl+C aborts it; everything else is ignored. `echo` receives what to
// write to the screen.
enum class EditStep { kContinue, kDone, kAbort, kLeave };
EditStep EditLine(int key, std::size_t max_length, std::string* text,
                  std::string* echo);

class RawTerminal {
 public:
  RawTerminal() = default;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() { Close(); }

  // Switches stdin/stdout into raw mode on the alternate screen.
  bool Open();
  void Close();
  int ReadKey();
  void Write(std::string_view text);
  // After Close(): if a quit signal ended the key loop, dies of it with the
  // default action so the parent sees how the program ended.
  static void ReraisePending();

 private:
  bool open_ = false;
  int pushback_ = -1;  // key read while looking for an escape sequence
};

// The interactive screen: title, prompts one under another, the results
// and "klávesu...", messages under the field that was refused.
class TermConsole : public Console {
 public:
  explicit TermConsole(RawTerminal& term) : term_(term) {}
  void BeginPass() override;
  ReadResult ReadValue(Field field, std::string* text) override;
  void ShowError(Field field, std::string_view message) override;
  void ShowResults(const ResultLines& lines) override;
  ReadResult WaitKey() override;
  void ReportIncomplete() override {}

 private:
  void MoveTo(int row, int column);
  RawTerminal& term_;
};

}  // namespace trafcalc
