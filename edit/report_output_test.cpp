#include "edit/report_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support/ended.h"
#include "test_support/scratch_dir.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  testing::ScratchDir scratch{"sitcalc_output_"};
  fs::path path = scratch.path();
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

struct ReportOutput : ::testing::Test {
  term::HeadlessConsole con;
  ui::Screen screen{con};
  Network net;
  ReportChannel ch{net, &screen};
  ReportOutputDialog dialog;
  void SetUp() override { ch.Init(); }
};

// "TZ": a name that stands for a pipe or a directory is refused before
// anything opens it (an open of a pipe would wait with the keyboard dead);
// the name is asked again.
TEST_F(ReportOutput, AReportFileMustBeARegularFile) {
  screen.set_exit_handler(testing::ThrowEnded);
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  for (const char* name : {"pipe", "folder"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    con.PushScript("s{Ctrl+Y}" + path + "{Enter}");  // runs dry at the refusal
    EXPECT_THROW(dialog.Select(net, ch, screen), testing::Ended);
    EXPECT_TRUE(con.Find("NENI OBYCEJNY SOUBOR: " + path)) << con.Dump();
    // Asked about instead, the open that followed would block this test.
    ASSERT_FALSE(con.Find("soubor existuje")) << con.Dump();
    EXPECT_TRUE(ch.is_screen());
    con.PushScript("s{Ctrl+Y}" + path + "{Enter}{Enter}{Ctrl+Y}" + (dir / "R.LST") + "{Enter}{Enter}");
    dialog.Select(net, ch, screen);
    EXPECT_EQ(ch.output_name(), dir / "R.LST");
    EXPECT_EQ(con.pending(), 0u);
    ch.UseScreen();
    fs::remove(dir / "R.LST");
  }
  struct stat st {};
  ASSERT_EQ(lstat((dir / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace sitcalc::edit
