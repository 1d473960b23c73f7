/*
 * Converts menu definitions between source text, the MenuSource model and a file of fixed-size
 * records. Parse cuts each line into tokens and fills the model, Check tests the model as a whole,
 * and Encode writes it out; Decode and Print lead back from records to model to text. Problems are
 * appended as texts to a vector owned by the caller, and processing goes on where it can, so one
 * run reports many of them. Encode tests nothing itself, so the caller must find that vector empty
 * after Parse and Check before encoding.
 */
#include "tools/menuc/menu_source.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace menuc {

namespace {

// ---- tokens -----------------------------------------------------------------

struct Token {
  enum Kind { Word, Number, String } kind;
  std::string text;
  // Set for Number only. The spelling stays in text as well, so a code such as "03" keeps its zero
  // when read through Reader::any.
  long value = 0;
};

std::string At(int line, const std::string& msg) { return std::to_string(line) + ": " + msg; }

// Appends the tokens of one line to out. False means an unterminated text, with the tokens before
// it already in out; a blank or comment line returns true and adds none.
bool Tokenize(std::string_view s, int line, std::vector<Token>& out,
              std::vector<std::string>& errors) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // The text runs to the next quote with no escapes, so it cannot contain a quote itself. A
      // '#' or a blank inside it is kept, because the whole text is taken in one step.
      std::size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) {
        errors.push_back(At(line, "unterminated text"));
        return false;
      }
      out.push_back({Token::String, std::string(s.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else {
      std::size_t end = i;
      // A quote or '#' ends a word even without a blank: 12"A" gives the number 12 and the text A.
      while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != '\r' &&
             s[end] != '"' && s[end] != '#')
        ++end;
      std::string w(s.substr(i, end - i));
      char* stop = nullptr;
      long v = std::strtol(w.c_str(), &stop, 10);
      // The whole word must convert: -1 is a number, while 3A stays a word because strtol stops at
      // the A. A value too big for long is clamped by strtol and later refused by the range test
      // in number().
      if (!w.empty() && *stop == '\0' && (std::isdigit(static_cast<unsigned char>(w.back())))) {
        out.push_back({Token::Number, w, v});
      } else {
        out.push_back({Token::Word, w});
      }
      i = end;
    }
  }
  return true;
}

// Reads tokens of one statement with position and error tracking.
class Reader {
 public:
  // Keeps references to the token list and the error list, so both must outlive the reader; Parse
  // builds a new one for every line.
  Reader(const std::vector<Token>& t, int line, std::vector<std::string>& errors)
      : t_(t), line_(line), errors_(errors) {}
  bool done() const { return i_ >= t_.size(); }
  bool failed() const { return failed_; }
  const Token* peek() const { return done() ? nullptr : &t_[i_]; }
  // On failure nothing is consumed and an empty string comes back. Loops over settings therefore
  // have to test failed() as well as done(), or they would spin on the same token.
  std::string word() {
    if (done() || t_[i_].kind != Token::Word) return fail("keyword expected"), std::string();
    return t_[i_++].text;
  }
  // A word or a number, as written (codes such as "3" or "1").
  std::string any() {
    if (done() || t_[i_].kind == Token::String) return fail("code expected"), std::string();
    return t_[i_++].text;
  }
  int16_t number() {
    if (done() || t_[i_].kind != Token::Number) return fail("number expected"), int16_t(0);
    long v = t_[i_++].value;
    // The model and the binary file hold 16-bit integers, so larger values are refused here
    // instead of being wrapped by the cast.
    if (v < -32768 || v > 32767) return fail("number out of 16-bit range"), int16_t(0);
    return static_cast<int16_t>(v);
  }
  Quad quad() {
    Quad q;
    for (auto& v : q.v) v = number();
    return q;
  }
  std::string text() {
    if (done() || t_[i_].kind != Token::String) return fail("quoted text expected"), std::string();
    return t_[i_++].text;
  }
  // Keeps only the first error of a statement. Later reads may fail as a consequence, and callers
  // can go on reading without checks and test failed() once at the end.
  void fail(const std::string& msg) {
    if (!failed_) errors_.push_back(At(line_, msg));
    failed_ = true;
  }
  void finish() {
    if (!done()) fail("unexpected '" + t_[i_].text + "'");
  }

 private:
  const std::vector<Token>& t_;
  std::size_t i_ = 0;
  int line_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

// Settings may come in any order; one left out keeps its default and a repeated one overwrites the
// earlier value.
void ParseFileLine(Reader& r, FileHeader& h) {
  while (!r.done() && !r.failed()) {
    std::string key = r.word();
    if (key == "mode") h.mode = r.number();
    else if (key == "preview") h.preview = static_cast<int8_t>(r.number());
    else if (key == "message") h.message = r.quad();
    else if (key == "border") { h.border = r.number(); h.border_intensity = r.number(); }
    else if (!r.failed()) r.fail("unknown file setting '" + key + "'");
  }
}

// The number comes first without a keyword, then settings in any order. Values from a failed line
// stay in the menu, which is acceptable because the recorded error bars the result from use.
void ParseMenuLine(Reader& r, Menu& m) {
  m.number = r.number();
  while (!r.done() && !r.failed()) {
    std::string key = r.word();
    if (key == "set") m.set = r.number();
    else if (key == "window") { m.top = r.number(); m.left = r.number(); m.bottom = r.number(); m.right = r.number(); }
    else if (key == "description") { m.desc_row = r.number(); m.desc_col = r.number(); m.desc_width = r.number(); }
    else if (key == "frame") m.frame = r.number();
    else if (key == "fill") m.fill = r.number();
    else if (!r.failed()) r.fail("unknown menu setting '" + key + "'");
  }
}

void ParseColours(Reader& r, Menu& m) {
  std::string which = r.word();
  // The four numbers are read before the name is judged, so a missing number is reported in
  // preference to an unknown name.
  Quad q = r.quad();
  if (which == "frame") m.frame_colours = q;
  else if (which == "entry") m.entry_colours = q;
  else if (which == "hot") m.hot_colours = q;
  else if (which == "highlight") m.highlight_colours = q;
  else if (which == "disabled") m.disabled_colours = q;
  else if (!r.failed()) r.fail("unknown colour set '" + which + "'");
  r.finish();
}

// "TE[X]T" -> text "TEXT" with hot offset 2.
bool SplitHot(Reader& r, const std::string& marked, Entry& e) {
  std::size_t open = marked.find('[');
  // The closing bracket must stand exactly two places after the opening one. For "TE[X]T" open is
  // 2 and position 4 holds ']', so the text becomes "TE" + "X" + "T" and the hot offset is 2,
  // which is right for the text without brackets too.
  if (open == std::string::npos || open + 2 >= marked.size() || marked[open + 2] != ']') {
    r.fail("entry text needs its hot letter in brackets, e.g. \"[D]ATA\"");
    return false;
  }
  e.text = marked.substr(0, open) + marked[open + 1] + marked.substr(open + 3);
  // A bracket still present means a second pair or a stray one, so stored entry texts never
  // contain brackets.
  if (e.text.find_first_of("[]") != std::string::npos) {
    r.fail("entry text has more than one bracketed letter");
    return false;
  }
  e.hot = static_cast<int16_t>(open);
  return true;
}

// The entry is built in a local and joins the menu only when the whole line was good. Without
// "opens" the submenu stays 0, which marks a leaf.
void ParseEntry(Reader& r, Menu& m, int line) {
  Entry e;
  e.source_line = line;
  e.row = r.number();
  e.col = r.number();
  std::string marked = r.text();
  e.description = r.text();
  if (r.failed()) return;
  if (!SplitHot(r, marked, e)) return;
  if (!r.done()) {
    if (r.word() != "opens") return r.fail("'opens N' expected after the description");
    e.submenu = r.number();
  }
  r.finish();
  if (!r.failed()) m.entries.push_back(e);
}

void ParseText(Reader& r, Menu& m, int line) {
  TextLine t;
  t.source_line = line;
  t.row = r.number();
  t.col = r.number();
  t.colours = r.quad();
  t.text = r.text();
  r.finish();
  if (!r.failed()) m.texts.push_back(t);
}

void ParseRequire(Reader& r, MenuSource& src, int line) {
  Requirement q;
  q.source_line = line;
  // The codes are taken as written and are not looked up yet, since the menus of the set may
  // follow later in the source; CheckRequirement does that.
  q.set = r.number();
  while (!r.done() && !r.failed()) q.codes.push_back(r.any());
  if (!r.failed()) src.requirements.push_back(q);
}

}  // namespace

// Goes through the text line by line with a single state, the open menu: while it is set, only
// menu statements are accepted, otherwise only file, menu and require.
MenuSource Parse(std::string_view text, std::vector<std::string>& errors) {
  MenuSource src;
  Menu* open = nullptr;
  int line = 0;
  std::size_t pos = 0;
  // The test is <= so that a last line without a newline is still read; the position then becomes
  // size + 1 and ends the loop. Text that ends in a newline gives one more empty line, which
  // yields no tokens.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view s = text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line;
    std::vector<Token> tokens;
    if (!Tokenize(s, line, tokens, errors) || tokens.empty()) continue;
    Reader r(tokens, line, errors);
    std::string key = r.word();
    if (r.failed()) continue;
    if (open != nullptr) {
      if (key == "colours") ParseColours(r, *open);
      else if (key == "text") ParseText(r, *open, line);
      else if (key == "entry") ParseEntry(r, *open, line);
      else if (key == "end") { r.finish(); open = nullptr; }
      else r.fail("'" + key + "' inside a menu (colours, text, entry or end expected)");
      continue;
    }
    if (key == "file") ParseFileLine(r, src.header);
    else if (key == "menu") {
      src.menus.emplace_back();
      src.menus.back().source_line = line;
      // The menu is opened even if its own line fails, so the statements inside it are still
      // examined and not reported as unknown.
      ParseMenuLine(r, src.menus.back());
      // A pointer into the vector, which growth would invalidate. It holds because no menu is
      // added while another one is open, and 'end' clears it.
      open = &src.menus.back();
    } else if (key == "require") ParseRequire(r, src, line);
    else r.fail("unknown statement '" + key + "'");
  }
  if (open != nullptr) errors.push_back(At(open->source_line, "menu without 'end'"));
  return src;
}

// ---- checks -------------------------------------------------------------------

namespace {

std::string MenuName(const Menu& m) {
  return "menu " + std::to_string(m.number) + " of set " + std::to_string(m.set);
}

bool QuadOk(const Quad& q) {
  for (int k = 0; k < 4; ++k) {
    // The first two components are colours up to 7, the other two switches up to 1; -1 is allowed
    // in all four.
    int hi = k < 2 ? 7 : 1;
    if (q.v[k] < -1 || q.v[k] > hi) return false;
  }
  return true;
}

// Trailing blanks do not count, so a text of blanks has width 0; callers raise that to 1 to keep
// its position tested.
int Width(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

void CheckGeometry(const Menu& m, std::vector<std::string>& errors) {
  auto err = [&](const std::string& msg, int line) { errors.push_back(At(line, MenuName(m) + ": " + msg)); };
  if (m.number < 1 || m.number > kMaxMenuNumber) err("menu number must be 1..15", m.source_line);
  // The window's edges are inclusive, so the largest bottom is 24 and the largest right is 79.
  if (m.top < 0 || m.left < 0 || m.bottom >= kScreenRows || m.right >= kScreenCols ||
      m.top > m.bottom || m.left > m.right)
    err("window must lie within the 80x25 screen", m.source_line);
  // A difference of 2 is the least that leaves a row or column inside: edges 3 and 5 leave only 4.
  if (m.frame > 0 && (m.bottom - m.top < 2 || m.right - m.left < 2))
    err("a framed window needs an interior", m.source_line);
  if (m.desc_width < 0 || m.desc_width > kDescriptionWidth || m.desc_row < 0 ||
      m.desc_row >= kScreenRows || m.desc_col < 0 || m.desc_col + m.desc_width > kScreenCols)
    err("description line must lie within the screen", m.source_line);
  if (m.frame < 0 || m.frame > 4) err("frame style must be 0..4", m.source_line);
  if (m.fill < 0 || m.fill > 7) err("fill colour must be 0..7", m.source_line);
  for (const Quad* q : {&m.frame_colours, &m.entry_colours, &m.hot_colours,
                        &m.highlight_colours, &m.disabled_colours})
    if (!QuadOk(*q)) err("colour out of range (colours -1..7, intensity and blink -1..1)", m.source_line);
  int inner = m.frame > 0 ? 1 : 0;
  // Row and column count from the window's corner, and a frame takes one cell on each side. In a
  // framed window from 5,10 to 9,20 an entry of width 4 at 1,1 covers columns 11 to 14 of row 6,
  // within the limits of row 8 and column 19.
  auto inside = [&](int row, int col, int width) {
    return row >= inner && m.top + row <= m.bottom - inner && col >= inner &&
           m.left + col + width - 1 <= m.right - inner;
  };
  for (const TextLine& t : m.texts) {
    if (int(t.text.size()) > kTextLineWidth) err("text longer than 80 characters", t.source_line);
    if (!QuadOk(t.colours)) err("text colour out of range", t.source_line);
    // Titles may sit on the frame.
    if (t.row < 0 || t.col < 0 || m.top + t.row > m.bottom ||
        m.left + t.col + std::max(1, Width(t.text)) - 1 > m.right)
      err("text outside the window", t.source_line);
  }
  if (m.entries.empty()) err("menu without entries", m.source_line);
  if (int(m.entries.size()) > kMaxEntries) err("more than 30 entries", m.source_line);
  for (const Entry& e : m.entries) {
    if (int(e.text.size()) > kEntryTextWidth) err("entry text longer than 40 characters", e.source_line);
    if (int(e.description.size()) > kDescriptionWidth) err("description longer than 80 characters", e.source_line);
    if (!inside(e.row, e.col, std::max(1, Width(e.text)))) err("entry outside the window", e.source_line);
    // This catches a letter placed on trailing blanks. A negative offset makes hot_letter() return
    // a blank, which CheckHotLetters refuses.
    if (e.hot >= Width(e.text)) err("hot letter beyond the entry text", e.source_line);
  }
}

void CheckHotLetters(const Menu& m, std::vector<std::string>& errors) {
  std::set<char> seen;
  for (const Entry& e : m.entries) {
    char c = e.hot_letter();
    // Accepts characters 34 to 125 without the small letters. Bytes above 127 fail whether char is
    // signed, and so negative, or not.
    if (c < 34 || c > 125 || (c >= 'a' && c <= 'z'))
      errors.push_back(At(e.source_line, MenuName(m) + ": hot letter '" + std::string(1, c) +
                                             "' cannot be typed (use a capital, digit or sign)"));
    if (!seen.insert(c).second)
      errors.push_back(At(e.source_line, MenuName(m) + ": hot letter '" + std::string(1, c) +
                                             "' used twice"));
  }
}

using SetMenus = std::map<int, const Menu*>;

// Two bytes for each cell of the window and of the description line. A full 80x25 window without a
// description needs exactly 4000 and just fits; with an 80-column description it needs 4160 and
// does not.
int SaveBytes(const Menu& m) {
  int cells = (m.bottom - m.top + 1) * (m.right - m.left + 1) + m.desc_width;
  return cells * 2;
}

// Walks every chain of submenus from menu 1 and checks depth and save area.
void CheckTree(int set, const SetMenus& menus, std::vector<std::string>& errors) {
  auto root = menus.find(1);
  if (root == menus.end()) {
    errors.push_back("set " + std::to_string(set) + " has no menu 1");
    return;
  }
  std::set<int> reached;
  // The lambda calls itself, hence std::function. Depth and bytes are passed by value, so each
  // branch carries the total of its own chain of open windows and siblings do not add up.
  std::function<void(const Menu&, int, int)> walk = [&](const Menu& m, int depth, int bytes) {
    // Marked before the limits are tested, so a menu that lies too deep is not also reported as
    // one that no entry opens.
    reached.insert(m.number);
    bytes += SaveBytes(m);
    // This limit also ends loops: a menu 1 that opens itself is walked at depths 1 to 5 and
    // stopped at 6, unless the save area runs out first.
    if (depth > kMaxLevels) {
      errors.push_back(At(m.source_line, MenuName(m) + ": more than 5 menu levels (or a loop)"));
      return;
    }
    if (bytes > kSaveAreaBytes) {
      errors.push_back(At(m.source_line, MenuName(m) + ": open windows need " + std::to_string(bytes) +
                                             " bytes of save area, more than 4000"));
      return;
    }
    for (const Entry& e : m.entries) {
      if (e.submenu == 0) continue;
      auto sub = menus.find(e.submenu);
      if (e.submenu < 0 || sub == menus.end()) {
        errors.push_back(At(e.source_line, MenuName(m) + ": opens menu " + std::to_string(e.submenu) +
                                               ", which the set does not define"));
        continue;
      }
      walk(*sub->second, depth + 1, bytes);
    }
  };
  walk(*root->second, 1, 0);
  // What is left can be a menu without an opener, or one whose openers lie beyond a point where
  // the walk stopped.
  for (auto& [n, m] : menus)
    if (!reached.count(n)) errors.push_back(At(m->source_line, MenuName(*m) + ": no entry opens it"));
}

// Follows a code from menu 1, one hot letter per level. For "3A", entry 3 of menu 1 must open an
// existing menu whose entry A is a leaf; a code that stops at an entry with a submenu, or goes on
// past a leaf, is refused.
void CheckRequirement(const Requirement& q, const SetMenus& menus, std::vector<std::string>& errors) {
  for (const std::string& code : q.codes) {
    auto it = menus.find(1);
    bool ok = it != menus.end() && !code.empty() && code.size() <= kMaxLevels;
    for (std::size_t k = 0; ok && k < code.size(); ++k) {
      const Entry* hit = nullptr;
      for (const Entry& e : it->second->entries)
        if (e.hot_letter() == code[k]) { hit = &e; break; }
      if (hit == nullptr) { ok = false; break; }
      bool last = k + 1 == code.size();
      if (last) ok = hit->submenu == 0;
      else {
        it = menus.find(hit->submenu);
        ok = hit->submenu != 0 && it != menus.end();
      }
    }
    if (!ok)
      errors.push_back(At(q.source_line, "set " + std::to_string(q.set) + " does not offer the code " + code));
  }
}

}  // namespace

// Tests each menu alone first, then each set as a tree, and the required codes last, because these
// need the finished sets.
void Check(const MenuSource& src, std::vector<std::string>& errors) {
  std::map<int, SetMenus> sets;
  if (src.header.preview != 0 && src.header.preview != 1) errors.push_back("file: preview must be 0 or 1");
  if (!QuadOk(src.header.message)) errors.push_back("file: message colours out of range");
  for (const Menu& m : src.menus) {
    CheckGeometry(m, errors);
    CheckHotLetters(m, errors);
    // The map holds pointers into src.menus, valid for the length of this call. On a duplicate
    // number emplace keeps the first menu, and the later tree and code checks use that one.
    if (!sets[m.set].emplace(m.number, &m).second)
      errors.push_back(At(m.source_line, MenuName(m) + " defined twice"));
  }
  if (sets.empty()) errors.push_back("no menus defined");
  for (auto& [set, menus] : sets) CheckTree(set, menus, errors);
  // Indexing creates an empty set when a requirement names one without menus. As this follows the
  // tree checks, only its codes are reported.
  for (const Requirement& q : src.requirements) CheckRequirement(q, sets[q.set], errors);
}

// ---- binary form ----------------------------------------------------------------

namespace {

class RecordWriter {
 public:
  // Adds a whole zeroed record and moves the write position to its start, so the bytes a record
  // does not use stay zero. The fields after it must add up to no more than the record size, as no
  // write tests this.
  void begin() { out_.append(kRecordSize, '\0'); pos_ = out_.size() - kRecordSize; }
  void i16(int16_t v) {
    // Splitting the value by hand puts the low byte first on any host.
    out_[pos_++] = static_cast<char>(v & 0xff);
    out_[pos_++] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xff);
  }
  void i8(int8_t v) { out_[pos_++] = static_cast<char>(v); }
  void quad(const Quad& q) { for (int16_t v : q.v) i16(v); }
  // Writes exactly width bytes, padded with blanks; a longer text is cut, which the length tests
  // in CheckGeometry prevent for checked sources.
  void text(const std::string& s, std::size_t width) {
    for (std::size_t k = 0; k < width; ++k) out_[pos_++] = k < s.size() ? s[k] : ' ';
  }
  // Hands the buffer over by move, so this is the last call on a writer.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  std::size_t pos_ = 0;
};

}  // namespace

// Writes one header record, then for each menu its own record, its text lines and its entries.
// Field order and widths must match Decode. Requirements have no record.
std::string Encode(const MenuSource& src) {
  RecordWriter w;
  w.begin();
  w.i16(src.header.mode);
  // A zero word lies between mode and preview; Decode reads past it.
  w.i16(0);
  w.i8(src.header.preview);
  w.quad(src.header.message);
  w.i16(src.header.border);
  w.i16(src.header.border_intensity);
  for (const Menu& m : src.menus) {
    w.begin();
    for (int16_t v : {m.set, m.number, m.top, m.left, m.bottom, m.right, m.desc_row, m.desc_col,
                      m.desc_width, m.frame, m.fill})
      w.i16(v);
    for (const Quad* q : {&m.frame_colours, &m.entry_colours, &m.hot_colours,
                          &m.highlight_colours, &m.disabled_colours})
      w.quad(*q);
    // These counts are how a reader finds the next menu, since the records carry no type mark.
    w.i16(static_cast<int16_t>(m.texts.size()));
    w.i16(static_cast<int16_t>(m.entries.size()));
    for (const TextLine& t : m.texts) {
      w.begin();
      w.i16(t.row);
      w.i16(t.col);
      w.quad(t.colours);
      w.text(t.text, kTextLineWidth);
    }
    for (const Entry& e : m.entries) {
      w.begin();
      w.i16(e.row);
      w.i16(e.col);
      w.i16(e.hot);
      w.i16(e.submenu);
      // An entry fills its record to the last byte: 8 for the four numbers, 40 for the text and 80
      // for the description.
      w.text(e.text, kEntryTextWidth);
      w.text(e.description, kDescriptionWidth);
    }
  }
  return w.take();
}

namespace {

class RecordReader {
 public:
  RecordReader(std::string_view bytes, int record) : bytes_(bytes) {
    // Records count from 1, so record 3 starts at byte 256.
    pos_ = static_cast<std::size_t>(record - 1) * kRecordSize;
  }
  // The reading methods do not test the end, so this must be asked for the full length before the
  // first of them.
  bool has(std::size_t n) const { return pos_ + n <= bytes_.size(); }
  int16_t i16() {
    // Going through unsigned bytes keeps a low byte above 127 from spreading its sign into the
    // high one.
    auto lo = static_cast<uint8_t>(bytes_[pos_]);
    auto hi = static_cast<uint8_t>(bytes_[pos_ + 1]);
    pos_ += 2;
    return static_cast<int16_t>(lo | (hi << 8));
  }
  int8_t i8() { return static_cast<int8_t>(bytes_[pos_++]); }
  Quad quad() {
    Quad q;
    for (auto& v : q.v) v = i16();
    return q;
  }
  // Removes the padding, and with it any trailing blanks the text had before it was encoded.
  std::string text(std::size_t width) {
    std::string s(bytes_.substr(pos_, width));
    pos_ += width;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_;
};

}  // namespace

// Each size is tested before its record is read. On an error the menus completed so far are
// returned and the current one is dropped.
MenuSource Decode(std::string_view bytes, std::vector<std::string>& errors) {
  MenuSource src;
  RecordReader h(bytes, 1);
  if (!h.has(17)) {
    errors.push_back("record 1 is incomplete");
    return src;
  }
  src.header.mode = h.i16();
  h.i16();
  src.header.preview = h.i8();
  src.header.message = h.quad();
  src.header.border = h.i16();
  src.header.border_intensity = h.i16();
  // Rounded up so that a short last record counts: 300 bytes make 3 records. Whether it holds
  // enough is tested when it is read.
  int records = static_cast<int>((bytes.size() + kRecordSize - 1) / kRecordSize);
  for (int r = 2; r <= records;) {
    RecordReader rr(bytes, r);
    // A menu record uses 66 bytes: eleven numbers take 22, five colour sets 40 and the two counts
    // 4.
    if (!rr.has(66)) { errors.push_back("record " + std::to_string(r) + ": menu header incomplete"); break; }
    Menu m;
    int16_t* f[] = {&m.set, &m.number, &m.top, &m.left, &m.bottom, &m.right, &m.desc_row,
                    &m.desc_col, &m.desc_width, &m.frame, &m.fill};
    for (int16_t* p : f) *p = rr.i16();
    for (Quad* q : {&m.frame_colours, &m.entry_colours, &m.hot_colours, &m.highlight_colours,
                    &m.disabled_colours})
      *q = rr.quad();
    int t = rr.i16(), e = rr.i16();
    // The counts come from the file, so they are tested before they drive the loops. With 6
    // records, a menu at record 2 may have at most 4 lines and entries together.
    if (t < 0 || e < 0 || e > kMaxEntries || r + t + e > records) {
      errors.push_back("record " + std::to_string(r) + ": counts of text lines and entries out of range");
      break;
    }
    for (int k = 1; k <= t; ++k) {
      RecordReader tr(bytes, r + k);
      // 92 bytes are 12 of numbers and the 80 of the text, so a last record cut after its text is
      // still accepted; an entry needs all 128.
      if (!tr.has(92)) { errors.push_back("record " + std::to_string(r + k) + ": text line incomplete"); return src; }
      TextLine tl;
      tl.row = tr.i16();
      tl.col = tr.i16();
      tl.colours = tr.quad();
      tl.text = tr.text(kTextLineWidth);
      m.texts.push_back(tl);
    }
    for (int k = 1; k <= e; ++k) {
      RecordReader er(bytes, r + t + k);
      if (!er.has(kRecordSize)) { errors.push_back("record " + std::to_string(r + t + k) + ": entry incomplete"); return src; }
      Entry en;
      en.row = er.i16();
      en.col = er.i16();
      en.hot = er.i16();
      en.submenu = er.i16();
      en.text = er.text(kEntryTextWidth);
      en.description = er.text(kDescriptionWidth);
      m.entries.push_back(en);
    }
    src.menus.push_back(std::move(m));
    // Skips the menu record and all that belongs to it: from record 2 with 1 text and 3 entries to
    // record 6.
    r += t + e + 1;
  }
  return src;
}

// ---- text form ----------------------------------------------------------------------

namespace {
std::string QuadText(const Quad& q) {
  char b[64];
  std::snprintf(b, sizeof b, "%d %d %d %d", q.v[0], q.v[1], q.v[2], q.v[3]);
  return b;
}
}  // namespace

// Writes each setting, defaults included, in the syntax Parse reads.
std::string Print(const MenuSource& src) {
  std::string out;
  char b[256];
  const FileHeader& h = src.header;
  std::snprintf(b, sizeof b, "file mode %d preview %d message %s border %d %d\n", h.mode, h.preview,
                QuadText(h.message).c_str(), h.border, h.border_intensity);
  out += b;
  for (const Menu& m : src.menus) {
    std::snprintf(b, sizeof b,
                  "\nmenu %d set %d window %d %d %d %d description %d %d %d frame %d fill %d\n",
                  m.number, m.set, m.top, m.left, m.bottom, m.right, m.desc_row, m.desc_col,
                  m.desc_width, m.frame, m.fill);
    out += b;
    const char* names[] = {"frame", "entry", "hot", "highlight", "disabled"};
    // Runs parallel to names; the two orders must agree or colours end up under the wrong keyword.
    const Quad* quads[] = {&m.frame_colours, &m.entry_colours, &m.hot_colours,
                           &m.highlight_colours, &m.disabled_colours};
    for (int k = 0; k < 5; ++k) out += "  colours " + std::string(names[k]) + " " + QuadText(*quads[k]) + "\n";
    for (const TextLine& t : m.texts)
      out += "  text " + std::to_string(t.row) + " " + std::to_string(t.col) + " " +
             QuadText(t.colours) + " \"" + t.text + "\"\n";
    for (const Entry& e : m.entries) {
      std::string marked = e.text;
      // Puts the brackets back: "TEXT" with hot 2 becomes "TE[X]T". An offset outside the text
      // leaves it unmarked, and Parse would refuse such an entry.
      if (e.hot >= 0 && e.hot < int(marked.size()))
        marked = marked.substr(0, e.hot) + "[" + marked[e.hot] + "]" + marked.substr(e.hot + 1);
      out += "  entry " + std::to_string(e.row) + " " + std::to_string(e.col) + " \"" + marked +
             "\" \"" + e.description + "\"";
      // Left out for a leaf, since Parse takes a missing "opens" as 0.
      if (e.submenu != 0) out += " opens " + std::to_string(e.submenu);
      out += "\n";
    }
    out += "end\n";
  }
  return out;
}

}  // namespace menuc
