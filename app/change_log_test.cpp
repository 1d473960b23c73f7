#include "app/change_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/failing_sync_test_support.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reading a network again (a later "DV", a later run) starts a new log for
// the replay, but the file keeps the earlier corrections: nothing of the
// audit trail is lost.
TEST(ChangeLog, ANewLogKeepsTheEarlierLinesInTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("sitcalc_log_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "SIT1.ZMN").string();
  std::string error;
  {
    ChangeLog log;
    ASSERT_TRUE(log.Reset(path, error)) << error;
    ASSERT_TRUE(log.Append(" * VYPNUTO VEDENI V1"));
    EXPECT_EQ(log.ReadBack(), std::vector<std::string>{" * VYPNUTO VEDENI V1"});
  }
  ChangeLog log;
  ASSERT_TRUE(log.Reset(path, error)) << error;
  EXPECT_TRUE(log.ReadBack().empty());
  ASSERT_TRUE(log.Append(" * ZAPNUTO VEDENI V1"));
  EXPECT_EQ(log.ReadBack(), std::vector<std::string>{" * ZAPNUTO VEDENI V1"});
  log.Close();
  EXPECT_EQ(Slurp(path), " * VYPNUTO VEDENI V1\n * ZAPNUTO VEDENI V1\n");
  fs::remove_all(dir);
}

// The file is created with the first line, never for a log that stays
// empty; an existing file is opened as it is and kept.
TEST(ChangeLog, TheFileAppearsWithItsFirstLine) {
  struct Row {
    const char* name;
    const char* before;  // contents before the log starts; nullptr: no file
    const char* line;    // the one line logged; nullptr: none
    const char* after;   // contents at the end; nullptr: no file
  } rows[] = {
      {"nothing_logged", nullptr, nullptr, nullptr},
      {"first_line_creates", nullptr, " * VYPNUTO VEDENI V1", " * VYPNUTO VEDENI V1\n"},
      {"existing_kept", " * ZAPNUTO VEDENI V1\n", nullptr, " * ZAPNUTO VEDENI V1\n"},
      {"existing_extended", " * ZAPNUTO VEDENI V1\n", " * VYPNUTO VEDENI V1",
       " * ZAPNUTO VEDENI V1\n * VYPNUTO VEDENI V1\n"},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("sitcalc_log_first_" + std::to_string(getpid()));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "NOVA2.ZMN";
    if (r.before != nullptr) std::ofstream(path) << r.before;
    std::string error;
    {
      ChangeLog log;
      ASSERT_TRUE(log.Reset(path.string(), error)) << error;
      EXPECT_TRUE(log.is_open());
      EXPECT_TRUE(log.ReadBack().empty());
      if (r.line != nullptr) {
        ASSERT_TRUE(log.Append(r.line));
        EXPECT_EQ(log.ReadBack(), std::vector<std::string>{r.line});
      }
    }
    EXPECT_EQ(fs::exists(path), r.after != nullptr);
    if (r.after != nullptr) {
      EXPECT_EQ(Slurp(path), r.after);
    }
  }
  fs::remove_all(dir);
}

// A line is logged only when it is on the disk: a failing sync is a
// failed append.
TEST(ChangeLog, ALineThatCannotBeForcedToTheDiskIsNotLogged) {
  const fs::path dir = fs::temp_directory_path() / ("sitcalc_log_sync_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string error;
  ChangeLog log;
  ASSERT_TRUE(log.Reset((dir / "SIT1.ZMN").string(), error)) << error;
  EXPECT_TRUE(log.Append(" * VYPNUTO VEDENI V1"));
  testing::failing_sync = testing::FailingSync::kFiles;
  EXPECT_FALSE(log.Append(" * VYPNUTO VEDENI V2"));
  testing::failing_sync = testing::FailingSync::kNone;
  log.Close();
  fs::remove_all(dir);
}

TEST(ChangeLog, PathBesideTheBaseData) {
  EXPECT_EQ(ChangeLog::PathFor("/d/SIT1.DAT"), "/d/SIT1.ZMN");
  EXPECT_EQ(ChangeLog::PathFor("/d/sit1.dat"), "/d/sit1.zmn");
  EXPECT_EQ(ChangeLog::PathFor("/d.x/SIT"), "/d.x/SIT.ZMN");
}

}  // namespace
}  // namespace sitcalc
