#pragma once
// The pull-down menu read from MENULF.DIR.
//
// ShowMenu opens the menu positioned on the code current (one hot letter
// per level), lets the user choose with the keys or the mouse, closes every
// window it opened and returns the chosen code. A code whose first letter is
// blank means the user left the top level with Esc.
//
// disabled lists the entries that cannot be chosen as pairs "menu,entry,"
// separated by blanks ("2,2, 2,3, 3,2,"); the pairs end at the first missing
// or zero number. A blank list enables every entry.

#include <string_view>

#include "ui/menu_file.h"
#include "model/fixed_text.h"

namespace sitcalc::ui {

class Screen;

using MenuCode = FixedText<5>;

MenuCode ShowMenu(ui::Screen& screen, const MenuFile& file, int set, const MenuCode& current,
                  std::string_view disabled);

// The (menu, entry) pairs of a disabled-entries list, for tests and callers
// that check their lists: fills pairs and returns how many were read.
int ParseDisabledList(std::string_view list, int (*pairs)[2], int max_pairs);

}  // namespace sitcalc::ui
