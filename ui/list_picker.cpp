#include "ui/list_picker.h"

#include <algorithm>

#include "ui/list_browser.h"

namespace sitcalc::ui {

ListPicker::ListPicker(Screen& screen, int title_row)
    : s_(screen),
      title_row_(std::clamp(title_row, 0, std::max(0, screen.state().message_row - 3))),
      saved_(screen.console().Save(
          term::Rect{title_row_, 0, screen.state().message_row - 1, screen.state().right_col})),
      saved_row_(screen.state().window_row) {}

void ListPicker::PutBack() {
  s_.console().Restore(saved_);
  s_.state().window_row = saved_row_;
}

PickEnd ListPicker::Run(const PickSource& source, char mode, std::string_view mask,
                        std::string& cursor, std::vector<uint8_t>& marks) {
  bool manual = false, after_f3 = false;
  for (;;) {
    marks.assign(source.names.size(), 0);
    source.title(title_row_, manual);
    const std::vector<uint8_t> state = source.states(manual);
    const int r = ListBrowser(s_, title_row_ + 1, source.names, 9, cursor, state, marks, mode,
                              after_f3 ? std::string_view() : mask);
    after_f3 = r == kListF3;
    if (r == kListF3) {
      if (source.has_views) manual = !manual;
      continue;
    }
    if (r == kListEmpty) return PickEnd::kEmpty;
    if (r == kListTaken && std::find(marks.begin(), marks.end(), 1) != marks.end())
      return PickEnd::kTaken;
    // Esc answers as "Pokracovat": the list is left without a choice.
    if (s_.ChoicePrompt("neprovedl se vyber Opakovat/Pokracovat", "OP", keys::kEsc) != 'O')
      return PickEnd::kLeft;
  }
}

}  // namespace sitcalc::ui
