#include "model/field_scanner.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/read_test_support.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;

// Blanks are dropped wherever they stand, so " 1 2 " reads as 12, and a blank field is a valid 0.
// Integer mode refuses a point, even in "1.5" with its good digits. D works as an exponent letter
// like E, and "1e999" fails because no finite double holds it.
TEST(ParseFieldNumber, FreeFormNumbers) {
  struct Case { const char* text; bool integer; bool ok; double value; } cases[] = {
      {"1.5", false, true, 1.5},      {"   12.5", false, true, 12.5},
      {"", false, true, 0.0},         {"       ", true, true, 0.0},
      {"-3", true, true, -3.0},       {"+4", true, true, 4.0},
      {" 1 2 ", true, true, 12.0},    {".5", false, true, 0.5},
      {"5.", false, true, 5.0},       {"1.5E2", false, true, 150.0},
      {"1e-3", false, true, 0.001},   {"1D3", false, true, 1000.0},
      {"-2.5e+1", false, true, -25.0}, {"012E+05", false, true, 1.2e6},
      {"1.5", true, false, 0.0},      {"abc", false, false, 0.0},
      {"1.2.3", false, false, 0.0},   {"1e", false, false, 0.0},
      {"e5", false, false, 0.0},      {"-", true, false, 0.0},
      {".", false, false, 0.0},       {"1e999", false, false, 0.0},
      {"1,5", false, false, 0.0},     {"0x10", true, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No valid case expects -1, so a call that returns true without storing a value fails the
    // comparison.
    double v = -1.0;
    EXPECT_EQ(ParseFieldNumber(c.text, c.integer, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

// The plain reading of a number field: the blanks taken out, the syntax
// checked on what is left, and the value from from_chars.
bool ReferenceNumber(std::string_view text, bool integer, double& value) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  if (s.size() >= 64) return false;  // more than the 63 characters a field may hold
  // Set after the length check: a text that is too long leaves the caller's value untouched, while
  // a syntax error further down leaves 0.
  value = 0.0;
  if (s.empty()) return true;
  // Digits before and after the point share one count, so "5." and ".5" pass while "." fails.
  std::size_t i = 0, digits = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++i;
  // from_chars takes no leading '+', so the number is converted from behind the sign and negated
  // at the end, which also turns "-0" into a negative zero.
  const std::size_t start = i;
  auto is_digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  for (; is_digit(i); ++i) ++digits;
  if (!integer && i < s.size() && s[i] == '.')
    for (++i; is_digit(i); ++i) ++digits;
  if (digits == 0) return false;
  if (!integer && i < s.size() && std::strchr("EeDd", s[i]) != nullptr) {
    // from_chars does not know D as an exponent letter: "1D3" becomes "1e3" and gives 1000.
    s[i++] = 'e';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!is_digit(i)) return false;
    while (is_digit(i)) ++i;
  }
  // Whatever the syntax did not consume is refused here: the second point of "1.2.3", or the point
  // of "1.5" in integer mode.
  if (i != s.size()) return false;
  double v = 0.0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

// Texts as they come in number fields: decimal numbers of 1 to 20 digits
// with or without a point, sign, exponent and blanks between the characters,
// and random strings of the characters numbers are made of.
std::vector<std::string> NumberTexts() {
  // The fixed seed repeats the same texts from run to run, so a failure can be reproduced.
  std::mt19937 gen(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  std::vector<std::string> texts = {
      "999999999999999", "9999999999999999", "9007199254740993", "0.000000000000001",
      "123456789012345.", ".123456789012345", "0000000000000001.5", "-0", "-0.0", "+.0",
      "4.35", "0.1", "0.3", "110", "1.03", "-12.7", "12.7", "0.001", "1000.000", "3.2",
  };
  // Lengths on both sides of the 63-character limit: 63 must still be read, 64 refused.
  for (std::size_t n = 60; n <= 66; ++n) {
    texts.push_back(std::string(n - 1, '0') + "7");
    texts.push_back("1." + std::string(n - 2, '3'));
  }
  for (int k = 0; k < 200000; ++k) {
    std::string t;
    if (pick(0, 3) == 0) {
      const char alphabet[] = " 0123456789.+-eEdDx,";
      // sizeof counts the terminating NUL, so the last usable index is sizeof - 2, here 19 for 20
      // characters.
      for (int n = pick(0, 12); n > 0; --n) t += alphabet[pick(0, sizeof alphabet - 2)];
    } else {
      if (pick(0, 3) == 0) t += pick(0, 1) ? '-' : '+';
      // One number in eight gets 14 to 20 digits, around the 16 digits of 2^53, beyond which not
      // every integer has a double of its own.
      const int digits = pick(0, 7) == 0 ? pick(14, 20) : pick(1, 9);
      // -1 means no point, 0 a point before the first digit, and a value equal to digits a point
      // after the last one.
      const int point = pick(-1, digits);
      for (int d = 0; d < digits; ++d) {
        if (d == point) t += '.';
        t += static_cast<char>('0' + pick(0, 9));
      }
      if (point == digits) t += '.';
      if (pick(0, 9) == 0) {
        t += "EeDd"[pick(0, 3)];
        if (pick(0, 1)) t += pick(0, 1) ? '-' : '+';
        t += std::to_string(pick(0, 40));
      }
      for (int b = pick(0, 2); b > 0; --b) t.insert(static_cast<std::size_t>(pick(0, static_cast<int>(t.size()))), " ");
    }
    texts.push_back(t);
  }
  return texts;
}

TEST(ParseFieldNumber, ReadsEveryTextAsThePlainReadingDoes) {
  for (const std::string& text : NumberTexts()) {
    for (bool integer : {false, true}) {
      // Both start from the same value, so if one reading stores a result on failure and the other
      // does not, the bit comparison shows it.
      double got = -7.0, want = -7.0;
      const bool ok = ParseFieldNumber(text, integer, got);
      ASSERT_EQ(ok, ReferenceNumber(text, integer, want)) << '"' << text << '"';
      // The same double to the bit, the sign of a zero included.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << text << "\" " << got << " " << want;
    }
  }
}

struct Scanner : ::testing::Test {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  void SetUp() override { net->sink = &sink; }
};

// A line scanned from column 3 as one real field: the value, the column the
// next field starts at, whether the field was given, and the message.
TEST_F(Scanner, RealFieldsEndAtACommaOrAfterSevenColumns) {
  struct Case {
    const char* line;
    float value;
    int next;
    bool given;
    const char* message;
    double lo = 0, hi = 1e7;
  } cases[] = {
      {"X 1.5,2", 1.5f, 7, true, nullptr},
      {"X    12.5    3", 12.5f, 10, true, nullptr},
      {"X        ,1", 0.0f, 11, false, nullptr},
      {"X ", 0.0f, 10, false, nullptr},
      {"X 1234567,8", 1234567.0f, 11, true, nullptr},     // comma in column 8 + 1
      {"X 12345678", 1234567.0f, 10, true, nullptr},      // cut after 7 columns
      {"X ,5", 0.0f, 4, false, nullptr},                  // empty field
      {"X 1.5x,2", 0.0f, 8, true, "!! CHYBA: CHYBA V ZADANI PARAMETRU : F"},
      {"X 2000,", 2000.0f, 8, true,
       "!! CHYBA: HODNOTA PARAMETRU F   2000.000    MIMO MEZE      0.100   1000.000", 0.1, 1000},
      {"X 0.05,", 0.05f, 8, true,
       "!! CHYBA: HODNOTA PARAMETRU F      0.050    MIMO MEZE      0.100   1000.000", 0.1, 1000},
      {"X ,", 0.0f, 4, false,  // a blank field is 0 and range-tested like any other
       "!! CHYBA: HODNOTA PARAMETRU F      0.000    MIMO MEZE      0.100   1000.000", 0.1, 1000},
      {"X 1000,", 1000.0f, 8, true, nullptr, 0.1, 1000},  // a limit itself is inside
      {"X 0.1,", 0.1f, 7, true, nullptr, 0.1, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    sink.screen.clear();
    TextLine line(c.line);
    ReadLog log(*net);
    FieldScanner s(log, line);
    EXPECT_FLOAT_EQ(s.Real("F", c.lo, c.hi), c.value);
    EXPECT_EQ(s.column(), c.next);
    EXPECT_EQ(s.given(), c.given);
    std::vector<std::string> want;
    if (c.message) want.push_back(c.message);
    EXPECT_EQ(sink.Messages(), want);
  }
}

// A comma-separated number longer than its 7 columns is refused whole and
// never read as two fields; in fixed columns full fields follow each other,
// and a number that ends at its comma within the field is read whole.
TEST_F(Scanner, ANumberLongerThanItsFieldIsRefusedWhole) {
  constexpr const char* kLong =
      "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU A (7 ZNAKU) : 0.30000000000000004";
  struct Case {
    const char* line;
    float a, b;  // the first field and the one after it
    const char* message;
  } cases[] = {
      {"X 0.30000000000000004,4", 0.0f, 4.0f, kLong},
      {"X 1,0.30000000000000004", 1.0f, 0.0f,
       "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU B (7 ZNAKU) : 0.30000000000000004"},
      {"X  1.23456,2", 0.0f, 2.0f,  // a blank before it still leaves 6 in the next field
       "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU A (7 ZNAKU) :  1.23456"},
      {"X 12345678,2", 0.0f, 2.0f,
       "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU A (7 ZNAKU) : 12345678"},
      {"X 0.30001,4", 0.30001f, 4.0f, nullptr},   // more decimals than F7.3 shows
      {"X 1.23456,4", 1.23456f, 4.0f, nullptr},   // seven columns, the comma in the eighth
      {"X   0.001  0.002", 0.001f, 0.002f, nullptr},  // fixed columns
      {"X 1234567-1234.5", 1234567.0f, -1234.5f, nullptr},
      {"X,      122.1235", 1.0f, 22.1235f, nullptr},  // a short field after a comma
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    sink.screen.clear();
    net->c.error = 0;
    TextLine line(c.line);
    ReadLog log(*net);
    FieldScanner s(log, line);
    EXPECT_FLOAT_EQ(s.Real("A", 0, 0), c.a);
    EXPECT_FLOAT_EQ(s.Real("B", 0, 0), c.b);
    std::vector<std::string> want;
    if (c.message) want.push_back(c.message);
    EXPECT_EQ(sink.Messages(), want);
    EXPECT_EQ(net->c.error != 0, c.message != nullptr);
  }
}

TEST_F(Scanner, IntegerFieldsAndTheirLimits) {
  struct Case {
    const char* line;
    int lo, hi;
    int value;
    const char* message;
  } cases[] = {
      {"X 5,", 0, 9, 5, nullptr},
      {"X 12,", 0, 9, 12, "!! CHYBA: HODNOTA PARAMETRU I     12    MIMO MEZE      0      9"},
      {"X -1,", 0, 9, -1, "!! CHYBA: HODNOTA PARAMETRU I     -1    MIMO MEZE      0      9"},
      // Beyond its 16 bits: the field and the limits of its storage named.
      {"X 99999,", 0, 0, 0,
       "!! CHYBA: CHYBA V ZADANI PARAMETRU : I = 99999 MIMO ROZSAH -32768..32767"},
      {"X -40000,", -10000, 10000, 0,
       "!! CHYBA: CHYBA V ZADANI PARAMETRU : I = -40000 MIMO ROZSAH -32768..32767"},
      {"X 500,", 0, 0, 500, nullptr},                                   // no range test
      {"X 500,", 5, 5, 500, nullptr},
      {"X 1.0,", 0, 9, 0, "!! CHYBA: CHYBA V ZADANI PARAMETRU : I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    sink.screen.clear();
    net->c.error = 0;
    TextLine line(c.line);
    ReadLog log(*net);
    FieldScanner s(log, line);
    EXPECT_EQ(s.Integer("I", c.lo, c.hi), c.value);
    std::vector<std::string> want;
    if (c.message) want.push_back(c.message);
    EXPECT_EQ(sink.Messages(), want);
    EXPECT_EQ(net->c.error != 0, c.message && c.message[0] == '!');
  }
}

TEST_F(Scanner, ValuesThatDoNotFitTheirStorageAreNotNumbers) {
  TextLine line("X 40000.5,300,1e30");
  ReadLog log(*net);
  FieldScanner s(log, line);
  EXPECT_EQ(s.RealAsInteger("IMAX", 0, 32000), 0);
  EXPECT_EQ(s.Integer8("NODB", -10, 10), 0);
  EXPECT_FLOAT_EQ(s.Real("R", 0, 0), 1e30f);
  std::vector<std::string> want = {
      "!! CHYBA: HODNOTA PARAMETRU IMAX  40000.500    MIMO MEZE      0.000  32000.000",
      "!! CHYBA: CHYBA V ZADANI PARAMETRU : IMAX = 40000 MIMO ROZSAH -32768..32767",
      "!! CHYBA: HODNOTA PARAMETRU NODB    300    MIMO MEZE    -10     10",
      "!! CHYBA: CHYBA V ZADANI PARAMETRU : NODB = 300 MIMO ROZSAH -128..127"};
  EXPECT_EQ(sink.Messages(), want);
}

// A record beyond line 2^31 of its file is named by its line, not by a
// number wrapped round to a negative one.
TEST_F(Scanner, ARecordFarDownItsFileIsNamedByItsLine) {
  for (const std::int64_t line : {std::int64_t{2147483647}, (std::int64_t{1} << 31) + 1,
                                  (std::int64_t{1} << 32) + 3}) {
    sink.screen.clear();
    ReadLog log(*net);
    log.BeginRecord("data/BIG.DAT", line, TextLine("U X,1,110"));
    log.Say(1, "ZPRAVA");
    ASSERT_FALSE(sink.screen.empty());
    EXPECT_EQ(sink.screen[0], "  BIG.DAT(" + std::to_string(line) + "): U X,1,110");
  }
}

// Names follow the same rule with nine columns: a comma in column 12 still ends the field and
// gives 13, and without one the next field starts at 3 + 9 = 12.
TEST_F(Scanner, NameFields) {
  struct Case { const char* line; const char* name; int next; } cases[] = {
      {"X ABC,DEF", "ABC", 7},
      {"X ABCDEFGHI,X", "ABCDEFGHI", 13},
      {"X ABCDEFGHIJ", "ABCDEFGHI", 12},  // no comma within 10 columns
      {"X ABC      ,", "ABC", 13},
      {"X ", "", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TextLine line(c.line);
    ReadLog log(*net);
    FieldScanner s(log, line);
    EXPECT_TRUE(s.Name().equals(c.name));
    EXPECT_EQ(s.column(), c.next);
  }
}

// Columns count from 1, so two columns from 3 of "abcdef" are "cd". A line holds 300 characters:
// longer text is cut, and column 301 reads as a blank. A blank or '*' in column 1 makes a comment,
// which includes the empty line.
TEST(TextLine, CommentsColumnsAndBlanks) {
  TextLine l("V L1 ,1,2 ! rest, 9");
  l.BlankComment(4);
  EXPECT_EQ(l.trimmed(), "V L1 ,1,2");
  EXPECT_TRUE(TextLine("* x").comment());
  EXPECT_TRUE(TextLine("").comment());
  EXPECT_TRUE(TextLine(" U").comment());
  EXPECT_FALSE(TextLine("U").comment());
  EXPECT_EQ(TextLine("abc").at(301), ' ');
  EXPECT_EQ(TextLine(std::string(400, 'x')).trimmed().size(), 300u);
  EXPECT_EQ(TextLine("abcdef").columns(3, 2), "cd");
}

// Case matters: 'y' is kept but 'd' falls back to 'Y', and 'p' to 'S'. 'T' is accepted when the
// flag is true and otherwise reads as 'S'.
TEST(Letters, OutsideTheirSetsTheyReadAsDefaults) {
  EXPECT_EQ(ConnectionLetter('y'), 'y');
  EXPECT_EQ(ConnectionLetter('D'), 'D');
  EXPECT_EQ(ConnectionLetter('d'), 'Y');
  EXPECT_EQ(ConnectionLetter(' '), 'Y');
  EXPECT_EQ(RegulationLetter('P', false), 'P');
  EXPECT_EQ(RegulationLetter('p', false), 'S');
  EXPECT_EQ(RegulationLetter('T', false), 'S');
  EXPECT_EQ(RegulationLetter('T', true), 'T');
}

}  // namespace
}  // namespace sitcalc
