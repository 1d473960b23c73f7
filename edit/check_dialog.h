#pragma once
// The connectivity check's dialogue on the program's screen: the heading in
// the working window, questions on the message line, the pause box.

#include "calc/connectivity.h"

namespace sitcalc {

namespace ui {
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

// The dialogue on the program's screen.
class ScreenCheckDialog : public CheckDialog {
 public:
  explicit ScreenCheckDialog(ui::Screen& screen) : screen_(screen) {}
  int ShowHeading(Network& net) override;
  char Ask(Network& net, std::string_view question, std::string_view answers) override;
  void Pause(Network& net) override;

 private:
  ui::Screen& screen_;
};

}  // namespace sitcalc::edit
