#pragma once
// A console without a terminal: the grid is the screen, input comes from a
// script queued beforehand, and the clock moves only when the program waits.
// Dialogue tests drive the program through it and read back the text and
// attributes of the screen.
//
//   HeadlessConsole con;                 // 80 x 25, mouse present
//   con.PushText("12.5");
//   con.PushKey(keys::kEnter);
//   ... run the dialogue ...
//   EXPECT_EQ(con.Text(24, 0, 10), "hodnota mi");
//   EXPECT_EQ(con.Attr(24, 0), MakeAttr(1, 7, 1, 0));
//
// When the program asks for input without a time limit and the script is
// empty, Poll returns Ctrl+C (the key that ends the program at any request)
// and counts the request in starved(): a dialogue that wants more keys than
// a test gave ends instead of hanging.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/term/console.h"

namespace sitcalc::term {

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(int rows = kDefaultRows, bool mouse = true);

  // ---- script -------------------------------------------------------------
  void PushKey(Key k);
  void PushKeys(std::initializer_list<Key> ks);
  // One key per character (CharKey: 'a' -> (97, 30), '\r' -> Enter ...).
  void PushText(std::string_view text);
  // Characters and named keys in braces, as KeyName writes them:
  // "12.5{Enter}", "ab{Left}{Ins}c{Ctrl+Y}{Esc}", "{{" for a '{'.
  // An unknown name stops the test program (a typo in a test).
  void PushScript(std::string_view script);
  void PushMouseMove(int row, int col);
  void PushMousePress(int button, int row, int col);
  void PushMouseRelease(int button, int row, int col);
  // Press and release at one cell.
  void PushClick(int button, int row, int col);
  void PushQuit(int signal);
  void PushResize();
  // The next Poll with a timeout finds nothing for cs hundredths.
  void PushPause(int cs);
  void PushEvent(const Event& e);
  std::size_t pending() const { return script_.size(); }
  int starved() const { return starved_; }

  // ---- reading the screen --------------------------------------------------
  std::string Text(int row) const { return Text(row, 0, kCols); }
  std::string Text(int row, int col, int n) const;
  // The row without trailing blanks.
  std::string Trimmed(int row) const;
  uint8_t Attr(int row, int col) const { return at(row, col).attr; }
  // The whole screen as text, one line per row, trailing blanks removed.
  std::string Dump() const;
  // Finds text on the screen; returns false when it is nowhere.
  bool Find(std::string_view text, int* row = nullptr, int* col = nullptr) const;
  int flushes() const { return flushes_; }

  // ---- the pretended terminal ----------------------------------------------
  // Rows the "terminal" has; SetRows refuses sizes above it.
  void SetTerminalRows(int rows) { terminal_rows_ = rows; }
  bool shut_down() const { return shut_down_; }
  void SetMouseAvailable(bool on) { mouse_available_ = on; }

  // ---- clock --------------------------------------------------------------
  void SetClock(int64_t cs) { clock_ = cs; }
  void AdvanceClock(int64_t cs) { clock_ += cs; }

  // ---- Console --------------------------------------------------------------
  void Flush() override { ++flushes_; }
  bool mouse_available() const override { return mouse_available_; }
  int64_t ClockHundredths() override { return clock_; }
  void Sleep(int cs) override { clock_ += cs > 0 ? cs : 0; }
  void Shutdown() override { shut_down_ = true; }

 protected:
  Event WaitEvent(int timeout_cs) override;
  bool CanShowRows(int rows) override { return rows <= terminal_rows_; }
  void SetMouseReporting(bool) override {}

 private:
  struct Scripted {
    Event event;
    int pause_cs = 0;  // > 0: a pause instead of an event
  };
  std::deque<Scripted> script_;
  int starved_ = 0;
  int flushes_ = 0;
  int terminal_rows_ = kMaxRows;
  bool shut_down_ = false;
  bool mouse_available_ = true;
  int64_t clock_ = 10 * 360000;  // 10:00:00.00
};

}  // namespace sitcalc::term
