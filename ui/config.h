#pragma once
// The start-up configuration LFJS.CFG and the search for the program's data
// files.
//
// LFJS.CFG is optional. Lines whose first character is '*' are comments,
// blank lines are skipped; the others are numbered 1, 2, ... and hold
// numbers separated by blanks or commas (each line is taken as 80
// characters):
//   1  video mode, screen-write method                       3, 0
//   2  mouse use (1 = use it), horizontal and vertical
//      sensitivity (greater than 0)                          1, 1.0, 0.5
//   3  border colour (negative: not set), second value       -1, 0
//   4  message-line colours (bg, fg, intensity, blink)       1, 7, 0, 0
//   5..20  colour schemes 1..16, same order                  (screen's own)
// A line may give fewer numbers than it has (the rest keep their values).
// Reading stops at the first line that cannot be read; what was read before
// it stays. Lines after the twentieth are ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_file.h"

namespace sitcalc::ui {

inline constexpr int kConfigSchemes = 16;

struct ScreenConfig {
  int16_t display_mode = 3;
  int16_t write_method = 0;
  int16_t mouse_use = 1;
  double mouse_h = 1.0, mouse_v = 0.5;
  int16_t border = -1, border_second = 0;
  ColourQuad message{1, 7, 0, 0};
  // Components left at -1 keep the screen's initial schemes.
  ColourQuad schemes[kConfigSchemes];
};

struct ConfigResult {
  bool found = false;      // a file was read
  int bad_line = 0;        // line of the file (from 1) where reading stopped, 0 = none
  std::string bad_text;    // that line
};

// Reads configuration text into cfg (which holds the defaults beforehand).
ConfigResult ParseConfig(std::string_view text, ScreenConfig& cfg);

// Reads the file; a missing or unreadable file leaves the defaults.
ConfigResult LoadConfig(const std::string& path, ScreenConfig& cfg);

// The folder holding the installed data: ../share/sitcalc next to the
// folder of the running executable (empty when it cannot be found out).
std::string InstalledDataDir();

// Looks a data file up case-insensitively, first in the working directory,
// then in InstalledDataDir(). Returns the path or "" and lists the folders
// it searched in searched.
std::string FindDataFile(std::string_view name, std::vector<std::string>& searched);

// The same in explicit folders (for tests).
std::string FindDataFileIn(std::string_view name, const std::vector<std::string>& dirs);

}  // namespace sitcalc::ui

namespace sitcalc::ui {

class Screen;

// Rows of the text screen of a video mode after the reduction of 80.. to
// 20..: 25 for the 80-column text modes (2, 3, 7), 30/43/60 for 20/21/22;
// 0 for a mode the program cannot show. A negative mode keeps the 25 rows
// found at start-up.
int RowsForMode(int mode);
// Monochrome text modes (2 black and white, 7 monochrome).
bool MonochromeMode(int mode);

// Applies the configuration to the screen once the console has its size:
// sizes, colour schemes, message-line colours, mouse use and cell size.
void ApplyScreenConfig(ui::Screen& screen, const ScreenConfig& cfg, bool monochrome);

}  // namespace sitcalc::ui
