#pragma once
// Layout formatter for reports and data files, in the Fortran-like notation
// the printed layouts are written in:
//
//   'text'  a literal ('' inside it is one quote)
//   A, Aw   a text in its full length, or in w columns (longer texts are cut
//           to their first w characters, shorter ones right-aligned)
//   Iw      an integer right-aligned in w columns; Iw.m at least m digits
//   Fw.d    a real in w columns with d decimals
//   Ew.d    a real in exponent form 0.ddddE+xx in w columns
//   nX      n blanks;  Tc  continue at column c (from 1)
//   /       a new line;  n(...)  a repeated group;  nI4  a repeated item
//   :       stop here when no value is left
//
// Processing stops at the first value item for which no value is left. When
// values remain at the end of the layout, a new line begins and the layout
// is taken again from its last top-level group (or from its start).
// A value too wide for its field prints as w asterisks; the columns never
// shift. Nothing here allocates.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/fixed_text.h"
#include "model/layout.h"

namespace sitcalc {

// A value to format: an integer, a real or a text (the member its kind
// names holds it).
struct FmtArg {
  enum class Kind : uint8_t { Int, Real, Text };
  Kind kind;
  union {
    long long i;
    double d;
    std::string_view s;
  };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> &&
                                             !std::is_same_v<T, bool>,
                                         int> = 0>
  FmtArg(T v) : kind(Kind::Int), i(static_cast<long long>(v)) {}  // NOLINT
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FmtArg(T v) : kind(Kind::Real), d(static_cast<double>(v)) {}  // NOLINT
  FmtArg(const char* v) : kind(Kind::Text), s(v) {}             // NOLINT
  FmtArg(std::string_view v) : kind(Kind::Text), s(v) {}        // NOLINT
  FmtArg(const std::string& v) : kind(Kind::Text), s(v) {}      // NOLINT
  FmtArg(char c) = delete;  // a single letter: pass Letter(c)
  template <std::size_t N>
  FmtArg(const FixedText<N>& v) : kind(Kind::Text), s(v.view()) {}  // NOLINT
};

// A single letter as a text value. It views c itself, so c must outlive the
// Format call (a field of the network, or a local variable).
inline std::string_view Letter(const char& c) { return {&c, 1}; }

class FormattedLines {
 public:
  static constexpr std::size_t kCapacity = 4096;  // characters of all lines
  static constexpr int kMaxLines = 64;
  static constexpr int kMaxWidth = 512;           // characters of one line

  int count() const { return n_; }
  std::string_view line(int i) const {
    return {buf_ + start_[i], static_cast<std::size_t>(start_[i + 1] - start_[i])};
  }
  // The first line, or an empty one when there is none (a one-line message).
  std::string_view first_line() const { return n_ > 0 ? line(0) : std::string_view(); }
  // All lines joined with '\n' (no newline after the last).
  std::string joined() const;
  // False when the layout was malformed or the text did not fit.
  bool ok() const { return ok_; }

  class Iterator {
   public:
    Iterator(const FormattedLines* f, int i) : f_(f), i_(i) {}
    std::string_view operator*() const { return f_->line(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    const FormattedLines* f_;
    int i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, n_}; }

 private:
  friend class LayoutWriter;
  char buf_[kCapacity];
  uint16_t start_[kMaxLines + 1] = {0};
  int n_ = 0;
  bool ok_ = true;
};

// A layout parsed by the compiler (kLayout<"...">, see layout.h), or its
// text, parsed on each call; a text has at most kMaxLayoutItems items.
FormattedLines Format(const LayoutView& layout, std::initializer_list<FmtArg> args);
FormattedLines Format(const LayoutView& layout, const FmtArg* args, std::size_t n_args);
inline constexpr int kMaxLayoutItems = 128;
FormattedLines Format(std::string_view layout, std::initializer_list<FmtArg> args);
FormattedLines Format(std::string_view layout, const FmtArg* args, std::size_t n_args);

// Single fields, for code that assembles a line itself. Each writes exactly
// w characters into out (w asterisks when the value does not fit).
void FormatInt(char* out, int w, long long v, int min_digits = 0);
void FormatFixed(char* out, int w, int d, double v);
void FormatExp(char* out, int w, int d, double v);

// A number as printf's "%.10g" prints it (at most 17 characters, no
// padding): the CSV tables' notation. out needs room for 24 characters;
// returns the length of the number.
int FormatTenDigits(char* out, double v);

}  // namespace sitcalc
