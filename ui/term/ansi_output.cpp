#include "ui/term/ansi_output.h"

#include <cstdio>

#include "ui/term/cp437.h"

namespace sitcalc::term {

namespace {

// PC colour number -> ANSI colour number.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(int n, std::string& out) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  out += buf;
}

void AppendMove(int row, int col, std::string& out) {
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(col + 1, out);
  out += 'H';
}

}  // namespace

void AppendSgr(uint8_t attr, bool monochrome, std::string& out) {
  const int fg = attr & 7, bright = (attr >> 3) & 1, bg = (attr >> 4) & 7, blink = attr >> 7;
  out += "\x1b[0";
  if (monochrome) {
    // As a PC monochrome display shows its attributes: bright black (dark
    // grey) is dim, other bright text bold, foreground 1 on black
    // underlined, a light background reverse.
    const bool dark_grey = bright && fg == 0 && bg == 0;
    if (dark_grey) out += ";2";
    else if (bright) out += ";1";
    if (fg == 1 && bg == 0) out += ";4";
    if (bg != 0 && bg != 1) out += ";7";
  } else {
    out += ';';
    AppendNumber((bright ? 90 : 30) + kAnsiOf[fg], out);
    out += ';';
    AppendNumber(40 + kAnsiOf[bg], out);
    if (blink) out += ";5";
  }
  out += 'm';
}

int AppendChangedCells(const Cell (*want)[kCols], Cell (*shown)[kCols], int rows, bool full,
                       bool monochrome, OutputState& st, std::string& out, bool ascii) {
  int written = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const Cell cell = want[r][c];
      if (!full && cell == shown[r][c]) continue;
      if (st.row != r || st.col != c) AppendMove(r, c, out);
      if (st.attr != cell.attr) {
        AppendSgr(cell.attr, monochrome, out);
        st.attr = cell.attr;
      }
      if (ascii)
        out += Cp437AsAscii(cell.ch);
      else
        AppendCp437AsUtf8(cell.ch, out);
      shown[r][c] = cell;
      ++written;
      st.row = r;
      st.col = c + 1;
      if (st.col >= kCols) st.row = st.col = -1;  // autowrap is off; position unknown
    }
  }
  return written;
}

void AppendCursor(int row, int col, CursorShape shape, OutputState& st, std::string& out) {
  if (shape == CursorShape::kHidden) {
    // A hidden cursor is not moved, so the terminal's cursor stays where the
    // last cell was written and the tracked position must stay with it.
    if (!st.shape_known || st.shape != shape) out += "\x1b[?25l";
  } else {
    if (st.row != row || st.col != col) AppendMove(row, col, out);
    if (!st.shape_known || st.shape != shape)
      out += shape == CursorShape::kBlock ? "\x1b[2 q\x1b[?25h" : "\x1b[4 q\x1b[?25h";
    st.row = row;
    st.col = col;
  }
  st.shape = shape;
  st.shape_known = true;
}

}  // namespace sitcalc::term
