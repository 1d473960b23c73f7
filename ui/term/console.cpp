/*
 * Keeps the text screen as a grid of cells in memory and turns incoming events into input and
 * mouse state. Drawing calls change the grid alone; Poll flushes before it looks for an event, so
 * the user sees what was drawn before the program waits. Rows and columns count from 0, and
 * rectangles include their bottom and right edges. Writes outside the visible area are dropped and
 * reads there give a default cell, so callers may pass areas that are partly off screen.
 */
#include "ui/term/console.h"

#include <algorithm>

namespace sitcalc::term {

namespace {

// A rectangle wholly off screen comes back with an edge crossed over, and loops over it do
// nothing. With 25 rows, rows 20 to 30 become 20 to 24, while 30 to 40 become 30 to 24.
Rect Clip(Rect r, int rows) {
  r.top = std::max(r.top, 0);
  r.left = std::max(r.left, 0);
  r.bottom = std::min(r.bottom, rows - 1);
  r.right = std::min(r.right, kCols - 1);
  return r;
}

bool ValidRows(int rows) { return rows == 25 || rows == 30 || rows == 43 || rows == 60; }

}  // namespace

Console::Console() = default;
Console::~Console() = default;

bool Console::SetRows(int rows) {
  if (!ValidRows(rows) || !CanShowRows(rows)) return false;
  rows_ = rows;
  // Fill clips to rows_, so the new count has to be set first, or the rows added by a taller
  // screen would keep old cells.
  Fill(full(), Cell{});
  ForgetShown();
  // Going from 43 rows to 25, a cursor on row 40 moves to row 24. The column can stay, as the
  // width is fixed.
  cursor_row_ = std::min(cursor_row_, rows_ - 1);
  return true;
}

Cell Console::at(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= kCols) return Cell{};
  return grid_[row][col];
}

void Console::Put(int row, int col, Cell c) {
  if (row < 0 || row >= rows_ || col < 0 || col >= kCols) return;
  grid_[row][col] = c;
}

// A negative col cuts off the start of the text: with col -2 the third character lands in column
// 0.
void Console::PutRun(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 0 || row >= rows_) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c >= kCols) break;
    if (c >= 0) grid_[row][c] = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

// Fills exactly n characters and adds no terminating zero.
int Console::ReadRun(int row, int col, char* out, int n) const {
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(at(row, col + i).ch);
  return n;
}

void Console::Fill(Rect r, Cell c) {
  r = Clip(r, rows_);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) grid_[y][x] = c;
}

void Console::Recolour(Rect r, uint8_t attr) {
  r = Clip(r, rows_);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) grid_[y][x].attr = attr;
}

void Console::SetBackground(Rect r, int background) {
  r = Clip(r, rows_);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      uint8_t& a = grid_[y][x].attr;
      // The mask 0x8F keeps blink and the foreground with its intensity; the background sits in
      // bits 4 to 6. Background 4 turns 0x1F into 0x4F.
      a = static_cast<uint8_t>((a & 0x8F) | ((background & 7) << 4));
    }
}

SavedCells Console::Save(Rect r) const {
  SavedCells s;
  s.rect = Clip(r, rows_);
  if (s.rect.empty()) return s;
  for (int y = s.rect.top; y <= s.rect.bottom; ++y)
    for (int x = s.rect.left; x <= s.rect.right; ++x) s.cells.push_back(grid_[y][x]);
  return s;
}

void Console::Restore(const SavedCells& saved) {
  Rect r = saved.rect;
  if (r.empty()) return;
  // Runs in the row by row order that Save used, and advances over rows that no longer exist so
  // that the remaining cells stay aligned.
  std::size_t i = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x, ++i)
      if (i < saved.cells.size() && y < rows_) grid_[y][x] = saved.cells[i];
}

void Console::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, rows_ - 1);
  cursor_col_ = std::clamp(col, 0, kCols - 1);
}

void Console::ForgetShown() { shown_valid_ = false; }

Event Console::Poll(int timeout_cs) {
  Flush();
  // An event put back was already clamped and counted if it came from Poll, so it is returned
  // without a second pass through Track.
  if (put_back_.type != Event::kNone) {
    const Event e = put_back_;
    put_back_ = Event{};
    return e;
  }
  Event e = WaitEvent(timeout_cs);
  if (e.type == Event::kMouse) {
    if (!mouse_.enabled) return Event{};
    // Clamping comes before Track so that the stored position and the returned event agree.
    ClampToConfinement(e.mouse.row, e.mouse.col);
    Track(e.mouse);
  }
  return e;
}

// There is one slot only; a second event put back replaces the first.
void Console::PutBack(const Event& e) { put_back_ = e; }

void Console::DiscardInput() {
  if (put_back_.type == Event::kQuit) return;  // never lose a request to quit
  put_back_ = Event{};
  // The limit keeps a source that never runs empty from holding the program here.
  for (int guard = 0; guard < 10000; ++guard) {
    Event e = WaitEvent(0);
    if (e.type == Event::kNone) return;
    if (e.type == Event::kQuit) return;  // never lose a request to quit
  }
}

void Console::EnableMouse(bool on) {
  if (on && !mouse_available()) return;
  if (mouse_.enabled == on) return;
  mouse_.enabled = on;
  SetMouseReporting(on);
}

void Console::MoveMouse(int row, int col) {
  ClampToConfinement(row, col);
  mouse_.row = row;
  mouse_.col = col;
}

// Reading clears the count, so each press is reported once; an unknown button gives 0.
int Console::TakePresses(int button) {
  if (button < 0 || button >= kButtons) return 0;
  int n = mouse_.presses[button];
  mouse_.presses[button] = 0;
  return n;
}

int Console::TakeReleases(int button) {
  if (button < 0 || button >= kButtons) return 0;
  int n = mouse_.releases[button];
  mouse_.releases[button] = 0;
  return n;
}

void Console::ClampToConfinement(int& row, int& col) const {
  Rect r = confine_.empty() ? full() : Clip(confine_, rows_);
  // A confinement entirely outside the current rows clips to nothing, and std::clamp needs its
  // lower bound not above the upper one, so the whole screen is used instead.
  if (r.empty()) r = full();
  row = std::clamp(row, r.top, r.bottom);
  col = std::clamp(col, r.left, r.right);
}

void Console::Track(const MouseEvent& e) {
  mouse_.row = e.row;
  mouse_.col = e.col;
  // Events without a known button, such as plain movement, update the position only.
  if (e.button < 0 || e.button >= kButtons) return;
  if (e.action == MouseEvent::kPress) {
    mouse_.down[e.button] = true;
    ++mouse_.presses[e.button];
  } else if (e.action == MouseEvent::kRelease) {
    mouse_.down[e.button] = false;
    ++mouse_.releases[e.button];
  }
}

}  // namespace sitcalc::term
