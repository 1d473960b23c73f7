/*
 * Reads directories and probes paths with POSIX calls, and reworks path strings. A listing takes
 * one pass: names are tested against the mask first, the kind is looked up only for names that
 * could be listed, and files and directories gather in two vectors that are cut back as they grow
 * and sorted at the end. The path functions rely on a directory ending in '/', which WithSlash
 * supplies. Failures come back as status values or fallback strings, and no state is kept between
 * calls.
 */
#include "ui/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "model/fixed_text.h"

namespace sitcalc::ui {

namespace {

// '*' and '?' glob, case-insensitive, with backtracking over the last '*'.
bool GlobMatches(std::string_view mask, std::string_view name) {
  std::size_t m = 0, n = 0;
  // star is the place of the last '*' met in the mask, resume the first name character it has not
  // swallowed. After a mismatch the '*' takes one more: "*AB" against "AAB" fails at the second A,
  // restarts with n = 1 and then matches.
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A strict order, as the sort requires: ".." first, then by name without case, a shorter name
// before a longer one that begins with it. The last comparison separates names that differ only in
// case. Comparing as unsigned puts bytes above 127 after ASCII.
bool LessByName(const DirEntry& a, const DirEntry& b) {
  if (a.name == "..") return b.name != "..";
  if (b.name == "..") return false;
  const std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = AsciiUpper(a.name[i]), y = AsciiUpper(b.name[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

// Keeps the first `limit` entries in sorted order without holding more than
// about twice that many at any time.
void KeepFirst(std::vector<DirEntry>& v, std::size_t limit) {
  if (v.size() <= limit) return;
  // An entry dropped here cannot be wanted later, because limit entries that sort before it are
  // already held. The kept part is left unsorted.
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(limit), v.end(), LessByName);
  v.resize(limit);
}

ListStatus StatusOf(int err) {
  switch (err) {
    case ENOENT: return ListStatus::kMissing;
    case ENOTDIR: return ListStatus::kNotDirectory;
    case EACCES:
    case EPERM: return ListStatus::kNoAccess;
    case ELOOP: return ListStatus::kLoop;
    default: return ListStatus::kError;
  }
}

enum class Kind { kFile, kDirectory, kOther };

Kind KindOf(int dirfd, const char* name) {
  struct stat st;
  // Flag 0 follows symbolic links, so a link to a regular file counts as a file.
  if (fstatat(dirfd, name, &st, 0) != 0) return Kind::kOther;  // dangling, loop
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
  return Kind::kOther;
}

}  // namespace

bool HasWildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

// The second try is only for names without a dot, so "A.B.*" does not match "A.B".
bool MaskMatches(std::string_view mask, std::string_view name) {
  if (GlobMatches(mask, name)) return true;
  // "NAME.*" also matches "NAME", as a DOS directory search does.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return GlobMatches(mask.substr(0, mask.size() - 2), name);
  return false;
}

bool DirListing::truncated() const {
  std::size_t dirs = 0;
  // ".." is left out of the count because dirs_found does not include it either.
  for (const auto& e : entries) dirs += (e.directory && e.name != "..") ? 1 : 0;
  return files_listed() < files_found || dirs < dirs_found;
}

std::size_t DirListing::files_listed() const {
  std::size_t n = 0;
  for (const auto& e : entries) n += e.directory ? 0 : 1;
  return n;
}

DirListing ListDirectory(const std::string& directory, std::string_view mask,
                         bool with_directories, std::size_t max_files, std::size_t max_dirs) {
  DirListing out;
  const std::string dir = directory.empty() ? std::string(".") : directory;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    out.error = errno;
    out.status = StatusOf(out.error);
    return out;
  }
  const bool show_hidden = !mask.empty() && mask[0] == '.';
  std::vector<DirEntry> files, dirs;
  const int fd = dirfd(d);
  errno = 0;
  while (const dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    const bool hidden = name[0] == '.';
    const bool matches = (!hidden || show_hidden) && MaskMatches(mask, name);
    // Saves a stat for names that cannot be listed. A name that misses the mask goes on only when
    // it may be a directory, since directories are listed whatever the mask.
    if (!matches && (!with_directories || hidden)) continue;
    const Kind kind = KindOf(fd, e->d_name);
    if (kind == Kind::kFile && matches) {
      ++out.files_found;
      files.push_back({std::string(name), false});
      // Waiting for twice the limit plus 64 spreads the cost of cutting: with 120 files to keep, a
      // cut comes at 304 entries and drops 184.
      if (files.size() >= 2 * max_files + 64) KeepFirst(files, max_files);
    } else if (kind == Kind::kDirectory && with_directories && !hidden) {
      ++out.dirs_found;
      dirs.push_back({std::string(name), true});
      if (dirs.size() >= 2 * max_dirs + 64) KeepFirst(dirs, max_dirs);
    }
  }
  closedir(d);
  // The loop can end with more than the limit still held, so both vectors are cut once more before
  // sorting.
  KeepFirst(files, max_files);
  KeepFirst(dirs, max_dirs);
  std::sort(files.begin(), files.end(), LessByName);
  std::sort(dirs.begin(), dirs.end(), LessByName);
  if (with_directories && WithSlash(dir) != "/") out.entries.push_back({"..", true});
  for (auto& e : dirs) out.entries.push_back(std::move(e));
  for (auto& e : files) out.entries.push_back(std::move(e));
  return out;
}

// stat rules out pipes and devices before open is tried. first_byte is written only after fstat
// has confirmed a regular file; a failed read also sets it to -1, so the status has to be looked
// at first.
FileStatus CheckFile(const std::string& path, int* first_byte) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ELOOP) return FileStatus::kLoop;
    if (errno == EACCES) return FileStatus::kNoAccess;
    return FileStatus::kMissing;
  }
  if (!S_ISREG(st.st_mode)) return FileStatus::kNotRegular;
  // O_NONBLOCK: should the name have been replaced by a pipe meanwhile, the
  // open does not hang; fstat then tells.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? FileStatus::kLoop : FileStatus::kNoAccess;
  FileStatus status = FileStatus::kRegular;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    status = FileStatus::kNotRegular;
  } else if (first_byte != nullptr) {
    unsigned char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0) status = FileStatus::kNoAccess;
    *first_byte = n == 1 ? c : -1;
  }
  close(fd);
  return status;
}

std::string ResolveName(const std::string& directory, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const std::string dir = directory.empty() ? std::string(".") : directory;
  struct stat st;
  // lstat does not follow links, so a dangling or looping link under the typed name also counts as
  // existing.
  if (lstat((WithSlash(dir) + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found;
  int count = 0;
  while (const dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) same = AsciiUpper(n[i]) == AsciiUpper(name[i]);
    if (same) {
      found = n;
      ++count;
    }
  }
  closedir(d);
  return count == 1 ? found : name;
}

std::string WithSlash(std::string_view directory) {
  std::string s(directory);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string CurrentDirectory(std::size_t width) {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return "./";
  std::string s = WithSlash(buf);
  return s.size() <= width ? s : std::string("./");
}

std::string EnterDirectory(std::string_view directory, std::string_view entry) {
  std::string dir = WithSlash(directory.empty() ? std::string_view("./") : directory);
  if (entry != "..") return dir + std::string(entry) + "/";
  // Drop the last component unless it is itself "." or "..".
  std::size_t end = dir.size() - 1;  // the final '/'
  // For "x/y/" end is 3 and start is 1, so last is "y" and the result "x/". "x/" has no earlier
  // '/', and dropping "x" leaves "./".
  std::size_t start = dir.rfind('/', end == 0 ? 0 : end - 1);
  std::string last = start == std::string::npos ? dir.substr(0, end)
                                                : dir.substr(start + 1, end - start - 1);
  if (dir == "/") return dir;
  if (last == "." || last == ".." || last.empty()) {
    // Dropping ".." would lead down again instead of up, so another "../" is added after it; a
    // final "./" is replaced by "../".
    if (last == ".") return dir.substr(0, dir.size() - 2) + "../";
    return dir + "../";
  }
  return start == std::string::npos ? std::string("./") : dir.substr(0, start + 1);
}

std::string FitPath(const std::string& path, std::size_t width) {
  if (path.empty() || path.back() == ' ') return "";
  if (path.size() <= width) return path;
  // PATH_MAX in place of the field width lets a working directory too long for the field still be
  // cut off the front. Its final '/' keeps "/ab/" from matching "/abc/x".
  const std::string cwd = WithSlash(CurrentDirectory(PATH_MAX));
  if (cwd != "./" && path.compare(0, cwd.size(), cwd) == 0 && path.size() - cwd.size() <= width)
    return path.substr(cwd.size());
  return "";
}

std::string DisplayName(std::string_view name, std::size_t width) {
  std::string s;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    s += (u >= 32 && u <= 126) ? c : '?';
  }
  // A width of 0 means no cutting, which also keeps back() off an empty string.
  if (width > 0 && s.size() > width) {
    s.resize(width);
    s.back() = '~';
  }
  return s;
}

}  // namespace sitcalc::ui
