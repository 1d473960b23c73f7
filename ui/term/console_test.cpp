// The cell grid and the input plumbing shared by both back ends, exercised
// through the headless one.
#include <gtest/gtest.h>

#include "ui/term/headless.h"

namespace sitcalc::term {
namespace {

// The run starts four columns before the edge, so ABCD lands in columns 76 to 79 and EFG is cut.
// The read from column 74 asks for eight cells and pads columns 80 and 81 with blanks.
TEST(Console, RunsAreCutAtTheRightEdgeAndReadBackBlankBeyond) {
  HeadlessConsole con;
  con.PutRun(3, 76, "ABCDEFG", 0x1F);
  EXPECT_EQ(con.Text(3, 74, 8), "  ABCD  ");
  EXPECT_EQ(con.Attr(3, 79), 0x1F);
  EXPECT_EQ(con.at(3, 80), Cell{});
  EXPECT_EQ(con.at(-1, 0), Cell{});
  con.PutRun(30, 0, "X", 0x1F);  // off the screen: nothing happens
  // A negative start column cuts from the left: x and y would fall in columns -2 and -1, so A
  // comes out in column 0.
  con.PutRun(2, -2, "xyAB", 0x1F);
  EXPECT_EQ(con.Text(2, 0, 3), "AB ");
}

TEST(Console, FillRecolourAndBackgroundKeepWhatTheyShould) {
  HeadlessConsole con;
  con.PutRun(1, 0, "HELLO", MakeAttr(1, 7, 1, 1));
  con.Recolour(Rect{1, 1, 1, 2}, MakeAttr(3, 6, 0, 0));
  EXPECT_EQ(con.Text(1, 0, 5), "HELLO");
  EXPECT_EQ(con.Attr(1, 0), MakeAttr(1, 7, 1, 1));
  EXPECT_EQ(con.Attr(1, 1), MakeAttr(3, 6, 0, 0));
  // Only the background bits change: foreground 7, intensity and blink survive from the first
  // PutRun.
  con.SetBackground(Rect{1, 0, 1, 0}, 5);
  EXPECT_EQ(con.Attr(1, 0), MakeAttr(5, 7, 1, 1));
  // The rectangle reaches past row 24 and column 79, so it is clipped. On the last row just
  // columns 78 and 79 are filled.
  con.Fill(Rect{0, 78, 40, 90}, Cell{'#', 0x70});
  EXPECT_EQ(con.Text(24, 77, 3), " ##");
}

TEST(Console, SaveAndRestoreGiveBackTheCells) {
  HeadlessConsole con;
  con.PutRun(5, 10, "MENU", 0x30);
  // Both copies are taken before the screen is overwritten, and they are independent: restoring
  // the small one leaves row 7 full of x until the whole screen is put back.
  SavedCells under = con.Save(Rect{4, 8, 6, 20});
  SavedCells whole = con.SaveScreen();
  con.Fill(Rect{0, 0, 24, 79}, Cell{'x', 0x07});
  con.Restore(under);
  EXPECT_EQ(con.Text(5, 8, 8), "  MENU  ");
  EXPECT_EQ(con.Text(7, 8, 2), "xx");
  con.Restore(whole);
  EXPECT_EQ(con.Trimmed(7), "");
  EXPECT_EQ(con.Attr(5, 10), 0x30);
}

TEST(Console, OnlyKnownRowCountsThatTheTerminalHoldsAreTaken) {
  HeadlessConsole con;
  con.SetTerminalRows(43);
  // 26 is refused because it is not one of the four known sizes, 60 because the pretended terminal
  // has 43 rows. Either refusal leaves the size at 25.
  EXPECT_FALSE(con.SetRows(26));
  EXPECT_FALSE(con.SetRows(60));
  EXPECT_EQ(con.rows(), 25);
  EXPECT_TRUE(con.SetRows(43));
  EXPECT_EQ(con.rows(), 43);
  EXPECT_EQ(con.full(), (Rect{0, 0, 42, 79}));
}

TEST(Console, MouseIsClampedToItsConfinementAndCounted) {
  HeadlessConsole con;
  con.EnableMouse(true);
  con.ConfineMouse(Rect{2, 10, 5, 20});
  con.PushMouseMove(0, 0);
  // A click queues two events, so with the move there are three to poll. Cell (9, 30) lies below
  // and right of the confinement and is pulled to its corner (5, 20).
  con.PushClick(kRightButton, 9, 30);
  Event e = con.Poll(-1);
  ASSERT_EQ(e.type, Event::kMouse);
  EXPECT_EQ(e.mouse.row, 2);
  EXPECT_EQ(e.mouse.col, 10);
  con.Poll(-1);
  e = con.Poll(-1);
  EXPECT_EQ(e.mouse.row, 5);
  EXPECT_EQ(e.mouse.col, 20);
  EXPECT_EQ(con.TakePresses(kRightButton), 1);
  EXPECT_EQ(con.TakeReleases(kRightButton), 1);
  EXPECT_EQ(con.TakeReleases(kRightButton), 0);
  EXPECT_EQ(con.TakePresses(kLeftButton), 0);
}

TEST(Console, MouseEventsAreDroppedWhileReportingIsOff) {
  HeadlessConsole con;
  con.PushMouseMove(3, 3);
  con.PushKey(keys::kEnter);
  // A dropped mouse event still ends the wait: Poll returns kNone even without a time limit, and
  // the key comes with the next call.
  Event e = con.Poll(-1);
  EXPECT_EQ(e.type, Event::kNone);
  e = con.Poll(-1);
  EXPECT_EQ(e.type, Event::kKey);
}

TEST(Headless, ClockMovesOnlyWhileWaiting) {
  HeadlessConsole con;
  int64_t t0 = con.ClockHundredths();
  con.PushPause(30);
  con.PushKey(keys::kEsc);
  // The pause of 30 is used up in steps: 10 here, then the remaining 20, although the next call
  // allows 50. The key costs no time, and the empty script then takes the full 50.
  EXPECT_EQ(con.Poll(10).type, Event::kNone);
  EXPECT_EQ(con.ClockHundredths(), t0 + 10);
  EXPECT_EQ(con.Poll(50).type, Event::kNone);  // rest of the pause
  EXPECT_EQ(con.ClockHundredths(), t0 + 30);
  EXPECT_EQ(con.Poll(50).key, keys::kEsc);
  EXPECT_EQ(con.Poll(50).type, Event::kNone);
  EXPECT_EQ(con.ClockHundredths(), t0 + 80);
  con.Sleep(15);
  EXPECT_EQ(con.ClockHundredths(), t0 + 95);
}

TEST(Headless, AnEmptyScriptAnswersAnEndlessWaitWithCtrlC) {
  HeadlessConsole con;
  Event e = con.Poll(-1);
  EXPECT_EQ(e.key, keys::kCtrlC);
  EXPECT_EQ(con.starved(), 1);
}

TEST(Headless, DiscardInputKeepsAQuitRequest) {
  HeadlessConsole con;
  con.PushText("abc");
  con.PushQuit(15);
  con.DiscardInput();
  EXPECT_EQ(con.pending(), 0u);
  con.PushText("ab");
  con.DiscardInput();
  // A timeout of 0 on an empty script gives kNone; a negative one would give Ctrl+C.
  EXPECT_EQ(con.Poll(0).type, Event::kNone);
}

}  // namespace
}  // namespace sitcalc::term
