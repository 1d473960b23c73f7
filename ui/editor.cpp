// The in-place field editor behind EditText and EditNumber.
//
// The field keeps its length: inserting pushes the last character out,
// deleting pulls the rest left and lets a blank in at the end. The cursor
// stays on a character of the field (0 .. n-1); moving past either end
// ends the editing with that key.
//
//   printable       overwrite / insert (Ins toggles; starts in overwrite)
//   Left, Right     one character; beyond the ends: return the key
//   Home, End       first character; after the last non-blank one
//   Tab, Shift+Tab  10 right (not past the text), 10 left
//   Ctrl+Left/Right previous / next word (separators blank, '.', '\')
//   Del, Backspace  delete under / before the cursor
//   Ctrl+Backspace  delete everything before the cursor
//   Ctrl+T          delete to the next separator
//   Ctrl+Q Y        delete to the end of the field
//   Ctrl+Y          clear the field
//   Enter, Esc, Up, Down, Ctrl+Home, Ctrl+End, F4   end, returned in key
//
// In the type-over style the first key decides: a printable one replaces
// the whole content (a value or a proposal is typed anew, never mixed with
// the old tail); any other key keeps the content for editing.

#include <algorithm>
#include <string_view>

#include "ui/screen.h"

namespace sitcalc::ui {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '.' || c == '\\'; }

bool EndsEditing(Key k) {
  return k == keys::kEnter || k == keys::kEsc || k == keys::kUp || k == keys::kDown ||
         k == keys::kCtrlHome || k == keys::kCtrlEnd || k == keys::kF4;
}

bool NumberChar(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '+' || c == '-' || c == 'E' ||
         c == 'e';
}

class FieldEditor {
 public:
  explicit FieldEditor(std::span<char> f) : f_(f), n_(static_cast<int>(f.size())) {}

  int pos() const { return pos_; }
  bool insert() const { return insert_; }
  void ToggleInsert() { insert_ = !insert_; }

  // Position after the last non-blank character, the last position when
  // the field is full.
  int AfterText() const {
    int e = n_;
    while (e > 0 && f_[e - 1] == ' ') --e;
    return std::min(e, n_ - 1);
  }

  void Type(char c) {
    if (insert_) {
      for (int i = n_ - 1; i > pos_; --i) f_[i] = f_[i - 1];
    }
    f_[pos_] = c;
    if (pos_ < n_ - 1) ++pos_;
  }
  // Removes count characters from at, pulling the rest left.
  void Remove(int at, int count) {
    if (count <= 0 || at < 0 || at >= n_) return;
    count = std::min(count, n_ - at);
    for (int i = at; i < n_; ++i) f_[i] = (i + count < n_) ? f_[i + count] : ' ';
  }
  bool Left() {
    if (pos_ == 0) return false;
    --pos_;
    return true;
  }
  bool Right() {
    if (pos_ >= n_ - 1) return false;
    ++pos_;
    return true;
  }
  void Home() { pos_ = 0; }
  void End() { pos_ = AfterText(); }
  void Tab() { pos_ = std::max(pos_, std::min(pos_ + 10, AfterText())); }
  void BackTab() { pos_ = std::max(pos_ - 10, 0); }
  void PrevWord() {
    int p = pos_;
    while (p > 0 && IsSeparator(f_[p - 1])) --p;
    while (p > 0 && !IsSeparator(f_[p - 1])) --p;
    pos_ = p;
  }
  void NextWord() {
    int p = pos_;
    while (p < n_ && !IsSeparator(f_[p])) ++p;
    while (p < n_ && IsSeparator(f_[p])) ++p;
    pos_ = std::min(p, n_ - 1);
  }
  void Delete() { Remove(pos_, 1); }
  void Backspace() {
    if (pos_ == 0) return;
    --pos_;
    Remove(pos_, 1);
  }
  void DeleteBefore() {
    Remove(0, pos_);
    pos_ = 0;
  }
  void DeleteWord() {
    int k = 0;
    while (pos_ + k < n_ && !IsSeparator(f_[pos_ + k])) ++k;
    Remove(pos_, k == 0 ? 1 : k);
  }
  void DeleteToEnd() {
    for (int i = pos_; i < n_; ++i) f_[i] = ' ';
  }
  void Clear() {
    for (char& c : f_) c = ' ';
    pos_ = 0;
  }

 private:
  std::span<char> f_;
  int n_;
  int pos_ = 0;
  bool insert_ = false;
};

}  // namespace

EditResult Screen::EditText(int row, int col, std::span<char> field) {
  return Edit(row, col, field, EditStyle{});
}

EditResult Screen::EditNumber(int row, int col, std::span<char> field) {
  return Edit(row, col, field, EditStyle{.numeric = true});
}

EditResult Screen::Edit(int row, int col, std::span<char> field, EditStyle style) {
  EditResult r;
  if (field.empty()) {
    r.key = GetKey();
    return r;
  }
  const uint8_t before = con_.at(row, col).attr;
  const uint8_t editing = MessageAttr(1);
  FieldEditor ed(field);
  auto show = [&](uint8_t a) {
    con_.PutRun(row, col, std::string_view(field.data(), field.size()), a);
  };
  bool quote_pending = false;  // Ctrl+Q seen, waiting for Y
  bool untouched = true;       // no key yet
  for (;;) {
    show(editing);
    con_.SetCursor(row, col + ed.pos());
    con_.SetCursorShape(ed.insert() ? term::CursorShape::kBlock : term::CursorShape::kLine);
    Key k = GetKey();
    if (k.none()) {  // the pointer moved
      if (untouched && style.yield_to_pointer) {
        r.key = k;
        break;
      }
      continue;
    }
    const bool first_key = untouched;
    untouched = false;
    if (quote_pending) {
      quote_pending = false;
      if (k.ch == 'Y' || k.ch == 'y') {
        ed.DeleteToEnd();
        r.changed = true;
        continue;
      }
    }
    if (EndsEditing(k)) {
      r.key = k;
      break;
    }
    if (k == keys::kLeft) {
      if (!ed.Left()) {
        r.key = k;
        break;
      }
    } else if (k == keys::kRight) {
      if (!ed.Right()) {
        r.key = k;
        break;
      }
    } else if (k == keys::kHome) {
      ed.Home();
    } else if (k == keys::kEnd) {
      ed.End();
    } else if (k == keys::kTab) {
      ed.Tab();
    } else if (k == keys::kShiftTab) {
      ed.BackTab();
    } else if (k == keys::kCtrlLeft) {
      ed.PrevWord();
    } else if (k == keys::kCtrlRight) {
      ed.NextWord();
    } else if (k == keys::kIns) {
      ed.ToggleInsert();
    } else if (k == keys::kDel) {
      ed.Delete();
      r.changed = true;
    } else if (k == keys::kBackspace) {
      ed.Backspace();
      r.changed = true;
    } else if (k == keys::kCtrlBackspace) {
      ed.DeleteBefore();
      r.changed = true;
    } else if (k.ch == keys::kCtrlT.ch) {
      ed.DeleteWord();
      r.changed = true;
    } else if (k.ch == keys::kCtrlY.ch) {
      ed.Clear();
      r.changed = true;
    } else if (k.ch == keys::kCtrlQ.ch) {
      quote_pending = true;
    } else if (k.ch >= 32 && k.ch <= 126) {
      char c = static_cast<char>(k.ch);
      if (style.numeric) {
        if (!NumberChar(c)) {
          untouched = first_key;  // ignored: it decides nothing
          continue;
        }
        if (c == 'E') c = 'e';
      }
      if (first_key && style.type_over) ed.Clear();
      ed.Type(c);
      r.changed = true;
    }
  }
  show(before);
  return r;
}

}  // namespace sitcalc::ui
