#include "model/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace sitcalc {

namespace {

// What tells one state of a file on the disk from another.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
};

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime == b.mtime &&
         a.ctime == b.ctime;
}

FileStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file is known by its stamp, whatever name (or spelling of the name)
// it was read by.
struct Entry {
  FileStamp stamp;
  std::shared_ptr<const HeldInput> held;
};

// A run reads a handful of files: the oldest entry makes room.
constexpr std::size_t kHeldFiles = 8;

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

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
    if (n < 0) held->read_error = true;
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
  const FileStamp stamp = StampOf(st);
  std::vector<Entry>& entries = Entries();
  for (const Entry& e : entries)
    if (e.stamp == stamp) return e.held;
  if (static_cast<std::size_t>(st.st_size) > kMaxHeldInput) {
    if (too_large != nullptr) *too_large = true;
    return nullptr;
  }
  std::shared_ptr<const HeldInput> held = ReadWhole(path, st.st_size);
  if (held == nullptr || held->read_error) return held;
  if (entries.size() >= kHeldFiles) entries.erase(entries.begin());
  entries.push_back({stamp, held});
  return held;
}

}  // namespace sitcalc
