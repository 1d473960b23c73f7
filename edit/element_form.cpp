/*
 * Runs a form on the screen by asking the handlers for a list of fields, whose pointers lead
 * straight into the caller's values, so an edit is in place as soon as the field is left. RunForm
 * draws everything, lets EditField edit one entry, and passes a change to the handler before it
 * redraws. It then fetches the list anew, because a changed value may switch other fields on or
 * off, and turns the exit code into the next index with Step or NextInRow. DecideAfterForm comes
 * after the loop and turns the check's verdict and the user's answer into store, repeat or leave.
 */
#include "edit/element_form.h"

#include <algorithm>
#include <cstring>

#include "model/format.h"
#include "ui/fields.h"
#include "ui/screen.h"
#include "ui/select_element.h"

namespace sitcalc::edit {

namespace {

constexpr int kFormScheme = 1;

// Position, width, decimals and the out-of-range behaviour travel through the screen's shared
// field settings, not as arguments, so they must be set before each value function is called.
void SetField(ui::Screen& s, const FormField& f) {
  ui::FieldSettings& fs = s.field();
  fs.field_row = static_cast<int16_t>(f.row);
  fs.field_col = static_cast<int16_t>(f.col);
  fs.field_width = static_cast<int16_t>(f.width);
  fs.field_decimals = static_cast<int16_t>(f.decimals);
  fs.confirm_out_of_range = f.confirm;
}

// Edits one field; returns its exit code.
int EditField(ui::Screen& s, Network& net, const FormField& f, bool* changed) {
  SetField(s, f);
  int code = ui::kExitNextField;
  *changed = false;
  switch (f.kind) {
    case FormField::Kind::kReal:
      code = ui::RealField(s, f.label_width, *f.real, f.lo, f.hi);
      break;
    case FormField::Kind::kInteger:
      code = ui::IntegerField(s, f.label_width, *f.integer, f.ilo, f.ihi);
      break;
    case FormField::Kind::kOption: {
      int16_t colour = 0;
      // Scratch space for the label while the option is edited; the result is the position in
      // *f.option.
      std::string label(static_cast<std::size_t>(f.width), ' ');
      code = ui::OptionField(s, f.label_width, colour, std::span<char>(label.data(), label.size()),
                             *f.option, f.options);
      break;
    }
    case FormField::Kind::kName: {
      // Kept for the comparison at the end: a name typed again unchanged does not count as a
      // change, so the handler is not run for it.
      const Name9 old = *f.name;
      for (;;) {
        SetField(s, f);
        code = ui::TextField(s, f.label_width, std::span<char>(f.name->c, Name9::size()));
        if (f.select == 0) break;
        int16_t index = 0;
        bool in_service = false;
        // The forms are worked with the keys and the pointer is hidden; F4
        // must still open the list, and the choice moves on to the next
        // field as it does without a mouse.
        const bool keyed_list = s.field().exit_code == ui::kExitF4 && !s.field().changed &&
                                s.mouse().present && !s.mouse().shown;
        if (keyed_list) s.ShowPointer(true);
        const int r = ui::SelectElement(s, net, f.select, old, true, *f.name, index, in_service);
        if (keyed_list) {
          s.ShowPointer(false);
          if (s.field().exit_code == ui::kExitPrevField) s.field().exit_code = ui::kExitNextField;
        }
        // The selection may have altered the exit code, so it is read again here instead of using
        // what TextField returned.
        code = s.field().exit_code;
        if (r != ui::kSelectRetry) break;
      }
      *changed = !(old == *f.name);
      return code;
    }
    case FormField::Kind::kText: {
      const std::string old(f.text, static_cast<std::size_t>(f.width));
      code = ui::TextField(s, f.label_width, std::span<char>(f.text, static_cast<std::size_t>(f.width)));
      *changed = old != std::string(f.text, static_cast<std::size_t>(f.width));
      return code;
    }
    case FormField::Kind::kShown:
      return ui::kExitNextField;
  }
  *changed = s.field().changed;
  return code;
}

// Moving down gives the first active field of a later row. Moving up finds the nearest active row
// above and goes back to its start: with active fields in rows 3, 3, 4, 5, 5 and at = 4, the row
// above is 4, and meeting row 3 at index 1 returns 2. Without such a row the position stays. The
// list has to be ordered by row.
int NextInRow(const std::vector<FormField>& v, int at, int direction) {
  const int row = v[static_cast<std::size_t>(at)].row;
  const int n = static_cast<int>(v.size());
  if (direction > 0) {
    for (int i = at + 1; i < n; ++i)
      if (v[static_cast<std::size_t>(i)].active && v[static_cast<std::size_t>(i)].row > row) return i;
    return at;
  }
  int target_row = -1;
  for (int i = at - 1; i >= 0; --i) {
    const FormField& f = v[static_cast<std::size_t>(i)];
    if (!f.active || f.row >= row) continue;
    if (target_row < 0) target_row = f.row;
    // Index i + 1 may be an inactive field; RunForm then steps forward to the next active one.
    if (f.row < target_row) return i + 1;
    if (i == 0) return 0;
  }
  if (target_row < 0) return at;
  for (int i = 0; i < n; ++i)
    if (v[static_cast<std::size_t>(i)].active && v[static_cast<std::size_t>(i)].row == target_row) return i;
  return at;
}

// Starting from at = -1 with direction 1 finds the first active field of the form; -1 as the
// result means there is none in that direction.
int Step(const std::vector<FormField>& v, int at, int direction) {
  const int n = static_cast<int>(v.size());
  for (int i = at + direction; i >= 0 && i < n; i += direction)
    if (v[static_cast<std::size_t>(i)].active) return i;
  return -1;
}

}  // namespace

// Each item is two colour digits and then the label. For "15VYP;14ZAP" and position 2 the first
// pass drops "15VYP;", and the second gives colour 1 * 10 + 4 = 14 and the label "ZAP". An item
// shorter than two characters gives colour 0.
std::string OptionLabel(const char* options, int position, int* colour) {
  std::string_view rest(options ? options : "");
  for (int p = 1; !rest.empty(); ++p) {
    const std::size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    if (p == position) {
      if (colour != nullptr) *colour = item.size() >= 2 ? (item[0] - '0') * 10 + (item[1] - '0') : 0;
      return std::string(item.size() > 2 ? item.substr(2) : std::string_view());
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (colour != nullptr) *colour = 0;
  return "";
}

void DrawFormValue(ui::Screen& s, const FormField& f) {
  char buf[32];
  // Keeps the formatted number within buf, whatever width the field asks for.
  const int w = std::clamp(f.width, 1, 30);
  s.SetScheme(kFormScheme);
  switch (f.kind) {
    case FormField::Kind::kReal:
    case FormField::Kind::kShown:
      FormatFixed(buf, w, f.decimals, *f.real);
      s.WriteAt(f.row, f.col, std::string_view(buf, static_cast<std::size_t>(w)));
      break;
    case FormField::Kind::kInteger:
      FormatInt(buf, w, *f.integer);
      s.WriteAt(f.row, f.col, std::string_view(buf, static_cast<std::size_t>(w)));
      break;
    case FormField::Kind::kOption: {
      int colour = 0;
      std::string label = OptionLabel(f.options, *f.option, &colour);
      // Padding to the full width wipes out the rest of a longer label drawn there before.
      label.resize(static_cast<std::size_t>(w), ' ');
      if (colour >= 1 && colour <= 16) s.SetScheme(colour);
      s.WriteAt(f.row, f.col, label);
      s.SetScheme(kFormScheme);
      break;
    }
    case FormField::Kind::kName:
      s.WriteAt(f.row, f.col, f.name->view());
      break;
    case FormField::Kind::kText:
      s.WriteAt(f.row, f.col, std::string_view(f.text, static_cast<std::size_t>(w)));
      break;
  }
}

void DrawForm(ui::Screen& s, const FormHandlers& h) {
  s.SetScheme(kFormScheme);
  h.draw();
  for (const FormField& f : h.fields()) DrawFormValue(s, f);
}

void RunForm(ui::Screen& s, Network& net, const FormHandlers& h) {
  DrawForm(s, h);
  std::vector<FormField> v = h.fields();
  int at = Step(v, -1, 1);
  while (at >= 0) {
    // A copy, so the handler's argument does not depend on the list v.
    const FormField f = v[static_cast<std::size_t>(at)];
    bool changed = false;
    const int code = EditField(s, net, f, &changed);
    bool again = false;
    if (changed) {
      again = h.changed(f);
      DrawForm(s, h);
    }
    // Repeats the same field with the old list; the exit code is dropped, so even a finishing key
    // does not end the form here.
    if (again) continue;
    v = h.fields();
    // The new list may be shorter than the one the index was taken from.
    at = std::min(at, static_cast<int>(v.size()) - 1);
    switch (code) {
      case ui::kExitFinish: return;
      case ui::kExitNone: break;  // an option changed: stay on it
      case ui::kExitPrevField: {
        const int p = Step(v, at, -1);
        if (p >= 0) at = p;
        break;
      }
      case ui::kExitPrevRow: at = NextInRow(v, at, -1); break;
      case ui::kExitNextRow: at = NextInRow(v, at, 1); break;
      default: {
        const int n = Step(v, at, 1);
        if (n < 0) return;  // Enter on the last field
        at = n;
        break;
      }
    }
    // The change may have made the current field inactive, or a row move may have landed on an
    // inactive one. With no active field further on, the form ends.
    if (!v[static_cast<std::size_t>(at)].active) {
      const int n = Step(v, at, 1);
      if (n < 0) return;
      at = n;
    }
  }
}

char AskToStore(ui::Screen& s) { return s.ChoicePrompt("provest funkci Ano/Ne/Opakovat", "ANO"); }

void ShowBox(ui::Screen& s, const std::string& text) { s.MessageBox(text); }

void ShowFormHeading(ui::Screen& s, int rows, std::string_view text, const Name9& name) {
  const ui::ScreenState& st = s.state();
  // With rows = 5 and the heading in row 2 the last cleared row is 6; 0 clears down to the row
  // above the message line.
  const int last = rows > 0 ? kFormHeadingRow + rows - 1 : st.message_row - 1;
  s.ClearRegion(1, kFormHeadingRow, 0, last, st.right_col);
  s.SetScheme(1);
  s.WriteAt(kFormHeadingRow, 0, std::string(text) + name.str());
}

AfterForm DecideAfterForm(ui::Screen& s, const Verdict& v, EditMode mode) {
  // Warnings come first and are shown in entry mode too; they do not stop the store.
  for (const std::string& w : v.warnings) ShowBox(s, w);
  if (!v.ok()) {
    ShowBox(s, v.refusal);
    return AfterForm::kLeave;
  }
  const char answer = mode == EditMode::kEntry ? 'A' : AskToStore(s);
  if (answer == 'O') return AfterForm::kAgain;
  // Any answer other than 'A' or 'O' leaves without storing.
  return answer == 'A' ? AfterForm::kStore : AfterForm::kLeave;
}

}  // namespace sitcalc::edit
