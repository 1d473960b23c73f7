#pragma once
// A layout (see format.h for its notation) parsed into its items, so that
// formatting walks a short array instead of the text. A layout written in
// the code is parsed by the compiler:
//
//   Format(kLayout<"(A9,1X,F8.1)">, {name, u});
//
// and a layout given as text is parsed on each call into a LayoutItems on
// the stack. Both are read by the same formatter, item by item, so a
// malformed item is refused only where the formatting reaches it, as when
// the text itself was interpreted.

#include <cstddef>
#include <string_view>

namespace sitcalc {

struct LayoutItem {
  enum class Op : unsigned char {
    Literal,     // text at [w, w + d) of the layout, repeat times
    Text,        // A: repeat values in w columns (-1: their own length)
    Int,         // I: repeat values in w columns, at least d digits
    Fixed,       // F: repeat values in w columns with d decimals
    Exp,         // E (D, G): repeat values in exponent form
    Blanks,      // X: repeat blanks
    Tab,         // T: to column w
    TabLeft,     // TL: w columns back
    TabRight,    // TR: w columns on
    NewLines,    // /: repeat line ends
    StopIfDone,  // :
    Group,       // n(...): the items up to index d, repeat times
    Fail,        // malformed from here on
  };
  Op op;
  char quote;  // Literal: its quote when doubled quotes are inside it
  int repeat;
  int w;
  int d;
};

// The items of a layout and where its values are taken again from when some
// remain at its end (its last top-level group, or its start).
struct LayoutView {
  std::string_view text;
  const LayoutItem* items = nullptr;
  int count = 0;
  int revert = 0;
  bool fails_at_once = false;  // an unmatched outer parenthesis
};

namespace layout_parse {

inline constexpr LayoutItem kFail{LayoutItem::Op::Fail, '\0', 1, 0, 0};

// Items go to items[0..capacity) when there is room for any (a sink of no
// capacity only counts them); the count is kept either way. One place is
// kept back for the Fail item of an overflow. (The capacity, not the
// pointer, tells the counting sink: a pointer compared with null is not a
// constant expression for every compiler setting.)
struct Sink {
  LayoutItem* items;
  int capacity;
  int count = 0;
  bool full = false;

  constexpr void Add(const LayoutItem& item) {
    if (full) return;
    if (capacity > 0) {
      if (count == capacity) {  // too many items: the layout is refused at its last
        items[capacity - 1] = kFail;
        full = true;
        return;
      }
      items[count] = item;
    }
    ++count;
  }
  constexpr void SetGroupEnd(int group) {
    if (capacity > 0 && group < count) items[group].d = count;
  }
};

// Layouts are ASCII: no locale behind these.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr int Number(std::string_view s, std::size_t& p, int fallback) {
  if (p >= s.size() || !IsDigit(s[p])) return fallback;
  int v = 0;
  while (p < s.size() && IsDigit(s[p])) {
    if (v < 100000) v = v * 10 + (s[p] - '0');
    ++p;
  }
  return v;
}

constexpr void SkipBlanks(std::string_view s, std::size_t& p) {
  while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
}

// Position just after the ')' matching the '(' at s[open]; npos if none.
constexpr std::size_t MatchingParen(std::string_view s, std::size_t open) {
  int depth = 0;
  for (std::size_t p = open; p < s.size(); ++p) {
    const char ch = s[p];
    if (ch == '\'' || ch == '"') {
      for (++p; p < s.size(); ++p) {
        if (s[p] == ch) {
          if (p + 1 < s.size() && s[p + 1] == ch) {
            ++p;
            continue;
          }
          break;
        }
      }
      continue;
    }
    if (ch == '(') ++depth;
    if (ch == ')' && --depth == 0) return p + 1;
  }
  return std::string_view::npos;
}

// A quoted literal starting at s[p]; false when its closing quote is missing.
constexpr bool Literal(std::string_view s, std::size_t base, std::size_t& p, int repeat, Sink& out) {
  const char q = s[p++];
  const std::size_t begin = p;
  bool doubled = false;
  for (; p < s.size(); ++p) {
    if (s[p] != q) continue;
    if (p + 1 < s.size() && s[p + 1] == q) {
      doubled = true;
      ++p;
      continue;
    }
    break;
  }
  if (p >= s.size()) return false;
  LayoutItem item{LayoutItem::Op::Literal, doubled ? q : '\0', repeat, static_cast<int>(base + begin),
                  static_cast<int>(p - begin)};
  out.Add(item);
  ++p;  // closing quote
  return true;
}

// The comma-separated items of s (at offset base in the layout); false when
// one is malformed (a Fail item then ends the list). top: the layout's own
// list, whose last group is where the values are taken again from.
constexpr bool List(std::string_view s, std::size_t base, bool top, Sink& out, int& revert) {
  using Op = LayoutItem::Op;
  std::size_t p = 0;
  for (;;) {
    while (p < s.size() && (s[p] == ' ' || s[p] == ',' || s[p] == '\t')) ++p;
    if (p >= s.size()) return true;
    const int repeat = Number(s, p, -1);
    SkipBlanks(s, p);
    if (p >= s.size()) break;
    const char ch = Upper(s[p]);
    const int r = repeat < 0 ? 1 : repeat;
    if (ch == '\'' || ch == '"') {
      if (!Literal(s, base, p, r, out)) break;
    } else if (ch == '(') {
      const std::size_t close = MatchingParen(s, p);
      if (close == std::string_view::npos) break;
      const int group = out.count;
      if (top) revert = group;
      out.Add({Op::Group, '\0', r, 0, 0});
      const bool body_ok = List(s.substr(p + 1, close - p - 2), base + p + 1, false, out, revert);
      out.SetGroupEnd(group);
      if (!body_ok) return false;
      p = close;
    } else if (ch == '/') {
      ++p;
      out.Add({Op::NewLines, '\0', r, 0, 0});
    } else if (ch == ':') {
      ++p;
      out.Add({Op::StopIfDone, '\0', 1, 0, 0});
    } else if (ch == 'X') {
      ++p;
      out.Add({Op::Blanks, '\0', r, 0, 0});
    } else if (ch == 'T') {
      ++p;
      const char dir = p < s.size() ? Upper(s[p]) : ' ';
      if (dir == 'L' || dir == 'R') ++p;
      const int c = Number(s, p, 1);
      out.Add({dir == 'L' ? Op::TabLeft : dir == 'R' ? Op::TabRight : Op::Tab, '\0', 1, c, 0});
    } else if (ch == 'A') {
      ++p;
      out.Add({Op::Text, '\0', r, Number(s, p, -1), 0});
    } else if (ch == 'I' || ch == 'F' || ch == 'E' || ch == 'D' || ch == 'G') {
      ++p;
      const int w = Number(s, p, -1);
      int d = 0;
      if (p < s.size() && s[p] == '.') {
        ++p;
        d = Number(s, p, 0);
      }
      if (w < 0) break;
      out.Add({ch == 'I' ? Op::Int : ch == 'F' ? Op::Fixed : Op::Exp, '\0', r, w, d});
    } else {
      break;
    }
    if (out.full) return false;
  }
  out.Add(kFail);
  return false;
}

// Parses text into out; the revert index and whether it fails at once.
constexpr void Parse(std::string_view text, Sink& out, int& revert, bool& fails_at_once) {
  std::size_t p = 0;
  SkipBlanks(text, p);
  std::string_view list = text;
  std::size_t base = 0;
  if (p < text.size() && text[p] == '(') {
    const std::size_t close = MatchingParen(text, p);
    if (close == std::string_view::npos) {
      fails_at_once = true;
      return;
    }
    list = text.substr(p + 1, close - p - 2);
    base = p + 1;
  }
  List(list, base, true, out, revert);
}

constexpr int CountItems(std::string_view text) {
  Sink count{nullptr, 0};
  int revert = 0;
  bool fails = false;
  Parse(text, count, revert, fails);
  return count.count;
}

}  // namespace layout_parse

// Room for the items of a layout, filled by parsing its text.
template <int N>
class LayoutItems {
 public:
  constexpr explicit LayoutItems(std::string_view text) : text_(text) {
    if constexpr (N == 0) items_[0] = layout_parse::kFail;
    layout_parse::Sink sink{items_, N > 0 ? N : 1};
    layout_parse::Parse(text, sink, revert_, fails_at_once_);
    count_ = sink.count;
  }
  constexpr LayoutView view() const { return {text_, items_, count_, revert_, fails_at_once_}; }

 private:
  std::string_view text_;
  LayoutItem items_[N > 0 ? N : 1];
  int count_ = 0;
  int revert_ = 0;
  bool fails_at_once_ = false;
};

// A string literal as a template argument: the layout's text kept with it.
template <std::size_t L>
struct LayoutText {
  char chars[L] = {};
  consteval LayoutText(const char (&s)[L]) {  // NOLINT
    for (std::size_t i = 0; i < L; ++i) chars[i] = s[i];
  }
  constexpr std::string_view view() const { return {chars, L - 1}; }
};

template <LayoutText T>
inline constexpr LayoutItems<layout_parse::CountItems(T.view())> kLayoutItems{T.view()};

// The parsed layout of a string literal, made by the compiler.
template <LayoutText T>
inline constexpr LayoutView kLayout = kLayoutItems<T>.view();

}  // namespace sitcalc
