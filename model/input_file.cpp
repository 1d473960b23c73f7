#include "model/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sitcalc {

namespace {

std::shared_ptr<const HeldInput> ReadWhole(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto held = std::make_shared<HeldInput>();
  held->bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  for (;;) {
    // One byte more than the size said: a file that grew is read as it is.
    if (got == held->bytes.size()) held->bytes.resize(got + 4096);
    const ssize_t n = read(fd, held->bytes.data() + got, held->bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      held->read_error = true;
      held->error_number = errno;
    }
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  held->bytes.resize(got);
  return held;
}

}  // namespace

std::shared_ptr<const HeldInput> HeldInputFile(const std::string& path, bool* too_large) {
  if (too_large != nullptr) *too_large = false;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (static_cast<std::size_t>(st.st_size) > kMaxHeldInput) {
    if (too_large != nullptr) *too_large = true;
    return nullptr;
  }
  return ReadWhole(path, st.st_size);
}

InputSource InputFromFile(const std::string& path) {
  InputSource in;
  in.name = path;
  bool too_large = false;
  in.held = HeldInputFile(path, &too_large);
  in.readable = in.held != nullptr;
  if (too_large) {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      in.readable = true;
    }
  }
  return in;
}

InputSource InputFromText(std::string_view text, std::string name) {
  auto held = std::make_shared<HeldInput>();
  held->bytes.assign(text);
  return {std::move(name), std::move(held), true};
}

bool FirstByteOf(const InputSource& in, unsigned char& first) {
  if (in.held != nullptr) {
    if (in.held->bytes.empty()) return false;
    first = static_cast<unsigned char>(in.held->bytes[0]);
    return true;
  }
  return FirstByteOfFile(in.name, first);
}

bool FirstByteOfFile(const std::string& path, unsigned char& first) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = read(fd, &first, 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n == 1;
}

}  // namespace sitcalc
