// The screen toolkit on the headless console: what the screen shows and what
// the prompts return after scripted keys.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "test_support/ended.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;
using term::MakeAttr;

// How the program would have ended.
using testing::Ended;

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : ui(con) {
    ui.set_exit_handler(testing::ThrowEnded);
  }
  HeadlessConsole con;
  Screen ui;
};

// MakeAttr takes background, foreground and intensity first. Numbers outside 1 to 16, here 0, 17
// and -3, fall back to the colours of scheme 1. In monochrome, scheme 3 turns from (7, 1) into (0,
// 1), since a foreground of 1 is kept, while scheme 10 gets (0, 7).
TEST_F(ScreenTest, SchemesGiveThePcAttributeAndOddNumbersTheMessageColours) {
  struct Case {
    int scheme;
    bool mono;
    uint8_t attr;
  } cases[] = {
      {1, false, MakeAttr(1, 7, 0, 0)},  {3, false, MakeAttr(7, 1, 1, 0)},
      {8, false, MakeAttr(4, 6, 1, 0)},  {13, false, MakeAttr(4, 7, 1, 1)},
      {16, false, MakeAttr(1, 3, 0, 0)}, {0, false, MakeAttr(1, 7, 0, 0)},
      {17, false, MakeAttr(1, 7, 0, 0)}, {-3, false, MakeAttr(1, 7, 0, 0)},
      // monochrome: background 0, foreground 7 (1 stays 1)
      {1, true, MakeAttr(0, 7, 0, 0)},   {3, true, MakeAttr(0, 1, 1, 0)},
      {10, true, MakeAttr(0, 7, 1, 1)},
  };
  for (const Case& c : cases) {
    // Set before SetScheme, so that the attribute is worked out under the mode of this case.
    ui.state().monochrome = c.mono;
    ui.SetScheme(c.scheme);
    EXPECT_EQ(ui.attr(), c.attr) << "scheme " << c.scheme << " mono " << c.mono;
  }
}

// The two exceptions to the monochrome rule: 3 on 3 stays invisible as 0 on 0, and a foreground of
// 0 keeps its light background of 7. With the flag off the four values pass through as they are.
TEST(Colours, MonochromeMapsEqualColoursToBlackAndBlackTextToInverse) {
  EXPECT_EQ(AttributeOf({3, 3, 0, 0}, true), MakeAttr(0, 0, 0, 0));
  EXPECT_EQ(AttributeOf({7, 0, 0, 0}, true), MakeAttr(7, 0, 0, 0));
  EXPECT_EQ(AttributeOf({7, 0, 1, 1}, false), MakeAttr(7, 0, 1, 1));
}

// The count of 4 cuts the text to "VYPO", and the four cells after it stay blank. From column 77
// only cells 77 to 79 are left, so "ABC" is shown and the rest dropped.
TEST_F(ScreenTest, WriteAtCountsAndCutsAtTheEdge) {
  ui.SetScheme(3);
  ui.WriteAt(2, 5, "VYPOCET", 4);
  ui.WriteAt(3, 77, "ABCDEF");
  EXPECT_EQ(con.Text(2, 5, 8), "VYPO    ");
  EXPECT_EQ(con.Attr(2, 5), MakeAttr(7, 1, 1, 0));
  EXPECT_EQ(con.Text(3, 77, 3), "ABC");
}

// Rows 0 to 23 take the colours of scheme 4 and lose their text, while row 24 keeps its message.
// The new scheme also becomes the current one, and the output row goes from 12 back to 0.
TEST_F(ScreenTest, ClearWindowLeavesTheMessageLineAndResetsTheOutputPosition) {
  ui.SetScheme(0);
  ui.WriteAt(24, 0, "ZPRAVA");
  ui.WriteAt(10, 0, "TEXT");
  ui.state().window_row = 12;
  ui.ClearWindow(4);
  EXPECT_EQ(con.Trimmed(10), "");
  EXPECT_EQ(con.Attr(0, 0), MakeAttr(6, 7, 1, 0));
  EXPECT_EQ(con.Attr(23, 79), MakeAttr(6, 7, 1, 0));
  EXPECT_EQ(con.Trimmed(24), "ZPRAVA");
  EXPECT_EQ(ui.state().current_scheme, 4);
  EXPECT_EQ(ui.state().window_row, 0);
}

TEST_F(ScreenTest, ClearRegionAndRecolour) {
  ui.SetScheme(1);
  ui.WriteAt(5, 0, "0123456789");
  // The arguments are the scheme, then top, left, bottom and right, both ends included: columns 2
  // and 3 of rows 5 and 6 go blank in scheme 9.
  ui.ClearRegion(9, 5, 2, 6, 3);
  EXPECT_EQ(con.Text(5, 0, 6), "01  45");
  EXPECT_EQ(con.Attr(6, 3), MakeAttr(4, 7, 1, 0));
  ui.SetScheme(8);
  // Only the attributes of columns 6 and 7 change; the digits stay, and column 8 still has the
  // colours of scheme 1 it was written in.
  ui.Recolour(5, 6, 5, 7);
  EXPECT_EQ(con.Text(5, 0, 10), "01  456789");
  EXPECT_EQ(con.Attr(5, 6), MakeAttr(4, 6, 1, 0));
  EXPECT_EQ(con.Attr(5, 8), MakeAttr(1, 7, 0, 0));
}

// The message row is the last one, so 43 rows put it at 42, counted from 0.
TEST_F(ScreenTest, LayoutFollowsTheRowsInForce) {
  ASSERT_TRUE(con.SetRows(43));
  ui.Layout();
  EXPECT_EQ(ui.state().text_rows, 43);
  EXPECT_EQ(ui.state().message_row, 42);
  EXPECT_EQ(ui.state().right_col, 79);
}

// ---- ChoicePrompt -----------------------------------------------------------

TEST_F(ScreenTest, ChoicePromptTakesOnlyItsLetters) {
  // A letter answers at once and in either case, so "dN" returns 'D' and leaves the 'N' queued.
  // Enter takes the first of the allowed letters, which makes their order matter: "AN" gives 'A'
  // and "NA" gives 'N'. Other keys are passed over.
  struct Case {
    const char* answers;
    const char* script;
    char want;
    std::size_t left;  // keys still queued afterwards
  } cases[] = {
      {"AN", "n", 'N', 0},
      {"AN", "{Enter}", 'A', 0},
      {"AN", "x{Esc}{Up}{F1}7{Enter}", 'A', 0},
      {"NA", "{Enter}", 'N', 0},
      {"PDN", "dN", 'D', 1},
      {"SU", "u", 'U', 0},
      {"AN", "{Alt+A}a", 'A', 0},  // Alt+A is not the letter
  };
  for (const Case& c : cases) {
    con.PushScript(c.script);
    EXPECT_EQ(ui.ChoicePrompt("prepsat Ano/Ne", c.answers), c.want) << c.script;
    EXPECT_EQ(con.pending(), c.left) << c.script;
    EXPECT_EQ(con.starved(), 0);
    // The 'N' left by the "dN" case must not reach the prompt of the next one.
    con.DiscardInput();
  }
}

TEST_F(ScreenTest, ChoicePromptShowsQuestionLettersAndTheDefault) {
  ui.SetScheme(3);
  con.SetCursor(4, 4);
  std::string seen;
  char got = 0;
  {  // an empty script ends the prompt with Ctrl+C: look at it then
    HeadlessConsole c2;
    Screen s2(c2);
    // The prompt clears its line before it returns, so the line can only be looked at while the
    // prompt is still running. The exit handler is that moment: it copies the row, checks the
    // cursor and throws to leave the prompt.
    s2.set_exit_handler([&](int, std::string_view) {
      seen = c2.Trimmed(24);
      EXPECT_EQ(c2.cursor_row(), 24);
      EXPECT_EQ(c2.cursor_col(), 39);
      EXPECT_EQ(c2.cursor_shape(), term::CursorShape::kBlock);
      throw Ended{0, ""};
    });
    // The trailing blanks of the question are cut before " ? " is added. That makes 29 characters
    // of question and 10 of " ? [SU] : ", so the default answer and the cursor are at column 39.
    EXPECT_THROW(s2.ChoicePrompt("tisk Siroky(120zn)/Uzky(80zn)   ", "SU"), Ended);
  }
  con.PushScript("s");
  EXPECT_EQ(seen, "tisk Siroky(120zn)/Uzky(80zn) ? [SU] : S");
  got = ui.ChoicePrompt("tisk Siroky(120zn)/Uzky(80zn)", "SU");
  EXPECT_EQ(got, 'S');
  // Afterwards the line is clear and the caller's colours and cursor are back.
  EXPECT_EQ(con.Trimmed(24), "");
  EXPECT_EQ(ui.attr(), MakeAttr(7, 1, 1, 0));
  EXPECT_EQ(con.cursor_row(), 4);
  EXPECT_EQ(con.Attr(24, 0), MakeAttr(1, 7, 0, 0));
}

// Moving onto a letter makes it the answer and a left click confirms it like Enter. Column 42 is
// the 'D', between 'P' at 41 and 'N' at 43. The last prompt gets a right click over the 'N'
// without a movement first, and the answer stays the default 'P'.
TEST_F(ScreenTest, ChoicePromptFollowsThePointerOverTheLetters) {
  ui.UseMouse(true);
  // "soubor existuje, Prepsat/Doplnit/Novy ? [PDN] :" letters at 41..43
  con.PushMouseMove(24, 42);
  con.PushClick(term::kLeftButton, 24, 42);
  EXPECT_EQ(ui.ChoicePrompt("soubor existuje, Prepsat/Doplnit/Novy", "PDN"), 'D');
  con.PushMouseMove(10, 10);  // off the letters: the answer stays
  con.PushClick(term::kLeftButton, 10, 10);
  EXPECT_EQ(ui.ChoicePrompt("soubor existuje, Prepsat/Doplnit/Novy", "PDN"), 'P');
  con.PushClick(term::kRightButton, 24, 43);  // Esc: ignored
  con.PushScript("{Enter}");
  EXPECT_EQ(ui.ChoicePrompt("soubor existuje, Prepsat/Doplnit/Novy", "PDN"), 'P');
}

// ---- GetKey ---------------------------------------------------------------------

TEST_F(ScreenTest, GetKeyTurnsMouseButtonsAndMovesIntoKeys) {
  ui.UseMouse(true);
  con.PushMouseMove(3, 4);
  con.PushMouseMove(3, 4);                       // same cell: nothing
  con.PushMousePress(term::kLeftButton, 3, 4);   // presses: nothing
  con.PushMouseRelease(term::kLeftButton, 3, 4);
  con.PushClick(term::kRightButton, 3, 4);
  con.PushClick(term::kMiddleButton, 3, 4);
  con.PushResize();
  con.PushScript("q");
  EXPECT_EQ(ui.GetKey(), keys::kNone);
  EXPECT_EQ(ui.mouse().row, 3);
  EXPECT_EQ(ui.mouse().col, 4);
  EXPECT_EQ(ui.GetKey(), keys::kEnter);
  EXPECT_EQ(ui.GetKey(), keys::kEsc);
  EXPECT_EQ(ui.GetKey(), term::CharKey('q'));
}

// Asking for the mouse has no effect when the console has none: the click queued ahead of F3 is
// dropped and does not become Enter.
TEST_F(ScreenTest, WithoutAMouseThePointerIsIgnored) {
  con.SetMouseAvailable(false);
  ui.UseMouse(true);
  EXPECT_FALSE(ui.mouse().present);
  con.PushClick(term::kLeftButton, 1, 1);
  con.PushScript("{F3}");
  EXPECT_EQ(ui.GetKey(), keys::kF3);
}

// The status is 128 + 2, as a shell reports SIGINT. The handler throws, so the hook must have run
// before it to be seen here. The later calls show that a field being edited, a choice and even the
// look at the keyboard that does not wait all end the same way.
TEST_F(ScreenTest, CtrlCAtAnyKeyRequestEndsTheProgramWithStatus130) {
  bool hook = false;
  ui.set_before_exit([&] { hook = true; });
  con.PushScript("{Ctrl+C}");
  try {
    ui.GetKey();
    FAIL() << "GetKey returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
    EXPECT_EQ(e.message, "PROGRAM ZRUSEN OBSLUHOU");
  }
  EXPECT_TRUE(hook);
  con.PushScript("ab{Ctrl+C}");
  char field[5] = {' ', ' ', ' ', ' ', ' '};
  EXPECT_THROW(ui.MessageLine("JMENO:", 0, field), Ended);
  con.PushScript("{Ctrl+C}");
  EXPECT_THROW(ui.ChoicePrompt("konec Ano/Ne", "AN"), Ended);
  con.PushScript("{Ctrl+C}");
  Key k;
  EXPECT_THROW(ui.TestKey(&k), Ended);
}

TEST_F(ScreenTest, ATerminatingSignalEndsWithItsStatusAndNoMessage) {
  con.PushQuit(15);
  try {
    ui.GetKey();
    FAIL();
  } catch (const Ended& e) {
    // 128 + the signal number, here 15.
    EXPECT_EQ(e.status, 143);
    EXPECT_EQ(e.message, "");
  }
}

// No exit handler is set here, so the screen ends the process itself. EXPECT_EXIT runs the block
// in a child process and checks its status and that the hook's text reached stderr.
TEST(ScreenAbort, RestoresTheConsoleWritesTheMessageAndExits130) {
  EXPECT_EXIT(
      {
        HeadlessConsole con;
        Screen ui(con);
        ui.set_before_exit([&] { fprintf(stderr, "hook "); });
        con.PushScript("{Ctrl+C}");
        ui.GetKey();
      },
      ::testing::ExitedWithCode(130), "hook");
}

TEST_F(ScreenTest, TestKeyLooksWithoutWaiting) {
  Key k;
  int64_t t0 = con.ClockHundredths();
  EXPECT_FALSE(ui.TestKey(&k));
  // The console's clock has not moved, so the look at an empty queue took no waiting time.
  EXPECT_EQ(con.ClockHundredths(), t0);
  con.PushScript("{Esc}");
  ASSERT_TRUE(ui.TestKey(&k));
  EXPECT_EQ(k, keys::kEsc);
}

// ---- MessageLine and the message box ---------------------------------------------

TEST_F(ScreenTest, MessageLineWithABlankTextAsksToContinue) {
  // The 'x' shows that the prompt blanks the field it is given, yet does not report that as a
  // change.
  char pause[1] = {'x'};
  con.PushScript("{Enter}");
  EditResult r = ui.MessageLine(" ", 0, pause);
  EXPECT_EQ(r.key, keys::kEnter);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(pause[0], ' ');
  EXPECT_EQ(con.Trimmed(24), "POKRACUJTE <ENTER>");
  EXPECT_EQ(con.Attr(24, 0), MakeAttr(1, 7, 1, 0));  // intensity on
}

TEST_F(ScreenTest, MessageLineEditsTheFieldAfterTheText) {
  char name[9];
  // The field is exactly nine characters padded with blanks and has no closing zero, hence memcpy
  // and the explicit length below.
  std::memcpy(name, "U1       ", 9);
  con.PushScript("{End}2{Enter}");
  EditResult r = ui.MessageLine("JMENO UZLU:", 0, name);
  EXPECT_EQ(std::string(name, 9), "U12      ");
  EXPECT_TRUE(r.changed);
  // The text takes 11 columns and one blank follows, so the field starts at column 12. End goes
  // behind the last letter, not to the end of the field, which is why the '2' lands right after
  // "U1".
  EXPECT_EQ(con.Text(24, 0, 15), "JMENO UZLU: U12");
}

// A proposal in the input field is typed over as a whole; editing keys
// first keep it for editing.
TEST_F(ScreenTest, MessageLineInputTypedOverReplacesTheProposal) {
  struct Case {
    const char* script;
    const char* want;
  } cases[] = {
      {"OKR.VAR{Enter}", "OKR.VAR     "},
      {"{End}X{Enter}", "OKR2.DATX   "},
      {"{Right}{Right}{Right}{Del}{Enter}", "OKR.DAT     "},
      {"{Enter}", "OKR2.DAT    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    char name[12];
    std::memcpy(name, "OKR2.DAT    ", 12);
    con.PushScript(c.script);
    ui.MessageLine("VYSTUPNI SOUBOR :", 0, name);
    EXPECT_EQ(std::string(name, 12), c.want);
    EXPECT_EQ(con.pending(), 0u);
  }
}

// The time is given in tenths and the clock counts hundredths, so 15 must move it by 150. The key
// typed ahead neither shortens the wait nor gets lost.
TEST_F(ScreenTest, TimedMessagesWaitOnTheClock) {
  struct Case {
    const char* text;
    int tenths;
    const char* shown;
  } cases[] = {
      {" ", 10, "PROSIM, CEKEJTE"},
      {"", 3, "PROSIM, CEKEJTE"},
      {"PRVEK NEEXISTUJE", 15, "PRVEK NEEXISTUJE"},
  };
  for (const Case& c : cases) {
    int64_t t0 = con.ClockHundredths();
    con.PushScript("a");  // typed ahead: stays queued
    ui.TimedMessage(c.text, c.tenths);
    EXPECT_EQ(con.ClockHundredths() - t0, c.tenths * 10) << c.text;
    EXPECT_EQ(con.Trimmed(24), c.shown);
    EXPECT_EQ(con.pending(), 1u);
    con.DiscardInput();
  }
}

// A notice stands for its time unless a key or a click comes first; what
// ended it is left for the next prompt, a pointer movement does not end it.
TEST_F(ScreenTest, ANoticeEndsWithTheFirstKeyAndLeavesItForThePrompt) {
  ui.UseMouse(true);
  struct Case {
    const char* name;
    std::function<void()> input;
    int waited;  // hundredths on the (pretended) clock
    Key next;    // what the next key request gets
  };
  const Case cases[] = {
      {"nothing typed: the whole time", [] {}, 150, keys::kEsc},
      {"a key during the pause ends it", [&] { con.PushPause(40); con.PushText("x"); }, 40,
       term::CharKey('x')},
      {"a key typed ahead ends it at once", [&] { con.PushKey(keys::kEnter); }, 0, keys::kEnter},
      {"a click ends it", [&] { con.PushPause(20); con.PushClick(term::kLeftButton, 3, 3); }, 20,
       keys::kEnter},
      {"the pointer moving does not", [&] { con.PushMouseMove(5, 5); }, 150, keys::kEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.input();
    const int64_t t0 = con.ClockHundredths();
    ui.Notice("PRVEK NEEXISTUJE", 15);
    EXPECT_EQ(con.ClockHundredths() - t0, c.waited);
    EXPECT_EQ(con.Trimmed(24), "PRVEK NEEXISTUJE");
    // A marker behind whatever the notice left: if the next key is this Esc, nothing else was
    // queued. In the movement case it also shows that the notice used the movement up, since
    // GetKey would have returned kNone for it.
    con.PushKey(keys::kEsc);
    EXPECT_EQ(ui.GetKey(), c.next);
    con.DiscardInput();
  }
}

TEST_F(ScreenTest, CtrlCEndsANotice) {
  con.PushScript("{Ctrl+C}");
  // The notice itself returns normally, as it stands outside the try block; the Ctrl+C it left
  // queued ends the program at the next key request.
  ui.Notice("PRVEK NEEXISTUJE", 15);
  try {
    ui.GetKey();
    FAIL() << "Ctrl+C did not end the program";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
  }
}

// The key that ended the box is returned, so the caller can tell Enter from Esc. The default text
// has a blank on either side, so the full 20 cells are compared.
TEST_F(ScreenTest, MessageBoxShowsItsDefaultAndWaits) {
  con.PushScript("{Enter}");
  EXPECT_EQ(ui.MessageBox(), keys::kEnter);
  EXPECT_EQ(con.Text(24, 0, 20), " POKRACUJTE <ENTER> ");
  con.PushScript("{Esc}");
  EXPECT_EQ(ui.MessageBox("VYPOCET SKONCIL O.K., POKRACUJTE <ENTER>"), keys::kEsc);
  EXPECT_EQ(con.Trimmed(24), "VYPOCET SKONCIL O.K., POKRACUJTE <ENTER>");
}

}  // namespace
}  // namespace sitcalc::ui
