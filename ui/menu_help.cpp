#include "ui/menu_help.h"

#include <algorithm>

namespace sitcalc::ui {

namespace {

constexpr std::size_t kWidth = 80;

std::string Cut(std::string line) {
  if (line.size() > kWidth) line.resize(kWidth);
  return line;
}

struct KeyLine {
  const char* key;
  const char* what;
};

std::vector<std::string> KeyLines(const MenuHelp& help) {
  std::vector<KeyLine> keys = {
      {"ENTER", "vybere zvyrazneny prvek"},
      {"ESC", "o uroven zpet, z horni urovne ven z nabidky"},
      {"PISMENA", "zvyraznene pismeno vybere prvek hned (kod DV: D, pak V)"},
      {"SIPKY", "presun na dalsi / predchozi prvek"},
  };
  if (help.submenu) keys.push_back({"CTRL+SIPKY", "vedlejsi nabidka vlevo / vpravo"});
  keys.push_back({"F2 F3 F4", "F2 rozbor neuspesneho vypoctu, F3 pohled seznamu, F4 seznam prvku"});
  if (help.mouse) keys.push_back({"MYS", "levym tlacitkem vyber prvku pod ukazatelem, pravym zpet"});
  keys.push_back({"F1", "tato napoveda"});
  std::vector<std::string> lines{"KLAVESY:"};
  for (const KeyLine& k : keys) {
    std::string line = "  ";
    line += k.key;
    line.resize(14, ' ');
    lines.push_back(Cut(line + k.what));
  }
  return lines;
}

}  // namespace

std::vector<std::string> MenuHelpLines(const MenuHelp& help, int rows) {
  std::vector<std::string> lines{
      Cut(help.menu.empty() ? "NAPOVEDA K NABIDCE" : "NAPOVEDA K NABIDCE " + help.menu), ""};
  const std::vector<std::string> keys = KeyLines(help);
  std::string disabled;
  for (const MenuHelpEntry& e : help.entries)
    if (!e.enabled) disabled += " " + e.code;
  const int tail = static_cast<int>(keys.size()) + 1 + (disabled.empty() ? 0 : 1);
  int room = std::max(0, rows - static_cast<int>(lines.size()) - tail);
  for (const MenuHelpEntry& e : help.entries) {
    if (!e.enabled) continue;
    if (room-- <= 0) break;
    std::string line = "  " + e.code;
    line.resize(std::max<std::size_t>(line.size() + 2, 6), ' ');
    lines.push_back(Cut(line + e.description));
  }
  if (!disabled.empty()) lines.push_back(Cut("  nyni nelze zvolit:" + disabled));
  lines.push_back("");
  lines.insert(lines.end(), keys.begin(), keys.end());
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<std::size_t>(std::max(rows, 0)));
  return lines;
}

void ShowMenuHelp(Screen& screen, const MenuHelp& help) {
  term::Console& con = screen.console();
  const term::SavedCells saved = con.SaveScreen();
  const int cursor_row = con.cursor_row(), cursor_col = con.cursor_col();
  const ScreenState& st = screen.state();
  screen.ClearRegion(1, 0, 0, st.message_row - 1, st.right_col);
  const std::vector<std::string> lines = MenuHelpLines(help, st.message_row);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    screen.SetScheme(i == 0 ? 3 : 1);
    screen.WriteAt(static_cast<int>(i), 0, lines[i]);
  }
  screen.MessageBox();
  con.Restore(saved);
  con.SetCursor(cursor_row, cursor_col);
}

}  // namespace sitcalc::ui
