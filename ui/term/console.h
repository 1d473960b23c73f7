#pragma once
// The console the program draws on: a grid of 80 columns by 25, 30, 43 or 60
// rows, each cell a character of the PC character set (code page 437) and a
// PC attribute byte (foreground + 8*intensity + 16*background + 128*blink),
// plus keys, mouse and a clock.
//
// Drawing only changes the grid; Flush() shows the changes. Input comes
// through one call, Poll(), that waits (with a timeout) for a key, a mouse
// event, a redraw after a resize or suspend, or a request to quit.
//
// Two back ends implement it: RealTerminal (ui/term/real_terminal.h, a Linux
// terminal in raw mode) and HeadlessConsole (ui/term/headless.h, a virtual
// screen with scripted input for tests). Code above this layer never talks to
// the terminal directly.
//
// Rows and columns count from 0. Rectangles are inclusive on all sides.
// Everything that takes a position clips to the grid: writing outside it is
// silently cut, reading outside it gives blank cells.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/term/keys.h"

namespace sitcalc::term {

inline constexpr int kCols = 80;
inline constexpr int kMaxRows = 60;
inline constexpr int kDefaultRows = 25;

// Attribute of an empty cell: light grey on black.
inline constexpr uint8_t kPlainAttr = 0x07;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kPlainAttr;
  constexpr bool operator==(const Cell&) const = default;
};

constexpr uint8_t MakeAttr(int background, int foreground, int intensity, int blink) {
  return static_cast<uint8_t>((foreground & 7) + 8 * (intensity & 1) +
                              16 * (background & 7) + 128 * (blink & 1));
}

struct Rect {
  int top = 0, left = 0, bottom = -1, right = -1;
  constexpr bool empty() const { return bottom < top || right < left; }
  constexpr bool contains(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
  constexpr bool operator==(const Rect&) const = default;
};

enum class CursorShape : uint8_t { kHidden, kLine, kBlock };

// Mouse buttons, numbered as the PC mouse driver numbers them.
inline constexpr int kLeftButton = 0;
inline constexpr int kRightButton = 1;
inline constexpr int kMiddleButton = 2;
inline constexpr int kButtons = 3;

struct MouseEvent {
  enum Action : uint8_t { kMove, kPress, kRelease, kWheelUp, kWheelDown };
  Action action = kMove;
  int button = kLeftButton;  // for kPress / kRelease
  int row = 0, col = 0;      // cell under the pointer
};

struct Event {
  enum Type : uint8_t {
    kNone,    // the timeout passed
    kKey,     // key holds the (character, scan code) pair
    kMouse,   // mouse holds the event (position already clamped)
    kResize,  // the screen was redrawn after a resize, a suspend or a
              // too-small spell; nothing to do but go on
    kQuit,    // a signal that asks the program to end (SIGTERM, SIGHUP,
              // SIGINT ...) arrived; signal says which
  };
  Type type = kNone;
  Key key;
  MouseEvent mouse;
  int signal = 0;
};

// What the mouse driver keeps: position, buttons held, press and release
// counts per button since they were last taken.
struct MouseStatus {
  bool enabled = false;  // reporting switched on by EnableMouse
  int row = 0, col = 0;
  bool down[kButtons] = {false, false, false};
  int presses[kButtons] = {0, 0, 0};
  int releases[kButtons] = {0, 0, 0};
};

// Cells of a rectangle saved for a later restore (menus, message boxes).
struct SavedCells {
  Rect rect;
  std::vector<Cell> cells;
};

class Console {
 public:
  Console();
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- size ---------------------------------------------------------------
  int rows() const { return rows_; }
  static constexpr int cols() { return kCols; }
  Rect full() const { return Rect{0, 0, rows_ - 1, kCols - 1}; }
  // Sets the number of rows in force (25, 30, 43 or 60; others are refused)
  // and clears the grid. Returns false when the display cannot show that
  // many rows (a terminal too small); the size in force then stays.
  bool SetRows(int rows);

  // ---- cells --------------------------------------------------------------
  Cell at(int row, int col) const;
  void Put(int row, int col, Cell c);
  // Writes the characters of text (CP437 codes) from (row, col) in one
  // attribute, cut at the right edge.
  void PutRun(int row, int col, std::string_view text, uint8_t attr);
  // Copies n characters of the row from col into out (blanks beyond the
  // edge); returns n.
  int ReadRun(int row, int col, char* out, int n) const;
  void Fill(Rect r, Cell c);
  // New attribute for every cell of r, characters kept.
  void Recolour(Rect r, uint8_t attr);
  // New background for every cell of r, foreground, intensity and blink kept.
  void SetBackground(Rect r, int background);
  SavedCells Save(Rect r) const;
  SavedCells SaveScreen() const { return Save(full()); }
  void Restore(const SavedCells& saved);

  // ---- cursor -------------------------------------------------------------
  void SetCursor(int row, int col);
  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  // ---- output -------------------------------------------------------------
  // Shows what changed since the last flush (and the cursor).
  virtual void Flush() = 0;

  // ---- input --------------------------------------------------------------
  // Flushes, then waits up to timeout_cs hundredths of a second (negative:
  // without limit; 0: only looks) for the next event. Mouse events update
  // mouse() and are clamped to the confining rectangle.
  Event Poll(int timeout_cs);
  // Drops every event that is already waiting.
  void DiscardInput();
  // Gives an event Poll returned back to the input: the next Poll returns it
  // first (as it was, already tracked). One event at most.
  void PutBack(const Event& e);

  // ---- mouse --------------------------------------------------------------
  // True when the back end can report a mouse at all.
  virtual bool mouse_available() const = 0;
  // Switches mouse reporting on or off (no effect without a mouse).
  void EnableMouse(bool on);
  const MouseStatus& mouse() const { return mouse_; }
  // Keeps reported positions inside r (the whole screen when r is empty).
  void ConfineMouse(Rect r) { confine_ = r; }
  Rect mouse_confinement() const { return confine_; }
  // Places the pointer (clamped to the confinement).
  void MoveMouse(int row, int col);
  // Press / release counts of a button since the last call; resets them.
  int TakePresses(int button);
  int TakeReleases(int button);

  // ---- clock --------------------------------------------------------------
  // Time of day in hundredths of a second since midnight, local time.
  virtual int64_t ClockHundredths() = 0;
  // Waits until cs hundredths have passed on the clock (input stays queued).
  virtual void Sleep(int cs) = 0;

  // ---- end ----------------------------------------------------------------
  // Gives the terminal back as it was found (normal screen, cooked mode,
  // cursor shown). Safe to call more than once; drawing after it is ignored
  // by the real back end.
  virtual void Shutdown() = 0;

 protected:
  // Back-end part of Poll: the next raw event (mouse positions unclamped).
  virtual Event WaitEvent(int timeout_cs) = 0;
  // Back-end part of SetRows: may the size be used?
  virtual bool CanShowRows(int rows) = 0;
  // Back-end part of EnableMouse.
  virtual void SetMouseReporting(bool on) = 0;
  // Marks every cell as not yet shown (after a resize or a resume).
  void ForgetShown();

  // The grid as drawn by the program, and what the back end last showed.
  Cell grid_[kMaxRows][kCols];
  Cell shown_[kMaxRows][kCols];
  bool shown_valid_ = false;

 private:
  void ClampToConfinement(int& row, int& col) const;
  void Track(const MouseEvent& e);

  int rows_ = kDefaultRows;
  int cursor_row_ = 0, cursor_col_ = 0;
  CursorShape cursor_shape_ = CursorShape::kLine;
  MouseStatus mouse_;
  Rect confine_;
  Event put_back_;  // kNone: nothing given back
};

}  // namespace sitcalc::term
