// A batch run never writes over what it reads: the report not over the base
// data, no output over the type table or the change log, and no two outputs
// over one file. The run is refused before it writes anything, whatever
// spelling or link names the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/batch_test_support.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

// Every file under a folder with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink() || !e.is_regular_file()) {
      files[name] = "<" + std::string(e.is_symlink() ? "link" : "folder") + ">";
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    files[name] = s.str();
  }
  return files;
}

class OutputTargets : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    Enter("sitcalc-targets-", {"RADIAL22.DAT", "VNTYPY.TAB"});
    fs::create_directories("sub");
    fs::create_directories("csv");
    fs::create_symlink("RADIAL22.DAT", "LINK.DAT");
    fs::create_symlink("../VNTYPY.TAB", "csv/nodes.csv");
    fs::create_hard_link("VNTYPY.TAB", "sub/TYPES.COPY");
    std::ofstream("OLD.ZMN") << " earlier corrections\n";
    fs::copy_file("RADIAL22.DAT", "OLD.DAT");
  }
};

TEST_F(OutputTargets, RefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      // the report over the base data, by its name, another spelling, a link
      {{"--batch", "RADIAL22.DAT", "--report", "RADIAL22.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--report", "sub/../RADIAL22.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "LINK.DAT", "--report", "RADIAL22.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--report", "LINK.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      // any output over the type table (also through a link or a hard link)
      {{"--batch", "RADIAL22.DAT", "--report", "VNTYPY.TAB"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--write-data", "sub/TYPES.COPY"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--save-variant", "./VNTYPY.TAB"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--csv", "csv"}, "NELZE VYSTUP ZAPISOVAT"},
      // any output over the change log, there already or still to come
      {{"--batch", "OLD.DAT", "--types", "VNTYPY.TAB", "--report", "OLD.ZMN"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "OLD.DAT", "--types", "VNTYPY.TAB", "--save-variant", "OLD.ZMN"},
       "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--write-data", "sub/../RADIAL22.ZMN"}, "NELZE VYSTUP ZAPISOVAT"},
      // two outputs of the run on one file
      {{"--batch", "RADIAL22.DAT", "--report", "r.txt", "--write-data", "./r.txt"}, "the same file"},
      {{"--batch", "RADIAL22.DAT", "--write-data", "sub/n.dat", "--save-variant", "sub/../sub/n.dat"},
       "the same file"},
      {{"--batch", "RADIAL22.DAT", "--csv", "out", "--save-variant", "out/branches.csv"}, "the same file"},
      {{"--batch", "RADIAL22.DAT", "--write-data", "OLD.DAT", "--save-variant", "OLD.DAT"},
       "the same file"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto before = Snapshot(dir_);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int rc = Run(c.args);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, kExitCannotWrite);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(Snapshot(dir_), before);
  }
}

TEST_F(OutputTargets, DistinctOutputsAndDataWrittenBackAreAllowed) {
  const std::vector<std::string> cases[] = {
      {"--batch", "RADIAL22.DAT", "--report", "r.txt", "--csv", "out", "--write-data", "n.dat",
       "--save-variant", "v.bin"},
      {"--batch", "OLD.DAT", "--types", "VNTYPY.TAB", "--write-data", "OLD.DAT"},
      {"--batch", "RADIAL22.DAT", "--write-data", "LINK.DAT", "--report", "/dev/null"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1] + " " + args[3]);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run(args), kExitComputed);
    ::testing::internal::GetCapturedStdout();
  }
  EXPECT_TRUE(fs::is_regular_file("out/branches.csv"));
  EXPECT_TRUE(fs::is_regular_file("v.bin"));
}

}  // namespace
}  // namespace sitcalc
