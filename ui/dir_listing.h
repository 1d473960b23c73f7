#pragma once
// Directory listing by mask and the checks a chosen or typed file name goes
// through before it is used as a path. No screen here: the file dialogue
// (ui/file_dialog.h) shows what these functions find.
//
// Masks use '*' (any run of characters) and '?' (one character) and match
// case-insensitively, as the DOS habits of the users expect: "*.dat" finds
// RADIAL22.DAT. A mask ending in ".*" also matches names without an
// extension, so "*.*" lists every file. Names beginning with '.' are hidden
// unless the mask itself begins with '.'.
//
// Only regular files and directories are listed (symbolic links followed).
// Dangling or looping links, devices, pipes and sockets are left out: a pipe
// would block the reader and a loop can never be opened.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sitcalc::ui {

// Files a listing keeps (the rest of a larger directory is counted only).
inline constexpr std::size_t kMaxListedFiles = 120;
// Subdirectories a listing keeps besides the files.
inline constexpr std::size_t kMaxListedDirs = 40;
// Width of the stored file name fields (base data, type table, directory).
inline constexpr std::size_t kPathWidth = 60;

bool HasWildcards(std::string_view mask);

// Case-insensitive match of a whole name against a mask.
bool MaskMatches(std::string_view mask, std::string_view name);

struct DirEntry {
  std::string name;  // as stored on disk, without the directory
  bool directory = false;
};

enum class ListStatus {
  kOk,
  kMissing,       // no such directory
  kNotDirectory,  // the path names something else
  kNoAccess,      // not readable
  kLoop,          // the path runs through a loop of symbolic links
  kError,         // any other failure of the system
};

struct DirListing {
  ListStatus status = ListStatus::kOk;
  int error = 0;  // errno of the failure
  // Directories first ("..", then the others), then files; each group sorted
  // by name without regard to case (byte order breaks ties).
  std::vector<DirEntry> entries;
  std::size_t files_found = 0;  // matching files, also those left out
  std::size_t dirs_found = 0;   // subdirectories, also those left out
  bool truncated() const;
  std::size_t files_listed() const;
};

// Lists the regular files of directory whose names match mask, at most
// max_files of them (the first ones in sorted order), and, when
// with_directories is set, ".." and the subdirectories (at most max_dirs).
// directory may be empty (the working directory) and need not end in '/'.
DirListing ListDirectory(const std::string& directory, std::string_view mask,
                         bool with_directories, std::size_t max_files = kMaxListedFiles,
                         std::size_t max_dirs = kMaxListedDirs);

// What a path names, for the file dialogue.
enum class FileStatus {
  kRegular,     // an existing regular file that can be opened for reading
  kMissing,     // nothing of that name (a dangling link included)
  kNotRegular,  // a directory, device, pipe or socket
  kLoop,        // a loop of symbolic links
  kNoAccess,    // exists but cannot be read
};

// Checks path; on kRegular also reads the first byte (first_byte := -1 for
// an empty file).
FileStatus CheckFile(const std::string& path, int* first_byte = nullptr);

// The file of directory a typed name stands for: the name itself when it
// exists, otherwise the only entry that equals it without regard to case
// (several such entries, or none: the typed name unchanged). Names holding
// '/' are taken as they are.
std::string ResolveName(const std::string& directory, const std::string& name);

// The working directory with a final '/'; "./" when it cannot be found or
// does not fit the directory field of width.
std::string CurrentDirectory(std::size_t width = kPathWidth);

// directory with a final '/' (empty stays empty).
std::string WithSlash(std::string_view directory);

// The directory a listing entry leads to: "/a/b/" + ".." -> "/a/", "x/" +
// "sub" -> "x/sub/". Relative directories get "../" appended when they
// cannot be shortened.
std::string EnterDirectory(std::string_view directory, std::string_view entry);

// The path as it will be stored in a field of width characters: the path
// itself when it fits, the part after the working directory when that fits,
// otherwise "" (the caller refuses it). A path ending in a blank cannot be
// stored in a blank-padded field and also gives "".
std::string FitPath(const std::string& path, std::size_t width = kPathWidth);

// A name as it can be shown in a cell of the PC character set: bytes
// outside 32-126 become '?'; longer than width: cut, with '~' as the last
// character.
std::string DisplayName(std::string_view name, std::size_t width);

}  // namespace sitcalc::ui
