/*
 * Checks the key conversions against literal pairs and by round trips: AltKey through AltChar, and
 * KeyName through ParseKeyName. It also fixes how Is tells extended keys from characters.
 */
#include <gtest/gtest.h>

#include "ui/term/keys.h"

namespace sitcalc::term {
namespace {

TEST(Keys, CharactersCtrlAndAltKeysCarryThePcPairs) {
  struct Case {
    Key got, want;
  } cases[] = {
      {CharKey('a'), {97, 30}},     {CharKey('A'), {65, 30}},   {CharKey('1'), {'1', 2}},
      {CharKey('\r'), keys::kEnter}, {CharKey('\t'), keys::kTab}, {CharKey(27), keys::kEsc},
      {CharKey(3), keys::kCtrlC},    {CtrlKey('c'), {3, 46}},   {CtrlKey('Z'), {26, 44}},
      {CtrlKey('Q'), keys::kCtrlQ}, {CtrlKey('T'), keys::kCtrlT}, {CtrlKey('Y'), keys::kCtrlY},
      {AltKey('a'), {0, 30}},       {AltKey('1'), {0, 120}},    {AltKey('0'), {0, 129}},
      {AltKey('!'), keys::kNone},   {FunctionKey(4), keys::kF4}, {FunctionKey(12), {0, 134}},
      {CharKey(' '), keys::kSpace},
  };
  for (const Case& c : cases) {
    // Each name needs its own buffer, since KeyName may return a pointer into it and both names
    // appear in one message.
    char a[24], b[24];
    EXPECT_EQ(c.got, c.want) << KeyName(c.got, a) << " vs " << KeyName(c.want, b);
  }
}

TEST(Keys, AltCharUndoesAltKey) {
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
    EXPECT_EQ(AltChar(AltKey(c)), c) << c;
  // Up has a scan code outside the letter and digit ranges; 'a' fails earlier, on its non-zero
  // character code.
  EXPECT_EQ(AltChar(keys::kUp), 0);
  EXPECT_EQ(AltChar(CharKey('a')), 0);
}

TEST(Keys, IsComparesExtendedKeysByScanAndCharactersByCode) {
  EXPECT_TRUE(Is(Key{'y', 0}, CharKey('y')));
  EXPECT_FALSE(Is(Key{'Y', 21}, CharKey('y')));
  EXPECT_TRUE(Is(keys::kUp, keys::kUp));
  // 'H' is 72 as a character code here and the scan code is 72 too, so the zero character code of
  // Up must decide.
  EXPECT_FALSE(Is(Key{'H', 72}, keys::kUp));
}

}  // namespace
}  // namespace sitcalc::term

namespace sitcalc::term {
namespace {

TEST(Keys, NamesReadBackToTheirKeys) {
  // The list mixes table names with each computed pattern, so both halves of the parser are
  // exercised.
  const Key all[] = {keys::kUp,       keys::kCtrlRight, keys::kCtrlHome, keys::kDel,
                     keys::kShiftTab, keys::kF4,        keys::kF11,      keys::kEnter,
                     keys::kEsc,      keys::kBackspace, keys::kCtrlBackspace, CtrlKey('Q'),
                     AltKey('X'),     AltKey('7'),      keys::kAltEnd,   keys::kCtrlPgDn};
  for (Key k : all) {
    char buf[24];
    Key back;
    ASSERT_TRUE(ParseKeyName(KeyName(k, buf), &back)) << buf;
    EXPECT_EQ(back, k) << buf;
  }
  Key k;
  EXPECT_FALSE(ParseKeyName("Hyper+Q", &k));
  // "F13" passes the length and digit checks and is refused by FunctionKey.
  EXPECT_FALSE(ParseKeyName("F13", &k));
}

}  // namespace
}  // namespace sitcalc::term
