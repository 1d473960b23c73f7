#include "ui/fields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/fixed_text.h"
#include "model/format.h"

namespace sitcalc::ui {

namespace {

// The characters the screen shows at (row, col).
std::string ReadScreen(Screen& s, int row, int col, int n) {
  // A negative width counts as 0; converted to size_t directly it would ask for a huge string.
  std::string t(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
  s.console().ReadRun(row, col, t.data(), static_cast<int>(t.size()));
  return t;
}

// The text of a number in the buffer: without the blanks around it; false
// when blanks stand inside it ("30 27.5" is not 3027.5, it is two numbers
// run together).
bool NumberText(std::string_view text, std::string* t) {
  // "   27.5" gives "27.5"; an all-blank buffer gives an empty text and still counts as success,
  // which the readers turn into 0.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    t->clear();
    return true;
  }
  const std::string_view number = WithoutTrailingBlanks(text.substr(first));
  if (number.find(' ') != std::string_view::npos) return false;
  t->assign(number);
  return true;
}

// The number the buffer holds; an empty text reads as 0, as a formatted
// read does. False when it is not a number.
bool ReadReal(std::string_view text, double* v) {
  std::string t;
  if (!NumberText(text, &t)) return false;
  if (t.empty()) {
    *v = 0;
    return true;
  }
  // strtod would also accept "inf", "nan" and hexadecimal text, so the characters are limited
  // first.
  if (t.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(t.c_str(), &end);
  // The end pointer catches text that only begins as a number: for "1+2" strtod stops after the
  // "1". errno is cleared before the call because strtod sets it only on a range error.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d)) return false;
  if (std::fabs(d) > 3.4e38) return false;  // beyond a single-precision value
  *v = d;
  return true;
}

bool ReadInteger(std::string_view text, long* v) {
  std::string t;
  if (!NumberText(text, &t)) return false;
  if (t.empty()) {
    *v = 0;
    return true;
  }
  if (t.find_first_not_of("0123456789+-") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size() || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  *v = n;
  return true;
}

// Message-line colours without intensity and blink: how an accepted value
// is shown.
uint8_t AcceptedAttr(const Screen& s) {
  // Works on a copy, so the screen's own message colours stay as they are.
  Colours c = s.state().message_scheme;
  c.intensity = 0;
  c.blink = 0;
  return AttributeOf(c, s.state().monochrome);
}

bool PointerActive(Screen& s) { return s.mouse().present && s.mouse().shown; }

// The field's mouse area: its label and the field itself.
term::Rect FieldArea(const FieldSettings& f, int label_width, int width) {
  // Both column bounds are inclusive, hence the -1: a field at column 15, 6 wide, with a label
  // width of 4 covers columns 11 to 20.
  return term::Rect{f.field_row, f.field_col - label_width, f.field_row, f.field_col + width - 1};
}

// Edits buf at the field, typed over from its first key. When the pointer
// moves before that key, the field waits in the highlighting of its area:
// a click inside or a key from the keyboard edits on, a click outside ends
// the editing as its key (the buffer as it was).
EditResult EditAtField(Screen& s, int label_width, std::span<char> buf, bool numeric) {
  const FieldSettings& f = s.field();
  const term::Rect area = FieldArea(f, label_width, static_cast<int>(buf.size()));
  for (;;) {
    // Built anew on each pass, since the pointer may have been shown or hidden meanwhile. Editing
    // gives way to the pointer only while it is shown.
    const EditStyle style{.numeric = numeric, .type_over = true, .yield_to_pointer = PointerActive(s)};
    EditResult r = s.Edit(f.field_row, f.field_col, buf, style);
    // An empty key means that editing yielded to a pointer movement; any real key ends the edit.
    if (!r.key.none()) return r;
    Key k;
    if (!HighlightField(s, area.top, area.left, area.right, &k)) return EditResult{k, false};
  }
}

enum class OutOfRange { kTaken, kRefused, kLeft };

// The out-of-range question or message: the value is taken (A to "prevzit
// Ne/Ano"), refused (typed again), or the user left with Esc.
OutOfRange AskOutOfRange(Screen& s, const std::string& limits) {
  std::string text = "hodnota mimo meze <" + limits + ">;";
  if (s.field().confirm_out_of_range) {
    const char answer = s.ChoicePrompt(text + "prevzit Ne/Ano", "NA", keys::kEsc);
    return answer == 'A' ? OutOfRange::kTaken : answer == 'N' ? OutOfRange::kRefused : OutOfRange::kLeft;
  }
  char pause[1] = {' '};
  const EditResult r = s.MessageLine(text + "zadejte novou hodnotu", 0, pause);
  return r.key == keys::kEsc ? OutOfRange::kLeft : OutOfRange::kRefused;
}

// Steps 1-8 of a numeric field; `check` reads the buffer and tests the
// limits (returns 0 not a number, 1 accepted, 2 out of range with the
// limits text), `store` writes the accepted value back into the buffer.
// An out-of-range message stays while the value is typed again and goes
// once a value is taken. Esc leaves the field: with a value that can be
// taken it is taken; otherwise (not a number, out of range, Esc at the
// out-of-range message or question) the value stays as it was, shown as
// before, and the field ends with Esc unchanged.
template <typename Check, typename Store>
int NumericField(Screen& s, int label_width, Check check, Store store) {
  FieldSettings& f = s.field();
  const int width = f.field_width;
  f.changed = false;
  const term::SavedCells shown =
      s.console().Save(term::Rect{f.field_row, f.field_col, f.field_row, f.field_col + width - 1});
  std::string buf = ReadScreen(s, f.field_row, f.field_col, width);
  bool error = false;
  bool message_shown = false;
  Key key;
  auto leave_unchanged = [&] {
    s.console().Restore(shown);
    f.changed = false;
    key = keys::kEsc;
  };
  for (;;) {
    EditResult r = EditAtField(s, label_width, std::span<char>(buf.data(), buf.size()), true);
    key = r.key;
    if (r.changed) f.changed = true;
    if (!r.changed && !error) break;
    std::string limits;
    const int verdict = check(buf, &limits);
    if (verdict != 1 && key == keys::kEsc) {
      leave_unchanged();
      break;
    }
    if (verdict == 0) {
      error = true;
      continue;
    }
    if (verdict == 2) {
      if (!f.confirm_out_of_range) message_shown = true;
      const OutOfRange answer = AskOutOfRange(s, limits);
      if (answer == OutOfRange::kLeft) {
        leave_unchanged();
        break;
      }
      if (answer == OutOfRange::kRefused) {
        error = true;
        continue;
      }
    }
    store(buf);
    s.console().PutRun(f.field_row, f.field_col, buf, AcceptedAttr(s));
    break;
  }
  if (message_shown) s.ClearMessageLine();
  f.exit_code = static_cast<int16_t>(ExitCodeOf(key, FieldKind::kNumeric));
  return f.exit_code;
}

// The label is a view into the options text, which must outlive the list.
struct Option {
  int code;
  std::string_view label;
};

// "01ANO;02NE" gives code 1 with "ANO" and code 2 with "NE". Items shorter than the two code
// characters are dropped and take no number in the list; a non-digit in the code counts as 0.
std::vector<Option> SplitOptions(std::string_view text) {
  std::vector<Option> out;
  while (!text.empty()) {
    std::size_t semi = text.find(';');
    std::string_view item = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    // Only the last item loses its trailing blanks, as the text may be padded at its end; earlier
    // labels keep theirs.
    if (semi == std::string_view::npos) item = WithoutTrailingBlanks(item);
    if (item.size() < 2) continue;
    int code = 0;
    for (char c : item.substr(0, 2)) code = code * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
    out.push_back(Option{code, item.substr(2)});
  }
  return out;
}

}  // namespace

// The kind only adds keys to the common set: F4 gives 6 in a text field but 0 in the others.
int ExitCodeOf(Key k, FieldKind kind) {
  if (k == keys::kUp) return kExitPrevRow;
  if (k == keys::kDown) return kExitNextRow;
  if (k == keys::kLeft || k == keys::kCtrlHome) return kExitPrevField;
  if (k == keys::kRight || k == keys::kCtrlEnd || k == keys::kEnter) return kExitNextField;
  if (k == keys::kEsc) return kExitFinish;
  if (kind == FieldKind::kNumeric && k == keys::kHome) return kExitPrevField;
  if (kind == FieldKind::kNumeric && k == keys::kEnd) return kExitNextField;
  if (kind == FieldKind::kText && k == keys::kF4) return kExitF4;
  return kExitNone;
}

// lit records whether background 5 is on the screen, so the area is repainted only when the
// pointer crosses its edge. The key is written only when the result is false.
bool HighlightField(Screen& s, int row, int left, int right, Key* key) {
  const term::Rect area{row, left, row, right};
  bool lit = false;
  for (;;) {
    bool inside = area.contains(s.mouse().row, s.mouse().col);
    if (inside != lit) {
      s.console().SetBackground(area, inside ? 5 : 1);
      lit = inside;
    }
    Key k = s.GetKey();
    if (k.none()) continue;
    if (lit) s.console().SetBackground(area, 1);
    if (!s.last_key_was_click()) {
      s.PutBackKey(k);  // typed for the field
      return true;
    }
    // A click inside is used up here and not put back, otherwise the field would read it as an
    // Enter and end.
    if (k == keys::kEnter && area.contains(s.mouse().row, s.mouse().col)) return true;
    *key = k;
    return false;
  }
}

// The check leaves its number in read for the store to use, which works because NumericField calls
// store only after a check of the same text.
int RealField(Screen& s, int label_width, float& value, float lower, float upper) {
  double read = 0;
  auto check = [&](const std::string& buf, std::string* limits) {
    if (!ReadReal(buf, &read)) return 0;
    // Compared as the single-precision value it is stored as: the limits
    // are such values, so a limit typed as written is within them.
    const float v = static_cast<float>(read);
    // Typed "0.1" is slightly below 0.1f when held as a double, so without the cast a lower limit
    // of 0.1f would refuse it.
    if (v >= lower && v <= upper) return 1;
    FormattedLines l = Format("(F12.3,';',F12.3)", {lower, upper});
    *limits = std::string(l.line(0));
    return 2;
  };
  // The variable keeps the precision typed while the screen shows field_decimals places: 1.2346
  // with three decimals is stored as typed but shown as 1.235.
  auto store = [&](std::string& buf) {
    value = static_cast<float>(read);
    const FieldSettings& f = s.field();
    FormatFixed(buf.data(), static_cast<int>(buf.size()), f.field_decimals, value);
  };
  return NumericField(s, label_width, check, store);
}

int IntegerField(Screen& s, int label_width, int16_t& value, int16_t lower, int16_t upper) {
  int32_t wide = value;
  const int code = IntegerField(s, label_width, wide, lower, upper);
  value = static_cast<int16_t>(wide);
  return code;
}

int IntegerField(Screen& s, int label_width, int32_t& value, int lower, int upper) {
  long read = 0;
  auto check = [&](const std::string& buf, std::string* limits) {
    if (!ReadInteger(buf, &read)) return 0;
    if (read >= lower && read <= upper) return 1;
    FormattedLines l = Format("(I6,';',I6)", {lower, upper});
    *limits = std::string(l.line(0));
    return 2;
  };
  auto store = [&](std::string& buf) {
    value = static_cast<int32_t>(read);
    FormatInt(buf.data(), static_cast<int>(buf.size()), value);
  };
  return NumericField(s, label_width, check, store);
}

int LetterField(Screen& s, char& answer, int mode, std::string_view letters,
                std::string_view question) {
  FieldSettings& f = s.field();
  term::Console& con = s.console();
  const int row = f.field_row;
  const int p = static_cast<int>(WithoutTrailingBlanks(question).size());
  const int g = static_cast<int>(WithoutTrailingBlanks(letters).size());
  letters = letters.substr(0, static_cast<std::size_t>(g));
  const int letters_col = f.field_col + p + 2;
  const int answer_col = f.field_col + p + g + 6;
  const uint8_t plain = AcceptedAttr(s);
  if (mode == 0) {
    std::string line(question.substr(0, static_cast<std::size_t>(p)));
    line += " [";
    line += letters;
    line += "] : ";
    line += answer;
    con.PutRun(row, f.field_col, line, plain);
    f.exit_code = kExitNone;
    return f.exit_code;
  }
  if (g == 0) {
    f.exit_code = kExitNone;
    return f.exit_code;
  }
  char current = static_cast<char>(con.at(row, answer_col).ch);
  if (letters.find(current) == std::string_view::npos) current = letters[0];
  // The pointer is shown but not pulled onto the letters: it picks a letter
  // only when it is on one.
  s.ShowPointer(true);
  auto letter_under_pointer = [&]() -> char {
    int c = s.mouse().col - letters_col;
    if (s.mouse().row != row || c < 0 || c >= g) return 0;
    return letters[static_cast<std::size_t>(c)];
  };
  const term::CursorShape shape = con.cursor_shape();
  Key key;
  for (;;) {
    con.PutRun(row, letters_col, letters, s.MessageAttr(1));
    con.PutRun(row, answer_col, std::string_view(&current, 1), plain);
    con.SetCursor(row, answer_col);
    con.SetCursorShape(term::CursorShape::kBlock);
    key = s.GetKey();
    if (key.none()) {
      if (char c = letter_under_pointer()) current = c;
      continue;
    }
    if (key == keys::kEnter && s.last_key_was_click()) {
      if (char c = letter_under_pointer()) current = c;
      break;
    }
    if (key == keys::kEnter || key == keys::kEsc || key == keys::kUp || key == keys::kDown ||
        key == keys::kLeft || key == keys::kRight)
      break;
    if (key.ch >= 33 && key.ch <= 126) {
      char c = static_cast<char>(key.ch);
      c = AsciiUpper(c);
      if (letters.find(c) != std::string_view::npos) {
        current = c;
        key = keys::kEnter;
        break;
      }
    }
  }
  answer = current;
  char shown[2] = {current, ' '};
  con.PutRun(row, answer_col, std::string_view(shown, 2), plain);
  con.PutRun(row, letters_col, letters, plain);
  con.SetCursorShape(shape);
  f.exit_code = static_cast<int16_t>(ExitCodeOf(key, FieldKind::kOther));
  return f.exit_code;
}

int OptionField(Screen& s, int label_width, int16_t& code, std::span<char> target, int16_t& index,
                std::string_view options) {
  FieldSettings& f = s.field();
  term::Console& con = s.console();
  const int width = f.field_width;
  const std::vector<Option> opts = SplitOptions(options);
  f.changed = false;

  std::string shown = ReadScreen(s, f.field_row, f.field_col, width);
  // At most the first 15 characters on the screen are compared, with the whole label; the first
  // match sets the index.
  std::string_view key_text = WithoutTrailingBlanks(std::string_view(shown).substr(0, std::min<std::size_t>(15, shown.size())));
  for (std::size_t i = 0; i < opts.size(); ++i)
    if (WithoutTrailingBlanks(opts[i].label) == key_text) {
      index = static_cast<int16_t>(i + 1);
      break;
    }
  const int marker_col = f.field_col + width;
  const term::Cell under_marker = con.at(f.field_row, marker_col);
  // Decided once, so that the cell is restored exactly when it was overwritten, even if the
  // pointer's state changes during the wait.
  const bool marker = !PointerActive(s);
  if (marker) con.Put(f.field_row, marker_col, term::Cell{'>', 30});
  auto remove_marker = [&] {
    if (marker) con.Put(f.field_row, marker_col, under_marker);
  };
  con.SetCursor(f.field_row, f.field_col);
  const term::Rect area = FieldArea(f, label_width, width);
  for (;;) {
    Key k = s.GetKey();
    if (k.none()) {  // the pointer moved: the field waits in its highlighting
      if (!PointerActive(s)) continue;
      Key out;
      // True means wait on: a typed key was put back and is read by the next GetKey, while a click
      // inside is used up without stepping to the next option.
      if (HighlightField(s, area.top, area.left, area.right, &out)) continue;
      remove_marker();
      f.exit_code = static_cast<int16_t>(ExitCodeOf(out, FieldKind::kOther));
      return f.exit_code;
    }
    bool next = k == keys::kSpace || k == keys::kIns ||
                (k == keys::kEnter && s.last_key_was_click());
    if (next && !opts.empty()) {
      // With three options, index 2 goes to 3, while 3 and anything outside 1 to 3, such as 0 or
      // 7, go to 1.
      int i = (index >= 1 && index < static_cast<int>(opts.size())) ? index + 1 : 1;
      if (index < 1 || index > static_cast<int>(opts.size())) i = 1;
      const Option& o = opts[static_cast<std::size_t>(i - 1)];
      index = static_cast<int16_t>(i);
      code = static_cast<int16_t>(o.code);
      for (std::size_t j = 0; j < target.size(); ++j) target[j] = j < o.label.size() ? o.label[j] : ' ';
      std::string text(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
      for (std::size_t j = 0; j < text.size() && j < o.label.size(); ++j) text[j] = o.label[j];
      // The attribute is taken from the field's first cell, so the new label keeps the colours
      // shown there.
      con.PutRun(f.field_row, f.field_col, text, con.at(f.field_row, f.field_col).attr);
      f.changed = true;
      remove_marker();
      f.exit_code = kExitNone;
      // Each call makes one step; a caller that calls again continues from the label now on the
      // screen.
      return f.exit_code;
    }
    if (k == keys::kEsc || k == keys::kLeft || k == keys::kCtrlHome || k == keys::kUp ||
        k == keys::kDown || k == keys::kRight || k == keys::kCtrlEnd || k == keys::kEnter) {
      remove_marker();
      f.exit_code = static_cast<int16_t>(ExitCodeOf(k, FieldKind::kOther));
      return f.exit_code;
    }
  }
}

int TextField(Screen& s, int label_width, std::span<char> text) {
  FieldSettings& f = s.field();
  const int width = static_cast<int>(text.size());
  // Whatever text held on entry is overwritten by the screen's characters. Its size, not
  // field_width, sets the width.
  s.console().ReadRun(f.field_row, f.field_col, text.data(), width);
  EditResult r = EditAtField(s, label_width, text, false);
  f.changed = r.changed;
  f.exit_code = static_cast<int16_t>(ExitCodeOf(r.key, FieldKind::kText));
  return f.exit_code;
}

}  // namespace sitcalc::ui
