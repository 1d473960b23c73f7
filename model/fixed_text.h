#pragma once
// Fixed-width, blank-padded character fields as the data files and the
// variant file hold them: no terminator, trailing blanks count as padding.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace sitcalc {

// c in upper case when it is a plain ASCII letter (whatever the locale).
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// What a text read from a file may show or print: c itself, or a blank
// for a control character (below 32, and DEL), so that no byte of an input
// can act on a terminal (an escape sequence) or break a line or a column.
inline char PrintableOrBlank(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f ? ' ' : c;
}

// s with every control character a blank (PrintableOrBlank).
inline std::string PrintableText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = PrintableOrBlank(c);
  return out;
}

// s without its trailing blanks.
inline std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// s without its trailing padding: blanks and NULs.
inline std::string_view WithoutPadding(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

template <std::size_t N>
struct FixedText {
  char c[N];

  FixedText() { clear(); }
  FixedText(std::string_view s) { set(s); }  // NOLINT: implicit on purpose

  void clear() { std::memset(c, ' ', N); }

  // Copies s, cut to N characters, and pads with blanks.
  void set(std::string_view s) {
    clear();
    if (!s.empty()) std::memcpy(c, s.data(), std::min(N, s.size()));
  }

  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {c, N}; }
  std::string str() const { return std::string(c, N); }

  // The text without trailing blanks (and NULs; may be empty).
  std::string_view trimmed() const { return WithoutPadding(view()); }
  // The text without trailing blanks, at least one character.
  std::string_view cut() const {
    auto t = trimmed();
    return t.empty() ? std::string_view(c, N > 0 ? 1 : 0) : t;
  }
  bool blank() const { return trimmed().empty(); }

  // Whole-field comparison: the other text is blank-padded to N first.
  bool operator==(const FixedText& o) const { return std::memcmp(c, o.c, N) == 0; }
  bool equals(std::string_view s) const { return *this == FixedText(s); }
};

using Name9 = FixedText<9>;

}  // namespace sitcalc
