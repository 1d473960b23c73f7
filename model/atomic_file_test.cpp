#include "model/atomic_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "model/failing_sync_test_support.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

struct AtomicFile : ::testing::Test {
  testing::ScratchDir scratch{"sitcalc-atomic-"};
  fs::path dir = scratch.path();
  void SetUp() override {
  }
};

TEST_F(AtomicFile, ReplacesARegularFileWhole) {
  const std::string p = (dir / "a.txt").string();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(p, "old", error)) << error;
  ASSERT_TRUE(WriteFileAtomically(p, "new contents", error)) << error;
  std::ifstream in(p);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(s, "new contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A device or a pipe named as the output (/dev/null, a FIFO) is written into;
// renaming a file over it would replace the node itself.
// The user's data is saved only when the rename is on the disk too: a
// directory that cannot be synced makes the write a failure (the new
// contents stand, so the message does not promise the old file).
TEST_F(AtomicFile, ADurableWriteFailsWhenItsDirectoryCannotBeSynced) {
  const std::string p = (dir / "a.txt").string();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(p, "old", error)) << error;
  testing::failing_sync = testing::FailingSync::kDirectories;
  const bool durable = WriteFileAtomically(p, "new", error);
  std::string regenerable_error;
  const bool regenerable = WriteFileAtomically((dir / "b.csv").string(), "b", regenerable_error,
                                               Durability::kRegenerable);
  testing::failing_sync = testing::FailingSync::kNone;
  EXPECT_FALSE(durable);
  EXPECT_NE(error.find("CHYBA ZAPISU SOUBORU " + p), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
  EXPECT_EQ(error.find("PUVODNI SOUBOR ZUSTAL"), std::string::npos) << error;
  EXPECT_TRUE(regenerable) << regenerable_error;  // not forced to the disk at all
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(AtomicFile, WritesIntoAPipeInsteadOfReplacingIt) {
  const std::string p = (dir / "pipe").string();
  ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    int fd = open(p.c_str(), O_RDONLY);
    char buf[64];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fd);
  });
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(p, "through the pipe", error)) << error;
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  struct stat st;
  ASSERT_EQ(lstat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The temporary beside the target must be a valid name too, however long
// the target's own name is (up to the longest a directory entry may have).
TEST_F(AtomicFile, NamesUpToTheLongestAllowedAreWrittenAndReplaced) {
  for (const std::size_t length : {std::size_t{248}, std::size_t{249}, std::size_t{254},
                                   std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string p = (dir / std::string(length, 'n')).string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(p, "first", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(p, "second", error)) << error;
    std::ifstream in(p);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(s, "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove(p);
  }
}

// Replacing gives the name a new file, whatever the durability: another
// hard link keeps the old contents, the permissions stay, nothing is left
// beside the two names.
TEST_F(AtomicFile, ReplacingGivesTheNameANewFile) {
  for (const Durability d : {Durability::kDurable, Durability::kRegenerable}) {
    SCOPED_TRACE(static_cast<int>(d));
    const std::string p = (dir / "r.csv").string(), other = (dir / "link").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(p, "old", error, d)) << error;
    ASSERT_EQ(chmod(p.c_str(), 0640), 0);
    ASSERT_EQ(link(p.c_str(), other.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(p, "new", error, d)) << error;
    auto slurp = [](const std::string& f) {
      std::ifstream in(f);
      return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(slurp(p), "new");
    EXPECT_EQ(slurp(other), "old");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove(p);
    fs::remove(other);
  }
}

TEST_F(AtomicFile, RefusesADirectory) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir.string(), "x", error));
  EXPECT_NE(error.find(dir.string()), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
}  // namespace sitcalc

namespace sitcalc {
namespace {

// The mode of a new file is found without touching the process's umask: a
// file another thread creates meanwhile keeps the umask's protection.
TEST(NewFileMode, LeavesTheUmaskToOtherThreads) {
  const mode_t mask = umask(027);
  EXPECT_EQ(NewFileMode(), 0640u);
  const testing::ScratchDir dir("sitcalc-new-file-mode-");
  const std::string path = (dir / "new").string();
  std::atomic<bool> done{false};
  std::atomic<int> unprotected{0};
  std::thread creator([&] {
    for (int k = 0; k < 20000 && unprotected == 0; ++k) {
      const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      struct stat st;
      if (fstat(fd, &st) == 0 && (st.st_mode & 027) != 0) ++unprotected;
      close(fd);
      unlink(path.c_str());
    }
    done = true;
  });
  while (!done) NewFileMode();
  creator.join();
  umask(mask);
  EXPECT_EQ(unprotected, 0);
}

}  // namespace
}  // namespace sitcalc
