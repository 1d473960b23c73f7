#pragma once
// Turns the bytes a terminal sends into PC key pairs and mouse events.
//
//   - control bytes: Enter (CR), Tab, Backspace (the terminal's erase
//     character, DEL by default; the other of DEL/BS is Ctrl+Backspace),
//     Ctrl+letters (n, scan of the letter), Esc;
//   - CSI and SS3 sequences of xterm, the Linux console, rxvt and tmux:
//     cursor keys, Home, End, PgUp, PgDn, Ins, Del, F1-F12, Shift+Tab, with
//     the xterm modifiers (Ctrl, Alt; Shift is dropped except for Tab);
//   - ESC followed by a character or a sequence: Alt with it;
//   - ESC alone: Esc, once the caller says no more bytes came in time;
//   - SGR mouse reports (CSI < b ; x ; y M/m) and the older X10 form;
//   - UTF-8 characters that the PC character set has: (code, 0);
//   - anything else (unknown sequences, characters without a PC code) is
//     dropped whole, never passed on as keys.

#include <string>
#include <string_view>

#include "ui/term/console.h"

namespace sitcalc::term {

class KeyDecoder {
 public:
  // erase: the byte the terminal sends for Backspace (termios VERASE).
  explicit KeyDecoder(char erase = 0x7F) : erase_(erase) {}

  void Feed(std::string_view bytes) { buf_.append(bytes); }

  // The next complete event (kKey or kMouse). With `timed_out` a sequence
  // that is still incomplete is settled now: a lone ESC becomes Esc, a cut
  // sequence is dropped. Returns false when nothing (more) can be decoded.
  bool Next(Event* e, bool timed_out = false);

  // Bytes are waiting that may be the start of a longer sequence.
  bool incomplete() const { return !buf_.empty(); }

  void Clear() { buf_.clear(); }

 private:
  enum class Result { kEvent, kDropped, kIncomplete };
  Result DecodeOne(Event* e, bool timed_out);
  Result DecodeEscape(Event* e, bool timed_out);
  Result DecodeCsi(std::size_t start, bool alt, Event* e, bool timed_out);
  Result DecodeSs3(std::size_t start, bool alt, Event* e, bool timed_out);
  Result DecodeUtf8(Event* e, bool timed_out);
  Key ControlKey(unsigned char b) const;

  std::string buf_;
  char erase_;
  int x10_button_ = kLeftButton;
};

}  // namespace sitcalc::term
