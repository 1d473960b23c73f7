#include "ui/menu.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "test_support/ended.h"
#include "ui/screen.h"
#include "ui/term/ansi_output.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

constexpr const char* kStart = "2,2, 2,3, 2,4, 2,5, 2,6, 2,7, 2,8, 3,2, 4,1, 4,3, 4,4, 4,5, 4,6, 4,7,";
constexpr const char* kCorrections = "1,11, 1,12, 1,14, 1,15, 1,16, 1,17, 1,19, 1,20, 1,21, 1,22,";

using testing::Ended;

struct MenuTest : ::testing::Test {
  term::HeadlessConsole con;
  ui::Screen screen{con};
  MenuFile file;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(file.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
    screen.set_exit_handler(testing::ThrowEnded);
  }
  std::string Run(int set, const char* current, const char* disabled, const char* script) {
    con.PushScript(script);
    MenuCode code = ShowMenu(screen, file, set, MenuCode(current), disabled);
    return std::string(code.view());
  }
};

TEST_F(MenuTest, KeysChooseTheCodes) {
  struct Case {
    const char* name;
    int set;
    const char* current;
    const char* disabled;
    const char* script;
    const char* code;
  };
  const Case cases[] = {
      {"Enter takes the current code", 1, "DV", kStart, "{Enter}", "DV   "},
      {"disabled entries are skipped, Down wraps", 1, "DV", kStart, "{Down}{Enter}", "DV   "},
      {"current code positions two levels", 1, "VZ", "", "{Enter}", "VZ   "},
      {"a disabled current entry stops at the level above", 1, "VZ", kStart, "{Enter}{Enter}", "VN   "},
      {"Up wraps from the first entry to the last", 1, "VN", "", "{Up}{Enter}", "VK   "},
      {"hot letters, lower case taken as capitals", 1, "DV", "", "{Esc}tc", "TC   "},
      {"a disabled hot letter is ignored", 1, "DV", kStart, "{Esc}tcz", "TZ   "},
      {"a letter nobody has is ignored", 1, "DV", "", "q{Enter}", "DV   "},
      {"Esc at level 1 gives a blank first letter", 1, "DV", "", "{Esc}{Esc}", "     "},
      {"Ctrl+Right opens the next menu of level 1", 1, "DV", "", "{Ctrl+Right}{Enter}", "VN   "},
      {"Ctrl+Left wraps to the last menu", 1, "DV", "", "{Ctrl+Left}{Enter}", "TN   "},
      {"Ctrl+Right at level 1 does nothing", 1, "DV", "", "{Esc}{Ctrl+Right}{Enter}{Enter}", "DV   "},
      {"Right moves along the bar", 1, "DV", "", "{Esc}{Right}{Right}{Enter}{Down}{Enter}", "TZ   "},
      {"corrections menu: disabled letters ignored", 2, "K", kCorrections, "bu", "U    "},
      {"corrections menu: digits are hot letters", 2, "K", kCorrections, "3", "3    "},
      {"corrections menu: Down from K skips disabled ones", 2, "K", kCorrections, "{Down}{Enter}", "U    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.set, c.current, c.disabled, c.script), c.code);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
  }
}

TEST_F(MenuTest, WindowsCloseAndTheScreenComesBack) {
  screen.ClearRegion(1, 0, 0, 24, 79);
  screen.WriteAt(10, 10, "UNDER THE MENU");
  std::string before = con.Dump();
  Run(1, "VZ", "", "{Esc}{Esc}");
  EXPECT_EQ(con.Dump(), before);
}

TEST_F(MenuTest, DrawsEntriesHotLettersDisabledEntriesAndDescriptions) {
  // With no keys the menu's first key request ends the program: the screen
  // is read at that moment.
  std::string seen;
  bool looked = false;
  screen.set_exit_handler([&](int status, std::string_view) {
    if (!looked) {
      seen = con.Dump();
      looked = true;
    }
    throw Ended{status};
  });
  // An empty script ends the menu with Ctrl+C after it has drawn itself.
  EXPECT_THROW(ShowMenu(screen, file, 1, MenuCode("DV"), kStart), Ended);
  ASSERT_TRUE(looked);
  int row = 0, col = 0;
  ASSERT_TRUE(con.Find("VSTUP DAT SITE", &row, &col));
  EXPECT_EQ(row, 8);
  // Highlighted entry (menu 2 entry 1) in the highlight colours.
  EXPECT_EQ(con.Attr(row, col + 2), term::MakeAttr(3, 7, 1, 0));
  // A disabled entry in the disabled colours.
  ASSERT_TRUE(con.Find("TISK VSTUPNICH DAT", &row, &col));
  EXPECT_EQ(con.Attr(row, col), term::MakeAttr(1, 0, 1, 0));
  // Level 1 remembers D; its hot letters of V and T in the hot colours.
  ASSERT_TRUE(con.Find("VYPOCET", &row, &col));
  EXPECT_EQ(con.Attr(row, col), term::MakeAttr(1, 6, 1, 0));
  // The description of the highlighted entry on its line.
  EXPECT_NE(seen.find("Vyber a nacteni zakladnich dat site"), std::string::npos);
  EXPECT_EQ(screen.console().at(24, 0).attr, term::MakeAttr(3, 7, 1, 0));
}

// On a monochrome display the highlight is reverse video, a disabled entry
// dim and an enabled one plain with its hot letter bold: four looks that
// differ, whatever colours the menu file gives.
TEST_F(MenuTest, MonochromeTellsHighlightHotLettersAndDisabledEntriesApart) {
  screen.state().monochrome = true;
  std::string seen;
  bool looked = false;
  auto sgr_at = [&](const char* text, int offset) {
    int row = 0, col = 0;
    std::string out;
    if (!con.Find(text, &row, &col)) return std::string("not shown: ") + text;
    term::AppendSgr(con.Attr(row, col + offset), true, out);
    return out;
  };
  struct Look {
    const char* text;
    int offset;
    const char* sgr;
  } looks[] = {
      {"VSTUP DAT SITE", 2, "\x1b[0;7m"},      // the highlighted entry
      {"VSTUP DAT SITE", 0, "\x1b[0;1;7m"},    // its hot letter
      {"TISK VSTUPNICH DAT", 0, "\x1b[0;2m"},  // disabled
      {"TISK VSTUPNICH DAT", 2, "\x1b[0;2m"},
      {"VYPOCET", 1, "\x1b[0m"},               // enabled entries of level 1
      {"VYPOCET", 0, "\x1b[0;1m"},             // and their hot letters
  };
  std::string got[std::size(looks)];
  screen.set_exit_handler([&](int status, std::string_view) {
    if (!looked) {
      for (std::size_t i = 0; i < std::size(looks); ++i) got[i] = sgr_at(looks[i].text, looks[i].offset);
      seen = con.Dump();
      looked = true;
    }
    throw Ended{status};
  });
  EXPECT_THROW(ShowMenu(screen, file, 1, MenuCode("DV"), kStart), Ended);
  ASSERT_TRUE(looked);
  for (std::size_t i = 0; i < std::size(looks); ++i)
    EXPECT_EQ(got[i], looks[i].sgr) << looks[i].text << " +" << looks[i].offset << "\n" << seen;
}

TEST_F(MenuTest, MouseMovesTheHighlightAndClicksChoose) {
  screen.UseMouse(true);
  // Menu 2 (DATA) entry 6 "OPRAVY DAT" sits at row 7 + 6, column 2 + 2.
  con.PushMouseMove(13, 6);
  con.PushClick(term::kLeftButton, 13, 6);
  MenuCode code = ShowMenu(screen, file, 1, MenuCode("DV"), "");
  EXPECT_EQ(std::string(code.trimmed()), "DO");
  con.PushClick(term::kRightButton, 13, 6);
  con.PushClick(term::kRightButton, 13, 6);
  code = ShowMenu(screen, file, 1, MenuCode("DV"), "");
  EXPECT_EQ(code.c[0], ' ');
}

// A click acts on the entry drawn under it, whatever level is active, and
// nowhere else; the menu leaves the pointer as free as it found it. Bar
// (row 5): DATA at 3, VYPOCET at 20, TISKY at 41; DATA's window is rows
// 7-16, its entries from row 8 at column 4.
TEST_F(MenuTest, AClickActsOnTheEntryUnderThePointer) {
  screen.UseMouse(true);
  struct Case {
    const char* name;
    const char* current;
    const char* disabled;
    std::vector<std::pair<int, int>> clicks;
    const char* keys;  // after the clicks
    const char* code;
  };
  const Case cases[] = {
      {"the bar's VYPOCET with DATA open opens VYPOCET", "DV", "", {{5, 22}}, "{Enter}", "VN   "},
      {"the bar's TISKY with DATA open, then its entry", "DV", "", {{5, 45}, {10, 44}}, "", "TC   "},
      {"the bar's DATA from VYPOCET, then its entry", "VZ", "", {{5, 4}, {13, 0}, {13, 6}}, "", "DO   "},
      {"an entry of the preview under the bar's DATA", "D", "", {{13, 6}}, "", "DO   "},
      {"the first entry of a submenu", "DO", "", {{8, 5}}, "", "DV   "},
      {"a click beside the entries does nothing", "DO", "", {{2, 10}, {20, 60}, {7, 2}}, "{Enter}", "DO   "},
      {"a disabled entry of the bar does nothing", "DO", "1,3,", {{5, 45}}, "{Enter}", "DO   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [row, col] : c.clicks) {
      con.PushMouseMove(row, col);
      con.PushClick(term::kLeftButton, row, col);
    }
    EXPECT_EQ(Run(1, c.current, c.disabled, c.keys), c.code);
    EXPECT_EQ(con.starved(), 0);
    EXPECT_TRUE(con.mouse_confinement().empty());
    EXPECT_TRUE(screen.mouse().confine.empty());
    con.DiscardInput();
  }
}

TEST_F(MenuTest, TheMenuGivesBackTheConfinementItFound) {
  screen.UseMouse(true);
  screen.MouseArea(-1, -1, 60, 20, 10, 2);
  EXPECT_EQ(Run(1, "DV", "", "{Enter}"), "DV   ");
  EXPECT_EQ(con.mouse_confinement(), (term::Rect{2, 10, 20, 60}));
}

// F1 covers the screen with the open menu's codes and descriptions and the
// keys that work there; any key gives the menu back as it was.
TEST_F(MenuTest, F1ShowsTheCodesAndKeysOfTheOpenMenu) {
  std::string page;
  screen.set_exit_handler([&](int status, std::string_view) {
    page = con.Dump();
    throw Ended{status};
  });
  con.PushScript("{F1}");  // then the page waits and runs dry
  EXPECT_THROW(ShowMenu(screen, file, 1, MenuCode("DV"), kStart), Ended);
  for (const char* want : {"NAPOVEDA K NABIDCE DATA",
                           "  DV  Vyber a nacteni zakladnich dat site a typove tabulky, kontrola spojitosti",
                           "  nyni nelze zvolit: DT DZ DY DP DO DB DF", "  ENTER", "  ESC",
                           "  CTRL+SIPKY  vedlejsi nabidka vlevo / vpravo", "  F2 F3 F4", "  F1",
                           "POKRACUJTE <ENTER>"})
    EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
  EXPECT_EQ(page.find("  MYS"), std::string::npos);  // no mouse in use

  screen.set_exit_handler(testing::ThrowEnded);
  screen.UseMouse(true);
  con.PushScript("{Esc}{F1}");  // the bar: one-letter codes, no Ctrl+arrows
  EXPECT_THROW(ShowMenu(screen, file, 1, MenuCode("DV"), ""), Ended);
  page = con.Dump();
  EXPECT_NE(page.find("NAPOVEDA K NABIDCE\n"), std::string::npos) << page;
  EXPECT_NE(page.find("  T   Vyber vystupniho zarizeni"), std::string::npos) << page;
  EXPECT_NE(page.find("  MYS"), std::string::npos) << page;
  EXPECT_EQ(page.find("CTRL+SIPKY"), std::string::npos) << page;

  // After the page (ended by Enter) the menu is on the screen as before it.
  std::string shown[2];
  for (const char* keys : {"", "{F1}{Enter}"}) {
    screen.set_exit_handler([&](int status, std::string_view) {
      shown[keys[0] == 0 ? 0 : 1] = con.Dump();
      throw Ended{status};
    });
    con.PushScript(keys);
    EXPECT_THROW(ShowMenu(screen, file, 1, MenuCode("DO"), ""), Ended);
  }
  EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(MenuTest, CtrlCEndsTheProgram) {
  con.PushKey(term::keys::kCtrlC);
  try {
    ShowMenu(screen, file, 1, MenuCode("DV"), "");
    FAIL() << "menu returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
  }
}

TEST(DisabledList, PairsEndAtTheFirstMissingOrZeroNumber) {
  int pairs[10][2];
  EXPECT_EQ(ParseDisabledList("2,2, 2,3, 3,2,", pairs, 10), 3);
  EXPECT_EQ(pairs[2][0], 3);
  EXPECT_EQ(ParseDisabledList("2,2, 0,3, 3,2,", pairs, 10), 1);
  EXPECT_EQ(ParseDisabledList("2,2, 4", pairs, 10), 1);
  EXPECT_EQ(ParseDisabledList("", pairs, 10), 0);
  EXPECT_EQ(ParseDisabledList("   ", pairs, 10), 0);
}

}  // namespace
}  // namespace sitcalc::ui
