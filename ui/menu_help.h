#pragma once
// The help page of a menu (F1): the open menu's entries with their codes
// and descriptions, and the keys that work there. It covers the screen
// until a key or a click, then the screen is as it was.

#include <string>
#include <vector>

#include "ui/screen.h"

namespace sitcalc::ui {

struct MenuHelpEntry {
  std::string code;         // the letters that choose it from the top ("DV")
  std::string description;  // trailing blanks removed
  bool enabled = true;
};

struct MenuHelp {
  std::string menu;  // the entry that opened the menu ("" at the top)
  std::vector<MenuHelpEntry> entries;
  bool submenu = false;  // below the top: Ctrl+Left / Ctrl+Right work
  bool mouse = false;
};

// The page as lines, at most rows of them (the entries are cut first).
std::vector<std::string> MenuHelpLines(const MenuHelp& help, int rows);

// Shows the page over the report window, waits at "POKRACUJTE <ENTER>" and
// puts the screen back.
void ShowMenuHelp(Screen& screen, const MenuHelp& help);

}  // namespace sitcalc::ui
