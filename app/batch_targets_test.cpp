// A batch run never writes over what it reads: no output over the base
// data (but --write-data), the type table, the steps file, the case to
// import or the change log, no two outputs (standard output among them)
// over one file, and no output named by a folder. Every CSV file a run may
// write is checked, whatever the outcome. The run is refused before it
// writes anything, whatever spelling or link names the file. Option values
// are checked before anything is written, and a network whose data had
// errors is never written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
    // (fs::relative would resolve the links and name their targets)
    const std::string name = e.path().lexically_relative(dir).string();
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

// A two-bus MATPOWER case that imports.
constexpr const char* kCase = R"(function mpc = case9
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	1	3	0	0	0	0	1	1	0	110	1	1.1	0.9;
	2	1	10	5	0	0	1	1	0	110	1	1.1	0.9;
];
mpc.gen = [
	1	0	0	100	-100	1	100	1	100	0	0	0	0	0	0	0	0	0	0	0	0;
];
mpc.branch = [
	1	2	0.01	0.1	0	100	0	0	0	0	1	-360	360;
];
)";

// Standard output sent to a file for a while, as the shell's >> sends it.
class StandardOutputTo {
 public:
  explicit StandardOutputTo(const char* file) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  ~StandardOutputTo() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

class OutputTargets : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    Enter("sitcalc-targets-", {"RADIAL22.DAT", "NEKONV.DAT", "VNTYPY.TAB"});
    fs::create_directories("base");
    fs::copy_file(std::string(SITCALC_TESTDATA) + "/base/MANY_FAULTS.DAT", "base/MANY_FAULTS.DAT");
    fs::create_symlink("../VNTYPY.TAB", "base/diagnosis.csv");
    fs::create_directories("sub");
    fs::create_directories("csv");
    fs::create_symlink("RADIAL22.DAT", "LINK.DAT");
    fs::create_symlink("../VNTYPY.TAB", "csv/nodes.csv");
    fs::create_hard_link("VNTYPY.TAB", "sub/TYPES.COPY");
    std::ofstream("OLD.ZMN") << " earlier corrections\n";
    fs::copy_file("RADIAL22.DAT", "OLD.DAT");
    std::ofstream("STEPS.csv") << "step,p\n1,1\n2,1.1\n";
    std::ofstream("case9.m") << kCase;
    // CSV files a run writes only with some options or outcomes, each a
    // link to an input
    for (const char* d : {"D", "E", "F", "G", "H", "S"}) fs::create_directories(d);
    fs::create_symlink("../RADIAL22.DAT", "D/outages.csv");
    fs::create_symlink("../VNTYPY.TAB", "E/diagnosis.csv");
    fs::create_symlink("../STEPS.csv", "F/nodes.csv");
    fs::create_symlink("../OLD.ZMN", "G/outages.csv");
    fs::copy_file("RADIAL22.DAT", "H/outages.csv");
  }
};

TEST_F(OutputTargets, RefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
    const char* standard_output = nullptr;  // the file it is appended to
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
      // no output but --write-data over the base data
      {{"--batch", "RADIAL22.DAT", "--dot", "RADIAL22.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--export-matpower", "LINK.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--save-variant", "./RADIAL22.DAT"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--report", "r.txt"}, "NELZE VYSTUP ZAPISOVAT", "RADIAL22.DAT"},
      // the CSV files of the screening, the diagnosis and the profile
      {{"--batch", "RADIAL22.DAT", "--csv", "D", "--outages", "all"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "NEKONV.DAT", "--csv", "E"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--csv", "F", "--profile", "STEPS.csv"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "OLD.DAT", "--types", "VNTYPY.TAB", "--csv", "G", "--outages", "all"},
       "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "H/outages.csv", "--types", "VNTYPY.TAB", "--csv", "H", "--outages", "V22-1"},
       "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "base/MANY_FAULTS.DAT", "--types", "VNTYPY.TAB", "--csv", "base",
        "--report", "r.txt"},
       "NELZE VYSTUP ZAPISOVAT"},
      {{"--batch", "RADIAL22.DAT", "--csv", "out", "--outages", "all", "--dot", "out/outages.csv"},
       "the same file"},
      {{"--batch", "NEKONV.DAT", "--csv", "out", "--report", "out/diagnosis.csv"}, "the same file"},
      {{"--batch", "RADIAL22.DAT", "--csv", "out", "--profile", "STEPS.csv", "--save-variant",
        "out/profile_branches.csv"},
       "the same file"},
      // standard output's file: the report on it, or where it goes when its
      // file cannot be opened
      {{"--batch", "RADIAL22.DAT", "--csv", "S", "--outages", "all"}, "the same file",
       "S/outages.csv"},
      {{"--batch", "RADIAL22.DAT", "--report", "r.txt", "--dot", "n.dot"}, "the same file", "n.dot"},
      // what the import reads
      {{"--import-matpower", "case9.m", "--write-data", "case9.m"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--import-matpower", "case9.m", "--write-data", "VNTYPY.TAB"}, "NELZE VYSTUP ZAPISOVAT"},
      {{"--import-matpower", "case9.m", "--write-data", "sub/TYPES.COPY", "--types", "VNTYPY.TAB"},
       "NELZE VYSTUP ZAPISOVAT"},
      {{"--import-matpower", "case9.m", "--write-data", "n.dat"}, "the same file", "n.dat"},
      // a folder where a file is to be written
      {{"--batch", "RADIAL22.DAT", "--report", "r.txt", "--dot", "sub"}, "Is a directory"},
      {{"--batch", "RADIAL22.DAT", "--report", "r.txt", "--csv", "OLD.DAT"}, "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const bool made = c.standard_output != nullptr && !fs::exists(c.standard_output);
    std::optional<StandardOutputTo> redirected;
    if (c.standard_output != nullptr) redirected.emplace(c.standard_output);
    const auto before = Snapshot(dir_);
    ::testing::internal::CaptureStderr();
    if (!redirected) ::testing::internal::CaptureStdout();
    const int rc = Run(c.args);
    const std::string out = redirected ? "" : ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    redirected.reset();
    EXPECT_EQ(rc, kExitCannotWrite);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(Snapshot(dir_), before);
    if (made) fs::remove(c.standard_output);
  }
}

// A value the network has to tell (the names of the outages, the areas of
// a profile) is looked up before anything is computed or written, and a
// network whose check failed is never written, whatever else fails.
TEST_F(OutputTargets, BadValuesAndDataErrorsWriteNothing) {
  fs::copy_file(std::string(SITCALC_TESTDATA) + "/base/REF_NO_SUPPLY.DAT", "base/REF_NO_SUPPLY.DAT");
  std::ofstream("AREA9.csv") << "step,p9\n1,1\n";
  fs::create_directories("c");
  for (const char* f : {"r.txt", "c/nodes.csv", "c/branches.csv", "c/outages.csv",
                        "c/diagnosis.csv", "x.m", "x.dot", "w.dat", "v.bin"})
    std::ofstream(f) << "earlier\n";
  // The outputs of every case (the report too, but when the check fails: it
  // tells why).
  const std::vector<std::string> files = {"--csv", "c", "--export-matpower", "x.m", "--dot", "x.dot",
                                          "--write-data", "w.dat", "--save-variant", "v.bin"};
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
    bool report = true;  // to r.txt, else to standard output
  } cases[] = {
      {{"--batch", "RADIAL22.DAT", "--outages", "V22-1,NOSUCH"}, kExitUsage, "\"NOSUCH\""},
      {{"--batch", "base/REF_NO_SUPPLY.DAT", "--types", "VNTYPY.TAB", "--outages", "NOSUCH"},
       kExitUsage, "\"NOSUCH\""},
      {{"--batch", "RADIAL22.DAT", "--profile", "AREA9.csv"}, 65, "AREA9.csv"},
      {{"--batch", "RADIAL22.DAT", "--export-matpower", "case.m"}, kExitUsage, "MATLAB"},
      {{"--batch", "base/REF_NO_SUPPLY.DAT", "--types", "VNTYPY.TAB", "--outages", "all",
        "--profile", "STEPS.csv"},
       kExitDataErrors, "VZTAZNY UZEL NENI NAPAJECI", false},
  };
  for (Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    // the case's own options last, so that its --export-matpower counts
    c.args.insert(c.args.begin(), files.begin(), files.end());
    if (c.report) c.args.insert(c.args.begin(), {"--report", "r.txt"});
    const auto before = Snapshot(dir_);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int rc = Run(c.args);
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, c.status);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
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
