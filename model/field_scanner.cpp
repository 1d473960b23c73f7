#include "model/field_scanner.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/message.h"

namespace sitcalc {

// ---- TextLine ------------------------------------------------------------------

void TextLine::clear() {
  std::memset(c_, ' ', sizeof c_);
  length_ = 0;
}

void TextLine::set(std::string_view s) {
  length_ = static_cast<int>(std::min<std::size_t>(s.size(), kLineColumns));
  std::memcpy(c_, s.data(), static_cast<std::size_t>(length_));
  std::memset(c_ + length_, ' ', static_cast<std::size_t>(kLineColumns - length_));
}

char TextLine::at(int column) const {
  if (column < 1 || column > kLineColumns) return ' ';
  return c_[column - 1];
}

std::string_view TextLine::columns(int first, int count) const {
  if (first < 1) {
    count += first - 1;
    first = 1;
  }
  if (count <= 0 || first > kLineColumns) return {c_, 0};
  count = std::min(count, kLineColumns - first + 1);
  return {c_ + first - 1, static_cast<std::size_t>(count)};
}

std::string_view TextLine::trimmed() const {
  int n = length_;
  while (n > 0 && c_[n - 1] == ' ') --n;
  return {c_, static_cast<std::size_t>(n)};
}

void TextLine::BlankComment(int from) {
  const int first = std::max(from, 1);
  if (first > length_) return;
  char* rest = c_ + first - 1;
  const std::size_t size = static_cast<std::size_t>(length_ - first + 1);
  if (void* mark = std::memchr(rest, '!', size))
    std::memset(mark, ' ', size - static_cast<std::size_t>(static_cast<char*>(mark) - rest));
}

bool TextLine::BlankFrom(int from) const {
  for (int col = std::max(from, 1); col <= length_; ++col)
    if (c_[col - 1] != ' ') return false;
  return true;
}

// ---- ReadLog -------------------------------------------------------------------

void ReadLog::BeginRecord(std::string_view file, int line_number, const TextLine& line) {
  has_record_ = true;
  record_shown_ = false;
  record_file_.assign(file);
  record_line_ = line_number;
  record_ = line;
}

void ReadLog::ShowRecord() {
  record_shown_ = true;
  if (echo_) return;
  // The file name without its directories keeps the line short.
  std::string_view file = record_file_;
  std::size_t slash = file.rfind('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::string text = "  ";
  text.append(file);
  text += '(';
  text += std::to_string(record_line_);
  text += "): ";
  text.append(record_.trimmed());
  ShowMessage(net_, 0, kKind, text);
}

void ReadLog::Say(int severity, std::string_view text, int kind) {
  if (severity >= 1 && has_record_ && !record_shown_) ShowRecord();
  if (severity > worst_) worst_ = severity;
  ShowMessage(net_, severity, kind, text);
}

void ReadLog::Sayf(int severity, const char* fmt, ...) {
  char buf[kLineColumns + 1];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  Say(severity, buf);
}

// ---- numbers -------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseFieldNumber(std::string_view text, bool integer, double& value) {
  char buf[64];
  std::size_t n = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (n + 1 >= sizeof buf) return false;
    buf[n++] = c;
  }
  value = 0.0;
  if (n == 0) return true;
  std::size_t i = 0;
  bool negative = false;
  if (buf[i] == '+' || buf[i] == '-') negative = buf[i++] == '-';
  std::size_t start = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(buf[i])) ++i, ++digits;
  if (!integer && i < n && buf[i] == '.') {
    ++i;
    while (i < n && IsDigit(buf[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (!integer && i < n && (buf[i] == 'E' || buf[i] == 'e' || buf[i] == 'D' || buf[i] == 'd')) {
    buf[i++] = 'e';
    if (i < n && (buf[i] == '+' || buf[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && IsDigit(buf[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != n) return false;
  // from_chars does not take a '+' in the exponent's place before digits of
  // the mantissa, so the sign is applied here; it reads in the "C" locale.
  double v = 0.0;
  auto [end, ec] = std::from_chars(buf + start, buf + n, v);
  if (ec != std::errc() || end != buf + n || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

char ConnectionLetter(char c) { return (c == 'Y' || c == 'y' || c == 'D') ? c : 'Y'; }

char RegulationLetter(char c, bool three) {
  if (c == 'S' || c == 'P' || (three && c == 'T')) return c;
  return 'S';
}

// ---- FieldScanner --------------------------------------------------------------

std::string_view FieldScanner::NextField(int width) {
  int start = column_;
  for (int k = 0; k <= width; ++k) {
    if (line_.at(start + k) == ',') {
      column_ = start + k + 1;
      return line_.columns(start, k);
    }
  }
  column_ = start + width;
  return line_.columns(start, width);
}

Name9 FieldScanner::Name() {
  std::string_view f = NextField(kNameWidth);
  given_ = false;
  for (char c : f)
    if (c != ' ') given_ = true;
  return Name9(f);
}

bool FieldScanner::MarkedFullName(char mark, Name9& name) {
  if (line_.at(column_) != mark) return false;
  for (int k = 1; k <= kNameWidth; ++k)
    if (line_.at(column_ + k) == ',') return false;
  if (line_.at(column_ + kNameWidth + 1) != ',') return false;
  name = Name9(line_.columns(column_ + 1, kNameWidth));
  given_ = true;
  column_ += kNameWidth + 2;
  return true;
}

void FieldScanner::Skip(int width) {
  std::string_view f = NextField(width);
  given_ = f.find_first_not_of(' ') != std::string_view::npos;
}

void FieldScanner::SkipBlanks() {
  while (column_ <= kLineColumns && line_.at(column_) == ' ') ++column_;
}

bool FieldScanner::CheckedNumber(const char* name, bool integer, double& value) {
  std::string_view f = NextField(kNumberWidth);
  given_ = f.find_first_not_of(' ') != std::string_view::npos;
  if (ParseFieldNumber(f, integer, value) &&
      std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))
    return true;
  log_.Sayf(3, "CHYBA V ZADANI PARAMETRU : %s", name);
  value = 0.0;
  return false;
}

void FieldScanner::RangeCheck(const char* name, double value, double lo, double hi,
                              bool integer) {
  if (!(hi > lo)) return;
  // Limits are given as decimal texts; compare in single precision so that a
  // value written as the limit itself is inside.
  float v = static_cast<float>(value);
  if (v >= static_cast<float>(lo) && v <= static_cast<float>(hi)) return;
  if (integer)
    log_.Sayf(1, "HODNOTA PARAMETRU %s%7ld    MIMO MEZE%7ld%7ld", name,
              static_cast<long>(value), static_cast<long>(lo), static_cast<long>(hi));
  else
    log_.Sayf(1, "HODNOTA PARAMETRU %s%11.3f    MIMO MEZE%11.3f%11.3f", name, value, lo,
              hi);
}

bool FieldScanner::BeyondStorage(const char* name, double value, int lo, int hi) {
  if (value >= lo && value <= hi) return false;
  log_.Sayf(3, "CHYBA V ZADANI PARAMETRU : %s = %.0f MIMO ROZSAH %d..%d", name, value, lo, hi);
  return true;
}

int FieldScanner::Integer(const char* name, int lo, int hi) {
  double v = 0.0;
  if (!CheckedNumber(name, true, v)) return 0;
  if (BeyondStorage(name, v, std::numeric_limits<int16_t>::min(),
                    std::numeric_limits<int16_t>::max()))
    return 0;
  RangeCheck(name, v, lo, hi, true);
  return static_cast<int>(v);
}

int FieldScanner::Integer8(const char* name, int lo, int hi) {
  int v = Integer(name, lo, hi);
  if (BeyondStorage(name, v, std::numeric_limits<int8_t>::min(),
                    std::numeric_limits<int8_t>::max()))
    return 0;
  return v;
}

float FieldScanner::Real(const char* name, double lo, double hi) {
  double v = 0.0;
  if (!CheckedNumber(name, false, v)) return 0.0f;
  RangeCheck(name, v, lo, hi, false);
  return static_cast<float>(v);
}

int16_t FieldScanner::RealAsInteger(const char* name, double lo, double hi) {
  double v = 0.0;
  if (!CheckedNumber(name, false, v)) return 0;
  RangeCheck(name, v, lo, hi, false);
  double t = std::trunc(v);
  if (BeyondStorage(name, t, std::numeric_limits<int16_t>::min(),
                    std::numeric_limits<int16_t>::max()))
    return 0;
  return static_cast<int16_t>(t);
}

}  // namespace sitcalc
