#pragma once
// The switching dialogue on the program's screen: lines on the work area,
// questions and confirmations on the message line, and the form where the
// state of a branch is edited either as a whole (choice list of the branch)
// or end by end ("VYP"/"ZAP"), the two always showing the same state.
//
// Form keys: Space or Ins changes the field under the cursor; Up/Down,
// Left/Right move between the fields; Enter moves on and, on the last field,
// ends the editing; Esc ends it at once. The question that follows decides
// whether the state is stored.

#include "edit/switching.h"

namespace sitcalc {

namespace ui {
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

class ScreenSwitchingDialog : public SwitchingDialog {
 public:
  explicit ScreenSwitchingDialog(ui::Screen& screen) : screen_(screen) {}
  void Show(Network& net, std::string_view line) override;
  char Ask(Network& net, std::string_view question, std::string_view answers) override;
  void Confirm(Network& net, std::string_view message) override;
  bool EditState(Network& net, BranchRef b, int& code) override;

 private:
  ui::Screen& screen_;
};

}  // namespace sitcalc::edit
