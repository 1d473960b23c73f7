#include "edit/switching_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/message.h"
#include "ui/fields.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

constexpr int kLabelCol = 2;
constexpr int kFieldCol = 26;
// Off comes first, so the 1-based choice index is the bit plus one.
constexpr std::string_view kEndChoices = "15VYP;14ZAP";

struct Option {
  int scheme;
  std::string label;
};

// Splits a choice list into scheme numbers and labels: "15VYP;14ZAP" gives {15, "VYP"} and {14,
// "ZAP"}. Items must begin with two digits. The position in the result serves as the state code,
// so the order has to be kept.
std::vector<Option> Options(std::string_view text) {
  std::vector<Option> out;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view item = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    // An item needs the two digits and at least one letter; a shorter one is dropped, which moves
    // later items down by one.
    if (item.size() < 3) continue;
    out.push_back({(item[0] - '0') * 10 + (item[1] - '0'), std::string(item.substr(2))});
  }
  return out;
}

int EndCount(ElementKind kind) { return kind == ElementKind::Trafo3 ? 3 : 2; }

std::string_view EndLabel(ElementKind kind, int end) {
  static constexpr std::string_view kLine[] = {"POC", "KON"};
  static constexpr std::string_view kTrafo[] = {"PRI", "SEK", "TER"};
  return kind == ElementKind::Line ? kLine[end] : kTrafo[end];
}

int EndNode(const Network& net, BranchRef b, int end) {
  switch (b.kind) {
    case ElementKind::Line: return end == 0 ? net.line(b.index).from : net.line(b.index).to;
    case ElementKind::Trafo2: return end == 0 ? net.trafo2(b.index).from : net.trafo2(b.index).to;
    default: return net.trafo3(b.index).node[end];
  }
}

std::string NodeName(const Network& net, int k) {
  if (k < 1 || k > ElementCount(net, ElementKind::Node)) return std::string(9, ' ');
  return net.node(k).name.str();
}

// The form: row of the state field, then one row per end.
class StateForm {
 public:
  // Writes the fixed parts only: the heading on row_, the labels of the fields below it. The field
  // contents appear with the first Draw, which must therefore follow.
  StateForm(ui::Screen& s, const Network& net, BranchRef b, int row)
      : s_(s), kind_(b.kind), row_(row), states_(Options(BranchStateChoices(b.kind))),
        ends_(Options(kEndChoices)) {
    s_.SetScheme(1);
    std::string head(BranchKindText(kind_));
    head.resize(14, ' ');
    head += BranchName(net, b).view();
    s_.WriteAt(row_, kLabelCol, head);
    s_.WriteAt(row_ + 1, kLabelCol, "STAV VETVE");
    for (int e = 0; e < EndCount(kind_); ++e) {
      std::string label(EndLabel(kind_, e));
      label += "  ";
      label += NodeName(net, EndNode(net, b, e));
      s_.SetScheme(1);
      s_.WriteAt(row_ + 2 + e, kLabelCol, label);
    }
  }

  int field_count() const { return 1 + EndCount(kind_); }

  // The code must lie within the branch's range, because it indexes states_ directly. Code 5 of a
  // three-winding transformer shows "ZAP.P+T", with PRI on, SEK off and TER on.
  void Draw(int code) {
    Put(row_ + 1, states_[static_cast<std::size_t>(code)], kStateWidth);
    for (int e = 0; e < EndCount(kind_); ++e)
      Put(row_ + 2 + e, ends_[(code >> e) & 1], kEndWidth);
  }

  // Edits field f; returns the field's exit code, code updated.
  int Edit(int f, int& code) {
    ui::FieldSettings& fs = s_.field();
    fs.field_row = static_cast<int16_t>(row_ + 1 + f);
    fs.field_col = kFieldCol;
    fs.field_width = static_cast<int16_t>(f == 0 ? kStateWidth : kEndWidth);
    fs.field_decimals = 0;
    int16_t option_code = 0;
    // The choice index counts from 1. With code 5 and field 2 the bit is (5 >> 1) & 1 = 0, so the
    // field starts at index 1, "VYP".
    int16_t index = static_cast<int16_t>(f == 0 ? code + 1 : ((code >> (f - 1)) & 1) + 1);
    char target[kStateWidth];
    const int r = ui::OptionField(s_, 0, option_code, target, index,
                                  f == 0 ? BranchStateChoices(kind_) : kEndChoices);
    if (r == ui::kExitNone && fs.changed) {
      if (f == 0) {
        code = index - 1;
      } else {
        const int bit = 1 << (f - 1);
        // Changes one end and leaves the others alone: code 5 with SEK switched on becomes 5 | 2 =
        // 7. Since the bits stop at the last end, the code stays in range.
        code = index == 2 ? (code | bit) : (code & ~bit);
      }
      Draw(code);
    }
    return r;
  }

 private:
  static constexpr int kStateWidth = 9;
  static constexpr int kEndWidth = 3;

  void Put(int row, const Option& o, int width) {
    std::string text = o.label;
    // Padding to the field width wipes what a longer text left behind.
    text.resize(static_cast<std::size_t>(width), ' ');
    s_.SetScheme(o.scheme);
    s_.WriteAt(row, kFieldCol, text);
    s_.SetScheme(1);
  }

  ui::Screen& s_;
  ElementKind kind_;
  int row_;
  std::vector<Option> states_, ends_;
};

}  // namespace

void ScreenSwitchingDialog::Show(Network& net, std::string_view line) {
  ShowMessage(net, 0, kToScreen, line);
}

char ScreenSwitchingDialog::Ask(Network&, std::string_view question, std::string_view answers) {
  return screen_.ChoicePrompt(question, answers);
}

void ScreenSwitchingDialog::Confirm(Network&, std::string_view message) {
  screen_.MessageBox(std::string(message) + " ");
}

bool ScreenSwitchingDialog::EditState(Network& net, BranchRef b, int& code) {
  ui::ScreenState& st = screen_.state();
  const int rows = 2 + EndCount(b.kind);
  // The window is cleared when the form would reach the message row. The starting row is read
  // after that, so that it fits the window as it then is.
  if (st.window_row + rows >= st.message_row) screen_.ClearWindow(1);
  const int row = st.window_row;
  StateForm form(screen_, net, b, row);
  // Draw and Edit rely on this range, and a caller's value outside it would index past the choice
  // list.
  code = std::clamp(code, 0, BranchFullState(b.kind));
  form.Draw(code);
  int f = 0;
  for (;;) {
    switch (form.Edit(f, code)) {
      case ui::kExitPrevRow:
      // Going back from the first field wraps to the last one.
      case ui::kExitPrevField: f = f > 0 ? f - 1 : form.field_count() - 1; break;
      case ui::kExitNextRow: f = (f + 1) % form.field_count(); break;
      case ui::kExitNextField:
        if (f + 1 == form.field_count()) {
          // Moves the window row below the form, so that the next output does not overwrite it.
          st.window_row = static_cast<int16_t>(row + rows);
          return true;
        }
        ++f;
        break;
      case ui::kExitFinish:
        st.window_row = static_cast<int16_t>(row + rows);
        return true;
      default: break;  // the field changed; stay on it
    }
  }
}

}  // namespace sitcalc::edit
