#include "ui/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support/scratch_dir.h"

namespace sitcalc::ui {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(SITCALC_TESTDATA) + "/lists/";

// A scratch directory removed at the end of the test.
class TempDir {
 public:
  const std::string& path() const { return path_; }
  std::string Touch(const std::string& name, const std::string& text = "x\n") const {
    std::ofstream(path_ + name) << text;
    return path_ + name;
  }

 private:
  testing::ScratchDir scratch_{"sitcalc_dirlist_"};
  std::string path_ = scratch_.str() + "/";
};

// Directories get a final '/', so one expected list checks both kind and order.
std::vector<std::string> Names(const DirListing& l) {
  std::vector<std::string> v;
  for (const auto& e : l.entries) v.push_back(e.directory ? e.name + "/" : e.name);
  return v;
}

// '?' stands for exactly one character: in "R*.D?T" against "RADIAL.DT" it takes the T, and
// nothing is left for the last letter. README and NAME match only through the second try of
// MaskMatches, without the ".*".
TEST(MaskMatches, Table) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.DAT", "RADIAL22.DAT", true},
      {"*.DAT", "radial22.dat", true},   // case-insensitive
      {"*.dat", "RADIAL22.DAT", true},
      {"*.DAT", "RADIAL22.DATA", false},
      {"*.DAT", "DAT", false},
      {"R*.D?T", "RADIAL.DAT", true},
      {"R*.D?T", "RADIAL.DT", false},
      {"?.DAT", "A.DAT", true},
      {"?.DAT", "AB.DAT", false},
      {"*.*", "README", true},           // DOS: *.* is every file
      {"*.*", "A.B", true},
      {"NAME.*", "NAME", true},
      {"NAME.*", "NAMES", false},
      {"*", "anything at all", true},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxxCx", false},
      {"*AB", "AAB", true},              // backtracking over '*'
      {"ABC*.DAT", "ABC1.DAT", true},
      {"ABC*.DAT", "AB1.DAT", false},
      {"", "", true},
      {"", "A", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

// The expected order shows that case is ignored: okruh110.dat comes before RADIAL22.DAT, while in
// byte order 'R' (82) would precede 'o' (111).
TEST(ListDirectory, FixtureByMask) {
  struct Case {
    const char* mask;
    bool dirs;
    std::vector<std::string> names;
  } cases[] = {
      {"*.DAT", false, {"okruh110.dat", "RADIAL22.DAT"}},
      {"*.dat", false, {"okruh110.dat", "RADIAL22.DAT"}},
      {"*.TAB", false, {"VNTYPY.TAB"}},
      {"*.*", false, {"notes.txt", "okruh110.dat", "RADIAL22.DAT", "README", "SAVED.VAR", "VNTYPY.TAB"}},
      {"*.DAT", true, {"../", "SITE/", "okruh110.dat", "RADIAL22.DAT"}},
      {"X*.Q", true, {"../", "SITE/"}},   // directories are listed whatever the mask
      {"X*.Q", false, {}},
  };
  for (const auto& c : cases) {
    DirListing l = ListDirectory(kFixture, c.mask, c.dirs);
    EXPECT_EQ(l.status, ListStatus::kOk);
    EXPECT_EQ(Names(l), c.names) << c.mask;
    EXPECT_FALSE(l.truncated());
  }
}

TEST(ListDirectory, FailuresAreReported) {
  TempDir t;
  t.Touch("plain");
  // Two links that point at each other make the loop. symlink does not need its target to exist,
  // so either can be created first.
  symlink((t.path() + "loop_a").c_str(), (t.path() + "loop_b").c_str());
  symlink((t.path() + "loop_b").c_str(), (t.path() + "loop_a").c_str());
  struct Case {
    std::string dir;
    ListStatus status;
  } cases[] = {
      {t.path() + "nothing/", ListStatus::kMissing},
      {t.path() + "plain/", ListStatus::kNotDirectory},
      {t.path() + "loop_a/", ListStatus::kLoop},
  };
  for (const auto& c : cases) {
    DirListing l = ListDirectory(c.dir, "*.*", true);
    EXPECT_EQ(l.status, c.status) << c.dir;
    // A failed opendir returns before anything is added, so not even ".." is there.
    EXPECT_TRUE(l.entries.empty());
  }
}

TEST(ListDirectory, UnreadableDirectory) {
  TempDir t;
  const std::string d = t.path() + "locked/";
  fs::create_directory(d);
  std::ofstream(d + "A.DAT") << "x";
  // The file is written before the rights are taken away, since an ordinary user could not create
  // it afterwards.
  chmod(d.c_str(), 0);
  if (DIR* probe = opendir(d.c_str())) {  // root reads everything
    closedir(probe);
    GTEST_SKIP() << "permissions are not enforced for this user";
  }
  DirListing l = ListDirectory(d, "*.DAT", true);
  EXPECT_EQ(l.status, ListStatus::kNoAccess);
}

// Regular files stay, whether reached directly or through a link. l1 and l2 form a loop, and
// dir.DAT fits the mask but is a directory. The name with UTF-8 bytes sorts last because 0xC3 is
// above the ASCII range.
TEST(ListDirectory, OddEntriesAreLeftOutOrKept) {
  TempDir t;
  t.Touch("GOOD.DAT");
  t.Touch("with blank.DAT");
  t.Touch("\xc3\xbazel.DAT");  // UTF-8 "u with acute"
  t.Touch(".hidden.DAT");
  symlink("nowhere.DAT", (t.path() + "dangling.DAT").c_str());
  symlink((t.path() + "l2.DAT").c_str(), (t.path() + "l1.DAT").c_str());
  symlink((t.path() + "l1.DAT").c_str(), (t.path() + "l2.DAT").c_str());
  symlink((t.path() + "GOOD.DAT").c_str(), (t.path() + "link.DAT").c_str());
  mkfifo((t.path() + "pipe.DAT").c_str(), 0600);
  fs::create_directory(t.path() + "dir.DAT");
  DirListing l = ListDirectory(t.path(), "*.DAT", false);
  EXPECT_EQ(Names(l), (std::vector<std::string>{"GOOD.DAT", "link.DAT", "with blank.DAT",
                                                "\xc3\xbazel.DAT"}));
  // The leading '.' of the mask lets hidden names in; "." and ".." would fit it too but are
  // skipped before the match.
  DirListing hidden = ListDirectory(t.path(), ".*", false);
  EXPECT_EQ(Names(hidden), (std::vector<std::string>{".hidden.DAT"}));
}

TEST(ListDirectory, ThousandsOfFilesKeepTheFirstInOrder) {
  TempDir t;
  // Names are created from the highest down, so the ascending result does not simply repeat the
  // order of creation. 3000 files pass the cut at 304 entries many times, and the 120 kept must
  // still be N0000 to N0119.
  for (int i = 2999; i >= 0; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "N%04d.DAT", i);
    t.Touch(name, "");
  }
  fs::create_directory(t.path() + "sub");
  DirListing l = ListDirectory(t.path(), "*.DAT", true);
  EXPECT_EQ(l.status, ListStatus::kOk);
  EXPECT_EQ(l.files_found, 3000u);
  EXPECT_EQ(l.files_listed(), kMaxListedFiles);
  EXPECT_TRUE(l.truncated());
  // The 2 are ".." and "sub", which do not count against the file limit.
  ASSERT_EQ(l.entries.size(), kMaxListedFiles + 2);
  EXPECT_EQ(l.entries[0].name, "..");
  EXPECT_EQ(l.entries[1].name, "sub");
  EXPECT_EQ(l.entries[2].name, "N0000.DAT");
  EXPECT_EQ(l.entries.back().name, "N0119.DAT");
}

TEST(CheckFile, Kinds) {
  TempDir t;
  t.Touch("TEXT.DAT", "A net\n");
  t.Touch("VAR.DAT", "K...");
  t.Touch("EMPTY.DAT", "");
  fs::create_directory(t.path() + "DIR.DAT");
  symlink((t.path() + "l2").c_str(), (t.path() + "l1").c_str());
  symlink((t.path() + "l1").c_str(), (t.path() + "l2").c_str());
  // Nothing writes to this pipe; stat reports its kind before any open, so the test does not wait
  // on it.
  mkfifo((t.path() + "pipe").c_str(), 0600);
  struct Case {
    const char* name;
    FileStatus status;
    int first;
  } cases[] = {
      {"TEXT.DAT", FileStatus::kRegular, 'A'},
      {"VAR.DAT", FileStatus::kRegular, 'K'},
      {"EMPTY.DAT", FileStatus::kRegular, -1},
      {"NONE.DAT", FileStatus::kMissing, 0},
      {"DIR.DAT", FileStatus::kNotRegular, 0},
      {"l1", FileStatus::kLoop, 0},
      {"pipe", FileStatus::kNotRegular, 0},
  };
  for (const auto& c : cases) {
    int first = 0;
    EXPECT_EQ(CheckFile(t.path() + c.name, &first), c.status) << c.name;
    // The byte is compared only for regular files; in the other rows CheckFile returns before
    // setting it.
    if (c.status == FileStatus::kRegular) {
      EXPECT_EQ(first, c.first) << c.name;
    }
  }
}

// An exact name wins even when another differs only in case, so "TWIN.DAT" resolves although
// "Twin.dat" is there. The name with '/' comes back without a look at the disk.
TEST(ResolveName, CaseInsensitiveWhenUnique) {
  TempDir t;
  t.Touch("RADIAL22.DAT");
  t.Touch("Twin.dat");
  t.Touch("TWIN.DAT");
  struct Case {
    const char* typed;
    const char* resolved;
  } cases[] = {
      {"RADIAL22.DAT", "RADIAL22.DAT"},
      {"radial22.dat", "RADIAL22.DAT"},
      {"twin.dat", "twin.dat"},  // two candidates: left as typed
      {"TWIN.DAT", "TWIN.DAT"},
      {"none.dat", "none.dat"},
      {"sub/radial22.dat", "sub/radial22.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveName(t.path(), c.typed), c.resolved);
}

// A missing final '/' makes no difference, and an empty directory counts as "./". The root is its
// own parent, and "../" grows to "../../" because it cannot be shortened.
TEST(Paths, DirectoryArithmetic) {
  struct Case {
    const char* dir;
    const char* entry;
    const char* result;
  } cases[] = {
      {"/a/b/", "..", "/a/"},   {"/a/b", "..", "/a/"},     {"/a/", "..", "/"},
      {"/", "..", "/"},         {"x/y/", "..", "x/"},      {"x/", "..", "./"},
      {"./", "..", "../"},      {"../", "..", "../../"},   {"/a/", "SUB", "/a/SUB/"},
      {"", "SUB", "./SUB/"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnterDirectory(c.dir, c.entry), c.result) << c.dir;
  EXPECT_EQ(WithSlash("/data"), "/data/");
  EXPECT_EQ(WithSlash("/data/"), "/data/");
  EXPECT_EQ(WithSlash(""), "");
}

TEST(Paths, FitAndDisplay) {
  EXPECT_EQ(FitPath("/x/A.DAT"), "/x/A.DAT");
  EXPECT_EQ(FitPath("/x/A.DAT "), "");                        // trailing blank
  EXPECT_EQ(FitPath("/" + std::string(70, 'a')), "");         // too long, not below cwd
  const std::string cwd = CurrentDirectory(4096);
  if (cwd != "./") {
    // With the working directory "/home/u/" the width is 10: the full path of 13 characters does
    // not fit, the 5 after the directory do.
    EXPECT_EQ(FitPath(cwd + "A.DAT", cwd.size() + 2), "A.DAT");
  }
  EXPECT_EQ(DisplayName("RADIAL22.DAT", 12), "RADIAL22.DAT");
  EXPECT_EQ(DisplayName("VERYLONGNAME1.DAT", 12), "VERYLONGNAM~");
  // Replacement goes byte by byte, so the two-byte letter gives two '?'.
  EXPECT_EQ(DisplayName("\xc3\xbazel", 12), "??zel");
  EXPECT_EQ(DisplayName("a\tb", 12), "a?b");
}

}  // namespace
}  // namespace sitcalc::ui
