#pragma once
// For the tests of what the program forces to the disk: this test
// program's own fsync, which fails with EIO (as a failing disk does) for
// the kind of file a test asks for, and is the system's fsync otherwise.
// Include it in one source file of a test program only.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace sitcalc::testing {

enum class FailingSync { kNone, kDirectories, kFiles };
inline std::atomic<FailingSync> failing_sync{FailingSync::kNone};

}  // namespace sitcalc::testing

extern "C" int fsync(int fd) {
  using sitcalc::testing::FailingSync;
  const FailingSync failing = sitcalc::testing::failing_sync;
  struct stat st;
  if (failing != FailingSync::kNone && fstat(fd, &st) == 0 &&
      S_ISDIR(st.st_mode) == (failing == FailingSync::kDirectories)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
