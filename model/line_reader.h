#pragma once
// Sequential reading of a text data file line by line: LF or CRLF endings,
// a last line without a newline, lines longer than 300 columns cut, control
// characters (tabs, NULs, junk) read as blanks so that columns stay where
// they were.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "model/field_scanner.h"
#include "model/input_file.h"

namespace sitcalc {

class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { Close(); }

  // The lines of the file path, or of an input already held; false when
  // there is nothing to read. path() is then the file's or the input's name.
  bool Open(const std::string& path);
  bool Open(const InputSource& in);
  void Close();
  bool is_open() const { return file_ != nullptr || held_ != nullptr; }

  // Reads the next line; false at the end of the file or on a read error
  // (then failed() is true). The last line read stays in last().
  bool Next();
  const TextLine& last() const { return line_; }
  TextLine& last() { return line_; }
  // Counted in 64 bits: a generated file may have more than 2^31 lines.
  std::int64_t line_number() const { return line_number_; }
  bool failed() const { return failed_; }
  const std::string& path() const { return path_; }

 private:
  // The next line's first columns as they stand in the held contents or,
  // for a file read directly, as read into buf; false at the end or at a
  // read error (then failed_).
  bool NextHeldLine(std::string_view& text);
  bool NextFileLine(char (&buf)[kLineColumns], std::string_view& text);

  // The input's contents (model/input_file.h), or the file itself when it
  // is too large to be held.
  std::shared_ptr<const HeldInput> held_;
  std::size_t pos_ = 0;
  std::FILE* file_ = nullptr;
  std::string path_;
  TextLine line_;
  std::int64_t line_number_ = 0;
  bool failed_ = false;
};

// The readers' step to the next line: reads it and makes it the record the
// log's next messages are about, shown on the screen first while the input
// echo is on. False as Next is.
bool NextLoggedLine(LineReader& in, ReadLog& log);

// The message for a record whose continuation line is missing.
std::string MissingDataText(const TextLine& record);

// True when the path names a regular file that can be opened for reading.
bool ReadableFile(const std::string& path);

// The whole contents of the file path into text; false when it cannot be
// read to its end.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace sitcalc
