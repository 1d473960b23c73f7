// A run ended by a signal removes the temporaries it registered: each case
// runs in a child process that creates them and then receives the signal.
#include "model/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(TemporaryFiles, AQuittingSignalRemovesTheRegisteredTemporaries) {
  struct Case {
    int sig;
    bool ignored;  // the program was started with the signal ignored
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    const testing::ScratchDir scratch("sitcalc-temporaries-" + std::to_string(c.sig) + "-");
    const fs::path dir = scratch.path();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignored) signal(c.sig, SIG_IGN);
      RemoveTemporariesOnSignals();
      std::string report = (dir / ".sitcalc-report-XXXXXX").string();
      std::string csv = (dir / "profile.csv.XXXXXX").string();
      std::string done = (dir / "nodes.csv.XXXXXX").string();
      if (CreateTemporary(report, 0, O_CLOEXEC) < 0 || CreateTemporary(csv) < 0 ||
          CreateTemporary(done) < 0)
        _exit(2);
      // One is complete and has taken its target's name.
      if (std::rename(done.c_str(), (dir / "nodes.csv").c_str()) != 0) _exit(3);
      ForgetTemporary(done);
      raise(c.sig);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(Names(dir).size(), 3u);  // nothing removed: the program went on
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.sig);
      EXPECT_EQ(Names(dir), std::set<std::string>{"nodes.csv"});
    }
  }
}

// Threads that write files at once register and forget their temporaries
// in the one table: each forgets its own, and after them the table is free
// for as many as before (under ThreadSanitizer no access races).
TEST(TemporaryFiles, ThreadsRegisterAndForgetTheirOwnTemporaries) {
  const testing::ScratchDir scratch("sitcalc-temporaries-threads-");
  const fs::path dir = scratch.path();
  constexpr int kThreads = 4, kFiles = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&dir] {
      for (int k = 0; k < kFiles; ++k) {
        std::string path = (dir / "t.XXXXXX").string();
        const int fd = CreateTemporary(path);
        if (fd < 0) continue;
        close(fd);
        RemoveTemporary(path);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(Names(dir).empty());
  // Every slot free again: a signal now removes the full table's worth.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RemoveTemporariesOnSignals();
    for (int k = 0; k < 16; ++k) {
      std::string path = (dir / "s.XXXXXX").string();
      if (CreateTemporary(path) < 0) _exit(2);
    }
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_TRUE(Names(dir).empty());
}

}  // namespace
}  // namespace sitcalc
