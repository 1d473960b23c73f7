#pragma once
// The console on a Linux terminal: termios raw mode (ISIG off, so Ctrl+C
// and Ctrl+Z arrive as keys), the alternate screen, xterm SGR mouse
// reporting, cells written as UTF-8 with ANSI colours, changed cells only.
//
// Every change made to the terminal is one step of a list that Start()
// applies in order and Shutdown() undoes in reverse; a suspend (Ctrl+Z or
// SIGTSTP) undoes them, stops the process and applies them again on resume.
//
// Signals. Every signal whose default action ends the process is caught,
// so that the terminal is always given back. Handlers only set flags (and
// wake the input wait):
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT, -> Poll returns Event::kQuit; a second
//   SIGUSR1, SIGUSR2, SIGALRM,           one before that restores and dies;
//   SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
//   SIGSTKFLT, the real-time signals
//   SIGPIPE, SIGXFSZ                  -> nothing: the write fails and its
//                                       writer reports it;
//   SIGTSTP / Ctrl+Z                  -> restore, stop, redraw on resume;
//   SIGCONT                           -> raw mode again, redraw;
//   SIGWINCH                          -> a terminal too small for the rows
//                                       in force gets a one-line notice and
//                                       the program waits until it is big
//                                       enough; then everything is redrawn.
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP,
// SIGXCPU) write the saved reset sequence and put the saved termios back
// with async-signal-safe calls, then re-raise with the default action.
//
// Only one RealTerminal may be started at a time (signal state is per
// process).
//
// The main program:
//   RealTerminal con;
//   RealTerminal::Options opt;  opt.rows = configured rows;
//   auto r = con.Start(opt);
//   if (r != RealTerminal::StartResult::kOk) {
//     fprintf(stderr, "%s\n", RealTerminal::StartMessage(r, opt.rows).c_str());  return 1;
//   }
//   ui::Screen screen(con);  screen.UseMouse(mouse_wanted);
//   screen.set_before_exit([&] { /* close the change log, flush the report */ });
//   ... ; con.Shutdown();  // at "VK", then print the end message
// Ctrl+C and the terminating signals end the program inside Screen::GetKey.
// sitcalc-console-demo (ui/console_demo_main.cpp) is a small form to try
// it by hand.

#include <string>

#include "ui/term/ansi_output.h"
#include "ui/term/console.h"
#include "ui/term/key_decoder.h"

namespace sitcalc::term {

class RealTerminal : public Console {
 public:
  enum class StartResult { kOk, kNotATerminal, kTooSmall, kFailed };

  struct Options {
    int rows = kDefaultRows;  // 25, 30, 43 or 60
    bool monochrome = false;  // also when NO_COLOR is set or TERM has no colours
    int in_fd = 0;
    int out_fd = 1;
    int escape_timeout_cs = 5;  // how long a lone ESC waits for the rest
  };

  RealTerminal();
  ~RealTerminal() override;

  // Checks the terminal and takes it over. Nothing is changed unless the
  // result is kOk.
  StartResult Start(const Options& options);
  bool started() const { return started_; }
  bool monochrome() const { return mono_; }

  // The message for a failed start: for a terminal too small
  // "NEPOUZITELNY GRAFICKY MOD" and, on a line of its own, the size it
  // needs (`rows` rows), as the notice shown when it shrinks while running.
  static std::string StartMessage(StartResult r, int rows = kDefaultRows);
  // "TERMINAL JE PRILIS MALY, ZVETSETE HO NA 80x25" for `rows` rows.
  static std::string TooSmallNotice(int rows);

  // True when the environment asks for monochrome output (NO_COLOR set and
  // not empty, or TERM naming a terminal without colours).
  static bool EnvironmentWantsMonochrome();
  // True when the character set of the user's locale (LC_CTYPE as the
  // environment sets it) is UTF-8; the program's own locale is left as it
  // was. Otherwise cells are written in ASCII.
  static bool LocaleIsUtf8();

  void Flush() override;
  bool mouse_available() const override { return started_; }
  int64_t ClockHundredths() override;
  void Sleep(int cs) override;
  void Shutdown() override;

 protected:
  Event WaitEvent(int timeout_cs) override;
  bool CanShowRows(int rows) override;
  void SetMouseReporting(bool on) override;

 private:
  bool Enter();   // raw mode and every set-up step
  void Leave();   // every step undone, in reverse
  void WriteAll(const std::string& bytes);
  bool TerminalSize(int* rows, int* cols) const;
  void Suspend();
  // Returns an event to hand on (Ctrl+C key, quit) or kResize when the
  // terminal is usable again.
  Event WaitUntilBigEnough();
  void RedrawAll();
  enum class Input { kBytes, kTimeout, kWoken, kGone };
  Input ReadInput(int timeout_ms);

  Options opt_;
  bool started_ = false;
  bool entered_ = false;
  bool mono_ = false;
  bool ascii_ = false;  // the terminal's character set is not UTF-8
  bool mouse_on_ = false;
  OutputState out_state_;
  KeyDecoder decoder_;
};

}  // namespace sitcalc::term
