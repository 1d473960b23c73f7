// The list browser on the headless console: scripted sessions over lists of
// names, checked by result, cursor name, marks and what the screen shows.
#include "ui/list_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support/ended.h"
#include "ui/term/ansi_output.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;
using term::MakeAttr;

using testing::Ended;

std::vector<std::string> Numbered(const char* prefix, int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
    v.push_back(buf);
  }
  return v;
}

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() : ui(con) {
    ui.set_exit_handler(testing::ThrowEnded);
  }
  // Runs the browser over names; marks and state sized to them.
  int Run(const std::vector<std::string>& names, int row, char mode, std::string start,
          const std::string& script) {
    marks.assign(names.size(), 0);
    if (state.size() != names.size()) state.assign(names.size(), 1);
    name = std::move(start);
    con.PushScript(script);
    return ListBrowser(ui, row, names, 9, name, state, marks, mode);
  }
  std::vector<int> Marked() const {
    std::vector<int> v;
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (marks[i]) v.push_back(static_cast<int>(i) + 1);
    return v;
  }
  HeadlessConsole con;
  Screen ui{con};
  std::vector<uint8_t> state, marks;
  std::string name;
};

// Keyboard sessions. Row 3 on a 25-row screen leaves 20 grid rows of 8 cells
// (160 per page).
TEST_F(BrowserTest, KeyboardSessions) {
  const auto u25 = Numbered("U", 25);
  const auto u200 = Numbered("U", 200);
  struct Case {
    const char* what;
    const std::vector<std::string>* names;
    char mode;
    const char* start;
    const char* script;
    int result;
    const char* name;          // cursor name after Esc/F3, "" when taken
    std::vector<int> marked;
  } cases[] = {
      {"down beyond the last stays", &u25, ' ', "U20", "{Down}{Esc}", kListNone, "U20", {}},
      {"down one row", &u25, ' ', "U3", "{Down}{Esc}", kListNone, "U11", {}},
      {"up from the first row stays", &u25, ' ', "U3", "{Up}{Esc}", kListNone, "U3", {}},
      {"right and left stop at the ends", &u25, ' ', "U25", "{Right}{Esc}", kListNone, "U25", {}},
      {"left at the first", &u25, ' ', "", "{Left}{Ctrl+Home}{Esc}", kListNone, "U1", {}},
      {"ctrl+end and a digit move on", &u25, ' ', "U1", "{Ctrl+End}7{Esc}", kListNone, "U3", {}},
      {"home and end of the page", &u25, ' ', "U7", "{End}{Esc}", kListNone, "U25", {}},
      {"home", &u25, ' ', "U7", "{Home}{Esc}", kListNone, "U1", {}},
      {"unknown start name: first", &u25, ' ', "X9", "{Esc}", kListNone, "U1", {}},
      {"pgdn moves one page", &u200, ' ', "U5", "{PgDn}{Esc}", kListNone, "U165", {}},
      {"pgdn on the last page", &u200, ' ', "U165", "{PgDn}{Esc}", kListNone, "U165", {}},
      {"pgdn clamps to the last", &u200, ' ', "U100", "{PgDn}{Esc}", kListNone, "U200", {}},
      {"pgup back", &u200, ' ', "U170", "{PgUp}{Esc}", kListNone, "U10", {}},
      {"pgup on the first page", &u200, ' ', "U17", "{PgUp}{Esc}", kListNone, "U17", {}},
      {"home on the second page", &u200, ' ', "U170", "{Home}{Esc}", kListNone, "U161", {}},
      {"alt search", &u200, ' ', "", "{Alt+U}1{Esc}{Esc}", kListNone, "U1", {}},
      {"alt search narrows", &u200, ' ', "", "{Alt+U}10{Esc}{Esc}", kListNone, "U10", {}},
      {"alt search 3 digits", &u200, ' ', "", "{Alt+U}199{Esc}{Esc}", kListNone, "U199", {}},
      {"search without a hit keeps the cursor", &u200, ' ', "U7", "{Alt+X}{Esc}{Esc}",
       kListNone, "U7", {}},
      {"one enter takes what the search found", &u200, ' ', "", "{Alt+U}5{Enter}", kListTaken,
       "", {5}},
      {"ins marks what the search found", &u200, 'M', "", "{Alt+U}7{Ins}{Enter}", kListTaken, "",
       {7}},
      {"another key only ends the search", &u200, ' ', "", "{Alt+U}5{Right}{Enter}", kListTaken,
       "", {5}},
      {"alt+digit searches", &u25, ' ', "", "{Alt+U}{Alt+2}{Esc}{Esc}", kListNone, "U2", {}},
      {"take one", &u25, ' ', "U4", "{Right}{Enter}", kListTaken, "", {5}},
      {"ins in single mode does nothing", &u25, ' ', "U4", "{Ins}{Enter}", kListTaken, "", {4}},
      {"mark three", &u25, 'M', "U2", "{Ins}{Right}{Ins}{Ins}{Enter}", kListTaken, "", {2, 4, 5}},
      {"ins twice unmarks", &u25, 'M', "U2", "{Ins}{Left}{Ins}{Enter}", kListNone, "", {}},
      {"enter with no marks", &u25, 'M', "U2", "{Enter}", kListNone, "", {}},
      {"esc keeps marks made", &u25, 'M', "U2", "{Ins}{Esc}", kListNone, "U3", {2}},
      {"f3", &u25, ' ', "U9", "{Right}{F3}", kListF3, "U10", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int r = Run(*c.names, 3, c.mode, c.start, c.script);
    EXPECT_EQ(r, c.result);
    if (*c.name) {
      EXPECT_EQ(name, c.name);
    }
    EXPECT_EQ(Marked(), c.marked);
    EXPECT_EQ(con.pending(), 0u) << "keys left over";
  }
}

TEST_F(BrowserTest, EmptyListReturnsAtOnce) {
  con.PushScript("{Enter}");
  std::vector<std::string> none;
  std::string n;
  EXPECT_EQ(ListBrowser(ui, 3, none, 9, n, {}, {}, ' '), kListEmpty);
  EXPECT_EQ(con.pending(), 1u);
}

TEST_F(BrowserTest, HintAndCellsOnTheScreen) {
  const auto u200 = Numbered("U", 200);
  struct Case {
    const char* script;
    char mode;
    const char* hint;
  } cases[] = {
      {"{Esc}", ' ', " ENTER=volba PgD/HOME/END/SIPKY=presuny HLEDEJ ALT/zn...zn :"},
      {"{PgDn}{Esc}", 'M', " ENTER=konec INS=volba PgUp/HOME/END/SIPKY=presuny HLEDEJ ALT/zn...zn :"},
  };
  for (const Case& c : cases) {
    Run(u200, 3, c.mode, "", c.script);
    EXPECT_EQ(con.Trimmed(3), c.hint);
  }
  Run(Numbered("U", 25), 3, ' ', "", "{Alt+U}2{Esc}{Esc}");
  // One page; the grid: 8 cells of 10 columns, names filled with '_'.
  EXPECT_EQ(con.Trimmed(3), " ENTER=volba HOME/END/SIPKY=presuny HLEDEJ ALT/zn...zn :");
  EXPECT_EQ(con.Text(4, 0, 20), "U1_______ U2_______ ");
  EXPECT_EQ(con.Text(7, 0, 10), "U25______ ");
}

TEST_F(BrowserTest, SearchTextIsShownWhileSearching) {
  // The script runs dry in the middle of the search: the headless console
  // then gives Ctrl+C, which lets us look at the screen as it was.
  try {
    Run(Numbered("U", 25), 3, ' ', "", "{Alt+U}2");
    FAIL() << "the browser returned";
  } catch (const Ended&) {
  }
  int row = -1, col = -1;
  ASSERT_TRUE(con.Find("HLEDEJ ALT/zn...zn : U2", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(con.Attr(3, col + 21), ui.SchemeAttr(6));
  EXPECT_EQ(con.Attr(4, 10), ui.SchemeAttr(10));  // cursor on U2
}

TEST_F(BrowserTest, SearchIgnoresCaseOfTypedLetters) {
  const std::vector<std::string> names = {"ALFA", "BETA", "BRAVO", "bruno"};
  struct Case {
    const char* script;
    const char* name;
  } cases[] = {
      {"{Alt+B}r{Esc}{Esc}", "BRAVO"},
      {"{Alt+B}R{Esc}{Esc}", "BRAVO"},
      {"{Alt+B}ru{Esc}{Esc}", "bruno"},  // names are compared in capitals too
      {"{Alt+B}rx{Esc}{Esc}", "BRAVO"},
  };
  for (const Case& c : cases) {
    Run(names, 3, ' ', "", c.script);
    EXPECT_EQ(name, c.name) << c.script;
  }
}

// The caller's initial search text: the cursor starts on its first match,
// the first key acts as usual, and a later Alt search starts afresh.
TEST_F(BrowserTest, InitialMaskPlacesTheCursor) {
  const std::vector<std::string> names = {"SOKOLOV", "VL1", "TA", "VT1", "T2"};
  struct Case {
    const char* mask;
    const char* script;
    const char* name;  // under the cursor after Esc
  } cases[] = {
      {"T", "{Esc}", "TA"},
      {"t", "{Esc}", "TA"},            // taken in capitals
      {"T2", "{Esc}", "T2"},
      {"Z", "{Esc}", "SOKOLOV"},       // no match: the first element
      {"", "{Esc}", "SOKOLOV"},
      {"V", "{Right}{Esc}", "TA"},     // the first key moves as usual
      {"V", "{Alt+T}{Esc}{Esc}", "TA"},  // not "VT": a new search
  };
  for (const Case& c : cases) {
    marks.assign(names.size(), 0);
    state.assign(names.size(), 1);
    name.clear();
    con.PushScript(c.script);
    EXPECT_EQ(ListBrowser(ui, 3, names, 9, name, state, marks, 'M', c.mask), kListNone) << c.mask;
    EXPECT_EQ(name, c.name) << c.mask << " " << c.script;
  }
  // Shown after the search prompt until the first key.
  try {
    con.PushScript("");
    marks.assign(names.size(), 0);
    ListBrowser(ui, 3, names, 9, name, state, marks, 'M', "V");
    FAIL() << "the browser returned";
  } catch (const Ended&) {
  }
  EXPECT_TRUE(con.Find("HLEDEJ ALT/zn...zn : V ")) << con.Dump();
}

TEST_F(BrowserTest, ColoursFollowStateMarksAndCursor) {
  struct Case {
    bool on, marked, cursor, multi;
    int scheme;
  } cases[] = {
      {true, true, false, false, 6},  {true, false, false, false, 7},
      {false, true, false, false, 8}, {false, false, false, false, 9},
      {true, true, true, true, 10},   {true, false, true, true, 11},
      {false, true, true, true, 12},  {false, false, true, true, 13},
      {true, false, true, false, 10}, {false, false, true, false, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellScheme(c.on, c.marked, c.cursor, c.multi), c.scheme);

  auto names = Numbered("U", 4);
  state = {1, 0, 1, 1};
  // Cursor on U1; U2 out of service; U3 marked: look before the Enter.
  marks.assign(4, 0);
  name = "U3";
  con.PushScript("{Ins}{Left}{Left}{Esc}");
  ListBrowser(ui, 3, names, 9, name, state, marks, 'M');
  EXPECT_EQ(con.Attr(4, 0), ui.SchemeAttr(7));    // U1, in service, cursor gone
  EXPECT_EQ(con.Attr(4, 10), ui.SchemeAttr(9));   // U2 out of service
  EXPECT_EQ(con.Attr(4, 20), ui.SchemeAttr(6));   // U3 marked
  EXPECT_EQ(ui.SchemeAttr(9), MakeAttr(4, 7, 1, 0));
}

// A monochrome display has no colours to tell the cells apart: the cursor
// is reverse video, a mark bold underline, an element out of service dim.
TEST_F(BrowserTest, MonochromeTellsCursorMarksAndStateApart) {
  ui.state().monochrome = true;
  auto names = Numbered("U", 4);
  struct Case {
    const char* cursor;
    char mode;
    const char* sgr[4];  // U1..U4 as the terminal is told to show them
  } cases[] = {
      {"U4", 'M', {"\x1b[0m", "\x1b[0;2m", "\x1b[0;1;4m", "\x1b[0;1;7m"}},
      {"U1", 'M', {"\x1b[0;7m", "\x1b[0;2m", "\x1b[0;1;4m", "\x1b[0;1;4m"}},
      {"U2", ' ', {"\x1b[0m", "\x1b[0;7m", "\x1b[0;1;4m", "\x1b[0;1;4m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    state = {1, 0, 1, 1};
    marks = {0, 0, 1, 1};
    name = c.cursor;
    std::string sgr[4];
    ui.set_exit_handler([&](int status, std::string_view) {
      for (int i = 0; i < 4; ++i) term::AppendSgr(con.Attr(4, 10 * i), true, sgr[i]);
      throw Ended{status};
    });
    // No keys: the first key request ends the browser with the page shown.
    EXPECT_THROW(ListBrowser(ui, 3, names, 9, name, state, marks, c.mode), Ended);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sgr[i], c.sgr[i]) << "U" << i + 1;
  }
}

TEST_F(BrowserTest, MouseMovesTakesAndMarks) {
  ui.UseMouse(true);
  auto names = Numbered("U", 25);
  // Pointer over the third cell of the second grid row (element 11), click.
  con.PushMouseMove(5, 25);
  con.PushClick(term::kLeftButton, 5, 25);
  EXPECT_EQ(Run(names, 3, ' ', "", ""), kListTaken);
  EXPECT_EQ(Marked(), std::vector<int>({11}));

  // Right button marks in mode 'M'; outside the grid the pointer does nothing.
  con.PushClick(term::kRightButton, 4, 0);
  con.PushClick(term::kRightButton, 4, 30);
  con.PushMouseMove(20, 70);  // below the last element
  con.PushMouseMove(2, 5);    // above the grid
  con.PushKey(keys::kEnter);
  EXPECT_EQ(Run(names, 3, 'M', "", ""), kListTaken);
  EXPECT_EQ(Marked(), std::vector<int>({1, 4}));

  // The wheel turns pages.
  con.PushEvent(term::Event{term::Event::kMouse, {}, {term::MouseEvent::kWheelDown, 0, 10, 10}, 0});
  con.PushKey(keys::kEsc);
  Run(Numbered("U", 200), 3, ' ', "U2", "");
  EXPECT_EQ(name, "U162");
}

// A confinement someone else left (a menu's rows 4-14) pulls no click onto
// another element: the browser takes what is under the pointer, on the
// grid's first row too, and a click off the grid does nothing.
TEST_F(BrowserTest, AClickTakesTheElementUnderItWhateverConfinementWasLeft) {
  ui.UseMouse(true);
  auto names = Numbered("U", 25);
  struct Case {
    const char* name;
    int row, col;
    int taken;
  } cases[] = {
      {"first grid row, above the old area", 3, 1, 1},
      {"last element, left of the old area", 6, 1, 25},
      {"second row, right of the old area", 4, 79, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.MouseArea(-1, -1, 77, 14, 3, 4);
    con.PushMouseMove(10, 50);  // off the grid: nothing
    con.PushClick(term::kLeftButton, 10, 50);
    con.PushClick(term::kLeftButton, 2, 5);  // the hint line: nothing
    con.PushMouseMove(c.row, c.col);
    con.PushClick(term::kLeftButton, c.row, c.col);
    EXPECT_EQ(Run(names, 2, ' ', "U10", ""), kListTaken);
    EXPECT_EQ(Marked(), std::vector<int>({c.taken}));
    EXPECT_EQ(con.starved(), 0);
    EXPECT_EQ(con.mouse_confinement(), (term::Rect{4, 3, 14, 77}));  // given back
  }
}

TEST_F(BrowserTest, CtrlCEndsTheProgram) {
  auto names = Numbered("U", 5);
  try {
    Run(names, 3, ' ', "", "{Right}{Ctrl+C}");
    FAIL() << "the browser returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
  }
}

TEST(CellText, FillsTrailingBlanks) {
  EXPECT_EQ(CellText("U1", 9), "U1_______");
  EXPECT_EQ(CellText("U1       ", 9), "U1_______");
  EXPECT_EQ(CellText("A B", 5), "A B__");
  EXPECT_EQ(CellText("TOOLONGNAME", 4), "TOOL");
}

}  // namespace
}  // namespace sitcalc::ui
