#pragma once
// An input a reader takes its lines or bytes from: a text already in memory
// under a name its messages show, or a file on the disk. A file of up to
// kMaxHeldInput bytes is read whole once, so that the checks that it can be
// read, the peek at its first byte and every pass of its reader take its
// contents from memory; a larger one is read as it goes. Nothing is kept
// between one input and the next: each reader (or caller) holds its own.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sitcalc {

inline constexpr std::size_t kMaxHeldInput = std::size_t{1} << 20;

struct HeldInput {
  std::string bytes;
  bool read_error = false;  // reading stopped at an error after these bytes
  int error_number = 0;     // errno of that error
};

// The contents of the regular file path; nullptr when it is no regular file,
// cannot be opened for reading or is larger than kMaxHeldInput (*too_large
// then set, when given).
std::shared_ptr<const HeldInput> HeldInputFile(const std::string& path, bool* too_large = nullptr);

struct InputSource {
  // The file's path, or the name under which a text's messages show it.
  std::string name;
  // The contents in memory; null: the file `name` is read as it goes (too
  // large to be held), or it cannot be read at all.
  std::shared_ptr<const HeldInput> held;
  // Whether there is anything to read: a text, or a regular file that can
  // be opened for reading.
  bool readable = false;
};

// The file path, held in memory when it is small enough.
InputSource InputFromFile(const std::string& path);

// A copy of text, shown in messages as name.
InputSource InputFromText(std::string_view text, std::string name);

// The first byte of the input; false when it is empty or cannot be read.
bool FirstByteOf(const InputSource& in, unsigned char& first);
// The same of a file read for that byte alone (a regular file only).
bool FirstByteOfFile(const std::string& path, unsigned char& first);

}  // namespace sitcalc
