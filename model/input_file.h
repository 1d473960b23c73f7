#pragma once
// The input files of a run, each read from the disk once: the checks that a
// file can be read, the peek at its first byte and its line readers all take
// its contents from memory while it is unchanged on the disk (the same
// device, inode, size, modification and status-change times); a file that
// changed is read again, and one file named in two ways is read once.
// Files larger than kMaxHeldInput are not held.

#include <cstddef>
#include <memory>
#include <string>

namespace sitcalc {

inline constexpr std::size_t kMaxHeldInput = std::size_t{1} << 20;

struct HeldInput {
  std::string bytes;
  bool read_error = false;  // reading stopped at an error after these bytes
};

// The contents of the regular file path; nullptr when it is no regular file,
// cannot be opened for reading or is larger than kMaxHeldInput (*too_large
// then set, when given).
std::shared_ptr<const HeldInput> HeldInputFile(const std::string& path, bool* too_large = nullptr);

}  // namespace sitcalc
