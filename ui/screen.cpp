#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/fixed_text.h"

namespace sitcalc::ui {

namespace {

// Cursor and colours of the caller, put back when a prompt ends.
struct SavedLook {
  // Takes the look at construction, so it must be declared before the prompt changes anything. The
  // destructor also runs when an exit handler throws through the prompt.
  SavedLook(Screen& s)
      : screen(s),
        attr(s.attr()),
        row(s.console().cursor_row()),
        col(s.console().cursor_col()),
        shape(s.console().cursor_shape()) {}
  ~SavedLook() {
    screen.set_attr(attr);
    screen.console().SetCursor(row, col);
    screen.console().SetCursorShape(shape);
  }
  Screen& screen;
  uint8_t attr;
  int row, col;
  term::CursorShape shape;
};

}  // namespace

uint8_t AttributeOf(Colours c, bool monochrome) {
  int bg = c.background & 7, fg = c.foreground & 7;
  if (monochrome) {
    // Equality is tested first so that 0 on 0 stays as it is instead of becoming reverse video in
    // the next branch. For example, 6 on 4 becomes 7 on 0, while 1 on 7 becomes 1 on 0, the
    // underlined look.
    if (fg == bg) {
      fg = bg = 0;
    } else if (fg == 0) {
      bg = 7;
    } else {
      bg = 0;
      if (fg != 1) fg = 7;
    }
  }
  return term::MakeAttr(bg, fg, c.intensity, c.blink);
}

Screen::Screen(term::Console& console) : con_(console) {
  // The defaults count from 0 and the schemes from 1. The table must be filled before SetScheme(1)
  // below reads it.
  for (int k = 1; k <= kSchemes; ++k) st_.scheme[k] = kDefaultSchemes[k - 1];
  Layout();
  SetScheme(1);
}

// With 25 rows and 80 columns the message row is 24 and the right column 79. Nothing is redrawn,
// and the colours stay as they are.
void Screen::Layout() {
  st_.text_rows = static_cast<int16_t>(con_.rows());
  st_.text_cols = static_cast<int16_t>(con_.cols());
  st_.top_row = 0;
  st_.left_col = 0;
  st_.message_row = static_cast<int16_t>(con_.rows() - 1);
  st_.right_col = static_cast<int16_t>(con_.cols() - 1);
  st_.screen_width = static_cast<int16_t>(con_.cols());
  st_.window_row = 0;
  st_.window_col = 0;
}

void Screen::UseMouse(bool wanted) {
  mouse_.present = wanted && con_.mouse_available();
  con_.EnableMouse(mouse_.present);
  if (!mouse_.present) mouse_.shown = false;
}

// ---- colours ----------------------------------------------------------------

uint8_t Screen::SchemeAttr(int k) const {
  Colours c = (k >= 1 && k <= kSchemes) ? st_.scheme[k] : st_.message_scheme;
  return AttributeOf(c, st_.monochrome);
}

uint8_t Screen::MessageAttr(int intensity) const {
  Colours c = st_.message_scheme;
  c.intensity = static_cast<int8_t>(intensity);
  return AttributeOf(c, st_.monochrome);
}

// attr_ is a computed copy: a later change to the scheme table or to monochrome shows only after
// colours are selected again.
void Screen::SetScheme(int k) { attr_ = SchemeAttr(k); }

void Screen::SetColours(Colours c) { attr_ = AttributeOf(c, st_.monochrome); }

// ---- text and regions ---------------------------------------------------------

void Screen::WriteAt(int row, int col, std::string_view text, int count) {
  if (count >= 0 && static_cast<std::size_t>(count) < text.size()) text = text.substr(0, count);
  con_.PutRun(row, col, text, attr_);
}

void Screen::ClearWindow(int k) {
  st_.current_scheme = static_cast<int16_t>(k);
  SetScheme(k);
  // The rectangle stops one row above message_row, so a prompt or notice on the message line
  // survives.
  con_.Fill(term::Rect{st_.top_row, st_.left_col, st_.message_row - 1, st_.right_col},
            term::Cell{' ', attr_});
  st_.window_row = 0;
  st_.window_col = 0;
}

void Screen::ClearRegion(int k, int top, int left, int bottom, int right) {
  SetScheme(k);
  con_.Fill(term::Rect{top, left, bottom, right}, term::Cell{' ', attr_});
}

void Screen::Recolour(int row1, int col1, int row2, int col2) {
  con_.Recolour(term::Rect{row1, col1, row2, col2}, attr_);
}

// Leaves attr_ alone, so callers that write on the line afterwards select MessageAttr themselves.
void Screen::ClearMessageLine(int intensity) {
  con_.Fill(term::Rect{st_.message_row, 0, st_.message_row, st_.right_col},
            term::Cell{' ', MessageAttr(intensity)});
}

// ---- mouse ------------------------------------------------------------------------

void Screen::ShowPointer(bool on) {
  if (!mouse_.present || mouse_.shown == on) return;
  mouse_.shown = on;
}

void Screen::MouseArea(int col, int row, int right, int bottom, int left, int top) {
  if (!mouse_.present) {
    mouse_.shown = false;
    return;
  }
  mouse_.shown = true;
  term::Rect r{top, left, bottom, right};
  // The console is told only when the rectangle differs from the recorded one.
  if (!(r == mouse_.confine)) {
    mouse_.confine = r;
    con_.ConfineMouse(r);
  }
  if (col >= 0 && row >= 0) con_.MoveMouse(row, col);
  // The position is read back from the console, so GetKey's test for movement starts from where
  // the pointer really is.
  mouse_.row = con_.mouse().row;
  mouse_.col = con_.mouse().col;
}

void Screen::ReleaseMouseArea() {
  // The record must be reset too, or the next MouseArea with the same rectangle would skip
  // confining the pointer.
  mouse_.confine = term::Rect{};
  con_.ConfineMouse(term::Rect{});
}

void Screen::RestoreMouseArea(term::Rect area) {
  if (area.empty()) {
    ReleaseMouseArea();
    return;
  }
  MouseArea(-1, -1, area.right, area.bottom, area.left, area.top);
}

// ---- keys ----------------------------------------------------------------------------

Key Screen::GetKey() {
  last_click_ = false;
  if (put_back_) {
    const Key k = *put_back_;
    put_back_.reset();
    return k;
  }
  for (;;) {
    term::Event e = con_.Poll(-1);
    switch (e.type) {
      case term::Event::kKey:
        if (e.key == keys::kCtrlC) Abort();
        return e.key;
      case term::Event::kQuit:
        Quit(e.signal);
      case term::Event::kMouse: {
        if (!mouse_.present) break;
        const term::MouseEvent& m = e.mouse;
        // Must be computed before the stored position is overwritten. The position is updated for
        // presses and releases as well, so after a click the caller finds its cell in mouse().
        bool moved = m.row != mouse_.row || m.col != mouse_.col;
        mouse_.row = m.row;
        mouse_.col = m.col;
        last_click_ = m.action == term::MouseEvent::kRelease;
        if (m.action == term::MouseEvent::kRelease && m.button == term::kLeftButton)
          return keys::kEnter;
        if (m.action == term::MouseEvent::kRelease && m.button == term::kRightButton)
          return keys::kEsc;
        // Reached for presses, moves and releases of other buttons, none of which count as a
        // click.
        last_click_ = false;
        if (moved && m.action == term::MouseEvent::kMove) return keys::kNone;
        break;
      }
      default:
        break;
    }
  }
}

bool Screen::TestKey(Key* key) {
  for (;;) {
    term::Event e = con_.Poll(0);
    switch (e.type) {
      case term::Event::kNone:
        return false;
      case term::Event::kKey:
        if (e.key == keys::kCtrlC) Abort();
        // key may be null when the caller only wants to know that a key came; the event has been
        // taken from the console all the same.
        if (key) *key = e.key;
        return true;
      case term::Event::kQuit:
        Quit(e.signal);
      default:
        break;  // mouse and redraw notices: look again
    }
  }
}

// ---- prompts ------------------------------------------------------------------------------

char Screen::ChoicePrompt(std::string_view text, std::string_view answers) {
  return Choice(text, answers, nullptr);
}

char Screen::ChoicePrompt(std::string_view text, std::string_view answers, Key fkey) {
  return Choice(text, answers, &fkey);
}

char Screen::Choice(std::string_view text, std::string_view answers, const Key* fkey) {
  // The first letter is the initial answer, so an empty list returns before anything is drawn.
  if (answers.empty()) return ' ';
  SavedLook look(*this);
  const int row = st_.message_row;
  ClearMessageLine();
  attr_ = MessageAttr(0);
  con_.SetCursorShape(term::CursorShape::kBlock);

  std::string line(WithoutPadding(text));
  line += " ? [";
  // With text "KONEC" and answers "AN", the letters start at column 9 and end before 11, the line
  // is 14 long and the answer stands at column 15.
  const int letters_col = static_cast<int>(line.size());
  line += answers;
  line += "] :";
  WriteAt(row, 0, line);
  const int answer_col = static_cast<int>(line.size()) + 1;
  const int letters_end = letters_col + static_cast<int>(answers.size());

  char current = answers[0];
  for (;;) {
    WriteAt(row, answer_col, std::string_view(&current, 1));
    con_.SetCursor(row, answer_col);
    Key k = GetKey();
    if (k == keys::kEnter) break;
    if (fkey != nullptr && k == *fkey) {
      ClearMessageLine();
      return '\0';
    }
    // Pointing at a letter only proposes it; a left click then arrives as Enter and takes it.
    if (k.none()) {
      if (mouse_.row == row && mouse_.col >= letters_col && mouse_.col < letters_end)
        current = answers[static_cast<std::size_t>(mouse_.col - letters_col)];
      continue;
    }
    // Blanks and codes outside printable ASCII are ignored. Typed letters are raised to capitals,
    // so letters in answers must be capitals to be found.
    if (k.ch < 33 || k.ch > 126) continue;
    char c = AsciiUpper(static_cast<char>(k.ch));
    if (answers.find(c) != std::string_view::npos) {
      current = c;
      break;
    }
  }
  WriteAt(row, answer_col, std::string_view(&current, 1));
  con_.Flush();
  ClearMessageLine();
  return current;
}

std::string_view Screen::ShowMessageText(std::string_view text, bool input) {
  ClearMessageLine(1);
  attr_ = MessageAttr(1);
  std::string_view shown = WithoutPadding(text);
  if (shown.size() <= 1) shown = input ? "POKRACUJTE <ENTER>" : "PROSIM, CEKEJTE";
  else shown = text.substr(0, shown.size());
  WriteAt(st_.message_row, 0, shown);
  return shown;
}

EditResult Screen::MessageLine(std::string_view text, int mode, std::span<char> field) {
  SavedLook look(*this);
  const bool input = mode <= 0;
  // Uses the same length test as ShowMessageText, so the field is blanked exactly when the default
  // text is shown.
  if (input && WithoutPadding(text).size() <= 1)
    for (char& c : field) c = ' ';
  const std::string_view shown = ShowMessageText(text, input);
  EditResult r;
  if (input) {
    // After the default text, 18 characters long, the field starts at column 19.
    r = Edit(st_.message_row, static_cast<int>(shown.size()) + 1, field, EditStyle{.type_over = true});
  } else {
    con_.Sleep(mode * 10);
  }
  return r;
}

void Screen::TimedMessage(std::string_view text, int tenths) {
  // At least 1, because a mode of 0 or less would start an edit instead of a wait.
  MessageLine(text, tenths > 0 ? tenths : 1, {});
}

void Screen::Notice(std::string_view text, int tenths) {
  SavedLook look(*this);
  ShowMessageText(text, false);
  constexpr int64_t kDay = 24 * 360000;  // the clock starts again at midnight
  int64_t left = std::max(tenths, 1) * 10;
  int64_t last = con_.ClockHundredths();
  // Poll can return early for events that don't end the notice, so the time left is reduced by the
  // clock: with 200 left, a pointer move after 50 leaves 150.
  while (left > 0) {
    const term::Event e = con_.Poll(static_cast<int>(left));
    const bool button = e.type == term::Event::kMouse && mouse_.present &&
                        (e.mouse.action == term::MouseEvent::kPress ||
                         e.mouse.action == term::MouseEvent::kRelease);
    if (e.type == term::Event::kKey || e.type == term::Event::kQuit || button) {
      // Ctrl+C and signals go back as well, and the next key request acts on them.
      con_.PutBack(e);
      return;
    }
    const int64_t now = con_.ClockHundredths();
    // Across midnight, last 8639990 and now 5 give 15 elapsed.
    left -= now >= last ? now - last : now + kDay - last;
    last = now;
  }
}

Key Screen::MessageBox(std::string_view text) {
  char pause[1] = {' '};
  return MessageLine(text, 0, pause).key;
}

// ---- ending the program ------------------------------------------------------------------------

void Screen::Abort() { End(130, "PROGRAM ZRUSEN OBSLUHOU"); }

// SIGTERM, signal 15, gives status 143.
void Screen::Quit(int signal) { End(128 + signal, ""); }

void Screen::End(int status, std::string_view message) {
  // Guards against the hook itself ending the program, for instance by Ctrl+C at a prompt it
  // shows: the nested call skips the hook and goes straight on. Clearing the flag lets the hook
  // run again after a handler has thrown.
  static bool ending = false;
  if (!ending) {
    ending = true;
    if (before_exit_) before_exit_();
    ending = false;
  }
  if (exit_handler_) exit_handler_(status, message);
  con_.Shutdown();
  if (!message.empty()) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  // std::exit does not unwind the stack, so no pending SavedLook touches the console after
  // Shutdown.
  std::exit(status);
}

}  // namespace sitcalc::ui
