#pragma once
// Replacing a file without ever losing it: the new contents go to a
// temporary file in the same directory, are flushed to the disk and only
// then renamed over the target. If anything fails on the way (full disk,
// write error, no permission) the temporary is removed and the old file is
// left exactly as it was.

#include <string>
#include <string_view>

namespace sitcalc {

// Writes bytes as the new contents of path. Returns false on failure with a
// message naming the file in error (Czech capitals, no diacritics). A target
// that is a symbolic link is replaced through the link (the file it points
// to is rewritten, the link stays). A new file gets the usual permissions
// (0666 less the umask); an existing one keeps its permissions.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string& error);

// Permissions of a newly created file: 0666 less the umask.
unsigned NewFileMode();

// True when something of that name exists.
bool FileExists(const std::string& path);

}  // namespace sitcalc
