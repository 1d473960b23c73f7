#pragma once
// Keys as the PC keyboard reports them: a pair (character code, scan code).
// Extended keys (cursor block, function keys, Alt combinations) have
// character code 0 and are told apart by the scan code; ordinary characters
// are told apart by the character code, whatever the scan code.

#include <cstdint>
#include <string_view>

namespace sitcalc::term {

struct Key {
  uint8_t ch = 0;    // character code, 0 for an extended key
  uint8_t scan = 0;  // scan code

  constexpr bool operator==(const Key&) const = default;
  constexpr bool extended() const { return ch == 0; }
  // A pointer movement reported as a key (see Screen::GetKey).
  constexpr bool none() const { return ch == 0 && scan == 0; }
};

// Compares the way the programs compare keys: extended keys by scan code,
// others by character code (scan codes of characters vary with the layout).
constexpr bool Is(Key k, Key want) {
  return want.ch == 0 ? (k.ch == 0 && k.scan == want.scan) : k.ch == want.ch;
}

namespace keys {
inline constexpr Key kNone{0, 0};
inline constexpr Key kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77};
inline constexpr Key kCtrlUp{0, 141}, kCtrlDown{0, 145};
inline constexpr Key kCtrlLeft{0, 115}, kCtrlRight{0, 116};
inline constexpr Key kHome{0, 71}, kEnd{0, 79};
inline constexpr Key kCtrlHome{0, 119}, kCtrlEnd{0, 117};
inline constexpr Key kDel{0, 83}, kIns{0, 82};
inline constexpr Key kCtrlDel{0, 147}, kCtrlIns{0, 146};
inline constexpr Key kPgUp{0, 73}, kPgDn{0, 81};
inline constexpr Key kCtrlPgUp{0, 132}, kCtrlPgDn{0, 118};
inline constexpr Key kAltUp{0, 152}, kAltDown{0, 160}, kAltLeft{0, 155}, kAltRight{0, 157};
inline constexpr Key kAltHome{0, 151}, kAltEnd{0, 159};
inline constexpr Key kAltPgUp{0, 153}, kAltPgDn{0, 161};
inline constexpr Key kAltIns{0, 162}, kAltDel{0, 163};
inline constexpr Key kShiftTab{0, 15};
inline constexpr Key kF1{0, 59}, kF2{0, 60}, kF3{0, 61}, kF4{0, 62}, kF5{0, 63};
inline constexpr Key kF6{0, 64}, kF7{0, 65}, kF8{0, 66}, kF9{0, 67}, kF10{0, 68};
inline constexpr Key kF11{0, 133}, kF12{0, 134};
inline constexpr Key kBackspace{8, 14};
inline constexpr Key kCtrlBackspace{127, 14};
inline constexpr Key kEnter{13, 28};
inline constexpr Key kTab{9, 15};
inline constexpr Key kEsc{27, 1};
inline constexpr Key kSpace{' ', 57};
inline constexpr Key kCtrlC{3, 46};
inline constexpr Key kCtrlQ{17, 16};
inline constexpr Key kCtrlT{20, 20};
inline constexpr Key kCtrlY{25, 21};
inline constexpr Key kCtrlZ{26, 44};
}  // namespace keys

// Scan code of the key that carries an ASCII character on a US keyboard
// (both cases of a letter share one), 0 when there is none.
uint8_t ScanOf(char c);

// The key for an ASCII character as the keyboard sends it: 'a' -> (97, 30),
// Ctrl+letter codes 1-26 -> (n, scan of the letter), Enter, Tab, Esc,
// Backspace by their codes.
Key CharKey(char c);

// Ctrl+letter: Ctrl('C') == (3, 46).
Key CtrlKey(char letter);

// Alt+letter or Alt+digit: (0, scan). Alt+'A' == (0, 30), Alt+'1' == (0, 120),
// Alt+'0' == (0, 129). Other characters give kNone.
Key AltKey(char c);

// The letter ('A'-'Z') or digit of an Alt+letter/digit key, 0 otherwise.
char AltChar(Key k);

// F1..F12 by number.
Key FunctionKey(int n);

// The key of a name that KeyName gives ("Up", "Ctrl+Left", "F4", "Ctrl+C",
// "Alt+X", "Alt+1", "Enter", "Esc", "Backspace" ...); false when unknown.
bool ParseKeyName(std::string_view name, Key* key);

// A short readable name for test messages and logs ("Up", "Ctrl+C", "'a'").
const char* KeyName(Key k, char (&buf)[24]);

}  // namespace sitcalc::term
