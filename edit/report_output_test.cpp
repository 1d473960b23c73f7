#include "edit/report_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("sitcalc_output_" + std::to_string(getpid()) + "_" +
                                        std::to_string(counter++));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  static inline int counter = 0;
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
  struct Ended {};
  screen.set_exit_handler([](int, std::string_view) { throw Ended{}; });
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  for (const char* name : {"pipe", "folder"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    con.PushScript("s{Ctrl+Y}" + path + "{Enter}");  // runs dry at the refusal
    EXPECT_THROW(dialog.Select(net, ch, screen), Ended);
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
