#include "model/line_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "model/fixed_text.h"
#include "model/message.h"

namespace sitcalc {

bool LineReader::Open(const std::string& path) { return Open(InputFromFile(path)); }

bool LineReader::Open(const InputSource& in) {
  Close();
  path_ = in.name;
  line_.clear();
  line_number_ = 0;
  failed_ = false;
  held_ = in.held;
  pos_ = 0;
  if (held_ != nullptr || !in.readable) return held_ != nullptr;
  file_ = std::fopen(path_.c_str(), "rb");
  return file_ != nullptr;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  held_.reset();
}

bool LineReader::NextHeldLine(std::string_view& text) {
  const std::string& bytes = held_->bytes;
  if (pos_ >= bytes.size()) {
    if (held_->read_error) failed_ = true;
    return false;
  }
  const char* first = bytes.data() + pos_;
  const std::size_t left = bytes.size() - pos_;
  const void* newline = std::memchr(first, '\n', left);
  const std::size_t length =
      newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - first)
                         : left;
  // The position moves past the newline too: in "AB\nC" it goes from 0 to 3 and then to 4, where
  // the next call finds the end.
  pos_ += newline != nullptr ? length + 1 : length;
  // A last line without a newline ends at the read error.
  if (newline == nullptr && held_->read_error) {
    failed_ = true;
    return false;
  }
  text = {first, std::min<std::size_t>(length, kLineColumns)};
  return true;
}

bool LineReader::NextFileLine(char (&buf)[kLineColumns], std::string_view& text) {
  int n = 0;
  int ch = 0;
  bool any = false;
  while ((ch = std::getc(file_)) != EOF) {
    any = true;
    if (ch == '\n') break;
    // Columns past the limit are read and dropped, so the next call starts at the next line and
    // not in the rest of this one.
    if (n < kLineColumns) buf[n++] = static_cast<char>(ch);
  }
  if (ch == EOF && std::ferror(file_)) failed_ = true;
  // any tells an empty line, which counts, from the end of the file. A line broken off by a read
  // error is not handed out.
  if (failed_ || !any) return false;
  text = {buf, static_cast<std::size_t>(n)};
  return true;
}

namespace {

// The columns of a line as read into buf: a carriage return at their end
// belongs to the line ending and is dropped; one elsewhere is junk like any
// other control character and reads as a blank.
std::string_view CleanColumns(std::string_view text, char (&buf)[kLineColumns]) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) buf[i] = PrintableOrBlank(text[i]);
  return {buf, n};
}

}  // namespace

bool LineReader::Next() {
  if (!is_open()) return false;
  char buf[kLineColumns];
  std::string_view text;
  if (!(held_ != nullptr ? NextHeldLine(text) : NextFileLine(buf, text))) return false;
  line_.set(CleanColumns(text, buf));
  ++line_number_;
  return true;
}

bool ReadableFile(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  bool too_large = false;
  if (const auto held = HeldInputFile(path, &too_large)) {
    // The bytes before a read error are not given out, and text keeps what it had.
    if (held->read_error) return false;
    text = held->bytes;
    return true;
  }
  if (!too_large) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool NextLoggedLine(LineReader& in, ReadLog& log) {
  if (!in.Next()) return false;
  const TextLine& line = in.last();
  if (log.net().c.echo_input) ShowMessage(log.net(), 0, ReadLog::kKind, line.trimmed());
  log.BeginRecord(in.path(), in.line_number(), line);
  return true;
}

std::string MissingDataText(const TextLine& record) {
  std::string text = "CHYBI DATA ZA: ";
  // The prefix has 15 characters, so with 285 columns the message is at most 300 long.
  text.append(record.columns(1, 285));
  return text;
}

}  // namespace sitcalc
