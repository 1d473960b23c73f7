#include "model/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace sitcalc {

namespace {

void Stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// Up to four decimals, a double times 10^d is exact in the x87 extended
// format (53 bits times 5^d of at most 10 bits, the power of two aside), so
// rounding that product to an integer in the current mode (to nearest, a half
// to even) is the correctly rounded decimal; -1 when the shortcut does not
// apply. The report's fields nearly all have one to three decimals.
int ScaledFixedDigits(char* text, std::size_t size, double v, int d) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return -1;
  if (d > 4 || !(std::fabs(v) < 1e14)) return -1;
  static constexpr long double kScale[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
  auto m = static_cast<unsigned long long>(
      std::nearbyint(std::fabs(static_cast<long double>(v) * kScale[d])));
  char digits[24];
  char* p = digits + sizeof digits;
  int n = 0;
  do {  // at least one digit before the point
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
    ++n;
  } while (m != 0 || n <= d);
  const int len = (std::signbit(v) ? 1 : 0) + n + (d > 0 ? 1 : 0);
  if (len > static_cast<int>(size)) return -1;
  int k = 0;
  if (std::signbit(v)) text[k++] = '-';  // "-0.00" as printf has it
  std::memcpy(text + k, p, static_cast<std::size_t>(n - d));
  k += n - d;
  if (d > 0) {
    text[k++] = '.';
    std::memcpy(text + k, p + (n - d), static_cast<std::size_t>(d));
    k += d;
  }
  return k;
}

// The digits printf's "%.{d}f" gives (the same correctly rounded decimal),
// without the C library's arbitrary-precision path; -1 when they do not fit.
int FixedDigits(char* text, std::size_t size, double v, int d) {
  if (const int n = ScaledFixedDigits(text, size, v, d); n >= 0) return n;
  const std::to_chars_result r = std::to_chars(text, text + size, v, std::chars_format::fixed, d);
  return r.ec == std::errc() ? static_cast<int>(r.ptr - text) : -1;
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
  // Digits from the right end of text, then leading zeros, then the sign
  // (as printf's "%.{digits}lld").
  char text[48];
  char* p = text + sizeof text;
  unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int n = 0;
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
    ++n;
  } while (m != 0);
  for (; n < digits; ++n) *--p = '0';
  if (v < 0) {
    *--p = '-';
    ++n;
  }
  if (!RightAlign(out, w, p, n)) Stars(out, w);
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

void FormatFixed(char* out, int w, int d, double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e30) return Stars(out, w);
  char text[80];
  const int n = FixedDigits(text, sizeof text, v, d > 30 ? 30 : d);
  if (n < 0 || n >= static_cast<int>(sizeof text)) return Stars(out, w);
  RightAlignNumber(out, w, text, n);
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

// Ten significant digits of |v| as an integer in [1e9, 1e10) and the decimal
// exponent of the first, from the product of v and a power of ten in the x87
// extended format (relative error below 1e-19, an absolute one below 1e-9 on
// the scaled value). False when that is not decided with certainty: values
// beside a rounding half, magnitudes outside 1e-5..1e15, a narrower format.
bool TenDigits(double v, unsigned long long& digits, int& exponent) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  static constexpr long double kPow10[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L,
                                           1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L};
  const double a = std::fabs(v);
  if (!(a >= 1e-5 && a < 1e15)) return false;
  int e = static_cast<int>(std::floor(std::log10(a)));
  long double q = 0;
  for (int tries = 0; tries < 3; ++tries) {
    const int k = 9 - e;  // -6..14: the powers are exact
    if (k < -6 || k > 14) return false;
    q = k >= 0 ? static_cast<long double>(a) * kPow10[k] : static_cast<long double>(a) / kPow10[-k];
    if (q < 1e9L) {
      --e;
    } else if (q >= 1e10L) {
      ++e;
    } else {
      break;
    }
  }
  if (!(q >= 1e9L && q < 1e10L)) return false;
  const long double whole = std::floor(q);
  const long double frac = q - whole;
  if (std::fabs(frac - 0.5L) < 1e-6L) return false;  // too near a half to decide
  digits = static_cast<unsigned long long>(whole) + (frac > 0.5L ? 1 : 0);
  if (digits == 10000000000ULL) {
    digits = 1000000000ULL;
    ++e;
  }
  exponent = e;
  return true;
}

}  // namespace

int FormatTenDigits(char* out, double v) {
  unsigned long long m = 0;
  int x = 0;
  if (!std::isfinite(v) || !TenDigits(v, m, x)) {
    const std::to_chars_result r = std::to_chars(out, out + 24, v, std::chars_format::general, 10);
    return static_cast<int>(r.ptr - out);
  }
  char d[10];
  for (int i = 9; i >= 0; --i) {
    d[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  int used = 10;  // %g drops the trailing zeros of the fraction
  while (used > 1 && d[used - 1] == '0') --used;
  int n = 0;
  if (v < 0) out[n++] = '-';
  if (x >= -4 && x < 10) {
    if (x >= 0) {
      std::memcpy(out + n, d, static_cast<std::size_t>(x + 1));
      n += x + 1;
      if (used > x + 1) {
        out[n++] = '.';
        std::memcpy(out + n, d + x + 1, static_cast<std::size_t>(used - x - 1));
        n += used - x - 1;
      }
    } else {
      out[n++] = '0';
      out[n++] = '.';
      for (int z = 0; z < -x - 1; ++z) out[n++] = '0';
      std::memcpy(out + n, d, static_cast<std::size_t>(used));
      n += used;
    }
    return n;
  }
  out[n++] = d[0];
  if (used > 1) {
    out[n++] = '.';
    std::memcpy(out + n, d + 1, static_cast<std::size_t>(used - 1));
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
      : out_(out), layout_(layout), args_(args), n_args_(n) {}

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

  void Put(const char* text, int n) {
    if (pos_ + n > FormattedLines::kMaxWidth) {
      out_.ok_ = false;
      n = FormattedLines::kMaxWidth - pos_;
      if (n <= 0) return;
    }
    if (pos_ > len_) std::memset(line_ + len_, ' ', static_cast<std::size_t>(pos_ - len_));
    std::memcpy(line_ + pos_, text, static_cast<std::size_t>(n));
    pos_ += n;
    if (pos_ > len_) len_ = pos_;
  }

  void NewLine() {
    int start = out_.start_[out_.n_];
    if (out_.n_ >= FormattedLines::kMaxLines ||
        start + len_ > static_cast<int>(FormattedLines::kCapacity)) {
      out_.ok_ = false;
    } else {
      std::memcpy(out_.buf_ + start, line_, static_cast<std::size_t>(len_));
      out_.start_[out_.n_ + 1] = static_cast<uint16_t>(start + len_);
      ++out_.n_;
    }
    pos_ = len_ = 0;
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
    std::string_view s = a.s;
    if (a.kind == FmtArg::Kind::Int) {
      s = {num, static_cast<std::size_t>(std::snprintf(num, sizeof num, "%lld", a.i))};
    } else if (a.kind == FmtArg::Kind::Real) {
      s = {num, static_cast<std::size_t>(std::snprintf(num, sizeof num, "%g", a.d))};
    }
    if (w < 0) return Put(s.data(), static_cast<int>(s.size()));
    int n = static_cast<int>(s.size());
    if (n >= w) return Put(s.data(), w);
    pos_ += w - n;  // right-aligned; the skipped columns fill with blanks
    Put(s.data(), n);
  }

  void PutNumber(Op op, const FmtArg& a, int w, int d) {
    if (w <= 0 || w > FormattedLines::kMaxWidth) return Fail();
    // The field is formatted in its place on the line when it fits there.
    char spare[FormattedLines::kMaxWidth];
    const bool in_place = pos_ + w <= FormattedLines::kMaxWidth;
    char* field = in_place ? line_ + pos_ : spare;
    if (in_place && pos_ > len_) std::memset(line_ + len_, ' ', static_cast<std::size_t>(pos_ - len_));
    double real = a.kind == FmtArg::Kind::Int ? static_cast<double>(a.i) : a.d;
    switch (op) {
      case Op::Int:
        if (a.kind == FmtArg::Kind::Int) {
          FormatInt(field, w, a.i, d);
        } else if (a.kind == FmtArg::Kind::Real && std::isfinite(a.d) && std::fabs(a.d) < 9e18) {
          FormatInt(field, w, std::llround(a.d), d);
        } else {
          Stars(field, w);
        }
        break;
      case Op::Fixed:
        if (a.kind == FmtArg::Kind::Text) Stars(field, w); else FormatFixed(field, w, d, real);
        break;
      default:
        if (a.kind == FmtArg::Kind::Text) Stars(field, w); else FormatExp(field, w, d, real);
        break;
    }
    if (!in_place) return Put(field, w);
    pos_ += w;
    if (pos_ > len_) len_ = pos_;
  }

  // A literal's text, its doubled quotes made single (as far as a line
  // holds), repeat times.
  void Literal(const LayoutItem& item) {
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
    for (int k = 0; k < item.repeat && !stopped_; ++k) Put(s, n);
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
          Literal(item);
          break;
        case Op::Group:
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
  char line_[FormattedLines::kMaxWidth];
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
