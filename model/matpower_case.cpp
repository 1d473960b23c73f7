#include "model/matpower_case.h"

#include "model/line_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sitcalc {

namespace {

// The text with a position that knows its line and column.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Past the end this gives '\0', so looking ahead needs no length check. A NUL byte in the text
  // looks the same, which is why the end itself is tested with AtEnd.
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  void Advance() {
    if (AtEnd()) return;
    if (text_[pos_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++pos_;
  }
  int line() const { return line_; }
  int col() const { return col_; }

  // Skips blanks, comments and continuation dots; a line end is skipped
  // only when newlines is true (inside brackets it separates rows).
  void SkipBlanks(bool newlines) {
    for (;;) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || (newlines && c == '\n')) {
        Advance();
      } else if (c == '%' || c == '#') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (c == '.' && Peek(1) == '.' && Peek(2) == '.') {
        while (!AtEnd() && Peek() != '\n') Advance();
        // The line end after the dots is consumed even when newlines is false, so "1 2 ..." and "3
        // 4" on the next line make one matrix row of four numbers.
        Advance();
      } else {
        return;
      }
    }
  }
  void SkipLine() {
    while (!AtEnd() && Peek() != '\n') Advance();
  }
  std::string Identifier() {
    std::string id;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
      id += Peek();
      Advance();
    }
    return id;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1, col_ = 1;
};

class Parser {
 public:
  Parser(std::string_view text, MatpowerCase& mpc) : in_(text), mpc_(mpc) {}

  bool Run(std::string& error) {
    while (ok_) {
      in_.SkipBlanks(true);
      if (in_.AtEnd()) break;
      if (in_.Peek() == ';') {
        in_.Advance();
        continue;
      }
      // Statement either consumes some text or fails, and that is what brings this loop to its
      // end.
      Statement();
    }
    if (!ok_) error = error_;
    return ok_;
  }

 private:
  void Fail(int line, int col, const std::string& what) {
    // The first message wins. When a bad number stops Matrix, Value still passes the rows read so
    // far to Keep, and a complaint about their columns must not replace the real cause.
    if (!ok_) return;
    ok_ = false;
    error_ = std::to_string(line) + ":" + std::to_string(col) + ": " + what;
  }
  void Fail(const std::string& what) { Fail(in_.line(), in_.col(), what); }

  void Statement() {
    const int line = in_.line(), col = in_.col();
    const std::string word = in_.Identifier();
    if (word == "function") {
      FunctionLine();
      return;
    }
    if (word == "end" || word == "endfunction" || word == "return") {
      in_.SkipLine();
      return;
    }
    if (word != "mpc" || in_.Peek() != '.') {
      Fail(line, col, "not an assignment of a case field (mpc.FIELD = ...)");
      return;
    }
    in_.Advance();
    const std::string field = in_.Identifier();
    if (field.empty()) {
      Fail("a field name must follow \"mpc.\"");
      return;
    }
    in_.SkipBlanks(false);
    if (in_.Peek() != '=') {
      Fail("\"=\" expected after mpc." + field);
      return;
    }
    in_.Advance();
    in_.SkipBlanks(false);
    Value(field, line);
    if (!ok_) return;
    in_.SkipBlanks(false);
    // One separator is taken, and then only blanks or a comment may follow on the line: "mpc.a =
    // 1; mpc.b = 2;" is refused at the second mpc.
    if (in_.Peek() == ';' || in_.Peek() == ',') in_.Advance();
    in_.SkipBlanks(false);
    if (!in_.AtEnd() && in_.Peek() != '\n') Fail("end of the statement expected");
  }

  // function mpc = name
  void FunctionLine() {
    in_.SkipBlanks(false);
    std::string out = in_.Identifier();
    in_.SkipBlanks(false);
    // "function mpc = case4" gives the name case4; without the "=", as in "function case4", the
    // first word is the name.
    if (in_.Peek() == '=') {
      in_.Advance();
      in_.SkipBlanks(false);
      mpc_.name = in_.Identifier();
    } else {
      mpc_.name = out;
    }
    in_.SkipLine();
  }

  void Value(const std::string& field, int line) {
    const char c = in_.Peek();
    if (c == '[') {
      std::vector<MatpowerRow> rows;
      Matrix(rows);
      if (field == "bus") Keep(rows, mpc_.bus, mpc_bus::kColumns, "bus");
      if (field == "gen") Keep(rows, mpc_.gen, mpc_gen::kColumns, "gen");
      if (field == "branch") Keep(rows, mpc_.branch, mpc_branch::kColumns, "branch");
    } else if (c == '{') {
      std::vector<std::string> texts;
      Cells(texts);
      if (field == "bus_name") mpc_.bus_name = std::move(texts);
    } else if (c == '\'' || c == '"') {
      std::string text;
      Text(text);
      if (field == "version") mpc_.version = text;
    } else {
      const int col = in_.col();
      double v = 0;
      if (!Number(v)) return;
      if (field == "baseMVA") {
        mpc_.baseMVA = v;
        mpc_.baseMVA_line = line;
      }
      if (field == "version" && !VersionNumber(v, line, col)) return;
    }
  }

  // mpc.version given as a number: a whole one, kept as its digits.
  bool VersionNumber(double v, int line, int col) {
    if (!(v >= 0 && v <= 1e6) || v != std::floor(v)) {
      Fail(line, col, "mpc.version must be a whole number (the format version, 2)");
      return false;
    }
    mpc_.version = std::to_string(static_cast<long>(v));
    return true;
  }

  void Keep(std::vector<MatpowerRow>& rows, std::vector<MatpowerRow>& to, int columns,
            const char* what) {
    // The rows are checked before anything is moved, so a short one leaves the target as it was.
    // Columns beyond the needed ones pass and stay in the row.
    for (const MatpowerRow& r : rows) {
      if (static_cast<int>(r.v.size()) < columns) {
        Fail(r.line, 1, std::string("a ") + what + " row needs " + std::to_string(columns) +
                            " columns, this one has " + std::to_string(r.v.size()));
        return;
      }
    }
    to = std::move(rows);
  }

  bool Number(double& v) {
    const int line = in_.line(), col = in_.col();
    std::string tok;
    if (in_.Peek() == '-' || in_.Peek() == '+') {
      tok += in_.Peek();
      in_.Advance();
    }
    if (std::isalpha(static_cast<unsigned char>(in_.Peek()))) {
      std::string word = in_.Identifier();
      for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (word == "inf") {
        v = tok == "-" ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
        return NoOperatorFollows(line, col, tok + word);
      }
      if (word == "nan") {
        v = std::numeric_limits<double>::quiet_NaN();
        return NoOperatorFollows(line, col, tok + word);
      }
      Fail(line, col, "a number expected, found \"" + word + "\"");
      return false;
    }
    while (std::isdigit(static_cast<unsigned char>(in_.Peek())) || in_.Peek() == '.' ||
           in_.Peek() == 'e' || in_.Peek() == 'E' || in_.Peek() == 'd' || in_.Peek() == 'D' ||
           ((in_.Peek() == '-' || in_.Peek() == '+') && !tok.empty() &&
            std::strchr("eEdD", tok.back()) != nullptr)) {
      char ch = in_.Peek();
      if (ch == 'd' || ch == 'D') ch = 'e';
      tok += ch;
      in_.Advance();
    }
    char* end = nullptr;
    v = std::strtod(tok.c_str(), &end);
    if (tok.empty() || tok == "-" || tok == "+" || end != tok.c_str() + tok.size()) {
      Fail(line, col, tok.empty() || tok == "-" || tok == "+"
                          ? std::string("a number expected")
                          : "\"" + tok + "\" is not a number");
      return false;
    }
    return NoOperatorFollows(line, col, tok);
  }

  // A sign right after a number makes an expression ("900-1" is 899 to
  // Octave, not the two numbers 900 and -1): it is refused, not guessed.
  bool NoOperatorFollows(int line, int col, const std::string& number) {
    const char c = in_.Peek();
    if (c != '-' && c != '+') return true;
    Fail(line, col, "\"" + number + c + "...\" is an expression; the case must give the value itself");
    return false;
  }

  // [ a b c; d e f ] with rows ended by ';' or a line end.
  void Matrix(std::vector<MatpowerRow>& rows) {
    const int open_line = in_.line(), open_col = in_.col();
    in_.Advance();
    MatpowerRow row;
    auto end_row = [&] {
      // Empty rows are dropped, so a ";" followed by a line end closes one row and not two. The
      // row is then made anew, since a moved-from one need not be empty.
      if (!row.v.empty()) rows.push_back(std::move(row));
      row = MatpowerRow{};
    };
    while (ok_) {
      in_.SkipBlanks(false);
      const char c = in_.Peek();
      if (in_.AtEnd()) {
        Fail(open_line, open_col, "\"[\" is not closed");
        return;
      }
      if (c == ']') {
        in_.Advance();
        end_row();
        return;
      }
      if (c == ';' || c == '\n') {
        in_.Advance();
        end_row();
        continue;
      }
      if (c == ',') {
        in_.Advance();
        continue;
      }
      // The line is taken at the first number, so blank or comment lines before a row do not shift
      // the line its messages name.
      if (row.v.empty()) row.line = in_.line();
      double v = 0;
      if (!Number(v)) return;
      row.v.push_back(v);
    }
  }

  // { 'a'; 'b' } or { 'a', 'b' }.
  void Cells(std::vector<std::string>& texts) {
    const int open_line = in_.line(), open_col = in_.col();
    in_.Advance();
    while (ok_) {
      // Line ends are skipped like blanks here, so texts on separate lines need no separator.
      in_.SkipBlanks(true);
      const char c = in_.Peek();
      if (in_.AtEnd()) {
        Fail(open_line, open_col, "\"{\" is not closed");
        return;
      }
      if (c == '}') {
        in_.Advance();
        return;
      }
      if (c == ';' || c == ',') {
        in_.Advance();
        continue;
      }
      if (c != '\'' && c != '"') {
        Fail("a quoted text expected");
        return;
      }
      std::string text;
      if (!Text(text)) return;
      texts.push_back(std::move(text));
    }
  }

  // 'text' with '' for a quote (or "text" with "").
  bool Text(std::string& text) {
    const int line = in_.line(), col = in_.col();
    const char quote = in_.Peek();
    in_.Advance();
    for (;;) {
      if (in_.AtEnd() || in_.Peek() == '\n') {
        Fail(line, col, "the quoted text is not closed on its line");
        return false;
      }
      const char c = in_.Peek();
      in_.Advance();
      if (c == quote) {
        // The character after a quote decides: a second quote adds one quote to the text, anything
        // else ends it and leaves the cursor just behind the closing quote.
        if (in_.Peek() != quote) return true;
        in_.Advance();
      }
      text += c;
    }
  }

  Cursor in_;
  MatpowerCase& mpc_;
  bool ok_ = true;
  std::string error_;
};

}  // namespace

bool ParseMatpowerCase(std::string_view text, MatpowerCase& mpc, std::string& error) {
  // Fields of an earlier case are cleared first. An empty text parses without error and has no
  // buses, which ConvertMatpowerCase then refuses.
  mpc = MatpowerCase{};
  Parser p(text, mpc);
  return p.Run(error);
}

MatpowerRead ReadMatpowerCaseFile(const std::string& path, MatpowerCase& mpc, std::string& error) {
  std::string text;
  if (!ReadableFile(path) || !ReadWholeFile(path, text)) return MatpowerRead::kCannotRead;
  return ParseMatpowerCase(text, mpc, error) ? MatpowerRead::kOk : MatpowerRead::kSyntax;
}

}  // namespace sitcalc
