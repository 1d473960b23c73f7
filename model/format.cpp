#include "model/format.h"

#include <cctype>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace sitcalc {

namespace {

void Stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// n characters from text to out: up to 16 of them (a name, a short literal)
// in two moves that may overlap, each within both texts.
void CopyText(char* out, const char* text, int n) {
  char a[8], b[8];
  if (n >= 8) {
    if (n > 16) return static_cast<void>(std::memcpy(out, text, static_cast<std::size_t>(n)));
    std::memcpy(a, text, 8);
    std::memcpy(b, text + n - 8, 8);
    std::memcpy(out, a, 8);
    std::memcpy(out + n - 8, b, 8);
  } else if (n >= 4) {
    std::memcpy(a, text, 4);
    std::memcpy(b, text + n - 4, 4);
    std::memcpy(out, a, 4);
    std::memcpy(out + n - 4, b, 4);
  } else if (n >= 2) {
    std::memcpy(a, text, 2);
    std::memcpy(b, text + n - 2, 2);
    std::memcpy(out, a, 2);
    std::memcpy(out + n - 2, b, 2);
  } else if (n == 1) {
    *out = *text;
  }
}

// Blanks over out[0..n): up to 16 of them (the leading blanks of a field)
// copied as a text, more set in one go.
inline void Blanks(char* out, std::ptrdiff_t n) {
  static constexpr char kBlanks[] = "                ";
  if (n > 16) return static_cast<void>(std::memset(out, ' ', static_cast<std::size_t>(n)));
  CopyText(out, kBlanks, static_cast<int>(n));
}

// 5^k, up to the largest below 2^64.
constexpr uint64_t kPowersOfFive[] = {
    1ULL,                  5ULL,                  25ULL,                  125ULL,
    625ULL,                3125ULL,               15625ULL,               78125ULL,
    390625ULL,             1953125ULL,            9765625ULL,             48828125ULL,
    244140625ULL,          1220703125ULL,         6103515625ULL,          30517578125ULL,
    152587890625ULL,       762939453125ULL,       3814697265625ULL,       19073486328125ULL,
    95367431640625ULL,     476837158203125ULL,    2384185791015625ULL,    11920928955078125ULL,
    59604644775390625ULL,  298023223876953125ULL, 1490116119384765625ULL, 7450580596923828125ULL};

// "00" to "99", for two digits a step.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of v written backwards from end (at least one); their first
// character, or null when they would begin before limit.
char* DigitsBefore(char* end, const char* limit, uint64_t v) {
  char* p = end;
  while (v >= 100) {
    if (p - limit < 2) return nullptr;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    if (p - limit < 2) return nullptr;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    if (p == limit) return nullptr;
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// |a| as m·2^e with m an integer below 2^53 (a finite).
void Decompose(double a, uint64_t& m, int& e) {
  const uint64_t bits = std::bit_cast<uint64_t>(a) & ~(uint64_t{1} << 63);
  const int biased = static_cast<int>(bits >> 52);
  m = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) {
    e = -1074;  // subnormal
  } else {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
}

// x / 2^s rounded to an integer, a half to even (x below 2^63, s >= 1):
// adding just under a half, and the last bit of the quotient, carries into
// the quotient exactly when the remainder is over a half or is a half on
// an odd quotient.
uint64_t ShiftRounded(uint64_t x, int s) {
  if (s >= 64) return 0;  // x / 2^s is below a half
  const uint64_t half = uint64_t{1} << (s - 1);
  return (x + (half - 1) + ((x >> s) & 1)) >> s;
}

// Up to four decimals, |v| times 10^d is m·5^d·2^(e+d) with m·5^d below
// 2^63, so shifting that integer with rounding to nearest (a half to even)
// gives the correctly rounded decimal exactly, as printf has it; false when
// the shortcut does not apply. The report's fields nearly all have one to
// three decimals.
bool ScaledFixed(double v, int d, uint64_t& scaled) {
  if (d > 4 || !(std::fabs(v) < 1e14)) return false;
  uint64_t m = 0;
  int e = 0;
  Decompose(v, m, e);
  const int shift = -(e + d);  // at least 2 below 1e14
  if (shift < 1) return false;
  scaled = ShiftRounded(m * kPowersOfFive[d], shift);
  return true;
}

// The text of scaled / 10^d with d decimals (and a '-' before it when
// negative, "-0.00" as printf has it), written backwards from end; its
// first character, or null when it would begin before limit.
char* FixedTextBefore(char* end, const char* limit, uint64_t scaled, int d, bool negative) {
  char* p = end;
  int k = 0;
  for (; k + 2 <= d; k += 2) {
    if (p - limit < 2) return nullptr;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (scaled % 100), 2);
    scaled /= 100;
  }
  if (k < d) {
    if (p == limit) return nullptr;
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (d > 0) {
    if (p == limit) return nullptr;
    *--p = '.';
  }
  p = DigitsBefore(p, limit, scaled);  // at least one digit before the point
  if (p == nullptr) return nullptr;
  if (negative) {
    if (p == limit) return nullptr;
    *--p = '-';
  }
  return p;
}

// Right-aligns text of length n in w columns; false when it does not fit.
bool RightAlign(char* out, int w, const char* text, int n) {
  if (n > w) return false;
  std::memset(out, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(out + (w - n), text, static_cast<std::size_t>(n));
  return true;
}

// Tries the text as it is, then without the optional leading zero of
// "0.xxx" / "-0.xxx".
void RightAlignNumber(char* out, int w, char* text, int n) {
  if (RightAlign(out, w, text, n)) return;
  if (n >= 2 && text[0] == '0' && text[1] == '.') {
    if (RightAlign(out, w, text + 1, n - 1)) return;
  } else if (n >= 3 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
    text[1] = '-';
    if (RightAlign(out, w, text + 1, n - 1)) return;
  }
  Stars(out, w);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FormatInt(char* out, int w, long long v, int min_digits) {
  // At least one digit: a zero prints as "0", not as an empty field.
  const int digits = min_digits < 1 ? 1 : (min_digits > 40 ? 40 : min_digits);
  // Digits from the right end of the field, then leading zeros, then the
  // sign (as printf's "%.{digits}lld"); stars when they reach past its start.
  unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char* p = w > 0 ? DigitsBefore(out + w, out, m) : nullptr;
  if (p == nullptr) return Stars(out, w);
  for (std::ptrdiff_t n = out + w - p; n < digits; ++n) {
    if (p <= out) return Stars(out, w);
    *--p = '0';
  }
  if (v < 0) {
    if (p <= out) return Stars(out, w);
    *--p = '-';
  }
  Blanks(out, p - out);
}

namespace {

// "E+dd" (or "+ddd" for an exponent of three digits) at text; its length.
int ExponentSuffix(char* text, int exponent) {
  const int mag = exponent < 0 ? -exponent : exponent;
  const char sign = exponent < 0 ? '-' : '+';
  int n = 0;
  if (mag <= 99) {
    text[n++] = 'E';
    text[n++] = sign;
    text[n++] = static_cast<char>('0' + mag / 10);
    text[n++] = static_cast<char>('0' + mag % 10);
  } else {
    text[n++] = sign;
    text[n++] = static_cast<char>('0' + mag / 100);
    text[n++] = static_cast<char>('0' + mag / 10 % 10);
    text[n++] = static_cast<char>('0' + mag % 10);
  }
  return n;
}

}  // namespace

namespace {

// v fitted to its field from the digits printf's "%.{d}f" gives (without
// the C library's arbitrary-precision path): a value that does not fit as
// it is, or one with more decimals or digits than FormatFixed writes in
// place; rare in the reports.
void FixedFitted(char* out, int w, int d, double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e30) return Stars(out, w);
  if (d > 30) d = 30;
  char text[80];
  int n = -1;
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, d);
  if (r.ec == std::errc()) n = static_cast<int>(r.ptr - text);
  if (n < 0 || n >= static_cast<int>(sizeof text)) return Stars(out, w);
  RightAlignNumber(out, w, text, n);
}

}  // namespace

void FormatFixed(char* out, int w, int d, double v) {
  uint64_t scaled = 0;
  // Written in its place when it fits as it is (never NaN or an infinity).
  if (w > 0 && ScaledFixed(v, d, scaled)) {
    if (const char* p = FixedTextBefore(out + w, out, scaled, d, std::signbit(v))) {
      Blanks(out, p - out);
      return;
    }
  }
  FixedFitted(out, w, d, v);
}

void FormatExp(char* out, int w, int d, double v) {
  if (!std::isfinite(v) || d < 1 || d > 30) return Stars(out, w);
  char text[80];
  int mant_digits = 0;
  int exponent = 0;
  char digits[40];
  bool negative = std::signbit(v) && v != 0.0;
  if (v == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(d));
    mant_digits = d;
  } else {
    // "%.{d-1}e" gives d significant digits: D.DDDe+XX -> 0.DDDD E+(XX+1)
    char sci[64];
    const std::to_chars_result r =
        std::to_chars(sci, sci + sizeof sci - 1, std::fabs(v), std::chars_format::scientific, d - 1);
    *r.ptr = '\0';
    const char* q = sci;
    while (*q && *q != 'e') {
      if (IsDigit(*q)) digits[mant_digits++] = *q;
      ++q;
    }
    if (*q == 'e') exponent = std::atoi(q + 1) + 1;
  }
  int n = 0;
  if (negative) text[n++] = '-';
  text[n++] = '0';
  text[n++] = '.';
  std::memcpy(text + n, digits, static_cast<std::size_t>(mant_digits));
  n += mant_digits;
  n += ExponentSuffix(text + n, exponent);
  RightAlignNumber(out, w, text, n);
}

namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;
#endif

// m·2^e·10^k (m below 2^53) split exactly into its integer part q and
// whether rounding it to an integer (to nearest, a half to even) goes up;
// false outside the powers and shifts this handles. q is capped at the
// largest uint64_t.
bool ScaledByPowerOfTen(uint64_t m, int e, int k, uint64_t& q, bool& up) {
  if (k >= 0) {
#if defined(__SIZEOF_INT128__)
    // m·5^k stays below 2^117.
    const int s = -(e + k);  // m·5^k / 2^s
    if (k >= static_cast<int>(std::size(kPowersOfFive)) || s < 1 || s > 127) return false;
    const Uint128 p = static_cast<Uint128>(m) * kPowersOfFive[k];
    const Uint128 whole = p >> s;
    const Uint128 fraction = p << (128 - s);  // its bits from the top
    const Uint128 half = static_cast<Uint128>(1) << 127;
    q = whole >> 64 != 0 ? ~uint64_t{0} : static_cast<uint64_t>(whole);
    up = fraction > half || (fraction == half && (q & 1) != 0);
    return true;
#else
    return false;
#endif
  }
  static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  // m / (10^-k · 2^-e): both below 2^64 for the exponents handled here
  if (-k >= static_cast<int>(std::size(kPow10)) || e >= 0 || e < -40) return false;
  const uint64_t divisor = kPow10[-k] << -e;
  q = m / divisor;
  const uint64_t twice_rem = 2 * (m % divisor);
  up = twice_rem > divisor || (twice_rem == divisor && (q & 1) != 0);
  return true;
}

// Ten significant digits of |v| as an integer in [1e9, 1e10) and the decimal
// exponent of the first, correctly rounded (a half to even) from the exact
// binary value. False for magnitudes outside about 1e-18..1e15.
bool TenDigits(double v, unsigned long long& digits, int& exponent) {
  const double a = std::fabs(v);
  if (!(a >= 1e-18 && a < 1e15)) return false;
  uint64_t m = 0;
  int e = 0;
  Decompose(a, m, e);
  // a lies in [2^b, 2^(b+1)): its decimal exponent is near b·log10(2)
  int x = ((e + 52) * 1233) >> 12;
  for (int tries = 0; tries < 3; ++tries) {
    uint64_t q = 0;
    bool up = false;
    if (!ScaledByPowerOfTen(m, e, 9 - x, q, up)) return false;
    if (q < 1000000000ULL) {
      --x;
    } else if (q >= 10000000000ULL) {
      ++x;
    } else {
      digits = q + (up ? 1 : 0);
      if (digits == 10000000000ULL) {
        digits = 1000000000ULL;
        ++x;
      }
      exponent = x;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The five digits of v (below 100000) at out.
void FiveDigits(char* out, uint32_t v) {
  const uint32_t top = v / 10000;
  const uint32_t rest = v - top * 10000;
  out[0] = static_cast<char>('0' + top);
  std::memcpy(out + 1, kDigitPairs + 2 * (rest / 100), 2);
  std::memcpy(out + 3, kDigitPairs + 2 * (rest % 100), 2);
}

}  // namespace

int FormatTenDigits(char* out, double v) {
  if (v == 0) {  // "0" or "-0"
    int n = 0;
    if (std::signbit(v)) out[n++] = '-';
    out[n++] = '0';
    return n;
  }
  unsigned long long m = 0;
  int x = 0;
  if (!std::isfinite(v) || !TenDigits(v, m, x)) {
    const std::to_chars_result r = std::to_chars(out, out + 24, v, std::chars_format::general, 10);
    return static_cast<int>(r.ptr - out);
  }
  // The ten digits, and zeros after them so that the pieces below are
  // copied in whole blocks of ten.
  char d[20];
  FiveDigits(d, static_cast<uint32_t>(m / 100000));
  FiveDigits(d + 5, static_cast<uint32_t>(m % 100000));
  std::memset(d + 10, '0', 10);
  int used = 10;  // %g drops the trailing zeros of the fraction
  while (used > 1 && d[used - 1] == '0') --used;
  int n = 0;
  if (v < 0) out[n++] = '-';
  if (x >= 0 && x < 10) {  // ddd.ddd: at most 12 characters, 22 bytes written
    std::memcpy(out + n, d, 10);
    n += x + 1;
    if (used > x + 1) {
      out[n++] = '.';
      std::memcpy(out + n, d + x + 1, 10);
      n += used - x - 1;
    }
    return n;
  }
  if (x >= -4 && x < 0) {  // 0.000ddd: at most 16 characters
    std::memcpy(out + n, "0.000", 5);
    n += 1 - x;
    std::memcpy(out + n, d, 10);
    return n + used;
  }
  out[n++] = d[0];  // d.ddde+xx
  if (used > 1) {
    out[n++] = '.';
    std::memcpy(out + n, d + 1, 10);
    n += used - 1;
  }
  const int mag = x < 0 ? -x : x;
  out[n++] = 'e';
  out[n++] = x < 0 ? '-' : '+';
  out[n++] = static_cast<char>('0' + mag / 10);
  out[n++] = static_cast<char>('0' + mag % 10);
  return n;
}

// Formats the values by the items of one layout, line by line.
class LayoutWriter {
 public:
  LayoutWriter(FormattedLines& out, const LayoutView& layout, const FmtArg* args, std::size_t n)
      : out_(out), layout_(layout), args_(args), n_args_(n) {
    StartLine();
  }

  void Run() {
    if (layout_.fails_at_once) return Fail();
    RunItems(0, layout_.count);
    while (!stopped_ && next_ < n_args_) {
      if (!used_value_) break;  // a layout without value items
      used_value_ = false;
      NewLine();
      RunItems(layout_.revert, layout_.count);
    }
    NewLine();
  }

 private:
  using Op = LayoutItem::Op;

  void Fail() {
    out_.ok_ = false;
    stopped_ = true;
  }

  // Columns skipped since the end of the text (by X or T) become blanks
  // when something is written after them.
  void FillSkipped() {
    if (pos_ > len_) Blanks(line_ + len_, pos_ - len_);
  }

  void Put(const char* text, int n) {
    if (pos_ + n > FormattedLines::kMaxWidth) {
      out_.ok_ = false;
      n = FormattedLines::kMaxWidth - pos_;
      if (n <= 0) return;
    }
    FillSkipped();
    CopyText(line_ + pos_, text, n);
    pos_ += n;
    if (pos_ > len_) len_ = pos_;
  }

  // A line is written in its place in the output while a line of the
  // greatest width fits there, else aside and copied at its end.
  void StartLine() {
    const int start = out_.start_[out_.n_];
    line_ = start + FormattedLines::kMaxWidth <= static_cast<int>(FormattedLines::kCapacity)
                ? out_.buf_ + start
                : aside_;
    pos_ = len_ = 0;
  }

  void NewLine() {
    int start = out_.start_[out_.n_];
    if (out_.n_ >= FormattedLines::kMaxLines ||
        start + len_ > static_cast<int>(FormattedLines::kCapacity)) {
      out_.ok_ = false;
    } else {
      if (line_ == aside_) std::memcpy(out_.buf_ + start, line_, static_cast<std::size_t>(len_));
      out_.start_[out_.n_ + 1] = static_cast<uint16_t>(start + len_);
      ++out_.n_;
    }
    StartLine();
  }

  const FmtArg* NextValue() {
    if (next_ >= n_args_) {
      stopped_ = true;
      return nullptr;
    }
    used_value_ = true;
    return &args_[next_++];
  }

  void PutText(const FmtArg& a, int w) {
    char num[48];
    std::string_view s;
    if (a.kind == FmtArg::Kind::Int) {
      s = {num, static_cast<std::size_t>(std::snprintf(num, sizeof num, "%lld", a.i))};
    } else if (a.kind == FmtArg::Kind::Real) {
      s = {num, static_cast<std::size_t>(std::snprintf(num, sizeof num, "%g", a.d))};
    } else {
      s = a.s;
    }
    if (w < 0) return Put(s.data(), static_cast<int>(s.size()));
    int n = static_cast<int>(s.size());
    if (n >= w) return Put(s.data(), w);
    pos_ += w - n;  // right-aligned; the skipped columns fill with blanks
    Put(s.data(), n);
  }

  // A number in the w columns at field.
  static void WriteNumber(char* field, Op op, const FmtArg& a, int w, int d) {
    if (a.kind == FmtArg::Kind::Text) return Stars(field, w);
    if (op == Op::Fixed) {
      return FormatFixed(field, w, d, a.kind == FmtArg::Kind::Int ? static_cast<double>(a.i) : a.d);
    }
    if (op == Op::Int) {
      if (a.kind == FmtArg::Kind::Int) return FormatInt(field, w, a.i, d);
      if (std::isfinite(a.d) && std::fabs(a.d) < 9e18) return FormatInt(field, w, std::llround(a.d), d);
      return Stars(field, w);
    }
    FormatExp(field, w, d, a.kind == FmtArg::Kind::Int ? static_cast<double>(a.i) : a.d);
  }

  void PutNumber(Op op, const FmtArg& a, int w, int d) {
    if (w <= 0 || w > FormattedLines::kMaxWidth) return Fail();
    if (pos_ + w > FormattedLines::kMaxWidth) return PutNumberCut(op, a, w, d);
    // The field is formatted in its place on the line.
    FillSkipped();
    WriteNumber(line_ + pos_, op, a, w, d);
    pos_ += w;
    if (pos_ > len_) len_ = pos_;
  }

  // A field that reaches past the widest line: as much of it as fits.
  void PutNumberCut(Op op, const FmtArg& a, int w, int d) {
    char field[FormattedLines::kMaxWidth];
    WriteNumber(field, op, a, w, d);
    Put(field, w);
  }

  // c count times over (as far as the line holds).
  void PutRepeated(char c, long long count) {
    const int room = FormattedLines::kMaxWidth - pos_;
    if (count > room) {
      out_.ok_ = false;
      count = room;
    }
    if (count <= 0) return;
    FillSkipped();
    std::memset(line_ + pos_, c, static_cast<std::size_t>(count));
    pos_ += static_cast<int>(count);
    if (pos_ > len_) len_ = pos_;
  }

  // A literal's text, its doubled quotes made single (as far as a line
  // holds), its repeat times over, and that times times (a group around it).
  void Literal(const LayoutItem& item, int times) {
    const char* s = layout_.text.data() + item.w;
    int n = item.d < FormattedLines::kMaxWidth ? item.d : FormattedLines::kMaxWidth;
    char text[FormattedLines::kMaxWidth];
    if (item.quote != '\0') {
      n = 0;
      for (int i = 0; i < item.d && n < FormattedLines::kMaxWidth; ++i) {
        text[n++] = s[i];
        if (s[i] == item.quote) ++i;  // the second of a doubled quote
      }
      s = text;
    }
    if (n == 1) return PutRepeated(s[0], static_cast<long long>(item.repeat) * times);
    for (int t = 0; t < times; ++t)
      for (int k = 0; k < item.repeat; ++k) Put(s, n);
  }

  // A group of one literal, as 62('-'): no value is taken in it.
  bool LiteralOnly(int group) const {
    return layout_.items[group].d == group + 2 && layout_.items[group + 1].op == Op::Literal;
  }

  void Column(int c) {
    pos_ = c;
    if (pos_ > FormattedLines::kMaxWidth) Fail();
  }

  // Runs the items [begin, end) of the layout.
  void RunItems(int begin, int end) {
    for (int i = begin; i < end && !stopped_; ++i) {
      const LayoutItem& item = layout_.items[i];
      const int r = item.repeat;
      switch (item.op) {
        case Op::Literal:
          Literal(item, 1);
          break;
        case Op::Group:
          if (LiteralOnly(i)) Literal(layout_.items[i + 1], r);
          else
            for (int k = 0; k < r && !stopped_; ++k) RunItems(i + 1, item.d);
          i = item.d - 1;
          break;
        case Op::NewLines:
          for (int k = 0; k < r; ++k) NewLine();
          break;
        case Op::StopIfDone:
          if (next_ >= n_args_) stopped_ = true;
          break;
        case Op::Blanks:
          Column(pos_ + r);
          break;
        case Op::Tab:
          Column(item.w > 0 ? item.w - 1 : 0);
          break;
        case Op::TabLeft:
          Column(pos_ > item.w ? pos_ - item.w : 0);
          break;
        case Op::TabRight:
          Column(pos_ + item.w);
          break;
        case Op::Text:
          for (int k = 0; k < r && !stopped_; ++k)
            if (const FmtArg* a = NextValue()) PutText(*a, item.w);
          break;
        case Op::Int:
        case Op::Fixed:
        case Op::Exp:
          for (int k = 0; k < r && !stopped_; ++k)
            if (const FmtArg* a = NextValue()) PutNumber(item.op, *a, item.w, item.d);
          break;
        case Op::Fail:
          Fail();
          break;
      }
    }
  }

  FormattedLines& out_;
  const LayoutView& layout_;
  const FmtArg* args_;
  std::size_t n_args_;
  std::size_t next_ = 0;
  bool stopped_ = false;
  bool used_value_ = false;
  char* line_ = nullptr;                 // the line being written
  char aside_[FormattedLines::kMaxWidth];  // where it is written when the output is nearly full
  int pos_ = 0;
  int len_ = 0;
};

FormattedLines Format(const LayoutView& layout, const FmtArg* args, std::size_t n_args) {
  FormattedLines out;
  LayoutWriter writer(out, layout, args, n_args);
  writer.Run();
  return out;
}

FormattedLines Format(const LayoutView& layout, std::initializer_list<FmtArg> args) {
  return Format(layout, args.begin(), args.size());
}

FormattedLines Format(std::string_view layout, const FmtArg* args, std::size_t n_args) {
  const LayoutItems<kMaxLayoutItems> items(layout);
  return Format(items.view(), args, n_args);
}

FormattedLines Format(std::string_view layout, std::initializer_list<FmtArg> args) {
  return Format(layout, args.begin(), args.size());
}

std::string FormattedLines::joined() const {
  std::string s;
  for (int i = 0; i < n_; ++i) {
    if (i) s += '\n';
    s += line(i);
  }
  return s;
}

}  // namespace sitcalc
