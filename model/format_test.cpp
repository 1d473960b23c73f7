#include "model/format.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <string>
#include <vector>

namespace sitcalc {
namespace {

struct Case {
  const char* layout;
  std::vector<FmtArg> args;
  const char* want;  // lines joined with '\n'
};

TEST(Format, LayoutItems) {
  const Case cases[] = {
      {"(1X,A)", {"ABC"}, " ABC"},
      {"(A5)", {"AB"}, "   AB"},
      {"(A2)", {"ABCD"}, "AB"},
      {"(I4)", {42}, "  42"},
      {"(I4)", {-42}, " -42"},
      {"(I4)", {0}, "   0"},
      {"(I4)", {-0.4}, "   0"},
      {"(I2)", {123}, "**"},
      {"(I2.2,':',I2.2)", {7, 5}, "07:05"},
      {"(F8.3)", {3.14159}, "   3.142"},
      {"(F6.2)", {-0.004}, " -0.00"},
      {"(F4.3)", {0.5}, ".500"},
      {"(F5.3)", {-0.5}, "-.500"},
      {"(F4.1)", {123.4}, "****"},
      {"(F6.1)", {std::nan("")}, "******"},
      {"(E12.4)", {1234.6}, "  0.1235E+04"},
      {"(E10.3)", {-0.00123}, "-0.123E-02"},
      {"(E10.3)", {0.0}, " 0.000E+00"},
      {"(I3,2X,I3)", {1, 2}, "  1    2"},
      {"(T5,A,T2,A)", {"X", "Y"}, " Y  X"},
      {"(A,5X)", {"AB"}, "AB"},
      {"(3I3)", {1, 2, 3}, "  1  2  3"},
      {"(1X,62('-'))", {}, " --------------------------------------------------------------"},
      {"('A''B')", {}, "A'B"},
      {"(/,1X,A,/)", {"X"}, "\n X\n"},
      {"(1X,A,I3)", {"N"}, " N"},          // stops at the first item without a value
      {"(I3,:,' after')", {1}, "  1"},     // ':' stops before the literal
      {"(I3,' after')", {1}, "  1 after"},  // without ':' the literal is written
      {"(1X,2(A,I2))", {"a", 1, "b", 2}, " a 1b 2"},
      {"(1X,I2)", {1, 2, 3}, "  1\n  2\n  3"},            // reuse from the start
      {"('H',(I2))", {1, 2}, "H 1\n 2"},                   // reuse from the last group
      {"(I4)", {2.6}, "   3"},                             // a real in an integer field
      {"(F5.1)", {7}, "  7.0"},                            // an integer in a real field
  };
  for (const auto& c : cases) {
    FormattedLines out = Format(c.layout, c.args.data(), c.args.size());
    EXPECT_TRUE(out.ok()) << c.layout;
    EXPECT_EQ(out.joined(), c.want) << c.layout;
  }
}

// A layout parsed by the compiler formats as its text does, the malformed
// ones refused at the same item.
TEST(Format, ParsedLayoutsFormatAsTheirText) {
  struct ParsedCase {
    LayoutView layout;
    std::vector<FmtArg> args;
  };
  const ParsedCase cases[] = {
      {kLayout<"(A1,A9,1X,A9,1X,A1,1X,F6.1,I5,2F8.1,I5,A6,A4)">,
       {"-", "VEDENI", "UZEL", "A", 110.25, -3, 12.5, -0.04, 63, "  0.12", "  95"}},
      {kLayout<"(1X,A9,1X,A1,1X,F8.1,2F10.3,2F10.1,/,9X,A4,A8,F10.3,10X,3F10.1,1X,A3)">,
       {"N1", "B", 110, 1.01, -2.5, 10, 5, "....", "   1.000", 1.0, 2, 3, 4, "MAX"}},
      {kLayout<"(' IT''S',2X,'A''''B')">, {}},
      {kLayout<"(1X,2(A,I2))">, {"a", 1, "b", 2, "c", 3}},
      {kLayout<"('H',(I2))">, {1, 2, 3}},
      {kLayout<"(1X,I2)">, {1, 2, 3}},
      {kLayout<"(I3,:,' after')">, {1}},
      {kLayout<"(T5,A,T2,A,TR2,A,TL4,A)">, {"X", "Y", "Z", "W"}},
      {kLayout<"(2/,3X,E10.3,0(I2))">, {-0.00123}},
      {kLayout<"  (I2) trailing text">, {5, 6}},
      {kLayout<"I3,2X,I3">, {1, 2}},
      {kLayout<"(1X,Q)">, {1}},
      {kLayout<"(I3,Q)">, {1, 2}},
      {kLayout<"(I3,:,Q)">, {1}},
      {kLayout<"((I3)">, {1}},
      {kLayout<"(I3,'open)">, {1}},
      {kLayout<"I3,(I2">, {1, 2}},
      {kLayout<"I3,'open">, {1}},
      {kLayout<"(I)">, {1}},
      {kLayout<"(I3,2)">, {1}},
      {kLayout<"(600X,A)">, {"x"}},
      {kLayout<"">, {1}},
      {kLayout<"()">, {}},
  };
  for (const ParsedCase& c : cases) {
    const FormattedLines parsed = Format(c.layout, c.args.data(), c.args.size());
    const FormattedLines text = Format(c.layout.text, c.args.data(), c.args.size());
    EXPECT_EQ(parsed.ok(), text.ok()) << c.layout.text;
    EXPECT_EQ(parsed.joined(), text.joined()) << c.layout.text;
  }
  EXPECT_EQ(Format(kLayout<"(' IT''S',2X,'A''''B')">, {}).joined(), " IT'S  A''B");
  EXPECT_FALSE(Format(kLayout<"(I3,Q)">, {1, 2}).ok());
  EXPECT_TRUE(Format(kLayout<"(I3,:,Q)">, {1}).ok());
}

// A layout text with more items than a parse holds is refused, not overrun.
TEST(Format, OverlongLayoutTextIsRefused) {
  std::string fits = "(";
  for (int i = 0; i < kMaxLayoutItems; ++i) fits += "1X,";
  fits += ")";
  EXPECT_TRUE(Format(fits, {}).ok());
  EXPECT_FALSE(Format(fits.substr(0, fits.size() - 1) + "I1)", {1}).ok());
}

// Long lines up to the capacity of the output: each whole, in its order;
// one more does not fit and is refused.
TEST(Format, LinesFillTheOutputToItsCapacity) {
  std::vector<std::string> texts;
  for (char c = 'a'; c <= 'k'; ++c) texts.push_back(std::string(399, c) + "|");
  std::vector<FmtArg> args(texts.begin(), texts.end());
  const FormattedLines ten = Format(kLayout<"(A)">, args.data(), 10);
  EXPECT_TRUE(ten.ok());
  ASSERT_EQ(ten.count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ten.line(i), texts[static_cast<std::size_t>(i)]) << i;
  const FormattedLines eleven = Format(kLayout<"(A)">, args.data(), 11);
  EXPECT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.count(), 10);
  EXPECT_EQ(eleven.line(9), texts[9]);
}

TEST(Format, EndOfVariantBlock) {
  FormattedLines out = Format(
      "(/,/,1X,62('-'),/,' KONEC VERSE :',I3,2X,A,/,15X,A,5X,A,/,1X,62('-'))",
      {1, "ZAKLADNI STAV", "DD.MM.YYYY.", "HH:MM:SS"});
  ASSERT_EQ(out.count(), 6);
  EXPECT_EQ(out.line(0), "");
  EXPECT_EQ(out.line(3), " KONEC VERSE :  1  ZAKLADNI STAV");
  EXPECT_EQ(out.line(4), "               DD.MM.YYYY.     HH:MM:SS");
  int n = 0;
  for (std::string_view l : out) n += l.empty();
  EXPECT_EQ(n, 2);
}

TEST(Format, OverflowNeverShiftsColumns) {
  FormattedLines out = Format("(I3,F6.2,E6.2,I3)", {1234, 12345.678, 1e200, 5});
  EXPECT_EQ(out.joined(), "***************  5");
  // a three-digit exponent drops the letter, as printed reals always did
  EXPECT_EQ(Format("(E9.2)", {1e200}).joined(), " 0.10+201");
}

TEST(Format, FixedTextValues) {
  const FixedText<4> name("AB");
  EXPECT_EQ(Format("(A,'|')", {name}).joined(), "AB  |");
}

TEST(Format, MalformedLayoutsAreRefusedNotOverrun) {
  const char* bad[] = {"(1X,Q)", "('open", "((I3)", "(I)"};
  for (const char* l : bad) EXPECT_FALSE(Format(l, {1}).ok()) << l;
  EXPECT_FALSE(Format("(600X,A)", {"x"}).ok());
}

TEST(Format, SingleFields) {
  char f[8];
  FormatFixed(f, 7, 2, 12.345);
  EXPECT_EQ(std::string_view(f, 7), "  12.35");
  FormatInt(f, 3, 1000);
  EXPECT_EQ(std::string_view(f, 3), "***");
  FormatExp(f, 8, 1, 5.0);
  EXPECT_EQ(std::string_view(f, 8), " 0.5E+01");
}

// Integer fields: the sign, at least the minimum digits with leading zeros,
// right-aligned; the extremes of the type included.
TEST(Format, IntegerFieldsAsPrintfGivesThem) {
  struct Case {
    long long v;
    int min_digits;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, "                     0"},  {7, 3, "                   007"},
      {-7, 3, "                  -007"}, {-1234567, 0, "              -1234567"},
      {9223372036854775807LL, 0, "   9223372036854775807"},
      {-9223372036854775807LL - 1, 0, "  -9223372036854775808"},
  };
  for (const Case& c : cases) {
    char f[22];
    FormatInt(f, 22, c.v, c.min_digits);
    EXPECT_EQ(std::string_view(f, 22), c.want) << c.v;
  }
  char f[3];
  FormatInt(f, 3, -100);
  EXPECT_EQ(std::string_view(f, 3), "***");
}

// Exponent fields: d significant digits of the correctly rounded value, the
// exponent in two digits, in three (without the letter) beyond 99.
TEST(Format, ExponentFieldsRoundAndWidenTheExponent) {
  struct Case {
    double v;
    int d;
    const char* want;
  };
  const Case cases[] = {
      {0.99995, 4, "  0.1000E+01"}, {1.0, 4, "  0.1000E+01"},  {-2.5e-7, 3, "  -0.250E-06"},
      {1.5e200, 4, "  0.1500+201"}, {-1e-200, 2, "    -0.10-199"}, {5e-324, 3, "   0.494-323"},
  };
  for (const Case& c : cases) {
    char f[13];
    const int w = static_cast<int>(std::string_view(c.want).size());
    FormatExp(f, w, c.d, c.v);
    EXPECT_EQ(std::string_view(f, static_cast<std::size_t>(w)), c.want) << c.v;
  }
}

// A fixed field holds the correctly rounded decimal of the binary value,
// as the C library's "%.*f" prints it: halves that are exact in binary go
// to the even digit, the others by what the binary value really is.
TEST(Format, FixedFieldsRoundAsTheBinaryValueIs) {
  struct Case {
    double v;
    int d;
    const char* want;
  };
  const Case cases[] = {
      {0.125, 2, "   0.12"}, {0.375, 2, "   0.38"}, {2.5, 0, "      2"}, {3.5, 0, "      4"},
      {1.005, 2, "   1.00"}, {1.015, 2, "   1.01"}, {-0.0004, 3, " -0.000"}, {-0.0, 1, "   -0.0"},
      {9.9995, 3, "  9.999"}, {999.9995, 3, "*******"}, {0.1 + 0.2, 5, "0.30000"},
      {1e-300, 2, "   0.00"},
  };
  for (const Case& c : cases) {
    char f[8];
    FormatFixed(f, 7, c.d, c.v);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%7.*f", c.d, c.v);
    EXPECT_EQ(std::string_view(f, 7), c.want) << c.v;
    // A value too wide for the field prints as stars instead.
    if (c.want[0] != '*') {
      EXPECT_EQ(std::string_view(f, 7), printed) << c.v;
    }
  }
}

// Many values against the C library's "%.*f": exact binary halves (which
// round to even), values just beside them, negative values and zeros, large
// magnitudes, for every number of decimals up to six.
TEST(Format, FixedFieldsMatchPrintfAcrossValues) {
  std::vector<double> values = {0.0, -0.0, 1e-320, -5e-5, 0.05, 0.5, 1.5, 2.5, 99999999999999.5,
                                123456789012345.0, 1e15, -1e16 + 1};
  for (int k = -4000; k <= 4000; ++k) {
    values.push_back(k / 16.0);                    // halves of every decimal place up to four
    values.push_back(std::nextafter(k / 16.0, 1e9));
    values.push_back(std::nextafter(k / 16.0, -1e9));
    values.push_back(k * 0.001 + k * 1e-7);
    values.push_back(k * 12345.6789);
  }
  for (double v : values) {
    for (int d = 0; d <= 6; ++d) {
      char f[40];
      FormatFixed(f, 40, d, v);
      char printed[64];
      std::snprintf(printed, sizeof printed, "%40.*f", d, v);
      ASSERT_EQ(std::string_view(f, 40), printed) << v << " with " << d << " decimals";
    }
  }
}

// Fields of every width up to 20: the value as printf writes it, right-
// aligned, when it fits; a fixed field then drops the zero before the
// point; stars when it still does not fit.
TEST(Format, FixedAndIntegerFieldsOfEveryWidth) {
  const double reals[] = {0.0,    -0.0,     0.04,      -0.04,      0.5,        -0.96,      7.25,
                          -12.375, 110.04, 99999.95, -123456.789, 1234567.5, 98765432.1, -0.00005};
  const long long integers[] = {0, 7, -7, 42, -100, 12345, -9876543, 9223372036854775807LL,
                                -9223372036854775807LL - 1};
  auto fitted = [](std::string text, int w, bool fixed) {
    if (fixed && static_cast<int>(text.size()) > w) {
      if (text.rfind("0.", 0) == 0) text.erase(0, 1);
      else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    }
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
  };
  for (int w = 1; w <= 20; ++w) {
    for (int d = 0; d <= 4; ++d) {
      for (double v : reals) {
        char f[24];
        FormatFixed(f, w, d, v);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*f", d, v);
        ASSERT_EQ(std::string_view(f, static_cast<std::size_t>(w)), fitted(printed, w, true))
            << v << " in F" << w << "." << d;
      }
      for (long long v : integers) {
        char f[24];
        FormatInt(f, w, v, d);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*lld", d < 1 ? 1 : d, v);
        ASSERT_EQ(std::string_view(f, static_cast<std::size_t>(w)), fitted(printed, w, false))
            << v << " in I" << w << "." << d;
      }
    }
  }
}

// The CSV notation against the C library's "%.10g": every magnitude, values
// on and beside the halves of the tenth digit, powers of ten and the values
// just below them, zeros and negative values.
TEST(Format, TenDigitsMatchPrintf) {
  std::vector<double> values = {0.0, -0.0, 1e-320, 1e300, -1e300, 9999999999.5, 9999999999.4,
                                99999.999995, 0.000099999999995, 1e15, 123456789012345.0};
  uint64_t seed = 12345;
  for (int k = 0; k < 20000; ++k) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int e = static_cast<int>(seed >> 58) - 25;  // -25..38
    const double mantissa = static_cast<double>(seed >> 11) / 9007199254740992.0;
    const double v = (k % 2 ? -1 : 1) * (1 + 9 * mantissa) * std::pow(10.0, e);
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
  }
  for (int e = -20; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, 1e300));
    for (long long m : {1234567890LL, 1234567895LL, 9999999995LL, 1000000005LL}) {
      const double half = static_cast<double>(m) * p / 1e10;  // halves of the tenth digit
      values.push_back(half);
      values.push_back(std::nextafter(half, 0.0));
      values.push_back(std::nextafter(half, 1e300));
    }
  }
  for (int k = -2000; k <= 2000; ++k) values.push_back(k / 64.0);
  for (double v : values) {
    char f[32];
    const int n = FormatTenDigits(f, v);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.10g", v);
    ASSERT_EQ(std::string_view(f, static_cast<std::size_t>(n)), printed) << v;
  }
}

}  // namespace
}  // namespace sitcalc
