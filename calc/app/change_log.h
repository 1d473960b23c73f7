#pragma once
// The change log: the log lines of the corrections across the variants of
// one network. It sits beside the base-data file under the same name with
// the extension .ZMN (SIT1.DAT -> SIT1.ZMN), is emptied when a network is
// read and appended to line by line.

#include <cstdio>
#include <string>
#include <vector>

namespace sitcalc {

class ChangeLog {
 public:
  ~ChangeLog() { Close(); }
  // The log file that belongs to a base-data file.
  static std::string PathFor(const std::string& base_file);
  // Empties (creates) the log at path; false with a message.
  bool Reset(const std::string& path, std::string& error);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // One line, flushed at once; false when it could not be written.
  bool Append(std::string_view line);
  // Every line written so far, from the start.
  std::vector<std::string> ReadBack();
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace sitcalc
