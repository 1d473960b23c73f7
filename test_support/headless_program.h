#pragma once
// The interactive program on a headless screen for the tests of app/: the
// menus of the build, a scratch directory of the test's own, the files a
// test reads copied there (the change log is kept beside the base data),
// the file dialogue answered with them, and a dispatch at which the
// program's end is a test failure.
//
//   struct MyTest : ::testing::Test, testing::HeadlessProgram {
//     void SetUp() override { Start(ChoosingFiles(CopyTestData({"OKRUH110.DAT", "VNTYPY.TAB"}))); }
//   };

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "test_support/scratch_dir.h"
#include "ui/menu_file.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::testing {

class HeadlessProgram {
 public:
  // 25 rows; mouse: whether the console reports the mouse.
  explicit HeadlessProgram(bool mouse = false, const char* prefix = "sitcalc-program-");
  ~HeadlessProgram();

  // Copies these files of testdata/ into dir; the first one's copy.
  std::filesystem::path CopyTestData(std::initializer_list<const char*> names);
  // The default phases with a file dialogue that picks base and the type
  // table VNTYPY.TAB beside it.
  static Phases ChoosingFiles(const std::filesystem::path& base, Phases phases = DefaultPhases());
  // The session on the screen, started up.
  void Start(Phases phases = DefaultPhases());
  // session->Dispatch(code); the program ending there is a test failure.
  void Dispatch(const char* code);

  term::HeadlessConsole con;
  ui::Screen screen{con};
  ui::MenuFile menus;

 private:
  ScratchDir scratch_;

 public:
  const std::filesystem::path dir = scratch_.path();
  std::unique_ptr<Session> session;
};

}  // namespace sitcalc::testing
