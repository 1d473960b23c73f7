#pragma once
// The change log: the log lines of the corrections across the variants of
// one network. It sits beside the base-data file under the same name with
// the extension .ZMN (SIT1.DAT -> SIT1.ZMN) and is appended to line by line.
// Reading a network starts a new log for the program ("DO" replays only
// what was logged since), but the file keeps what earlier runs logged: it
// is the audit trail of the corrections.

#include <cstdio>
#include <string>
#include <vector>

namespace sitcalc {

class ChangeLog {
 public:
  ~ChangeLog() { Close(); }
  // The log file that belongs to a base-data file.
  static std::string PathFor(const std::string& base_file);
  // Starts a new log at path (created when missing; earlier contents stay
  // in the file but are no longer read back); false with a message.
  bool Reset(const std::string& path, std::string& error);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // One line, flushed at once; false when it could not be written.
  bool Append(std::string_view line);
  // Every line written since the last Reset.
  std::vector<std::string> ReadBack();
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  long start_ = 0;  // where the lines of this log begin in the file
};

}  // namespace sitcalc
