#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/menu_help.h"
#include "ui/screen.h"

namespace sitcalc::ui {

namespace {

using ui::Key;
namespace keys = ui::keys;

// Frame characters (code page 437): corners TL, TR, BL, BR, horizontal, vertical.
constexpr unsigned char kFrames[5][6] = {
    {0, 0, 0, 0, 0, 0},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {213, 184, 212, 190, 205, 179},
    {214, 183, 211, 189, 196, 186},
};

// A colour quadruple over the colours in force: components outside their
// range keep what was there.
ui::Colours Merge(ui::Colours c, const ColourQuad& q) {
  // For example, bg 1, fg -1, intensity 1, blink 2 changes the background and intensity and leaves
  // the foreground and blink alone.
  if (q.bg >= 0 && q.bg <= 7) c.background = static_cast<int8_t>(q.bg);
  if (q.fg >= 0 && q.fg <= 7) c.foreground = static_cast<int8_t>(q.fg);
  if (q.intensity >= 0 && q.intensity <= 1) c.intensity = static_cast<int8_t>(q.intensity);
  if (q.blink >= 0 && q.blink <= 1) c.blink = static_cast<int8_t>(q.blink);
  return c;
}

// A default Choice means leaving the level. Otherwise result is the chosen entry's submenu number,
// which is why 0 stands for a leaf.
struct Choice {
  char letter = ' ';
  int result = -1;  // -1 leave, 0 leaf chosen, > 0 submenu opened
};

// The cells under one open window and under its description line, both taken before either is
// painted.
struct SavedLevel {
  term::SavedCells window, description;
};

// An entry of an open level (or of the preview) clicked while another level
// is active: the menu goes to that level and chooses the entry there.
struct Jump {
  int level = 0;  // 0: none
  int entry = 0;
};

class Menu {
 public:
  Menu(ui::Screen& s, const MenuFile& f, int set, std::string_view disabled)
      : s_(s), f_(f), set_(set) {
    std::memset(disabled_, 0, sizeof disabled_);
    int pairs[50][2];
    int n = ParseDisabledList(disabled, pairs, 50);
    // Pairs beyond the table are skipped. The parser never yields a zero or negative number, so
    // only the upper bounds need checking.
    for (int k = 0; k < n; ++k)
      if (pairs[k][0] <= kMenuMaxNumber && pairs[k][1] <= kMenuMaxEntries)
        disabled_[pairs[k][0]][pairs[k][1]] = true;
    // Entries are numbered from 1, and FirstEnabled depends on a starting point of at least 1.
    for (auto& level : remembered_)
      for (int& r : level) r = 1;
    colours_ = s_.state().scheme[1];
  }

  MenuCode Run(const MenuCode& current) {
    MenuCode& selected = selected_;
    selected = current;
    if (f_.Find(set_, 1) == nullptr) {
      selected.c[0] = ' ';
      return selected;
    }
    bool pointer_was_shown = s_.mouse().shown;
    const term::Rect mouse_area = s_.mouse().confine;
    if (s_.mouse().present) s_.ShowPointer(false);
    int show = Position(current);
    for (int l = 1; l < show; ++l) Draw(l);
    level_ = show;
    Draw(level_);
    queue_.clear();
    for (;;) {
      Choice c = Choose();
      int pos = level_ - 1;
      if (c.result == 0) {
        selected.c[pos] = c.letter;
        for (int k = pos + 1; k < 5; ++k) selected.c[k] = ' ';
        while (!saved_.empty()) CloseTop();
        break;
      }
      if (c.result > 0) {
        selected.c[pos] = c.letter;
        stack_[level_ + 1] = c.result;
        if (!preview_open_) Draw(level_ + 1);
        preview_open_ = false;
        ++level_;
        continue;
      }
      selected.c[pos] = ' ';
      if (preview_open_) ClosePreview();
      CloseTop();
      if (level_ == 1) break;
      --level_;
    }
    if (s_.mouse().present) s_.RestoreMouseArea(mouse_area);
    if (pointer_was_shown || s_.mouse().present) s_.ShowPointer(true);
    return selected;
  }

 private:
  // The dereference relies on every number in stack_ existing in the set: Run checks menu 1, and
  // parsing the file checks the submenus.
  const MenuBlock& block(int level) const { return *f_.Find(set_, stack_[level]); }
  bool Disabled(int level, int entry) const { return disabled_[stack_[level]][entry]; }
  int& Remembered(int level) { return remembered_[level][stack_[level]]; }

  // Walks current down the levels; returns the level to show.
  int Position(const MenuCode& current) {
    stack_[1] = 1;
    int last = 0;
    for (int k = 0; k < 5; ++k)
      if (current.c[k] != ' ') last = k + 1;
    for (int l = 1; l <= last; ++l) {
      const MenuBlock& m = block(l);
      int hit = 0;
      for (std::size_t e = 0; e < m.entries.size() && hit == 0; ++e)
        if (m.entries[e].hot_letter() == current.c[l - 1]) hit = static_cast<int>(e) + 1;
      // An unknown or disabled letter falls back to the level above. With "ABX" and no X in the
      // third menu, level 2 is shown with B highlighted.
      if (hit == 0 || Disabled(l, hit)) return std::max(1, l - 1);
      Remembered(l) = hit;
      int sub = m.entries[hit - 1].submenu;
      if (sub <= 0 || l == kMenuMaxLevels) return l;
      stack_[l + 1] = sub;
    }
    // Reached when the last letter opens a submenu: its own level is shown, with that entry
    // remembered, and the submenu stays closed. A blank code gives level 1.
    return std::max(1, last);
  }

  void Use(const ColourQuad& q) { s_.SetColours(Merge(colours_, q)); }

  // How an entry's cells look: in the menu's colours, or on a monochrome
  // display, where those colours would look alike, plain with a bold hot
  // letter, reverse when highlighted and dim when disabled.
  enum class Look { kEntry, kHot, kHighlight, kHighlightHot, kDisabled };
  void Use(const MenuBlock& m, Look look) {
    if (s_.state().monochrome) {
      constexpr uint8_t kMono[] = {ui::mono::kPlain, ui::mono::kBright, ui::mono::kInverse,
                                   ui::mono::kInverseBright, ui::mono::kDim};
      // Look is the index, so kMono must list its attributes in the order of the enumerators.
      s_.set_attr(kMono[static_cast<int>(look)]);
      return;
    }
    switch (look) {
      case Look::kEntry: Use(m.entry_colours); break;
      case Look::kHot: Use(m.hot_colours); break;
      case Look::kHighlight: Use(m.highlight_colours); break;
      case Look::kHighlightHot: {
        ui::Colours hi = Merge(colours_, m.highlight_colours);
        // The hot letter stands out by reversing the highlight: foreground 0 on background 7
        // becomes 7 on 0.
        std::swap(hi.background, hi.foreground);
        s_.SetColours(hi);
        break;
      }
      case Look::kDisabled: Use(m.disabled_colours); break;
    }
  }

  // Takes the level as an argument because a preview is drawn at level_ + 1 while level_ stays on
  // the parent.
  void Draw(int level) {
    const MenuBlock& m = block(level);
    term::Console& con = s_.console();
    term::Rect win{m.top, m.left, m.bottom, m.right};
    term::Rect desc{m.desc_row, m.desc_col, m.desc_row, m.desc_col + m.desc_width - 1};
    saved_.push_back({con.Save(win), con.Save(desc)});
    ui::Colours fill = Merge(colours_, m.frame_colours);
    // Only the low three bits of fill are used, so 9 gives background 1.
    fill.background = static_cast<int8_t>(m.fill & 7);
    s_.SetColours(fill);
    if (m.frame > 0) {
      con.Fill({m.top + 1, m.left + 1, m.bottom - 1, m.right - 1}, term::Cell{' ', s_.attr()});
      DrawFrame(m);
    } else {
      con.Fill(win, term::Cell{' ', s_.attr()});
    }
    for (const MenuTextLine& t : m.texts) {
      Use(t.colours);
      s_.WriteAt(m.top + t.row, m.left + t.col, t.text.trimmed());
    }
    for (int e = 1; e <= static_cast<int>(m.entries.size()); ++e) DrawEntry(level, e);
  }

  void DrawFrame(const MenuBlock& m) {
    const unsigned char* f = kFrames[m.frame];
    Use(m.frame_colours);
    // The cells between the two corners: left 10 and right 20 leave 9. A window one column wide
    // gives -1, which the next line raises to 0.
    int width = m.right - m.left - 1;
    std::string horizontal(static_cast<std::size_t>(std::max(0, width)), static_cast<char>(f[4]));
    s_.WriteAt(m.top, m.left, std::string(1, static_cast<char>(f[0])) + horizontal + static_cast<char>(f[1]));
    s_.WriteAt(m.bottom, m.left, std::string(1, static_cast<char>(f[2])) + horizontal + static_cast<char>(f[3]));
    std::string vertical(1, static_cast<char>(f[5]));
    for (int r = m.top + 1; r < m.bottom; ++r) {
      s_.WriteAt(r, m.left, vertical);
      s_.WriteAt(r, m.right, vertical);
    }
  }

  void EntryCells(const MenuBlock& m, const MenuEntry& e, int* row, int* col) const {
    *row = m.top + e.row;
    *col = m.left + e.col;
  }

  void DrawEntry(int level, int entry) {
    const MenuBlock& m = block(level);
    const MenuEntry& e = m.entries[entry - 1];
    int row, col;
    EntryCells(m, e, &row, &col);
    char text[40];
    int n = e.length();
    // An underscore in the file stands for a blank on the screen.
    for (int k = 0; k < n; ++k) text[k] = e.text.c[k] == '_' ? ' ' : e.text.c[k];
    if (Disabled(level, entry)) {
      // A disabled entry gets one colour throughout, with no hot letter picked out.
      Use(m, Look::kDisabled);
      s_.WriteAt(row, col, std::string_view(text, static_cast<std::size_t>(n)));
      return;
    }
    Use(m, Look::kEntry);
    s_.WriteAt(row, col, std::string_view(text, static_cast<std::size_t>(n)));
    Use(m, Look::kHot);
    s_.Recolour(row, col + e.hot, row, col + e.hot);
  }

  void Highlight(int entry) {
    const MenuBlock& m = block(level_);
    const MenuEntry& e = m.entries[entry - 1];
    int row, col;
    EntryCells(m, e, &row, &col);
    Use(m, Look::kHighlight);
    // An entry of length 0 still gets one highlighted cell.
    s_.Recolour(row, col, row, col + std::max(1, e.length()) - 1);
    Use(m, Look::kHighlightHot);
    s_.Recolour(row, col + e.hot, row, col + e.hot);
    if (m.desc_width > 0) {
      Use(m, Look::kHighlight);
      // Blanked first, because a shorter description would leave the end of the previous one
      // behind.
      s_.WriteAt(m.desc_row, m.desc_col, std::string(static_cast<std::size_t>(m.desc_width), ' '));
      s_.WriteAt(m.desc_row, m.desc_col, e.description.trimmed(), m.desc_width);
    }
    s_.console().SetCursor(row, col);
    // Queued keys are about to move or choose, so a preview opened now would be wasted. At the
    // deepest level there is no room for another window.
    if (f_.header().preview == 1 && e.submenu > 0 && queue_.empty() && level_ < kMenuMaxLevels) {
      // Must precede Draw, which finds its menu through stack_.
      stack_[level_ + 1] = e.submenu;
      Draw(level_ + 1);
      preview_open_ = true;
    }
  }

  void Unhighlight(int entry) {
    // Has to happen before the entry is redrawn: the cells saved under the preview may include the
    // highlighted entry, and restoring them later would bring the highlight back.
    if (preview_open_) ClosePreview();
    DrawEntry(level_, entry);
    const MenuBlock& m = block(level_);
    if (m.desc_width > 0) {
      Use(m, Look::kEntry);
      s_.WriteAt(m.desc_row, m.desc_col, std::string(static_cast<std::size_t>(m.desc_width), ' '));
    }
  }

  void ClosePreview() {
    CloseTop();
    preview_open_ = false;
  }

  void CloseTop() {
    if (saved_.empty()) return;
    s_.console().Restore(saved_.back().description);
    s_.console().Restore(saved_.back().window);
    saved_.pop_back();
  }

  int EntryCount() const { return static_cast<int>(block(level_).entries.size()); }

  // The next (step 1) or previous (step -1) enabled entry, wrapping around.
  int Step(int from, int step) const {
    int n = EntryCount();
    for (int k = 1; k <= n; ++k) {
      // Adding n * k keeps the left side of % from going negative. With 3 entries, going back from
      // 1 gives (0 - 1 + 3) % 3 + 1 = 3. At k = n the search arrives back at from.
      int e = (from - 1 + step * k + n * k) % n + 1;
      if (!Disabled(level_, e)) return e;
    }
    return from;
  }

  // First enabled entry at or after from, else from the start; 0 if none.
  int FirstEnabled(int from) const {
    int n = EntryCount();
    for (int k = 0; k < n; ++k) {
      // With 4 entries and from 3 the order tried is 3, 4, 1, 2.
      int e = (from - 1 + k) % n + 1;
      if (!Disabled(level_, e)) return e;
    }
    return 0;
  }

  // The pointer goes onto the highlighted entry but stays free: a click
  // anywhere acts on what it is on (see ClickedAt), never on an entry the
  // position was pulled onto.
  void PlacePointer(int entry) {
    if (!s_.mouse().present) return;
    const MenuBlock& m = block(level_);
    const MenuEntry& h = m.entries[entry - 1];
    s_.MouseArea(m.left + h.col, m.top + h.row, term::kCols - 1, s_.console().rows() - 1, 0, 0);
  }

  // The enabled entry of an open level at a screen cell, or 0.
  int EntryAt(int level, int row, int col) const {
    const MenuBlock& m = block(level);
    for (int e = 1; e <= static_cast<int>(m.entries.size()); ++e) {
      const MenuEntry& en = m.entries[e - 1];
      int r = m.top + en.row, c = m.left + en.col;
      if (row == r && col >= c && col < c + std::max(1, en.length()) && !Disabled(level, e)) return e;
    }
    return 0;
  }

  // The highest level drawn (the preview counts).
  int TopDrawn() const { return preview_open_ ? level_ + 1 : level_; }

  // The entry drawn at a cell: the level whose window is uppermost there
  // and its enabled entry under the cell (entry 0 when none).
  Jump DrawnAt(int row, int col) const {
    for (int l = TopDrawn(); l >= 1; --l) {
      const MenuBlock& m = block(l);
      if (term::Rect{m.top, m.left, m.bottom, m.right}.contains(row, col)) return {l, EntryAt(l, row, col)};
    }
    return {};
  }

  // The enabled entry of the active level under the mouse pointer, or 0.
  int EntryAtPointer() const {
    const Jump at = DrawnAt(s_.mouse().row, s_.mouse().col);
    return at.level == level_ ? at.entry : 0;
  }

  // The next key; click_ tells whether it came from a mouse button.
  Key NextKey() {
    click_ = false;
    if (!queue_.empty()) {
      Key k = queue_.front();
      queue_.erase(queue_.begin());
      return k;
    }
    Key k = s_.GetKey();
    click_ = s_.last_key_was_click();
    return k;
  }

  void Move(int& h, int to) {
    // Pointer movement within the same entry stops here, which avoids repainting it and its
    // preview.
    if (to == h) return;
    Unhighlight(h);
    h = to;
    Highlight(h);
  }

  // The help page of the active level: each entry's code is the letters
  // chosen on the levels below it and its own hot letter.
  ui::MenuHelp Help() const {
    ui::MenuHelp help;
    std::string prefix;
    for (int l = 1; l < level_; ++l) prefix += selected_.c[l - 1];
    if (level_ > 1)
      for (const MenuEntry& e : block(level_ - 1).entries)
        if (e.hot_letter() == selected_.c[level_ - 2]) {
          help.menu = EntryName(e);
          break;
        }
    const MenuBlock& m = block(level_);
    for (int e = 1; e <= EntryCount(); ++e) {
      const MenuEntry& en = m.entries[e - 1];
      help.entries.push_back(
          {prefix + en.hot_letter(), std::string(en.description.trimmed()), !Disabled(level_, e)});
    }
    help.submenu = level_ >= 2;
    help.mouse = s_.mouse().present;
    return help;
  }

  static std::string EntryName(const MenuEntry& e) {
    std::string name(e.text.trimmed());
    std::replace(name.begin(), name.end(), '_', ' ');
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
  }

  // A left click: on an entry of the active level it chooses that entry; on
  // an entry of a level below, or of the preview, the menu goes there and
  // chooses it; anywhere else it does nothing. True when the level ends.
  bool Clicked(int& h, Choice* result) {
    const Jump at = DrawnAt(s_.mouse().row, s_.mouse().col);
    if (at.entry == 0) return false;
    if (at.level == level_) {
      Move(h, at.entry);
      const MenuEntry& e = block(level_).entries[h - 1];
      *result = {e.hot_letter(), e.submenu};
      return true;
    }
    jump_ = at;
    if (at.level < level_) {
      *result = {};  // leave the levels above it
      return true;
    }
    const MenuEntry& e = block(level_).entries[h - 1];  // into the preview
    *result = {e.hot_letter(), e.submenu};
    return true;
  }

  Choice Choose() {
    const MenuBlock& m = block(level_);
    int h = FirstEnabled(Remembered(level_));
    if (h == 0) return {};
    if (jump_.level != 0 && jump_.level < level_) return {};  // on the way down to a clicked entry
    Highlight(h);
    PlacePointer(h);
    Choice result;
    bool done = false;
    if (jump_.level == level_) {  // the level of a clicked entry
      Move(h, jump_.entry);
      jump_ = {};
      const MenuEntry& e = m.entries[h - 1];
      result = {e.hot_letter(), e.submenu};
      done = true;
    }
    while (!done) {
      Key k = NextKey();
      if (k.none()) {  // the pointer moved
        int e = EntryAtPointer();
        if (e != 0) Move(h, e);
      } else if (term::Is(k, keys::kEsc)) {
        result = {};
        done = true;
      } else if (term::Is(k, keys::kF1)) {
        ui::ShowMenuHelp(s_, Help());
      } else if (term::Is(k, keys::kEnter) && click_) {
        done = Clicked(h, &result);
      } else if (term::Is(k, keys::kEnter)) {
        const MenuEntry& e = m.entries[h - 1];
        result = {e.hot_letter(), e.submenu};
        done = true;
      } else if (term::Is(k, keys::kDown) || term::Is(k, keys::kRight)) {
        Move(h, Step(h, 1));
      } else if (term::Is(k, keys::kUp) || term::Is(k, keys::kLeft)) {
        Move(h, Step(h, -1));
      } else if ((term::Is(k, keys::kCtrlLeft) || term::Is(k, keys::kCtrlRight)) && level_ >= 2) {
        queue_ = {keys::kEsc, term::Is(k, keys::kCtrlLeft) ? keys::kLeft : keys::kRight, keys::kEnter};
      } else if (!k.extended() && k.ch >= 34 && k.ch <= 125) {
        char c = static_cast<char>(k.ch >= 'a' && k.ch <= 'z' ? k.ch - 32 : k.ch);
        for (int e = 1; e <= EntryCount(); ++e) {
          if (m.entries[e - 1].hot_letter() != c) continue;
          if (!Disabled(level_, e)) {
            Move(h, e);
            result = {c, m.entries[e - 1].submenu};
            done = true;
          }
          break;  // the first entry with the letter decides
        }
      }
    }
    Remembered(level_) = h;
    if (result.result < 0 || result.result == 0) {
      // Leaving or a leaf: the highlight goes with the window.
    }
    return result;
  }

  ui::Screen& s_;
  const MenuFile& f_;
  int set_;
  bool disabled_[kMenuMaxNumber + 1][kMenuMaxEntries + 1];
  int remembered_[kMenuMaxLevels + 2][kMenuMaxNumber + 1];
  int stack_[kMenuMaxLevels + 2] = {0, 1, 0, 0, 0, 0, 0};
  int level_ = 1;
  std::vector<Key> queue_;
  MenuCode selected_;
  bool click_ = false;
  Jump jump_;
  bool preview_open_ = false;
  // One item per window on the screen, the newest last, including a preview.
  std::vector<SavedLevel> saved_;
  ui::Colours colours_;
};

}  // namespace

int ParseDisabledList(std::string_view list, int (*pairs)[2], int max_pairs) {
  int numbers[2 * 60];
  int count = 0;
  std::size_t i = 0;
  while (i < list.size() && count < 2 * 60) {
    while (i < list.size() && (list[i] == ' ' || list[i] == ',')) ++i;
    if (i >= list.size() || list[i] < '0' || list[i] > '9') break;
    // The digit loop stops once v reaches 10000, so v stays below 100000 and cannot overflow.
    int v = 0;
    while (i < list.size() && list[i] >= '0' && list[i] <= '9' && v < 10000) v = v * 10 + (list[i++] - '0');
    numbers[count++] = v;
  }
  int n = 0;
  // A number without a partner is dropped: "2,1, 4" gives only the pair (2, 1).
  for (int k = 0; k + 1 < count && n < max_pairs; k += 2) {
    if (numbers[k] == 0 || numbers[k + 1] == 0) break;
    pairs[n][0] = numbers[k];
    pairs[n][1] = numbers[k + 1];
    ++n;
  }
  return n;
}

MenuCode ShowMenu(ui::Screen& screen, const MenuFile& file, int set, const MenuCode& current,
                  std::string_view disabled) {
  // The file header's settings outlast the call.
  const MenuFileHeader& h = file.header();
  screen.state().display_mode = h.display_mode;
  ui::Colours& msg = screen.state().message_scheme;
  // Merged into the scheme in force, so a component out of range in the header leaves the present
  // message colour.
  msg = Merge(msg, h.message);
  Menu menu(screen, file, set, disabled);
  return menu.Run(current);
}

}  // namespace sitcalc::ui
