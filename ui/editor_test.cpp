// The field editor, one table of key sequences over a field.
#include <gtest/gtest.h>

#include <string>

#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;

struct EditCase {
  const char* start;   // the field before (its length is the field's)
  const char* script;  // keys
  const char* want;    // the field after
  const char* end_key; // name of the key that ended the editing
  bool changed;
  bool numeric = false;
};

const EditCase kEditCases[] = {
    // overwrite is the start mode; the cursor moves on
    {"abcdef", "XY{Enter}", "XYcdef", "Enter", true},
    // insert pushes the last character out of a full field
    {"abcdef", "{Ins}XY{Enter}", "XYabcd", "Enter", true},
    {"abc   ", "{Right}{Ins}Z{Esc}", "aZbc  ", "Esc", true},
    // typing at the last position keeps the cursor there
    {"abc", "{End}XYZ{Enter}", "abZ", "Enter", true},
    // leaving at either end returns the arrow
    {"abc   ", "{Left}", "abc   ", "Left", false},
    {"abc", "{Right}{Right}{Right}", "abc", "Right", false},
    {"abc", "{Right}{Right}{Left}{Left}{Left}", "abc", "Left", false},
    // End goes after the text, Home to the start
    {"ab    ", "{End}c{Home}X{Enter}", "Xbc   ", "Enter", true},
    {"abcdef", "{End}X{Enter}", "abcdeX", "Enter", true},
    // Tab: 10 on, but not past the text; Shift+Tab 10 back or to the start
    {"0123456789ABCDEFGHIJ    ", "{Tab}X{Enter}", "0123456789XBCDEFGHIJ    ", "Enter", true},
    {"0123       ", "{Tab}X{Enter}", "0123X      ", "Enter", true},
    {"0123456789ABCDEFGHIJ", "{End}{Shift+Tab}X{Enter}", "012345678XABCDEFGHIJ", "Enter", true},
    {"0123456789ABC", "{Right}{Right}{Shift+Tab}X{Enter}", "X123456789ABC", "Enter", true},
    // words are separated by blank, '.' and '\'
    {"DATA\\SIT.TXT ", "{Ctrl+Right}X{Enter}", "DATA\\XIT.TXT ", "Enter", true},
    {"DATA\\SIT.TXT ", "{Ctrl+Right}{Ctrl+Right}X{Enter}", "DATA\\SIT.XXT ", "Enter", true},
    {"DATA\\SIT.TXT ", "{End}{Ctrl+Left}X{Enter}", "DATA\\SIT.XXT ", "Enter", true},
    {"DATA\\SIT.TXT ", "{End}{Ctrl+Left}{Ctrl+Left}X{Enter}", "DATA\\XIT.TXT ", "Enter", true},
    // deleting
    {"abcdef", "{Right}{Del}{Enter}", "acdef ", "Enter", true},
    {"abcdef", "{Right}{Right}{Backspace}{Enter}", "acdef ", "Enter", true},
    {"abcdef", "{Backspace}{Enter}", "abcdef", "Enter", true},
    {"abcdef", "{Right}{Right}{Right}{Ctrl+Backspace}X{Enter}", "Xef   ", "Enter", true},
    {"ab.cd ef", "{Ctrl+T}{Enter}", ".cd ef  ", "Enter", true},
    {"ab.cd ef", "{Right}{Right}{Ctrl+T}{Enter}", "abcd ef ", "Enter", true},
    {"abcdef", "{Right}{Right}{Ctrl+Q}y{Enter}", "ab    ", "Enter", true},
    {"abcdef", "{Right}{Right}{Ctrl+Q}Y{Enter}", "ab    ", "Enter", true},
    {"abcdef", "{Right}{Ctrl+Q}{Esc}", "abcdef", "Esc", false},
    {"abcdef", "{End}{Ctrl+Y}X{Enter}", "X     ", "Enter", true},
    // keys that end the editing
    {"abc", "{Up}", "abc", "Up", false},
    {"abc", "{Down}", "abc", "Down", false},
    {"abc", "{Ctrl+Home}", "abc", "Ctrl+Home", false},
    {"abc", "{Ctrl+End}", "abc", "Ctrl+End", false},
    {"abc", "{F4}", "abc", "F4", false},
    // other keys are ignored
    {"abc", "{F1}{PgUp}{Alt+X}{Ctrl+A}{Enter}", "abc", "Enter", false},
    // numbers: only the characters of a number, 'E' stored as 'e'
    {"      ", "1x2.5E-3{Enter}", "12.5e3", "Enter", true, true},
    {"      ", "abc+{Enter}", "+     ", "Enter", true, true},
    {"      ", " 9{Enter}", " 9    ", "Enter", true, true},
    {"      ", "xyz{Enter}", "      ", "Enter", false, true},
};

TEST(Editor, KeySequences) {
  for (const EditCase& c : kEditCases) {
    HeadlessConsole con;
    Screen ui(con);
    std::string field = c.start;
    ui.SetScheme(1);
    ui.WriteAt(5, 10, field);
    con.PushScript(c.script);
    std::span<char> f(field.data(), field.size());
    EditResult r = c.numeric ? ui.EditNumber(5, 10, f) : ui.EditText(5, 10, f);
    char buf[24];
    SCOPED_TRACE(std::string(c.start) + " / " + c.script);
    EXPECT_EQ(field, c.want);
    EXPECT_STREQ(term::KeyName(r.key, buf), c.end_key);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
    // the screen shows the edited field in the field's own colours again
    EXPECT_EQ(con.Text(5, 10, static_cast<int>(field.size())), field);
    EXPECT_EQ(con.Attr(5, 10), ui.SchemeAttr(1));
  }
}

TEST(Editor, CursorIsALineInOverwriteAndABlockInInsert) {
  HeadlessConsole con;
  Screen ui(con);
  char field[6] = {'a', 'b', 'c', ' ', ' ', ' '};
  std::vector<term::CursorShape> shapes;
  std::vector<int> cols;
  ui.set_exit_handler([&](int, std::string_view) {
    shapes.push_back(con.cursor_shape());
    cols.push_back(con.cursor_col());
    throw 1;
  });
  con.PushScript("{Right}");
  EXPECT_THROW(ui.EditText(3, 20, field), int);
  con.PushScript("{Ins}{End}");
  EXPECT_THROW(ui.EditText(3, 20, field), int);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], term::CursorShape::kLine);
  EXPECT_EQ(cols[0], 21);
  EXPECT_EQ(shapes[1], term::CursorShape::kBlock);
  EXPECT_EQ(cols[1], 23);
  // while editing, the field stands out in the editor's colours
  EXPECT_EQ(con.Attr(3, 20), ui.MessageAttr(1));
}

}  // namespace
}  // namespace sitcalc::ui
