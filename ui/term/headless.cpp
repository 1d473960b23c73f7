/*
 * Plays queued input to a program and lets tests read the resulting screen as text. The push
 * methods append entries to script_, and WaitEvent takes them from the front in order, either
 * handing out an event or using up a pause. The clock advances by the time such a wait would have
 * taken, so timeouts pass without real delay. The reading methods go through Text, which takes its
 * characters from the grid.
 */
#include "ui/term/headless.h"

#include <cstdio>
#include <cstdlib>

namespace sitcalc::term {

// SetRows asks CanShowRows, a virtual of this class, so the call belongs in this constructor and
// not in the base one. A refused size leaves the default rows in force.
HeadlessConsole::HeadlessConsole(int rows, bool mouse) : mouse_available_(mouse) {
  SetRows(rows);
}

void HeadlessConsole::PushEvent(const Event& e) { script_.push_back(Scripted{e, 0}); }

void HeadlessConsole::PushKey(Key k) {
  Event e;
  e.type = Event::kKey;
  e.key = k;
  PushEvent(e);
}

void HeadlessConsole::PushKeys(std::initializer_list<Key> ks) {
  for (Key k : ks) PushKey(k);
}

void HeadlessConsole::PushText(std::string_view text) {
  for (char c : text) PushKey(CharKey(c));
}

void HeadlessConsole::PushScript(std::string_view script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      PushKey(CharKey(script[i]));
      continue;
    }
    // A doubled brace stands for one typed brace; the extra increment skips the second.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      PushKey(CharKey('{'));
      ++i;
      continue;
    }
    // In "5{Enter}" the brace is at 1 and the end at 7, so the name is the 5 characters from 2. A
    // missing closing brace aborts just like an unknown name.
    std::size_t end = script.find('}', i);
    Key k;
    if (end == std::string_view::npos || !ParseKeyName(script.substr(i + 1, end - i - 1), &k)) {
      std::fprintf(stderr, "PushScript: bad key name in \"%.*s\"\n",
                   static_cast<int>(script.size()), script.data());
      std::abort();
    }
    PushKey(k);
    i = end;
  }
}

namespace {
Event MouseAt(MouseEvent::Action action, int button, int row, int col) {
  Event e;
  e.type = Event::kMouse;
  e.mouse.action = action;
  e.mouse.button = button;
  e.mouse.row = row;
  e.mouse.col = col;
  return e;
}
}  // namespace

void HeadlessConsole::PushMouseMove(int row, int col) {
  PushEvent(MouseAt(MouseEvent::kMove, kLeftButton, row, col));
}

void HeadlessConsole::PushMousePress(int button, int row, int col) {
  PushEvent(MouseAt(MouseEvent::kPress, button, row, col));
}

void HeadlessConsole::PushMouseRelease(int button, int row, int col) {
  PushEvent(MouseAt(MouseEvent::kRelease, button, row, col));
}

void HeadlessConsole::PushClick(int button, int row, int col) {
  PushMousePress(button, row, col);
  PushMouseRelease(button, row, col);
}

void HeadlessConsole::PushQuit(int signal) {
  Event e;
  e.type = Event::kQuit;
  e.signal = signal;
  PushEvent(e);
}

void HeadlessConsole::PushResize() {
  Event e;
  e.type = Event::kResize;
  PushEvent(e);
}

// A pause is at least 1, because an entry with pause_cs 0 counts as an event.
void HeadlessConsole::PushPause(int cs) { script_.push_back(Scripted{Event{}, cs > 0 ? cs : 1}); }

Event HeadlessConsole::WaitEvent(int timeout_cs) {
  if (!script_.empty() && script_.front().pause_cs > 0) {
    Scripted& p = script_.front();
    // Without a limit the pause is added to the clock and the code goes on to the entry behind it.
    if (timeout_cs < 0) {  // a wait without limit sits the pause out
      clock_ += p.pause_cs;
      script_.pop_front();
    } else {
      // The shorter of timeout and pause passes. With 30 queued and a timeout of 10, 20 stay at
      // the front for the next call.
      int step = timeout_cs < p.pause_cs ? timeout_cs : p.pause_cs;
      clock_ += step;
      p.pause_cs -= step;
      if (p.pause_cs == 0) script_.pop_front();
      return Event{};
    }
  }
  if (script_.empty()) {
    if (timeout_cs >= 0) {
      clock_ += timeout_cs;
      return Event{};
    }
    // Nothing can arrive any more, so an endless wait would hang; Ctrl+C is returned and counted
    // instead.
    ++starved_;
    Event e;
    e.type = Event::kKey;
    e.key = keys::kCtrlC;
    return e;
  }
  Event e = script_.front().event;
  script_.pop_front();
  return e;
}

std::string HeadlessConsole::Text(int row, int col, int n) const {
  // A negative n is taken as 0, since converting it to size_t would ask for a huge string.
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
  ReadRun(row, col, s.data(), n > 0 ? n : 0);
  return s;
}

std::string HeadlessConsole::Trimmed(int row) const {
  std::string s = Text(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string HeadlessConsole::Dump() const {
  std::string out;
  for (int r = 0; r < rows(); ++r) {
    out += Trimmed(r);
    out += '\n';
  }
  return out;
}

// Searches row by row from the top, so a match cannot span two rows. One byte per cell makes the
// string offset the column. Without a match, row and col stay untouched.
bool HeadlessConsole::Find(std::string_view text, int* row, int* col) const {
  for (int r = 0; r < rows(); ++r) {
    std::string line = Text(r);
    std::size_t p = line.find(text);
    if (p != std::string::npos) {
      if (row) *row = r;
      if (col) *col = static_cast<int>(p);
      return true;
    }
  }
  return false;
}

}  // namespace sitcalc::term
