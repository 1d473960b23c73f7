// The value fields on the headless console: starting value from the screen,
// keys in, value, screen and exit code out.
#include "ui/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;
using term::MakeAttr;

class FieldTest : public ::testing::Test {
 protected:
  FieldTest() : ui(con) {
    ui.set_exit_handler([](int status, std::string_view) { throw status; });
  }
  // A form row: label at column 10, the field at 15.
  void Show(std::string_view label, std::string_view value, int width, int decimals = 0) {
    ui.SetScheme(1);
    ui.WriteAt(4, 10, label);
    ui.WriteAt(4, 15, value);
    FieldSettings& f = ui.field();
    f.field_row = 4;
    f.field_col = 15;
    f.field_width = static_cast<int16_t>(width);
    f.field_decimals = static_cast<int16_t>(decimals);
  }
  HeadlessConsole con;
  Screen ui;
};

struct RealCase {
  const char* shown;   // value on the screen before
  const char* script;  // keys
  bool confirm;        // confirm_out_of_range
  float want;          // value after
  const char* after;   // field on the screen after
  int exit_code;
  bool changed;
};

TEST_F(FieldTest, RealFieldKeySequences) {
  const RealCase cases[] = {
      // leaving without typing keeps the value, even out of range
      {" 0.100", "{Enter}", false, 0.1f, " 0.100", 4, false},
      {"99.000", "{Enter}", false, 0.1f, "99.000", 4, false},
      {" 0.100", "{Up}", false, 0.1f, " 0.100", 1, false},
      {" 0.100", "{Down}", false, 0.1f, " 0.100", 2, false},
      {" 0.100", "{Left}", false, 0.1f, " 0.100", 3, false},
      {" 0.100", "{Ctrl+Home}", false, 0.1f, " 0.100", 3, false},
      {" 0.100", "{Ctrl+End}", false, 0.1f, " 0.100", 4, false},
      {" 0.100", "{End}{Right}", false, 0.1f, " 0.100", 4, false},
      {" 0.100", "{Esc}", false, 0.1f, " 0.100", 5, false},
      // 5 stored as 5.0 and shown in F6.3
      {" 0.100", "{Ctrl+Y}5{Enter}", false, 5.0f, " 5.000", 4, true},
      {" 0.100", "{Ctrl+Y}125e-2{Enter}", false, 1.25f, " 1.250", 4, true},
      {" 0.100", "{Ctrl+Y}.25{Down}", false, 0.25f, " 0.250", 2, true},
      // an edited value is checked and taken on Esc as well
      {" 0.100", "{Ctrl+Y}3{Esc}", false, 3.0f, " 3.000", 5, true},
      // not a number: edited again without a message
      {" 0.100", "{Ctrl+Y}1+2{Enter}{Ctrl+Y}2{Enter}", false, 2.0f, " 2.000", 4, true},
      // out of range, flag clear: message, Enter, edit again
      {" 0.100", "{Ctrl+Y}20{Enter}{Enter}{Ctrl+Y}7{Enter}", false, 7.0f, " 7.000", 4, true},
      // out of range, flag set: N edits again, A takes it
      {" 0.100", "{Ctrl+Y}20{Enter}n{Ctrl+Y}7{Enter}", true, 7.0f, " 7.000", 4, true},
      {" 0.100", "{Ctrl+Y}20{Enter}a", true, 20.0f, "20.000", 4, true},
      // after a refusal the same text is read again even when not changed
      {" 0.100", "{Ctrl+Y}20{Enter}n{Enter}n{End}{Backspace}{Backspace}4{Enter}", true, 4.0f, " 4.000", 4, true},
      // Esc with a value that cannot be taken leaves the field as it was:
      // at the out-of-range message, at its question, in the editing after
      // it, and in place of Enter after a value out of range or no number
      {" 0.100", "{Ctrl+Y}20{Enter}{Esc}", false, 0.1f, " 0.100", 5, false},
      {" 0.100", "{Ctrl+Y}20{Enter}{Esc}", true, 0.1f, " 0.100", 5, false},
      {" 0.100", "{Ctrl+Y}20{Enter}{Enter}{Esc}", false, 0.1f, " 0.100", 5, false},
      {" 0.100", "{Ctrl+Y}20{Esc}", false, 0.1f, " 0.100", 5, false},
      {" 0.100", "{Ctrl+Y}1+2{Enter}{Esc}", false, 0.1f, " 0.100", 5, false},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.script);
    Show("EDP=", c.shown, 6, 3);
    ui.field().confirm_out_of_range = c.confirm;
    con.PushScript(c.script);
    float v = 0.1f;
    int code = -1;
    try {
      code = RealField(ui, 4, v, 0.001f, 10.0f);
    } catch (int) {
      ADD_FAILURE() << "ran out of keys; screen:\n" << con.Dump();
      con.DiscardInput();
      continue;
    }
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(ui.field().exit_code, c.exit_code);
    EXPECT_FLOAT_EQ(v, c.want);
    EXPECT_EQ(ui.field().changed, c.changed);
    EXPECT_EQ(con.Text(4, 15, 6), c.after);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
  }
}

TEST_F(FieldTest, OutOfRangeMessagesShowTheLimits) {
  std::string seen;
  ui.set_exit_handler([&](int, std::string_view) {
    seen = con.Trimmed(24);
    throw 0;
  });
  Show("EDP=", " 0.100", 6, 3);
  ui.field().confirm_out_of_range = true;
  con.PushScript("{Ctrl+Y}20{Enter}");  // then the script runs dry: Ctrl+C
  float v = 0.1f;
  EXPECT_THROW(RealField(ui, 4, v, 0.001f, 10.0f), int);
  EXPECT_EQ(seen, "hodnota mimo meze <       0.001;      10.000>;prevzit Ne/Ano ? [NA] : N");
  ui.field().confirm_out_of_range = false;
  Show("NIMX", "    20", 6);
  con.PushScript("{Ctrl+Y}99{Enter}");
  int16_t n = 20;
  EXPECT_THROW(IntegerField(ui, 4, n, 1, 50), int);
  EXPECT_EQ(seen, "hodnota mimo meze <     1;    50>;zadejte novou hodnotu");
  // accepted values are shown in the message-line colours without intensity
  con.PushScript("{Ctrl+Y}20{Enter}{Enter}{Ctrl+Y}8{Enter}");
  Show("EDP=", " 0.100", 6, 3);
  ui.set_exit_handler([](int, std::string_view) { throw 0; });
  RealField(ui, 4, v, 0.001f, 10.0f);
  EXPECT_EQ(con.Attr(4, 15), MakeAttr(1, 7, 0, 0));
}

TEST_F(FieldTest, IntegerFieldReadsOnlyWholeNumbersThatFit) {
  struct Case {
    const char* script;
    int16_t want;
    const char* after;
  } cases[] = {
      {"{Ctrl+Y}12{Enter}", 12, "  12"},
      {"{Ctrl+Y}-3{Enter}", -3, "  -3"},
      {"{Ctrl+Y}1.5{Enter}{Ctrl+Y}7{Enter}", 7, "   7"},
      {"{Ctrl+Y}1e2{Enter}{Ctrl+Y}9{Enter}", 9, "   9"},
      {"{Ctrl+Y}{Enter}", 0, "   0"},  // blank reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Show("NIMX", "  20", 4);
    con.PushScript(c.script);
    int16_t n = 20;
    try {
      EXPECT_EQ(IntegerField(ui, 4, n, -10, 50), 4);
    } catch (int) {
      ADD_FAILURE() << "ran out of keys; screen:\n" << con.Dump();
      con.DiscardInput();
      continue;
    }
    EXPECT_EQ(n, c.want);
    EXPECT_EQ(con.Text(4, 15, 4), c.after);
    EXPECT_EQ(con.starved(), 0);
    con.DiscardInput();
  }
}

TEST_F(FieldTest, LetterField) {
  struct Case {
    char start;
    const char* script;
    char want;
    int exit_code;
  } cases[] = {
      {'A', "n", 'N', 4},   {'A', "x{Enter}", 'A', 4}, {'N', "{Esc}", 'N', 5},
      {'A', "{Up}", 'A', 1}, {'A', "{Down}", 'A', 2},  {'A', "{Left}", 'A', 3},
      {'A', "{Right}", 'A', 4}, {'Q', "{Enter}", 'A', 4},  // not a letter of the set: the first
      {'A', "{F1}{Home}a", 'A', 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ui.field().field_row = 6;
    ui.field().field_col = 2;
    char answer = c.start;
    EXPECT_EQ(LetterField(ui, answer, 0, "AN", "uzel vypnout   "), 0);
    EXPECT_EQ(con.Text(6, 2, 22), std::string("uzel vypnout [AN] : ") + c.start + " ");
    EXPECT_EQ(con.Attr(6, 2), MakeAttr(1, 7, 0, 0));
    con.PushScript(c.script);
    EXPECT_EQ(LetterField(ui, answer, 1, "AN", "uzel vypnout"), c.exit_code);
    EXPECT_EQ(answer, c.want);
    EXPECT_EQ(con.Text(6, 22, 2), std::string(1, c.want) + " ");
    EXPECT_EQ(con.Attr(6, 16), MakeAttr(1, 7, 0, 0));  // letters without intensity again
    EXPECT_EQ(con.starved(), 0);
    con.DiscardInput();
  }
}

TEST_F(FieldTest, LetterFieldFollowsThePointer) {
  ui.UseMouse(true);
  ui.field().field_row = 6;
  ui.field().field_col = 2;
  char answer = 'A';
  LetterField(ui, answer, 0, "AN", "uzel vypnout");
  con.PushMouseMove(6, 17);  // over N
  con.PushKey(keys::kEnter);
  EXPECT_EQ(LetterField(ui, answer, 1, "AN", "uzel vypnout"), 4);
  EXPECT_EQ(answer, 'N');
  con.PushClick(term::kLeftButton, 6, 16);  // click on A
  EXPECT_EQ(LetterField(ui, answer, 1, "AN", "uzel vypnout"), 4);
  EXPECT_EQ(answer, 'A');
  EXPECT_TRUE(ui.mouse().confine.empty());  // confinement given back
  // The pointer off the letters is not pulled onto them: moving it over the
  // form changes nothing, and a click there takes the answer shown.
  con.PushMouseMove(3, 40);
  con.PushMouseMove(6, 30);
  con.PushClick(term::kLeftButton, 6, 30);
  EXPECT_EQ(LetterField(ui, answer, 1, "AN", "uzel vypnout"), 4);
  EXPECT_EQ(answer, 'A');
}

TEST_F(FieldTest, OptionFieldCyclesThroughItsLabels) {
  const char* options = "01ANO;02NE;03JEN VYPIS   ";
  struct Case {
    const char* shown;
    const char* script;
    int code, index;
    const char* after;
    int exit_code;
  } cases[] = {
      {"NE        ", " ", 3, 3, "JEN VYPIS ", 0},
      {"JEN VYPIS ", "{Ins}", 1, 1, "ANO       ", 0},  // the last wraps to the first
      {"ANO       ", "x{Down}", 0, 1, "ANO       ", 2},
      {"ANO       ", "{Esc}", 0, 1, "ANO       ", 5},
      {"?         ", "{Enter}", 0, 7, "?         ", 4},  // unknown: the index stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Show("TISK", c.shown, 10);
    ui.WriteAt(4, 25, "|");
    int16_t code = 0, index = 7;
    char target[10];
    std::memset(target, '.', sizeof target);
    bool seen_marker = false;
    ui.set_exit_handler([&](int, std::string_view) { throw 0; });
    con.PushScript(c.script);
    EXPECT_EQ(OptionField(ui, 4, code, target, index, options), c.exit_code);
    (void)seen_marker;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(con.Text(4, 15, 10), c.after);
    EXPECT_EQ(con.Text(4, 25, 1), "|");  // the marker is gone
    EXPECT_EQ(ui.field().changed, c.exit_code == 0);
    if (c.exit_code == 0) {
      EXPECT_EQ(std::string(target, 10), c.after);
    }
  }
}

TEST_F(FieldTest, OptionFieldMarksItselfWithoutAMouse) {
  Show("TISK", "NE", 10);
  uint8_t attr = 0;
  char ch = 0;
  ui.set_exit_handler([&](int, std::string_view) {
    ch = static_cast<char>(con.at(4, 25).ch);
    attr = con.Attr(4, 25);
    throw 0;
  });
  int16_t code = 0, index = 0;
  char target[10];
  EXPECT_THROW(OptionField(ui, 4, code, target, index, "01ANO;02NE"), int);
  EXPECT_EQ(ch, '>');
  EXPECT_EQ(attr, 30);
  EXPECT_EQ(index, 2);
}

TEST_F(FieldTest, TextFieldStartsFromTheScreenAndGivesF4) {
  Show("UZEL", "U1       ", 9);
  char name[9];
  con.PushScript("{End}X{F4}");
  EXPECT_EQ(TextField(ui, 4, name), 6);
  EXPECT_EQ(std::string(name, 9), "U1X      ");
  EXPECT_TRUE(ui.field().changed);
  con.PushScript("{Ctrl+End}");
  EXPECT_EQ(TextField(ui, 4, name), 4);
  EXPECT_FALSE(ui.field().changed);
}

TEST_F(FieldTest, MouseHighlightingBeforeEditing) {
  ui.UseMouse(true);
  ui.MouseArea(-1, -1, 79, 24, 0, 0);
  Show("EDP=", " 0.100", 6, 3);
  uint8_t lit = 0;
  // pointer onto the label: the whole area lights up; a click inside edits
  con.PushMouseMove(4, 11);
  con.PushMouseMove(4, 30);  // out again
  con.PushMouseMove(4, 16);
  con.PushClick(term::kLeftButton, 4, 16);
  con.PushScript("{Ctrl+Y}2{Enter}");
  float v = 0.1f;
  EXPECT_EQ(RealField(ui, 4, v, 0.001f, 10.0f), 4);
  EXPECT_FLOAT_EQ(v, 2.0f);
  EXPECT_EQ(con.Attr(4, 10) >> 4, 1);  // background 1 again
  (void)lit;
  // another key during the highlighting ends the field at once
  con.PushScript("{Down}");
  EXPECT_EQ(RealField(ui, 4, v, 0.001f, 10.0f), 2);
  EXPECT_EQ(con.pending(), 0u);
  // a click outside the field does not start editing: it is a key of its own
  con.PushMouseMove(10, 50);
  con.PushClick(term::kLeftButton, 10, 50);
  EXPECT_EQ(RealField(ui, 4, v, 0.001f, 10.0f), 4);
  EXPECT_FALSE(ui.field().changed);
}

TEST_F(FieldTest, HighlightLightsTheAreaWhileThePointerIsInside) {
  ui.UseMouse(true);
  ui.MouseArea(-1, -1, 79, 24, 0, 0);
  Show("EDP=", " 0.100", 6, 3);
  int bg_inside = -1;
  ui.set_exit_handler([&](int, std::string_view) {
    bg_inside = con.Attr(4, 12) >> 4 & 7;
    throw 0;
  });
  con.PushMouseMove(4, 12);
  Key k;
  EXPECT_THROW(HighlightField(ui, 4, 11, 20, &k), int);
  EXPECT_EQ(bg_inside, 5);
  EXPECT_EQ(con.Attr(4, 12) & 0x8F, MakeAttr(0, 7, 0, 0));  // foreground kept
}

// With a mouse present and the pointer shown (as a letter field leaves it)
// but not moved, the keys go to the field the cursor is on, as without a
// mouse.
TEST_F(FieldTest, KeysGoToTheFieldWhileThePointerRests) {
  ui.UseMouse(true);
  ui.MouseArea(-1, -1, 79, 24, 0, 0);
  ASSERT_TRUE(ui.mouse().present && ui.mouse().shown);
  struct Case {
    const char* script;
    float want;
    int exit_code;
  } cases[] = {
      {"5{Enter}", 5.0f, 4},
      {"{Ctrl+Y}7{Down}", 7.0f, 2},
      {"{Enter}", 0.1f, 4},  // one Enter moves on
      {"{Up}", 0.1f, 1},
      {"{Esc}", 0.1f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Show("EDP=", " 0.100", 6, 3);
    con.PushScript(c.script);
    float v = 0.1f;
    EXPECT_EQ(RealField(ui, 4, v, 0.001f, 10.0f), c.exit_code);
    EXPECT_FLOAT_EQ(v, c.want);
    EXPECT_EQ(con.pending(), 0u);
    con.DiscardInput();
  }
  Show("UZEL", "U1       ", 9);
  char name[9];
  con.PushScript("X{Enter}");
  EXPECT_EQ(TextField(ui, 4, name), 4);
  EXPECT_EQ(std::string(name, 9), "X        ");
}

TEST_F(FieldTest, TheFieldWaitsForItsFirstKeyWithTheCursorOnIt) {
  ui.UseMouse(true);
  ui.MouseArea(-1, -1, 79, 24, 0, 0);
  Show("EDP=", " 0.100", 6, 3);
  int row = -1, col = -1;
  uint8_t attr = 0;
  ui.set_exit_handler([&](int, std::string_view) {
    row = con.cursor_row();
    col = con.cursor_col();
    attr = con.Attr(4, 15);
    throw 0;
  });
  float v = 0.1f;
  EXPECT_THROW(RealField(ui, 4, v, 0.001f, 10.0f), int);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 15);
  EXPECT_EQ(attr, ui.MessageAttr(1));  // shown as being edited
}

// Every real field of the forms takes its limits as typed (the limits are
// single-precision values; the typed text is read in double precision).
TEST_F(FieldTest, EveryRealFieldOfTheFormsTakesItsLimits) {
  struct Limits {
    const char* field;
    int width, decimals;
    float lower, upper;
    const char* lower_text;
    const char* upper_text;
  } fields[] = {
      // computation parameters
      {"EDP, EDQ", 6, 3, 0.001f, 10.0f, "0.001", "10"},
      {"EPSU", 4, 2, 0.0f, 0.5f, "0", "0.5"},
      {"RKP, RKQ", 5, 2, -10.0f, 10.0f, "-10", "10"},
      // node
      {"UJMEN", 5, 1, 0.1f, 1000.0f, "0.1", "1000"},
      {"EZAD", 5, 3, 0.0f, 1.2f, "0", "1.2"},
      {"PODB QODB PDOD QDOD QKOMP", 7, 1, -10000.0f, 10000.0f, "-10000", "10000"},
      {"KPU, KQU", 5, 2, -12.7f, 12.7f, "-12.7", "12.7"},
      {"QMIN", 7, 1, -9999.0f, 10000.0f, "-9999", "10000"},
      {"QMAX", 7, 1, -10000.0f, 9999.0f, "-10000", "9999"},
      {"RN1, RN0", 7, 1, 0.0f, 500.0f, "0", "500"},
      {"XN1, XN0", 7, 1, 0.0f, 5000.0f, "0", "5000"},
      // line
      {"DELKA", 7, 1, 0.001f, 999.0f, "0.001", "999"},
      {"line R", 8, 3, 0.0f, 100.0f, "0", "100"},
      {"line X", 8, 3, 0.0f, 10000.0f, "0", "10000"},
      {"line B", 7, 1, 0.0f, 10000.0f, "0", "10000"},
      {"line R0/R1, X0/X1", 6, 3, 0.0f, 10.0f, "0", "10"},
      // two-winding transformer
      {"PREVOD", 5, 3, 0.8f, 1.2f, "0.8", "1.2"},
      {"trafo R", 6, 2, 0.0f, 100.0f, "0", "100"},
      {"trafo X", 6, 2, 0.0f, 10000.0f, "0", "10000"},
      {"P0, Pk", 5, 1, 0.0f, 1000.0f, "0", "1000"},
      {"R0/R1, X0/X1", 5, 2, 0.0f, 10.0f, "0", "10"},
      {"SN", 7, 1, 0.1f, 500.0f, "0.1", "500"},
      {"UN1, UN2", 5, 1, 0.1f, 500.0f, "0.1", "500"},
      {"Ek", 5, 2, 0.1f, 110.0f, "0.1", "110"},
      {"I0", 5, 2, 0.0f, 5.0f, "0", "5"},
      {"EOD", 4, 1, 0.0f, 5.0f, "0", "5"},
      {"earth R", 6, 1, 0.0f, 100.0f, "0", "100"},
      {"earth X", 6, 1, 0.0f, 10000.0f, "0", "10000"},
      // three-winding transformer
      {"Ek 3-winding", 5, 2, 0.1f, 100.0f, "0.1", "100"},
      // scaling
      {"power factor", 7, 3, 0.0f, 10.0f, "0", "10"},
      {"voltage factor", 7, 3, 0.5f, 1.5f, "0.5", "1.5"},
  };
  const std::string blank(8, ' ');
  for (const Limits& l : fields) {
    for (int upper = 0; upper < 2; ++upper) {
      const char* text = upper ? l.upper_text : l.lower_text;
      SCOPED_TRACE(std::string(l.field) + " " + text);
      Show("VAL=", blank.substr(0, static_cast<std::size_t>(l.width)), l.width, l.decimals);
      ui.field().confirm_out_of_range = false;
      con.PushScript(std::string("{Ctrl+Y}") + text + "{Enter}");
      float v = 0.5f * (l.lower + l.upper);
      try {
        EXPECT_EQ(RealField(ui, 4, v, l.lower, l.upper), 4);
      } catch (int) {
        ADD_FAILURE() << "refused; screen:\n" << con.Dump();
        con.DiscardInput();
        continue;
      }
      EXPECT_EQ(v, upper ? l.upper : l.lower);
      EXPECT_EQ(con.pending(), 0u) << con.Trimmed(24);
      con.DiscardInput();
    }
  }
}

// A value typed over the one shown replaces it: the first character typed
// clears the field; editing keys first keep the content. Text with a blank
// between its digits is not a number.
TEST_F(FieldTest, TypingOverAShownValueReplacesIt) {
  struct Case {
    const char* shown;
    const char* script;
    float want;
    const char* after;
  } cases[] = {
      {"   27.5", "30{Enter}", 30.0f, "   30.0"},
      {"   27.5", "-1{Enter}", -1.0f, "   -1.0"},
      {"   27.5", "{End}8{Enter}", 27.8f, "   27.8"},  // End keeps it
      {"   27.5", "{Right}{Right}{Right}{Del}{Ins}3{Enter}", 37.5f, "   37.5"},
      {"   27.5", "{Ins}{Del}{Del}{Del}9{Enter}", 927.5f, "  927.5"},  // Ins, Del keep it
      {"   27.5", "{Home}30{Enter}{Ctrl+Y}30{Enter}", 30.0f, "   30.0"},  // "30 27.5": again
      {"   27.5", "{Left}", 27.5f, "   27.5"},  // Left at the start leaves, unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Show("PODB", c.shown, 7, 1);
    con.PushScript(c.script);
    float v = 27.5f;
    try {
      RealField(ui, 4, v, -10000.0f, 1.0e30f);
    } catch (int) {
      ADD_FAILURE() << "ran out of keys; screen:\n" << con.Dump();
      con.DiscardInput();
      continue;
    }
    EXPECT_FLOAT_EQ(v, c.want);
    EXPECT_EQ(con.Text(4, 15, 7), c.after);
    EXPECT_EQ(con.pending(), 0u);
    con.DiscardInput();
  }
  // the same for an integer and a name
  Show("NIMX", "  20", 4);
  con.PushScript("7{Enter}");
  int16_t n = 20;
  EXPECT_EQ(IntegerField(ui, 4, n, 0, 50), 4);
  EXPECT_EQ(n, 7);
  Show("NIMX", "  20", 4);
  con.PushScript("{Home}1 2{Enter}{Ctrl+Y}3{Enter}");  // "1 20": not a number
  EXPECT_EQ(IntegerField(ui, 4, n, 0, 500), 4);
  EXPECT_EQ(n, 3);
  Show("UZEL", "ROZV110  ", 9);
  char name[9];
  con.PushScript("U2{Enter}");
  EXPECT_EQ(TextField(ui, 4, name), 4);
  EXPECT_EQ(std::string(name, 9), "U2       ");
}

// The out-of-range message goes once a valid value is taken.
TEST_F(FieldTest, TheOutOfRangeMessageGoesWithTheValidValue) {
  Show("NIMX", "   8", 4);
  ui.field().confirm_out_of_range = false;
  con.PushScript("{Ctrl+Y}20{Enter}{Enter}{Ctrl+Y}9{Enter}");
  int16_t n = 8;
  EXPECT_EQ(IntegerField(ui, 4, n, 1, 10), 4);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(con.Trimmed(24), "");
}

}  // namespace
}  // namespace sitcalc::ui
