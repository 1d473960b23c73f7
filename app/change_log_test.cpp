#include "app/change_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/failing_sync_test_support.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

// Reading a network again (a later "DV", a later run) starts a new log for
// the replay, but the file keeps the earlier corrections: nothing of the
// audit trail is lost.
TEST(ChangeLog, ANewLogKeepsTheEarlierLinesInTheFile) {
  const testing::ScratchDir scratch("sitcalc_log_");
  const fs::path dir = scratch.path();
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
  EXPECT_EQ(FileText(path), " * VYPNUTO VEDENI V1\n * ZAPNUTO VEDENI V1\n");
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
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const testing::ScratchDir scratch("sitcalc_log_first_");
    const fs::path dir = scratch.path();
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
      EXPECT_EQ(FileText(path), r.after);
    }
  }
}

// A line is logged only when it is on the disk: a failing sync is a
// failed append.
TEST(ChangeLog, ALineThatCannotBeForcedToTheDiskIsNotLogged) {
  const testing::ScratchDir scratch("sitcalc_log_sync_");
  const fs::path dir = scratch.path();
  std::string error;
  ChangeLog log;
  ASSERT_TRUE(log.Reset((dir / "SIT1.ZMN").string(), error)) << error;
  EXPECT_TRUE(log.Append(" * VYPNUTO VEDENI V1"));
  testing::failing_sync = testing::FailingSync::kFiles;
  EXPECT_FALSE(log.Append(" * VYPNUTO VEDENI V2"));
  testing::failing_sync = testing::FailingSync::kNone;
  log.Close();
}

TEST(ChangeLog, PathBesideTheBaseData) {
  EXPECT_EQ(ChangeLog::PathFor("/d/SIT1.DAT"), "/d/SIT1.ZMN");
  EXPECT_EQ(ChangeLog::PathFor("/d/sit1.dat"), "/d/sit1.zmn");
  EXPECT_EQ(ChangeLog::PathFor("/d.x/SIT"), "/d.x/SIT.ZMN");
}

}  // namespace
}  // namespace sitcalc
