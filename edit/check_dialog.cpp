// The connectivity check's question and pause on the program's screen.
#include "edit/check_dialog.h"

#include "report/check_lines.h"
#include "ui/screen.h"

namespace sitcalc::edit {

int ScreenCheckDialog::ShowHeading(Network&) {
  screen_.ClearWindow(1);
  ui::ScreenState& st = screen_.state();
  screen_.WriteAt(st.window_row, 17, kCheckHeading);
  ++st.window_row;
  st.window_col = 0;
  st.restart_row = st.window_row;
  return st.window_row;
}

char ScreenCheckDialog::Ask(Network&, std::string_view question, std::string_view answers) {
  return screen_.ChoicePrompt(question, answers);
}

// The window is cleared only after the box returns, so the check's lines stay readable until then.
void ScreenCheckDialog::Pause(Network&) {
  screen_.MessageBox();
  screen_.ClearWindow(1);
}

}  // namespace sitcalc::edit
