// Stopping the load flow in the interactive program: Esc, or with a mouse
// the release of its right button, asks "pokracovat v iteracich Ano/Ne";
// only what came after the computation started counts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "test_support/ended.h"
#include "test_support/scratch_dir.h"
#include "ui/menu_file.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

using testing::Ended;

// The interactive program with OKRUH110 read, on a headless screen.
struct Program {
  term::HeadlessConsole con{25, true};
  ui::Screen screen{con};
  MenuFile menus;
  std::unique_ptr<Session> session;
  testing::ScratchDir scratch{"sitcalc_esc_"};
  fs::path dir = scratch.path();

  Program() {
    std::string error;
    EXPECT_TRUE(menus.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
    screen.set_exit_handler(testing::ThrowEnded);
    for (const char* f : {"OKRUH110.DAT", "VNTYPY.TAB"})
      fs::copy_file(fs::path(SITCALC_TESTDATA) / f, dir / f, fs::copy_options::overwrite_existing);
    Phases phases = DefaultPhases();
    phases.select_data_files = [this](Session&, std::string& base, std::string& types) {
      base = (dir / "OKRUH110.DAT").string();
      types = (dir / "VNTYPY.TAB").string();
      return true;
    };
    session = std::make_unique<Session>(screen, menus, phases);
    session->StartUp();
    con.PushScript("{Enter}");  // "KONEC VSTUPU ZAKLADNICH  DAT"
    Run("DV");
    EXPECT_EQ(session->net().c.error, 0) << con.Dump();
  }
  ~Program() {
    session.reset();
  }
  void Run(const char* code) {
    try {
      session->Dispatch(code);
    } catch (const Ended& e) {
      ADD_FAILURE() << code << " ended with " << e.status << "\n" << con.Dump();
    }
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
    p.Run("VZ");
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
  p.Run("VZ");
  EXPECT_TRUE(p.session->net().c.results_valid) << p.con.Dump();
  EXPECT_EQ(p.con.starved(), 0) << p.con.Dump();
}

}  // namespace
}  // namespace sitcalc
