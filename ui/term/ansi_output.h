#pragma once
// Turning the cell grid into bytes for an ANSI/xterm terminal: only the
// cells that changed since the last frame are written, each run with one
// SGR change at most, the characters as UTF-8 of their CP437 codes (or, on
// a terminal whose character set is not UTF-8, as ASCII stand-ins).
//
// PC colours are mapped to the 16 ANSI colours (PC blue 1 -> ANSI 4, PC red
// 4 -> ANSI 1 ...); intensity selects the bright foreground, blink SGR 5.
// In monochrome output (NO_COLOR, a terminal without colours) the attribute
// is read as on a PC monochrome display: intensity is bold (dim for bright
// black, the dark grey), foreground 1 on black is underlined, and a
// background other than black or blue (a highlighted cell or the PC
// inverse) is reverse video.

#include <string>

#include "ui/term/console.h"

namespace sitcalc::term {

// The SGR sequence for a PC attribute.
void AppendSgr(uint8_t attr, bool monochrome, std::string& out);

// What the terminal shows of the cursor and attribute between frames.
struct OutputState {
  int attr = -1;  // SGR in force; -1 unknown
  int row = -1, col = -1;  // where the terminal's cursor is; -1 unknown
  CursorShape shape = CursorShape::kHidden;
  bool shape_known = false;
};

// Appends the bytes that bring the terminal from `shown` to `want` for the
// first `rows` rows, and copies the written cells into `shown`. With
// `full` every cell is written (after a clear, a resize or a resume).
// Returns the number of cells written.
// With `ascii` the characters are written as Cp437AsAscii gives them.
int AppendChangedCells(const Cell (*want)[kCols], Cell (*shown)[kCols], int rows, bool full,
                       bool monochrome, OutputState& st, std::string& out, bool ascii = false);

// Appends cursor placement and shape (hidden, underline, block).
void AppendCursor(int row, int col, CursorShape shape, OutputState& st, std::string& out);

}  // namespace sitcalc::term
