// sitcalc-console-demo: a small form on the real terminal, for trying the
// console by hand (keys, mouse, colours, Ctrl+C, Ctrl+Z, resizing).
#include <cstdio>

#include "ui/fields.h"
#include "ui/screen.h"
#include "ui/term/real_terminal.h"

int main() {
  using namespace sitcalc;
  term::RealTerminal con;
  term::RealTerminal::StartResult r = con.Start(term::RealTerminal::Options{});
  if (r != term::RealTerminal::StartResult::kOk) {
    std::fprintf(stderr, "%s\n", term::RealTerminal::StartMessage(r).c_str());
    return 1;
  }
  ui::Screen s(con);
  s.UseMouse(true);
  s.ClearWindow(1);
  s.SetScheme(3);
  s.WriteAt(0, 0, "  ZKOUSKA OBRAZOVKY                                                              ");
  s.SetScheme(1);
  s.WriteAt(2, 2, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  s.WriteAt(3, 2, "\xBA EDP=  0.100      \xBA");
  s.WriteAt(4, 2, "\xBA NIMX=    20      \xBA");
  s.WriteAt(5, 2, "\xBA UZEL= U1         \xBA");
  s.WriteAt(6, 2, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int k = 1; k <= 16; ++k) {
    s.SetScheme(k);
    char t[8];
    std::snprintf(t, sizeof t, " %2d ", k);
    s.WriteAt(9, (k - 1) * 4, t);
  }
  float edp = 0.1f;
  int16_t nimx = 20;
  char name[9] = {'U', '1', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  ui::FieldSettings& f = s.field();
  int row = 0;
  for (;;) {
    f.field_row = static_cast<int16_t>(3 + row);
    f.field_col = 9;
    f.field_width = 6;
    f.field_decimals = 3;
    int code = row == 0 ? ui::RealField(s, 5, edp, 0.001f, 10.0f)
             : row == 1 ? ui::IntegerField(s, 5, nimx, 1, 50)
                        : ui::TextField(s, 5, name);
    if (code == ui::kExitFinish) break;
    if (code == ui::kExitPrevRow || code == ui::kExitPrevField) row = (row + 2) % 3;
    if (code == ui::kExitNextRow || code == ui::kExitNextField) row = (row + 1) % 3;
  }
  char a = s.ChoicePrompt("konec Ano/Ne", "AN");
  con.Shutdown();
  std::printf("EDP=%.3f NIMX=%d UZEL=%.9s odpoved %c\n", edp, nimx, name, a);
  return 0;
}
