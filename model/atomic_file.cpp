#include "model/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "model/temporary_files.h"

namespace sitcalc {

namespace {

// The file a write to path really replaces: a symbolic link is followed so
// that the link itself survives.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) != nullptr) return buf;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mkstemp template of the temporary beside target: the target's name
// with a random suffix, the name shortened where the suffix would make it
// longer than a directory entry may be.
std::string TemporaryTemplateFor(const std::string& target) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  constexpr std::size_t kLongest = NAME_MAX - kSuffix.size();
  const std::size_t slash = target.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string tmpl = target.substr(0, name_start + std::min(target.size() - name_start, kLongest));
  tmpl += kSuffix;
  return tmpl;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string Failure(const char* what, const std::string& path, int err,
                    bool existed) {
  std::string s = what;
  s += path;
  s += " (";
  s += std::strerror(err);
  s += ")";
  if (existed) s += ", PUVODNI SOUBOR ZUSTAL BEZE ZMENY";
  return s;
}

bool WriteInPlace(const std::string& target, const std::string& path, std::string_view bytes,
                  std::string& error) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Failure("NELZE ZAPSAT SOUBOR ", path, errno, false);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) error = Failure("CHYBA ZAPISU SOUBORU ", path, err, false);
  return ok;
}

// Makes the entries of a directory (a rename into it) durable; false with
// the error when that fails. A file system that cannot sync a directory
// (EINVAL) has nothing more to force.
bool SyncDirectory(const std::string& dir, int& err) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  err = errno;
  close(fd);
  return ok;
}

}  // namespace

namespace {

// The process's umask as the kernel reports it (Linux 4.7 on), without
// setting it: setting and restoring it would leave a file that another
// thread creates meanwhile unprotected. False when it is not reported.
bool ReportedUmask(mode_t& mask) {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  do {
    n = read(fd, buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char* line = std::strstr(buf, "\nUmask:");
  if (line == nullptr) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(line + 7, &end, 8);
  if (end == line + 7 || value > 0777) return false;
  mask = static_cast<mode_t>(value);
  return true;
}

}  // namespace

unsigned NewFileMode() {
  mode_t mask = 0;
  if (!ReportedUmask(mask)) {
    mask = umask(0);
    umask(mask);
  }
  return 0666 & ~mask;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to, Durability durability) {
  struct stat st;
  if (durability == Durability::kRegenerable && lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(from.c_str());  // now the old contents
    return true;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         Durability durability) {
  const bool durable = durability == Durability::kDurable;
  const std::string target = ResolveTarget(path);
  struct stat st;
  const bool existed = stat(target.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    error = Failure("NELZE ZAPSAT SOUBOR ", path, EISDIR, false);
    return false;
  }
  // A device or a pipe (/dev/null, a FIFO) is written into: renaming a file
  // over it would replace the device node itself.
  if (existed && !S_ISREG(st.st_mode)) return WriteInPlace(target, path, bytes, error);
  std::string tmp = TemporaryTemplateFor(target);
  int fd = CreateTemporary(tmp);
  if (fd < 0) {
    error = Failure("NELZE ZAPSAT SOUBOR ", path, errno, existed);
    return false;
  }
  mode_t mode = existed ? (st.st_mode & 07777) : static_cast<mode_t>(NewFileMode());
  bool ok = WriteAll(fd, bytes);
  int err = errno;
  if (ok && fchmod(fd, mode) != 0) {
    // Keeping the permissions is not worth losing the data over.
  }
  if (ok && durable && fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !ReplaceFile(tmp, target, durability)) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    RemoveTemporary(tmp);
    error = Failure("CHYBA ZAPISU SOUBORU ", path, err, existed);
    return false;
  }
  ForgetTemporary(tmp);
  if (!durable || SyncDirectory(DirectoryOf(target), err)) return true;
  // The new contents stand in place of the old, but may not survive a crash.
  error = Failure("CHYBA ZAPISU SOUBORU ", path, err, false);
  return false;
}

bool CreateParentFolders(const std::string& path, std::string& error) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec) return true;
  error = "cannot create " + dir.string() + ": " + ec.message();
  return false;
}

}  // namespace sitcalc
