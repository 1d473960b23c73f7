// Stopping the load flow in the interactive program: Esc, or with a mouse
// the release of its right button, asks "pokracovat v iteracich Ano/Ne";
// only what came after the computation started counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "test_support/headless_program.h"

namespace sitcalc {
namespace {

// The interactive program with OKRUH110 read, on a headless screen.
struct Program : testing::HeadlessProgram {
  Program() : HeadlessProgram(true, "sitcalc_esc_") {
    Start(ChoosingFiles(CopyTestData({"OKRUH110.DAT", "VNTYPY.TAB"})));
    con.PushScript("{Enter}");  // "KONEC VSTUPU ZAKLADNICH  DAT"
    Dispatch("DV");
    EXPECT_EQ(session->net().c.error, 0) << con.Dump();
  }
};

TEST(LoadFlowEsc, StopInTheFirstIterationAsksWhetherToGoOn) {
  struct Row {
    const char* name;
    bool mouse;          // the mouse is used
    bool key_esc;        // Esc on the keyboard
    bool right_release;  // the right button released during the computation
    bool stopped;
  } rows[] = {
      {"key_esc", false, true, false, true},
      {"key_esc_with_mouse", true, true, false, true},
      {"right_button", true, false, true, true},
      {"left_button", true, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Program p;
    p.screen.UseMouse(r.mouse);
    if (r.key_esc) p.con.PushKey(term::keys::kEsc);
    if (r.right_release) p.con.PushMouseRelease(term::kRightButton, 10, 10);
    if (r.mouse && !r.right_release) p.con.PushMouseRelease(term::kLeftButton, 10, 10);
    p.con.PushPause(1);  // what follows comes after the first look
    // "pokracovat v iteracich" N, then "vypocet skoncil chybou" N; after a
    // success the Enter closes the message box.
    p.con.PushScript(r.stopped ? "NN" : "{Enter}");
    p.Dispatch("VZ");
    EXPECT_EQ(p.session->net().c.results_valid != 0, !r.stopped) << p.con.Dump();
    EXPECT_EQ(p.con.starved(), 0) << p.con.Dump();
  }
}

// A right-button release read by an earlier dialogue (as its Esc) does not
// stop the computation.
TEST(LoadFlowEsc, ReleaseBeforeTheComputationDoesNotStopIt) {
  Program p;
  p.screen.UseMouse(true);
  p.con.PushMouseRelease(term::kRightButton, 10, 10);
  (void)p.screen.GetKey();
  p.con.PushPause(1);
  p.con.PushScript("{Enter}");
  p.Dispatch("VZ");
  EXPECT_TRUE(p.session->net().c.results_valid) << p.con.Dump();
  EXPECT_EQ(p.con.starved(), 0) << p.con.Dump();
}

}  // namespace
}  // namespace sitcalc
