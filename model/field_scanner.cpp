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

void ReadLog::BeginRecord(std::string_view file, std::int64_t line_number, const TextLine& line) {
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
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Room for the characters of a number without its blanks; a text with more
// is no number.
constexpr std::size_t kNumberRoom = 64;

// Up to this many digits a decimal mantissa is an integer below 2^53 and
// held exactly by a double, as is every power of ten up to 10^15.
constexpr std::size_t kExactDigits = 15;

constexpr double kPowersOfTen[kExactDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The characters of a number text one by one, its blanks skipped.
class NumberText {
 public:
  explicit NumberText(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
    SkipBlanks();
  }
  bool done() const { return p_ == end_; }
  // The current character; only when not done.
  char peek() const { return *p_; }
  void Advance() {
    ++p_;
    SkipBlanks();
  }
  // Steps over the current character when it is one of those `is` accepts.
  bool Take(bool (*is)(char)) {
    if (done() || !is(*p_)) return false;
    Advance();
    return true;
  }

 private:
  void SkipBlanks() {
    while (p_ != end_ && *p_ == ' ') ++p_;
  }
  const char* p_;
  const char* end_;
};

std::size_t NonBlankCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

// The digits of a number, gathered while its syntax is checked.
struct Mantissa {
  std::uint64_t value = 0;  // meaningful up to kExactDigits digits
  std::size_t digits = 0;
  std::size_t decimals = 0;  // digits after the decimal point

  std::size_t TakeDigits(NumberText& t) {
    std::size_t count = 0;
    for (; !t.done() && IsDigit(t.peek()); t.Advance(), ++count)
      value = value * 10 + static_cast<std::uint64_t>(t.peek() - '0');
    digits += count;
    return count;
  }
};

// A plain decimal number (no exponent) of at most kExactDigits digits: both
// the mantissa as an integer and the power of ten of its decimals are exact,
// and a division is rounded correctly, so this is the double nearest to the
// decimal text, the same that from_chars gives.
double ExactDecimal(const Mantissa& m) {
  return static_cast<double>(m.value) / kPowersOfTen[m.decimals];
}

// The value of a number text whose syntax has been checked, without its
// sign, by from_chars (which reads in the "C" locale and knows neither a
// leading '+' nor the exponent letter 'D'); false when it does not fit a
// double.
bool ConvertedNumber(std::string_view text, double& v) {
  char buf[kNumberRoom];
  std::size_t n = 0;
  for (char c : text) {
    if (c == ' ') continue;
    buf[n++] = IsExponentLetter(c) ? 'e' : c;
  }
  const std::size_t start = IsSign(buf[0]) ? 1 : 0;
  auto [end, ec] = std::from_chars(buf + start, buf + n, v);
  return ec == std::errc() && end == buf + n && std::isfinite(v);
}

}  // namespace

bool ParseFieldNumber(std::string_view text, bool integer, double& value) {
  if (text.size() >= kNumberRoom && NonBlankCount(text) >= kNumberRoom) return false;
  value = 0.0;
  NumberText t(text);
  if (t.done()) return true;
  const bool negative = !t.done() && t.peek() == '-';
  t.Take(IsSign);
  Mantissa m;
  m.TakeDigits(t);
  if (!integer && !t.done() && t.peek() == '.') {
    t.Advance();
    m.decimals = m.TakeDigits(t);
  }
  if (m.digits == 0) return false;
  const bool exponent = !integer && t.Take(IsExponentLetter);
  if (exponent) {
    t.Take(IsSign);
    Mantissa e;
    if (e.TakeDigits(t) == 0) return false;
  }
  if (!t.done()) return false;
  double v = 0.0;
  if (!exponent && m.digits <= kExactDigits)
    v = ExactDecimal(m);
  else if (!ConvertedNumber(text, v))
    return false;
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
  const int start = column_;
  if (start < 1) return NextFieldBeforeLine(width);
  // A comma within width + 1 columns ends the field; columns past the line
  // are blanks and hold none.
  const std::string_view reach = line_.columns(start, width + 1);
  for (std::size_t k = 0; k < reach.size(); ++k) {
    if (reach[k] != ',') continue;
    column_ = start + static_cast<int>(k) + 1;
    full_width_ = false;
    return reach.substr(0, k);
  }
  column_ = start + width;
  full_width_ = true;
  return reach.substr(0, static_cast<std::size_t>(width));
}

// As NextField for a cursor left of the line, whose first columns are
// blanks outside it.
std::string_view FieldScanner::NextFieldBeforeLine(int width) {
  const int start = column_;
  for (int k = 0; k <= width; ++k) {
    if (line_.at(start + k) == ',') {
      column_ = start + k + 1;
      full_width_ = false;
      return line_.columns(start, k);
    }
  }
  column_ = start + width;
  full_width_ = true;
  return line_.columns(start, width);
}

// A number longer than its field in a comma-separated record
// ("0.30000000000000004,"): the field was taken at its full width, its last
// column and the column after it both hold characters of the number, and
// the record separates its fields by commas there - the field follows a
// comma and the number fills it from its first column, or the characters
// running on end at a comma. In fixed columns full fields follow each other
// without a separator, but a comma never comes right after a number, and a
// field right after a comma holds a short number with blanks before it.
// Returns the column where the number ends (its comma or the blank after
// it), or 0 when the number ends within its field.
int FieldScanner::RunOnEnd(int start, std::string_view field) const {
  if (!full_width_ || field.empty() || field.back() == ' ') return 0;
  int end = start + static_cast<int>(field.size());
  const auto part_of_number = [this](int col) {
    const char c = line_.at(col);
    return col <= kLineColumns && c != ' ' && c != ',';
  };
  if (!part_of_number(end)) return 0;
  while (part_of_number(end)) ++end;
  const bool fills_after_comma =
      line_.at(start - 1) == ',' && field.find(' ') == std::string_view::npos;
  if (line_.at(end) == ',' || fills_after_comma) return end;
  return 0;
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
  const int start = column_;
  std::string_view f = NextField(kNumberWidth);
  given_ = f.find_first_not_of(' ') != std::string_view::npos;
  if (const int end = RunOnEnd(start, f); end != 0) {
    // The whole number is refused and passed, so that no part of it is
    // taken for the next field.
    const std::string_view number = line_.columns(start, end - start);
    log_.Sayf(3, "CISLO DELSI NEZ POLE PARAMETRU %s (%d ZNAKU) : %.*s", name, kNumberWidth,
              static_cast<int>(number.size()), number.data());
    column_ = line_.at(end) == ',' ? end + 1 : end;
    value = 0.0;
    return false;
  }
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
  // A value beyond its limits is most likely a slip (a digit too many, kW
  // in an MW network): it is an error and leaves its record out, and no
  // computation uses it.
  if (integer)
    log_.Sayf(3, "HODNOTA PARAMETRU %s%7ld    MIMO MEZE%7ld%7ld", name,
              static_cast<long>(value), static_cast<long>(lo), static_cast<long>(hi));
  else
    log_.Sayf(3, "HODNOTA PARAMETRU %s%11.3f    MIMO MEZE%11.3f%11.3f", name,
              value, lo, hi);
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

float FieldScanner::IntegerOrReal(const char* name, int lo, int hi) {
  const int start = column_;
  const std::string_view f = NextField(kNumberWidth);
  column_ = start;
  double ignored = 0.0;
  if (ParseFieldNumber(f, true, ignored)) return static_cast<float>(Integer(name, lo, hi));
  return Real(name, lo, hi);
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
