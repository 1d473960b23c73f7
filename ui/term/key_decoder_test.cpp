// Bytes from a terminal in, PC key pairs and mouse events out.
#include "ui/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sitcalc::term {
namespace {

// Decodes everything, settling a cut sequence at the end as a timeout would.
std::vector<Event> DecodeAll(std::string_view bytes, char erase = 0x7F) {
  KeyDecoder d(erase);
  d.Feed(bytes);
  std::vector<Event> out;
  Event e;
  while (d.Next(&e)) out.push_back(e);
  while (d.Next(&e, true)) out.push_back(e);
  return out;
}

std::string Names(const std::vector<Event>& events) {
  std::string s;
  for (const Event& e : events) {
    if (!s.empty()) s += ' ';
    char buf[24];
    if (e.type == Event::kKey) {
      s += KeyName(e.key, buf);
    } else if (e.type == Event::kMouse) {
      static const char* const kAct[] = {"move", "press", "release", "wheelup", "wheeldown"};
      std::snprintf(buf, sizeof buf, "%s%d@%d,%d", kAct[e.mouse.action], e.mouse.button, e.mouse.row,
                    e.mouse.col);
      s += buf;
    }
  }
  return s;
}

struct Case {
  const char* bytes;
  const char* want;
};

TEST(KeyDecoder, EveryKeyATerminalSends) {
  const Case cases[] = {
      // characters and control bytes
      {"aZ5 ", "'a' 'Z' '5' ' '"},
      {"\r\t\x7f\x08", "Enter Tab Backspace Ctrl+Backspace"},
      {"\x03\x11\x14\x19\x01", "Ctrl+C Ctrl+Q Ctrl+T Ctrl+Y Ctrl+A"},
      {"\x1b", "Esc"},
      // cursor block, xterm normal and application modes
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "Home End Home End"},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "Home End Home End"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Ins Del PgUp PgDn"},
      // Ctrl and Alt with the cursor keys
      {"\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", "Ctrl+Up Ctrl+Down Ctrl+Left Ctrl+Right"},
      {"\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", "Ctrl+Home Ctrl+End Ctrl+PgUp Ctrl+PgDn"},
      {"\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C", "Alt+Up Alt+Down Alt+Left Alt+Right"},
      {"\x1b[1;3H\x1b[1;3F", "Alt+Home Alt+End"},
      {"\x1b\x1b[A\x1b\x1bOD", "Alt+Up Alt+Left"},  // rxvt: ESC before the sequence
      {"\x1b[1;2A", "Up"},                          // Shift is dropped
      {"\x1b[Z", "Shift+Tab"},
      // function keys: xterm, VT220, Linux console
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "F1 F2 F3 F4"},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "F1 F2 F3 F4 F5"},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "F6 F7 F8 F9 F10"},
      {"\x1b[23~\x1b[24~", "F11 F12"},
      {"\x1b[[A\x1b[[E", "F1 F5"},
      {"\x1b[1;2P\x1b[15;5~\x1b[24;3~", "(0,84) (0,98) (0,140)"},
      // Alt+letter and Alt+digit through the ESC prefix
      {"\x1b" "a\x1bZ\x1b" "1\x1b" "0", "Alt+A Alt+Z Alt+1 Alt+0"},
      {"\x1b\x7f", "(0,14)"},
      // Esc followed by a plain key typed later is two keys
      {"\x1b\x1b", "Esc Esc"},
      // unknown or private sequences disappear whole
      {"\x1b[?1;2c" "x", "'x'"},
      {"\x1b[99~\x1b[I\x1b[O" "y", "'y'"},
      {"\x1b[200~z", "'z'"},
      {"\x1bOx" "q", "'q'"},
      {"\x1b[[Z" "w", "'w'"},
      // a cut sequence is dropped, never shown as characters
      {"\x1b[1;5", ""},
      {"\x1b[", ""},
      // UTF-8: characters the PC set has, others dropped
      {"\xc3\xa9\xe2\x94\x80\xe2\x82\xac" "b", "(130,0) (196,0) 'b'"},
      {"\xff\x80" "c", "'c'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(DecodeAll(c.bytes)), c.want) << c.want;
}

TEST(KeyDecoder, TheTerminalsEraseCharacterIsBackspace) {
  EXPECT_EQ(Names(DecodeAll("\x08\x7f", 0x08)), "Backspace Ctrl+Backspace");
}

TEST(KeyDecoder, MouseReports) {
  const Case cases[] = {
      // SGR: button;col;row, M press or move, m release; rows and columns from 1
      {"\x1b[<0;10;5M\x1b[<0;10;5m", "press0@4,9 release0@4,9"},
      {"\x1b[<2;1;1M\x1b[<2;1;1m", "press1@0,0 release1@0,0"},
      {"\x1b[<1;80;25M", "press2@24,79"},
      {"\x1b[<35;12;3M\x1b[<32;13;3M", "move0@2,11 move0@2,12"},
      {"\x1b[<64;5;5M\x1b[<65;5;5M", "wheelup0@4,4 wheeldown0@4,4"},
      {"\x1b[<0;300;200M", "press0@199,299"},  // clamped later by the console
      // X10: three bytes offset by 32
      {"\x1b[M\x20\x2a\x25\x1b[M\x23\x2a\x25", "press0@4,9 release0@4,9"},
      {"\x1b[<0;5M" "k", "'k'"},  // malformed: dropped
  };
  for (const Case& c : cases) EXPECT_EQ(Names(DecodeAll(c.bytes)), c.want) << c.want;
}

TEST(KeyDecoder, ALoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  Event e;
  d.Feed("\x1b");
  EXPECT_FALSE(d.Next(&e));
  EXPECT_TRUE(d.incomplete());
  d.Feed("[");
  EXPECT_FALSE(d.Next(&e));
  d.Feed("B");
  ASSERT_TRUE(d.Next(&e));
  EXPECT_EQ(e.key, keys::kDown);
  d.Feed("\x1b");
  ASSERT_TRUE(d.Next(&e, true));
  EXPECT_EQ(e.key, keys::kEsc);
  EXPECT_FALSE(d.incomplete());
  // a UTF-8 character cut in two waits for its second byte
  d.Feed("\xc3");
  EXPECT_FALSE(d.Next(&e));
  d.Feed("\xa1");
  ASSERT_TRUE(d.Next(&e));
  EXPECT_EQ(e.key, (Key{160, 0}));
}

TEST(KeyDecoder, ArbitraryBytesNeverYieldAnythingButKeysAndMice) {
  // A crude sweep over every two-byte sequence after ESC and CSI.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; b += 7) {
      std::string s = "\x1b[";
      s += static_cast<char>(a);
      s += static_cast<char>(b);
      for (const Event& e : DecodeAll(s)) EXPECT_TRUE(e.type == Event::kKey || e.type == Event::kMouse);
    }
}

}  // namespace
}  // namespace sitcalc::term
