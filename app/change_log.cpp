#include "app/change_log.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace sitcalc {

// Only a dot after the first character of the file name starts an extension: in "/d.x/SIT" the
// last dot belongs to the folder, giving "/d.x/SIT.ZMN". One lower-case letter in the stem's name
// part selects ".zmn".
std::string ChangeLog::PathFor(const std::string& base_file) {
  std::size_t name = base_file.rfind('/');
  name = name == std::string::npos ? 0 : name + 1;
  std::size_t dot = base_file.rfind('.');
  std::string stem = dot != std::string::npos && dot > name ? base_file.substr(0, dot) : base_file;
  bool lower = false;
  for (std::size_t i = name; i < stem.size(); ++i)
    if (stem[i] >= 'a' && stem[i] <= 'z') lower = true;
  std::string path = stem + (lower ? ".zmn" : ".ZMN");
  // Never the data file itself (a base-data file named *.ZMN).
  if (path == base_file) path += lower ? ".zmn" : ".ZMN";
  return path;
}

// Opens the file for appending (creating it when missing) and marks where
// the lines of this log begin.
bool ChangeLog::OpenFile() {
  file_ = std::fopen(path_.c_str(), "a+");
  if (file_ == nullptr) return false;
  std::fseek(file_, 0, SEEK_END);
  start_ = std::ftell(file_);
  if (start_ < 0) start_ = 0;
  return true;
}

bool ChangeLog::Reset(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  start_ = 0;
  struct stat st;
  // The check comes first because opening in "a+" mode would create a missing file.
  if (::stat(path.c_str(), &st) == 0 && !OpenFile()) {
    error = "PROTOKOL ZMEN " + path + " NELZE ZALOZIT: " + std::strerror(errno);
    return false;
  }
  open_ = true;
  return true;
}

bool ChangeLog::Append(std::string_view line) {
  if (!open_) return false;
  if (file_ == nullptr && !OpenFile()) return false;
  std::fseek(file_, 0, SEEK_END);
  bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
            std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  // The audit trail of the corrections: each line forced to the disk.
  return ok && fsync(fileno(file_)) == 0;
}

std::vector<std::string> ChangeLog::ReadBack() {
  std::vector<std::string> lines;
  if (file_ == nullptr) return lines;
  std::fflush(file_);
  std::fseek(file_, start_, SEEK_SET);
  std::string line;
  // An int, so that a byte of 0xFF is not mistaken for EOF.
  for (int c; (c = std::fgetc(file_)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // Keeps a last line that has no newline.
  if (!line.empty()) lines.push_back(line);
  std::fseek(file_, 0, SEEK_END);
  return lines;
}

void ChangeLog::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}

}  // namespace sitcalc
