#include "model/line_reader.h"

#include <fstream>
#include <sstream>

#include "model/message.h"

namespace sitcalc {

bool LineReader::Open(const std::string& path) {
  Close();
  path_ = path;
  line_.clear();
  line_number_ = 0;
  failed_ = false;
  bool too_large = false;
  held_ = HeldInputFile(path, &too_large);
  pos_ = 0;
  if (held_ != nullptr || !too_large) return held_ != nullptr;
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  held_.reset();
}

int LineReader::NextChar() {
  if (held_ == nullptr) {
    const int ch = std::getc(file_);
    if (ch == EOF && std::ferror(file_)) failed_ = true;
    return ch;
  }
  if (pos_ < held_->bytes.size()) return static_cast<unsigned char>(held_->bytes[pos_++]);
  if (held_->read_error) failed_ = true;
  return EOF;
}

bool LineReader::Next() {
  if (!is_open()) return false;
  char buf[kLineColumns];
  int n = 0;
  int ch = 0;
  bool any = false;
  while ((ch = NextChar()) != EOF) {
    any = true;
    if (ch == '\n') break;
    if (n < kLineColumns) {
      unsigned char u = static_cast<unsigned char>(ch);
      buf[n++] = (u < 0x20 || u == 0x7f) ? (u == '\r' ? '\r' : ' ') : static_cast<char>(u);
    }
  }
  if (failed_) return false;
  if (!any) return false;
  // A carriage return before the newline belongs to the line ending; one
  // elsewhere is junk like any other control character.
  if (ch == '\n' || ch == EOF) {
    if (n > 0 && buf[n - 1] == '\r') --n;
  }
  for (int i = 0; i < n; ++i)
    if (buf[i] == '\r') buf[i] = ' ';
  line_.set({buf, static_cast<std::size_t>(n)});
  ++line_number_;
  return true;
}

bool ReadableFile(const std::string& path) {
  bool too_large = false;
  if (HeldInputFile(path, &too_large) != nullptr) return true;
  if (!too_large) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  bool too_large = false;
  if (const auto held = HeldInputFile(path, &too_large)) {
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
  text.append(record.columns(1, 285));
  return text;
}

}  // namespace sitcalc
