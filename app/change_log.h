#pragma once
// The change log: the log lines of the corrections across the variants of
// one network. It sits beside the base-data file under the same name with
// the extension .ZMN (SIT1.DAT -> SIT1.ZMN) and is appended to line by line.
// Reading a network starts a new log for the program ("DO" replays only
// what was logged since), but the file keeps what earlier runs logged: it
// is the audit trail of the corrections. The file is created with the
// first line logged, so a log that stays empty (a new network left before
// anything was written) leaves no file behind.

#include <cstdio>
#include <string>
#include <vector>

namespace sitcalc {

class ChangeLog {
 public:
  ~ChangeLog() { Close(); }
  // The log file that belongs to a base-data file.
  static std::string PathFor(const std::string& base_file);
  // Starts a new log at path. An existing file is opened at once (earlier
  // contents stay in it but are no longer read back); a missing one is
  // created by the first Append. False with a message.
  bool Reset(const std::string& path, std::string& error);
  // True from Reset to Close: lines are taken, whether or not the file
  // exists yet.
  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  // One line, flushed at once (the file created first when it is missing);
  // false when it could not be written.
  bool Append(std::string_view line);
  // Every line written since the last Reset.
  std::vector<std::string> ReadBack();
  void Close();

 private:
  bool OpenFile();

  std::FILE* file_ = nullptr;
  std::string path_;
  bool open_ = false;
  long start_ = 0;  // where the lines of this log begin in the file
};

}  // namespace sitcalc
