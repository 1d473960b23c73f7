#pragma once
// Replacing a file without ever losing it: the new contents go to a
// temporary file in the same directory and only then are renamed over the
// target, so no reader ever sees half a file. If anything fails on the way
// (full disk, write error, no permission) the temporary is removed and the
// old file is left exactly as it was. A file holding the user's data is
// flushed to the disk before the rename and the rename made durable after
// it; an output that can be produced again (a report, a CSV table) is not.

#include <string>
#include <string_view>

namespace sitcalc {

enum class Durability {
  kDurable,      // the user's data: forced to the disk
  kRegenerable,  // an output the program can write again
};

// Writes bytes as the new contents of path. Returns false on failure with a
// message naming the file in error (Czech capitals, no diacritics). A target
// that is a symbolic link is replaced through the link (the file it points
// to is rewritten, the link stays). A new file gets the usual permissions
// (0666 less the umask); an existing one keeps its permissions.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         Durability durability = Durability::kDurable);

// Puts the complete file `from` in place of `to`, as rename() does. An
// output that can be written again replaces a regular file by exchanging
// the two names and removing the old contents afterwards: the same result
// (readers see the old file or the new one, never none), without the
// flush some file systems force when a rename replaces a file.
bool ReplaceFile(const std::string& from, const std::string& to, Durability durability);

// Permissions of a newly created file: 0666 less the umask (read without
// being set, where the kernel reports it).
unsigned NewFileMode();

// True when something of that name exists.
bool FileExists(const std::string& path);

// Creates the missing folders above path (none for a bare name); false with
// "cannot create DIR: reason" in error.
bool CreateParentFolders(const std::string& path, std::string& error);

}  // namespace sitcalc
