/*
 * Converts between ASCII characters, PC key pairs and readable key names. One US keyboard table,
 * kRows, supplies the scan codes: ScanOf searches it by character for CharKey, CtrlKey and AltKey,
 * and AltChar searches it by scan code. A second table, kNamed, holds fixed names and is tried
 * first by both ParseKeyName and KeyName, which then work out the regular names (Ctrl+letter,
 * Alt+letter or digit, F1 to F10) by arithmetic. Both tables are constant, so the functions keep
 * no state between calls.
 */
#include "ui/term/keys.h"

#include <cstdio>
#include <cstring>

namespace sitcalc::term {

namespace {

// Unshifted and shifted characters of the US keyboard, by scan code.
struct ScanRow {
  uint8_t scan;
  const char* chars;
};
constexpr ScanRow kRows[] = {
    {2, "1!"},  {3, "2@"},  {4, "3#"},  {5, "4$"},  {6, "5%"},  {7, "6^"},
    {8, "7&"},  {9, "8*"},  {10, "9("}, {11, "0)"}, {12, "-_"}, {13, "=+"},
    {16, "qQ"}, {17, "wW"}, {18, "eE"}, {19, "rR"}, {20, "tT"}, {21, "yY"},
    {22, "uU"}, {23, "iI"}, {24, "oO"}, {25, "pP"}, {26, "[{"}, {27, "]}"},
    {30, "aA"}, {31, "sS"}, {32, "dD"}, {33, "fF"}, {34, "gG"}, {35, "hH"},
    {36, "jJ"}, {37, "kK"}, {38, "lL"}, {39, ";:"}, {40, "'\""}, {41, "`~"},
    {43, "\\|"}, {44, "zZ"}, {45, "xX"}, {46, "cC"}, {47, "vV"}, {48, "bB"},
    {49, "nN"}, {50, "mM"}, {51, ",<"}, {52, ".>"}, {53, "/?"}, {57, "  "},
};

}  // namespace

uint8_t ScanOf(char c) {
  // Just the two characters are compared, not the terminating NUL, so a zero character finds no
  // row.
  for (const ScanRow& r : kRows)
    if (r.chars[0] == c || r.chars[1] == c) return r.scan;
  return 0;
}

Key CharKey(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // These codes must be settled before the Ctrl range below: 13 also lies within 1-26 and would
  // otherwise become Ctrl+M with that letter's scan code.
  switch (u) {
    case 13: return keys::kEnter;
    case 9: return keys::kTab;
    case 27: return keys::kEsc;
    case 8: return keys::kBackspace;
    case 127: return keys::kCtrlBackspace;
    default: break;
  }
  // Code 3 becomes 'A' + 2 = 'C', and CtrlKey turns it into (3, 46).
  if (u >= 1 && u <= 26) return CtrlKey(static_cast<char>('A' + u - 1));
  return Key{u, ScanOf(c)};
}

Key CtrlKey(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return keys::kNone;
  return Key{static_cast<uint8_t>(letter - 'A' + 1), ScanOf(letter)};
}

Key AltKey(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return Key{0, ScanOf(c)};
  // The digits have scan codes of their own with Alt, not those of kRows: '7' gives 120 + 6 = 126,
  // while the plain key has 8.
  if (c >= '1' && c <= '9') return Key{0, static_cast<uint8_t>(120 + (c - '1'))};
  if (c == '0') return Key{0, 129};
  if (c == '-') return Key{0, 130};
  if (c == '=') return Key{0, 131};
  return keys::kNone;
}

char AltChar(Key k) {
  if (k.ch != 0) return 0;
  if (k.scan >= 120 && k.scan <= 128) return static_cast<char>('1' + (k.scan - 120));
  if (k.scan == 129) return '0';
  // The upper-case test keeps punctuation and digit rows out, so (0, 2) gives 0 although the row
  // of '1' has that scan code.
  for (const ScanRow& r : kRows)
    if (r.scan == k.scan && r.chars[1] >= 'A' && r.chars[1] <= 'Z') return r.chars[1];
  return 0;
}

Key FunctionKey(int n) {
  // F1 to F10 run without a gap from 59 to 68; F11 and F12 lie apart.
  if (n >= 1 && n <= 10) return Key{0, static_cast<uint8_t>(58 + n)};
  if (n == 11) return keys::kF11;
  if (n == 12) return keys::kF12;
  return keys::kNone;
}

namespace {
struct Named {
  Key key;
  const char* name;
};
constexpr Named kNamed[] = {
      {keys::kUp, "Up"},           {keys::kDown, "Down"},         {keys::kLeft, "Left"},
      {keys::kRight, "Right"},     {keys::kCtrlLeft, "Ctrl+Left"}, {keys::kCtrlRight, "Ctrl+Right"},
      {keys::kCtrlUp, "Ctrl+Up"},  {keys::kCtrlDown, "Ctrl+Down"}, {keys::kHome, "Home"},
      {keys::kEnd, "End"},         {keys::kCtrlHome, "Ctrl+Home"}, {keys::kCtrlEnd, "Ctrl+End"},
      {keys::kDel, "Del"},         {keys::kIns, "Ins"},           {keys::kPgUp, "PgUp"},
      {keys::kPgDn, "PgDn"},       {keys::kShiftTab, "Shift+Tab"}, {keys::kEnter, "Enter"},
      {keys::kEsc, "Esc"},         {keys::kTab, "Tab"},           {keys::kBackspace, "Backspace"},
      {keys::kCtrlBackspace, "Ctrl+Backspace"}, {keys::kNone, "None"},
      {keys::kCtrlPgUp, "Ctrl+PgUp"}, {keys::kCtrlPgDn, "Ctrl+PgDn"},
      {keys::kAltUp, "Alt+Up"}, {keys::kAltDown, "Alt+Down"}, {keys::kAltLeft, "Alt+Left"},
      {keys::kAltRight, "Alt+Right"}, {keys::kAltHome, "Alt+Home"}, {keys::kAltEnd, "Alt+End"},
      {keys::kCtrlDel, "Ctrl+Del"}, {keys::kCtrlIns, "Ctrl+Ins"}, {keys::kSpace, "Space"},
      {keys::kF11, "F11"}, {keys::kF12, "F12"},
};
}  // namespace

// Writes *key on success only. The name "None" succeeds through the table, so kNone can serve
// below as the mark of failure.
bool ParseKeyName(std::string_view name, Key* key) {
  for (const Named& n : kNamed)
    if (name == n.name) {
      *key = n.key;
      return true;
    }
  Key k = keys::kNone;
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+") k = CtrlKey(name[5]);
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") k = AltKey(name[4]);
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    // A character that is no digit makes n negative and a later digit can't bring it back: "Fx1"
    // gives -100, then -999, which FunctionKey rejects.
    for (char c : name.substr(1)) n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : -100;
    k = FunctionKey(n);
  }
  if (k == keys::kNone) return false;
  *key = k;
  return true;
}

// The result points either to a constant or into buf, so buf must live as long as the name is
// used.
const char* KeyName(Key k, char (&buf)[24]) {
  // Scan code 57 is passed over so that the space bar prints as ' ' in quotes like other
  // characters; "Space" can still be parsed.
  for (const Named& n : kNamed)
    if (n.key == k && n.key.scan != 57) return n.name;
  if (k.ch == 0 && k.scan >= 59 && k.scan <= 68) {
    std::snprintf(buf, sizeof buf, "F%d", k.scan - 58);
  } else if (k.ch >= 1 && k.ch <= 26) {
    std::snprintf(buf, sizeof buf, "Ctrl+%c", 'A' + k.ch - 1);
  } else if (k.ch == 0 && AltChar(k) != 0) {
    std::snprintf(buf, sizeof buf, "Alt+%c", AltChar(k));
  } else if (k.ch >= 32 && k.ch < 127) {
    std::snprintf(buf, sizeof buf, "'%c'", k.ch);
  } else {
    // This form is for display: ParseKeyName does not read it back.
    std::snprintf(buf, sizeof buf, "(%u,%u)", k.ch, k.scan);
  }
  return buf;
}

}  // namespace sitcalc::term
