// Cells in, bytes for the terminal out.
#include "ui/term/ansi_output.h"

#include <gtest/gtest.h>

#include "ui/term/cp437.h"

namespace sitcalc::term {
namespace {

TEST(Cp437, CodesBecomeTheirUnicodeCharactersAsUtf8) {
  struct Case {
    uint8_t code;
    const char* utf8;
  } cases[] = {
      {'A', "A"},          {0, " "},           {0xC4, "\u2500"}, {0xB3, "\u2502"},
      {0xDA, "\u250C"},    {0xC9, "\u2554"},   {0xDB, "\u2588"}, {0xB0, "\u2591"},
      {0x1A, "\u2192"},    {0x18, "\u2191"},   {0x10, "\u25BA"}, {0x82, "\u00E9"},
      {0xE1, "\u00DF"},    {0xFE, "\u25A0"},   {0x7F, "\u2302"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCp437AsUtf8(c.code, out);
    EXPECT_EQ(out, c.utf8) << int(c.code);
  }
}

TEST(Cp437, EveryPrintableCodeReadsBack) {
  for (int code = 1; code < 256; ++code) {
    if (code == 0xFF) continue;  // no-break space is a blank to the user too
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign: not in the set
  EXPECT_EQ(UnicodeToCp437(U'\n'), -1);
}

TEST(AnsiOutput, PcColoursMapToAnsi) {
  struct Case {
    uint8_t attr;
    bool mono;
    const char* sgr;
  } cases[] = {
      {MakeAttr(1, 7, 0, 0), false, "\x1b[0;37;44m"},  // grey on blue
      {MakeAttr(1, 7, 1, 0), false, "\x1b[0;97;44m"},  // bright white
      {MakeAttr(7, 1, 1, 0), false, "\x1b[0;94;47m"},
      {MakeAttr(4, 6, 1, 0), false, "\x1b[0;93;41m"},  // yellow on red
      {MakeAttr(3, 2, 0, 1), false, "\x1b[0;32;46;5m"},
      {MakeAttr(0, 5, 0, 0), false, "\x1b[0;35;40m"},
      {MakeAttr(1, 7, 0, 0), true, "\x1b[0m"},
      {MakeAttr(1, 7, 1, 0), true, "\x1b[0;1m"},
      {MakeAttr(7, 1, 1, 0), true, "\x1b[0;1;7m"},
      {MakeAttr(0, 7, 0, 1), true, "\x1b[0m"},
      {MakeAttr(5, 7, 0, 0), true, "\x1b[0;7m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSgr(c.attr, c.mono, out);
    EXPECT_EQ(out, c.sgr) << int(c.attr) << " mono " << c.mono;
  }
}

// What a monochrome display tells apart, as the PC monochrome attributes
// say it: bright is bold, foreground 1 on black underlined, background 7
// reverse, bright black (dark grey) dim.
TEST(AnsiOutput, MonochromeShowsUnderlineReverseBoldAndDim) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {MakeAttr(0, 7, 0, 0), "\x1b[0m"},      {MakeAttr(0, 7, 1, 0), "\x1b[0;1m"},
      {MakeAttr(0, 1, 0, 0), "\x1b[0;4m"},    {MakeAttr(0, 1, 1, 0), "\x1b[0;1;4m"},
      {MakeAttr(7, 0, 0, 0), "\x1b[0;7m"},    {MakeAttr(7, 0, 1, 0), "\x1b[0;1;7m"},
      {MakeAttr(0, 0, 1, 0), "\x1b[0;2m"},    {MakeAttr(0, 0, 0, 0), "\x1b[0m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSgr(c.attr, true, out);
    EXPECT_EQ(out, c.sgr) << int(c.attr);
  }
}

struct Grid {
  Cell c[kMaxRows][kCols];
};

TEST(AnsiOutput, OnlyChangedCellsAreWritten) {
  static Grid want, shown;
  OutputState st;
  std::string out;
  int n = AppendChangedCells(want.c, shown.c, 25, true, false, st, out);
  EXPECT_EQ(n, 25 * 80);
  out.clear();
  EXPECT_EQ(AppendChangedCells(want.c, shown.c, 25, false, false, st, out), 0);
  EXPECT_EQ(out, "");
  // two neighbours in one attribute: one move, one SGR, two characters
  want.c[3][10] = Cell{'A', 0x1F};
  want.c[3][11] = Cell{0xC4, 0x1F};
  want.c[5][0] = Cell{'B', 0x1F};
  EXPECT_EQ(AppendChangedCells(want.c, shown.c, 25, false, false, st, out), 3);
  EXPECT_EQ(out, "\x1b[4;11H\x1b[0;97;44mA\u2500\x1b[6;1HB");
  out.clear();
  EXPECT_EQ(AppendChangedCells(want.c, shown.c, 25, false, false, st, out), 0);
  // the last column leaves the position unknown (autowrap is off)
  want.c[0][79] = Cell{'x', 0x1F};
  want.c[1][0] = Cell{'y', 0x1F};
  AppendChangedCells(want.c, shown.c, 25, false, false, st, out);
  EXPECT_EQ(out, "\x1b[1;80Hx\x1b[2;1Hy");
}

// A box on a terminal whose character set is not UTF-8: ASCII lines and
// corners, the text as it is; in UTF-8 the box characters themselves.
TEST(AnsiOutput, BoxesInAsciiWhenTheTerminalIsNotUtf8) {
  const uint8_t box[] = {0xC9, 0xCD, 0xBB, 0xBA, 'A', 0xB3, 0xC0, 0xC4, 0xD9, 0xDB, 0x19, 0xE1};
  struct Case {
    bool ascii;
    std::string text;
  } cases[] = {
      {true, "+=+|A|+-+#v?"},
      {false, "\u2554\u2550\u2557\u2551A\u2502\u2514\u2500\u2518\u2588\u2193\u00DF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ascii);
    static Grid want, shown;
    want = Grid{};
    shown = Grid{};
    for (std::size_t k = 0; k < sizeof box; ++k) want.c[0][k] = Cell{box[k], 0x1F};
    OutputState st;
    std::string out;
    AppendChangedCells(want.c, shown.c, 1, false, false, st, out, c.ascii);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[0;97;44m" + c.text);
  }
}

TEST(AnsiOutput, CursorShapes) {
  OutputState st;
  std::string out;
  AppendCursor(24, 5, CursorShape::kLine, st, out);
  EXPECT_EQ(out, "\x1b[25;6H\x1b[4 q\x1b[?25h");
  out.clear();
  AppendCursor(24, 5, CursorShape::kLine, st, out);
  EXPECT_EQ(out, "");
  AppendCursor(24, 6, CursorShape::kBlock, st, out);
  EXPECT_EQ(out, "\x1b[25;7H\x1b[2 q\x1b[?25h");
  out.clear();
  AppendCursor(0, 0, CursorShape::kHidden, st, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(AnsiOutput, AHiddenCursorDoesNotFoolTheNextMove) {
  // The hidden cursor is not moved: cells written after it must still be
  // positioned from where the terminal's cursor really is.
  static Grid want, shown;
  OutputState st;
  std::string out;
  want.c[10][0] = Cell{'Z', 0x1F};
  AppendChangedCells(want.c, shown.c, 25, false, false, st, out);
  AppendCursor(9, 0, CursorShape::kHidden, st, out);
  out.clear();
  want.c[9][0] = Cell{'B', 0x1F};
  AppendChangedCells(want.c, shown.c, 25, false, false, st, out);
  EXPECT_EQ(out, "\x1b[10;1HB");
}

}  // namespace
}  // namespace sitcalc::term
