// The steps file: what it accepts and the faults it names by line and
// column.
#include "model/profile_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace sitcalc {
namespace {

TEST(ProfileFile, FactorsLabelsAndDefaults) {
  const std::string text =
      "\xEF\xBB\xBFStep,P,q,p2,U\r\n"
      "00:00,0.8,,1.2,\r\n"
      "\r\n"
      "\"noon, peak\",1.5,1.4,,1.02\r\n"
      "\"say \"\"evening\"\"\nlate\",,,0,0.98";
  LoadProfile profile;
  ProfileFault fault;
  ASSERT_TRUE(ParseProfile(text, profile, fault)) << fault.what;
  ASSERT_EQ(profile.size(), 3u);
  EXPECT_EQ(profile.labels[0], "00:00");
  EXPECT_EQ(profile.labels[1], "noon, peak");
  EXPECT_EQ(profile.labels[2], "say \"evening\" late");  // the line break a blank
  const StepFactors& a = profile.steps[0];
  EXPECT_FLOAT_EQ(a.p, 0.8f);
  EXPECT_FLOAT_EQ(a.AllQ(), 0.8f);  // empty: follows p
  EXPECT_FLOAT_EQ(a.u, 1.0f);
  EXPECT_FLOAT_EQ(a.PowerP(2), 1.2f);
  EXPECT_FLOAT_EQ(a.PowerQ(2), 1.2f);  // no q2 column, q empty: follows p2
  EXPECT_FLOAT_EQ(a.PowerP(1), 0.8f);
  const StepFactors& b = profile.steps[1];
  EXPECT_FLOAT_EQ(b.PowerP(2), 1.5f);  // empty p2: p in force
  EXPECT_FALSE(b.HasAreaFactors());
  EXPECT_FLOAT_EQ(b.u, 1.02f);
  EXPECT_FLOAT_EQ(profile.steps[2].PowerP(2), 0.0f);
  EXPECT_FLOAT_EQ(profile.steps[2].p, 1.0f);
  EXPECT_EQ(profile.area_line[1], 2);
  EXPECT_EQ(profile.area_column[1], 4);
}

// The reactive factor not given follows the active one in force, as the
// corrections' "P" presets Q to P; one given for all areas holds where an
// area has no reactive factor of its own.
TEST(ProfileFile, AReactiveFactorNotGivenFollowsTheActiveOne) {
  struct Case {
    const char* text;
    float all_q, area1_q, area2_q;
  } cases[] = {
      {"step,p\n1,0.8\n", 0.8f, 0.8f, 0.8f},
      {"step,p,q\n1,0.8,\n", 0.8f, 0.8f, 0.8f},
      {"step,p,q\n1,0.8,0.6\n", 0.6f, 0.6f, 0.6f},
      {"step,p,p2\n1,0.8,1.5\n", 0.8f, 0.8f, 1.5f},
      {"step,p,q,p2\n1,0.8,0.6,1.5\n", 0.6f, 0.6f, 0.6f},
      {"step,p,p2,q2\n1,0.8,1.5,1.1\n", 0.8f, 0.8f, 1.1f},
      {"step,u\n1,1.02\n", 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadProfile profile;
    ProfileFault fault;
    ASSERT_TRUE(ParseProfile(c.text, profile, fault)) << fault.what;
    const StepFactors& f = profile.steps[0];
    EXPECT_FLOAT_EQ(f.AllQ(), c.all_q);
    EXPECT_FLOAT_EQ(f.PowerQ(1), c.area1_q);
    EXPECT_FLOAT_EQ(f.PowerQ(2), c.area2_q);
  }
}

TEST(ProfileFile, FaultsNameLineAndColumn) {
  struct Case {
    const char* what;
    const char* text;
    int line, column;
    const char* message;
  } cases[] = {
      {"empty file", "", 1, 0, "no header row (step,p,q,...)"},
      {"header only", "step,p\n", 2, 0, "no steps after the header"},
      {"first column", "time,p\n1,1\n", 1, 1, "the first column of the header must be step"},
      {"unknown column", "step,p,x\n1,1,1\n", 1, 3,
       "unknown column \"x\" (step, p, q, p1..p35, q1..q35, u)"},
      {"area 0", "step,p0\n1,1\n", 1, 2, "unknown column \"p0\" (step, p, q, p1..p35, q1..q35, u)"},
      {"area 36", "step,q36\n1,1\n", 1, 2, "unknown column \"q36\" (step, p, q, p1..p35, q1..q35, u)"},
      {"area 07", "step,p07\n1,1\n", 1, 2, "unknown column \"p07\" (step, p, q, p1..p35, q1..q35, u)"},
      {"twice", "step,p,P\n1,1,1\n", 1, 3, "column p given twice"},
      {"not a number", "step,p,q\n1,1,1\n2,1,abc\n", 3, 3, "q: \"abc\" is not a number"},
      {"comma decimal", "step,p\n1,\"0,9\"\n", 2, 2, "p: \"0,9\" is not a number"},
      {"no number", "step,u\n1,nan\n", 2, 2, "u: \"nan\" is not a number"},
      {"power above", "step,p\n1,10.5\n", 2, 2, "p: factor 10.5 outside 0 to 10"},
      {"power below", "step,q3\n1,-0.1\n", 2, 2, "q3: factor -0.1 outside 0 to 10"},
      {"voltage", "step,u\n1,1.6\n", 2, 2, "u: factor 1.6 outside 0.5 to 1.5"},
      {"too few", "step,p,q\n1,1,1\n2,1\n", 3, 3, "2 fields where the header has 3"},
      {"too many", "step,p\n1,1,1\n", 2, 3, "3 fields where the header has 2"},
      {"open quote", "step,p\n1,1\n\"a\n,1\n", 3, 1, "a quoted field is not closed"},
      {"stray quote", "step,p\n1,1\"\n", 2, 2, "a quote inside a field that does not begin with one"},
      {"after quote", "step,p\n\"a\"b,1\n", 2, 1, "text after the closing quote of a field"},
      {"after a quoted line break", "step,p\n\"a\nb\",x\n", 3, 2, "p: \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadProfile profile;
    ProfileFault fault;
    EXPECT_FALSE(ParseProfile(c.text, profile, fault));
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_EQ(fault.what, c.message);
    EXPECT_EQ(profile.size(), 0u);
  }
}

// Labels and the texts quoted in a fault are shown and printed: no control
// character of the file (an escape sequence, a tab, a line break) is left
// in them.
TEST(ProfileFile, LabelsAndQuotedTextsHoldNoControlCharacters) {
  LoadProfile profile;
  ProfileFault fault;
  ASSERT_TRUE(ParseProfile("step,p\n"
                           "\"\x1b]0;title\x07\",1\n"
                           "\x1b[2J\x1b[H12:00,1\n"
                           "\"a\tb\r\nc\x7f\",1\n",
                           profile, fault))
      << fault.what;
  ASSERT_EQ(profile.size(), 3u);
  EXPECT_EQ(profile.labels[0], " ]0;title ");
  EXPECT_EQ(profile.labels[1], " [2J [H12:00");
  EXPECT_EQ(profile.labels[2], "a b  c ");
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"step,p\x1b[2J\n1,1\n", "unknown column \"p [2J\" (step, p, q, p1..p35, q1..q35, u)"},
      {"step,p\n1,\"\x1b]0;x\x07\"\n", "p: \" ]0;x \" is not a number"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseProfile(c.text, profile, fault));
    EXPECT_EQ(fault.what, c.message);
  }
}

// A steps file may have more lines than 2^31 (a fault after that many
// blank lines, a generated series): the message names the line itself.
TEST(ProfileFile, AFaultFarDownTheFileNamesItsLine) {
  for (const std::int64_t line : {std::int64_t{2147483647}, (std::int64_t{1} << 31) + 1,
                                  (std::int64_t{1} << 32) + 3}) {
    ProfileFault fault;
    fault.line = line;
    fault.column = 2;
    fault.what = "p: \"x\" is not a number";
    EXPECT_EQ(DescribeProfileFault("YEAR.csv", fault),
              "YEAR.csv:" + std::to_string(line) + ":2: p: \"x\" is not a number");
  }
}

TEST(ProfileFile, AreaFactorsMustBeAreasOfTheNetwork) {
  LoadProfile profile;
  ProfileFault fault;
  ASSERT_TRUE(ParseProfile("step,p,p3,q2\n1,1,,\n2,1,,0.5\n3,1,0.9,\n", profile, fault));
  EXPECT_TRUE(CheckProfileAreas(profile, 3, fault));
  EXPECT_FALSE(CheckProfileAreas(profile, 2, fault));
  EXPECT_EQ(DescribeProfileFault("DEN.csv", fault), "DEN.csv:4:3: area 3: the network has 2 area(s)");
  EXPECT_FALSE(CheckProfileAreas(profile, 0, fault));
  EXPECT_EQ(DescribeProfileFault("DEN.csv", fault), "DEN.csv:3:4: area 2: the network has no areas");
  // A column of an area the network lacks, with no factor in it, is harmless.
  ASSERT_TRUE(ParseProfile("step,p,p7\n1,1.1,\n", profile, fault));
  EXPECT_TRUE(CheckProfileAreas(profile, 1, fault));
  // Areas beyond nine have their columns too, up to the 35 a network takes.
  ASSERT_TRUE(ParseProfile("step,p12,q35\n1,0.8,0.7\n", profile, fault)) << fault.what;
  EXPECT_FLOAT_EQ(profile.steps[0].PowerP(12), 0.8f);
  EXPECT_FLOAT_EQ(profile.steps[0].PowerQ(35), 0.7f);
  EXPECT_TRUE(CheckProfileAreas(profile, 35, fault));
  EXPECT_FALSE(CheckProfileAreas(profile, 12, fault));
  EXPECT_EQ(DescribeProfileFault("DEN.csv", fault), "DEN.csv:2:3: area 35: the network has 12 area(s)");
}

}  // namespace
}  // namespace sitcalc
