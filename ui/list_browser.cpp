#include "ui/list_browser.h"

#include <algorithm>
#include <string_view>

#include "model/fixed_text.h"

namespace sitcalc::ui {

namespace {

// Limits the typed text and is also the width ShowSearch blanks, so even the longest search text
// is fully erased.
constexpr std::size_t kMaxSearch = 15;

// Index (1-based) of the first name equal to name with trailing blanks
// ignored, 0 when none.
int FindIn(std::span<const std::string> names, std::string_view name) {
  // Padding is dropped on both sides, so "U1" finds an entry stored as "U1       ".
  const std::string_view want = WithoutPadding(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (WithoutPadding(names[i]) == want) return static_cast<int>(i) + 1;
  return 0;
}

// Only name is turned to capitals; text must already be in capitals or it cannot match. An empty
// text matches every name.
bool StartsUpper(std::string_view name, std::string_view text) {
  if (name.size() < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (AsciiUpper(name[i]) != text[i]) return false;
  return true;
}

// One browsing session. Layout is computed once in the constructor and stays fixed, since NextKey
// ignores resize events. Needs at least one name, and marks at least as long as names; ListBrowser
// checks both.
class Browser {
 public:
  Browser(Screen& s, int row, std::span<const std::string> names, int width,
          std::span<const uint8_t> state, std::span<uint8_t> marks, bool multi)
      : s_(s), row_(row), names_(names), width_(std::max(width, 1)), state_(state),
        marks_(marks), multi_(multi), count_(static_cast<int>(names.size())) {
    const ScreenState& st = s.state();
    // The lower limits of 1 keep page_size_ positive even in a tiny window, so the page divisions
    // below stay defined.
    rows_ = std::max(1, st.message_row - row - 1);
    cols_ = std::max(1, st.screen_width / (width_ + 1));
    page_size_ = rows_ * cols_;
    // Rounds up: with 160 cells a page, 25 names give 1 page and 200 give (200 + 159) / 160 = 2.
    pages_ = (count_ + page_size_ - 1) / page_size_;
  }

  int Run(std::string& name, std::string_view mask);

 private:
  enum class Action { kNone, kEnter, kIns };

  // Pages count from 0: with 160 cells a page, element 160 is on page 0 and 161 on page 1.
  int PageOf(int i) const { return (i - 1) / page_size_; }
  int FirstOfPage() const { return page_ * page_size_ + 1; }
  int LastOfPage() const { return std::min(count_, FirstOfPage() + page_size_ - 1); }
  // With row_ 3, 8 columns and width 9, element 11 of the first page lands on row 3 + 1 + 10 / 8 =
  // 5, column (10 % 8) * 10 = 20.
  int CellRow(int i) const { return row_ + 1 + (i - FirstOfPage()) / cols_; }
  int CellCol(int i) const { return ((i - FirstOfPage()) % cols_) * (width_ + 1); }
  // An element beyond the end of state counts as out of service.
  bool InService(int i) const { return i - 1 < static_cast<int>(state_.size()) && state_[i - 1]; }
  bool Marked(int i) const { return marks_[i - 1] != 0; }

  // The element under a screen cell of the grid, 0 when none.
  int ElementAt(int row, int col) const;
  void ShowPage();
  void ShowHint();
  void PaintCell(int i, bool cursor);
  void MoveTo(int i);
  void ShowSearch();
  void EndSearch();
  bool Search(char c);
  void ApplyMask(std::string_view mask);
  // Reads the next key; mouse actions come back as Enter / Ins (kNone when
  // the pointer only moved the cursor).
  Key NextKey();
  // Returns true when the browser ends, with result_ set.
  bool Handle(Key k);

  Screen& s_;
  int row_;
  std::span<const std::string> names_;
  int width_;
  std::span<const uint8_t> state_;
  std::span<uint8_t> marks_;
  bool multi_;
  int count_;
  int rows_ = 1, cols_ = 1, page_size_ = 1, pages_ = 1;
  int cursor_ = 1;
  // Starts at -1, which no element's page equals, so the first pass of Run paints everything.
  int page_ = -1;  // page on the screen
  std::string search_;
  // False with a non-empty search_ means the text is the caller's mask, not something typed.
  bool searching_ = false;
  // Element where the next search step starts; stays at the last hit while the text grows.
  int search_pos_ = 1;
  int search_col_ = 0;
  int result_ = kListNone;
};

// Inverse of CellRow and CellCol. The blank column after a cell belongs to that cell. Row 5,
// column 25 under row_ 3 with 8 columns of 10 gives 1 + 1 * 8 + 2 = 11.
int Browser::ElementAt(int row, int col) const {
  if (row <= row_ || row >= row_ + 1 + rows_ || col < 0 || col >= cols_ * (width_ + 1)) return 0;
  const int i = FirstOfPage() + (row - row_ - 1) * cols_ + col / (width_ + 1);
  return i <= LastOfPage() ? i : 0;
}

void Browser::ShowHint() {
  std::string hint = multi_ ? " ENTER=konec INS=volba" : " ENTER=volba";
  hint += ' ';
  const bool first = page_ == 0, last = page_ == pages_ - 1;
  if (first && last)
    hint += "HOME/END/SIPKY=presuny";
  else if (first)
    hint += "PgD/HOME/END/SIPKY=presuny";
  else if (last)
    hint += "PgUp/HOME/END/SIPKY=presuny";
  else
    hint += "PgUp/PgD/HOME/END/SIPKY=presuny";
  hint += " HLEDEJ ALT/zn...zn :";
  s_.ClearRegion(3, row_, 0, row_, s_.state().right_col);
  s_.WriteAt(row_, 0, hint);
  // The hint's length depends on mode and page, so the search column is recomputed here and the
  // search text redrawn at its new place.
  search_col_ = static_cast<int>(hint.size()) + 1;
  ShowSearch();
}

void Browser::ShowSearch() {
  s_.SetScheme(3);
  s_.WriteAt(row_, search_col_, std::string(kMaxSearch, ' '));
  s_.SetScheme(6);
  s_.WriteAt(row_, search_col_, search_);
}

void Browser::ShowPage() {
  // Must be set first: ShowHint and FirstOfPage/LastOfPage read page_.
  page_ = PageOf(cursor_);
  s_.ClearRegion(0, row_ + 1, 0, row_ + rows_, s_.state().right_col);
  ShowHint();
  PaintPage(s_, row_, names_, state_, marks_, FirstOfPage(), LastOfPage(), width_);
}

void Browser::PaintCell(int i, bool cursor) {
  s_.set_attr(CellAttr(s_, InService(i), Marked(i), cursor, multi_));
  s_.WriteAt(CellRow(i), CellCol(i), CellText(names_[i - 1], width_));
}

void Browser::MoveTo(int i) {
  i = std::clamp(i, 1, count_);
  if (i == cursor_) return;
  // Takes the highlight off the old cell. When the target is on another page this is skipped, as
  // Run then repaints the whole grid; Run also paints the new cursor cell.
  if (PageOf(i) == page_) PaintCell(cursor_, false);
  cursor_ = i;
}

void Browser::EndSearch() {
  searching_ = false;
  search_.clear();
  search_pos_ = 1;
  ShowSearch();
}

// Extends the text and moves to the first match. Without a match the cursor and search_pos_ stay,
// but the character is kept. Characters beyond kMaxSearch are dropped.
bool Browser::Search(char c) {
  if (search_.size() < kMaxSearch) search_ += c;
  ShowSearch();
  // Starting at the last hit loses nothing: names before it failed a shorter prefix, so they fail
  // the longer one. "U", "U1", "U10" over U1..U200 stop at 1, 1, 10.
  for (int i = search_pos_; i <= count_; ++i) {
    if (StartsUpper(names_[i - 1], search_)) {
      search_pos_ = i;
      MoveTo(i);
      break;
    }
  }
  return false;
}

// The caller's mask is searched for as if typed after Alt, but search mode
// is not entered: the first key acts as usual and clears the mask.
void Browser::ApplyMask(std::string_view mask) {
  mask = WithoutPadding(mask);
  for (char c : mask.substr(0, kMaxSearch)) search_ += AsciiUpper(c);
  // The empty check matters because an empty text would match the first name and override the
  // start element found by Run.
  for (int i = 1; i <= count_ && !search_.empty(); ++i) {
    if (StartsUpper(names_[i - 1], search_)) {
      cursor_ = i;
      break;
    }
  }
}

Key Browser::NextKey() {
  term::Console& con = s_.console();
  MouseState& mouse = s_.mouse();
  for (;;) {
    term::Event e = con.Poll(-1);
    if (e.type == term::Event::kKey) {
      if (e.key == keys::kCtrlC) s_.Abort();
      return e.key;
    }
    if (e.type == term::Event::kQuit) s_.Quit(e.signal);
    if (e.type == term::Event::kResize) continue;
    if (e.type != term::Event::kMouse || !mouse.present) continue;
    const term::MouseEvent& m = e.mouse;
    mouse.row = m.row;
    mouse.col = m.col;
    const int under = ElementAt(m.row, m.col);
    switch (m.action) {
      case term::MouseEvent::kMove:
        if (under != 0 && under != cursor_) {
          MoveTo(under);
          return keys::kNone;
        }
        break;
      case term::MouseEvent::kRelease:  // a click acts on the element under it, if any
        if (under == 0) break;
        MoveTo(under);
        if (m.button == term::kLeftButton) return keys::kEnter;
        if (m.button == term::kRightButton) return keys::kIns;
        break;
      case term::MouseEvent::kWheelUp: return keys::kPgUp;
      case term::MouseEvent::kWheelDown: return keys::kPgDn;
      default: break;
    }
  }
}

bool Browser::Handle(Key k) {
  if (k.none()) return false;  // the pointer moved the cursor
  if (!searching_ && !search_.empty()) EndSearch();  // the caller's mask
  const char alt = term::AltChar(k);
  if (alt != 0 || (searching_ && k.ch >= '!' && k.ch <= '~')) {
    searching_ = true;
    Search(alt != 0 ? alt : AsciiUpper(static_cast<char>(k.ch)));
    return false;
  }
  if (searching_) {
    EndSearch();
    // Enter takes and Ins marks the element the search found; any other key
    // only ends the search.
    if (k != keys::kEnter && k != keys::kIns) return false;
  }
  const bool digit = k.ch >= '0' && k.ch <= '9';
  if (k == keys::kRight || k == keys::kCtrlEnd || digit) {
    MoveTo(cursor_ + 1);
  } else if (k == keys::kLeft || k == keys::kCtrlHome) {
    MoveTo(cursor_ - 1);
  } else if (k == keys::kUp) {
    if (cursor_ - cols_ >= 1) MoveTo(cursor_ - cols_);
  } else if (k == keys::kDown) {
    if (cursor_ + cols_ <= count_) MoveTo(cursor_ + cols_);
  } else if (k == keys::kPgUp) {
    if (page_ > 0) MoveTo(cursor_ - page_size_);
  } else if (k == keys::kPgDn) {
    if (page_ < pages_ - 1) MoveTo(cursor_ + page_size_);
  } else if (k == keys::kHome) {
    MoveTo(FirstOfPage());
  } else if (k == keys::kEnd) {
    MoveTo(LastOfPage());
  } else if (k == keys::kIns && multi_) {
    marks_[cursor_ - 1] = marks_[cursor_ - 1] ? 0 : 1;
    PaintCell(cursor_, false);
    MoveTo(cursor_ + 1);
  } else if (k == keys::kEnter) {
    if (multi_) {
      result_ = std::any_of(marks_.begin(), marks_.end(), [](uint8_t m) { return m != 0; })
                    ? kListTaken
                    : kListNone;
    } else {
      std::fill(marks_.begin(), marks_.end(), uint8_t{0});
      marks_[cursor_ - 1] = 1;
      result_ = kListTaken;
    }
    return true;
  } else if (k == keys::kEsc) {
    result_ = kListNone;
    return true;
  } else if (k == keys::kF3) {
    result_ = kListF3;
    return true;
  }
  return false;
}

int Browser::Run(std::string& name, std::string_view mask) {
  // FindIn's 0 becomes element 1. A matching mask then overrides this start.
  cursor_ = std::max(1, FindIn(names_, name));
  ApplyMask(mask);
  term::Console& con = s_.console();
  const term::CursorShape shape = con.cursor_shape();
  con.SetCursorShape(term::CursorShape::kHidden);
  for (;;) {
    if (PageOf(cursor_) != page_) ShowPage();
    PaintCell(cursor_, true);
    con.SetCursor(CellRow(cursor_), CellCol(cursor_));
    if (s_.mouse().present) con.MoveMouse(CellRow(cursor_), CellCol(cursor_));
    if (Handle(NextKey())) break;
  }
  PaintCell(cursor_, false);
  con.SetCursorShape(shape);
  // Also written when Enter ends mode 'M' with nothing marked; after a taken result the caller's
  // name is untouched.
  if (result_ != kListTaken) name = names_[cursor_ - 1];
  return result_;
}

}  // namespace

int CellScheme(bool in_service, bool marked, bool under_cursor, bool multi) {
  if (!under_cursor) return in_service ? (marked ? 6 : 7) : (marked ? 8 : 9);
  // With a single choice a mark makes no difference under the cursor, so only the service state
  // picks the scheme.
  if (!multi) return in_service ? 10 : 12;
  return in_service ? (marked ? 10 : 11) : (marked ? 12 : 13);
}

uint8_t CellAttr(const Screen& screen, bool in_service, bool marked, bool under_cursor, bool multi) {
  if (!screen.state().monochrome)
    return screen.SchemeAttr(CellScheme(in_service, marked, under_cursor, multi));
  // Cursor and mark take precedence over service state here, so an element out of service looks
  // dim only when it has neither.
  const bool mark_shown = marked && (multi || !under_cursor);
  if (under_cursor) return mark_shown ? mono::kInverseBright : mono::kInverse;
  if (mark_shown) return mono::kMarked;
  return in_service ? mono::kPlain : mono::kDim;
}

std::string CellText(std::string_view name, int width) {
  std::string cell(static_cast<std::size_t>(std::max(width, 0)), '_');
  // Cut to the cell first, so the copy cannot run past its end. Blanks inside the name stay: "A B"
  // at width 5 gives "A B__".
  const std::string_view t = WithoutPadding(name.substr(0, cell.size()));
  std::copy(t.begin(), t.end(), cell.begin());
  return cell;
}

void PaintPage(Screen& screen, int row, std::span<const std::string> names,
               std::span<const uint8_t> state, std::span<const uint8_t> marks, int first,
               int last, int width) {
  // Same column count as Browser uses, so cells repainted singly by PaintCell fall on those
  // painted here.
  const int cols = std::max(1, screen.state().screen_width / (width + 1));
  int r = row + 1, c = 0, col_index = 0;
  last = std::min(last, static_cast<int>(names.size()));
  for (int i = std::max(first, 1); i <= last; ++i) {
    const bool on = i - 1 < static_cast<int>(state.size()) && state[i - 1];
    const bool marked = i - 1 < static_cast<int>(marks.size()) && marks[i - 1];
    // Paints no cursor, and without one the multi argument has no effect, so false serves both
    // modes.
    screen.set_attr(CellAttr(screen, on, marked, false, false));
    screen.WriteAt(r, c, CellText(names[i - 1], width));
    c += width + 1;
    if (++col_index == cols) {
      col_index = 0;
      c = 0;
      ++r;
    }
  }
}

int ListBrowser(Screen& screen, int row, std::span<const std::string> names, int width,
                std::string& name, std::span<const uint8_t> state, std::span<uint8_t> marks,
                char mode, std::string_view mask) {
  const MouseState saved_mouse = screen.mouse();
  const term::Rect saved_confine = screen.console().mouse_confinement();
  const ScreenState& st = screen.state();
  // The grid is hit-tested cell by cell; the pointer is free to go anywhere,
  // so that no click is pulled onto an element it was not on.
  if (saved_mouse.present) screen.ReleaseMouseArea();
  screen.ClearRegion(0, row, 0, st.message_row - 1, st.right_col);
  int result = kListEmpty;
  if (!names.empty() && marks.size() >= names.size()) {
    Browser b(screen, row, names, width, state, marks, mode == 'M');
    result = b.Run(name, mask);
  }
  screen.mouse() = saved_mouse;
  screen.console().ConfineMouse(saved_confine);
  screen.SetScheme(0);
  return result;
}

}  // namespace sitcalc::ui
