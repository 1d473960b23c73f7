/*
 * Turns the bytes a terminal sends into key and mouse events. Next works on the front of buf_:
 * DecodeOne looks at the first byte and handles it as a plain character or control key, or passes
 * it to the escape or UTF-8 decoder. Each step yields an event, drops bytes that mean nothing
 * here, or reports that more bytes are needed and leaves the buffer as it is. The timed_out flag
 * settles that last case: the caller has waited long enough, so a partial sequence is resolved or
 * dropped.
 */
#include "ui/term/key_decoder.h"

#include <cstdlib>

#include "ui/term/cp437.h"

namespace sitcalc::term {

namespace {

// Bounds the scan for a final byte, so a long run of parameter bytes cannot keep the decoder
// waiting.
constexpr std::size_t kMaxSequence = 40;

Event KeyEvent(Key k) {
  Event e;
  e.type = Event::kKey;
  e.key = k;
  return e;
}

// Modifier bits of the xterm parameter m: m - 1 = shift 1 + alt 2 + ctrl 4.
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
Mods ModsOf(int m) {
  Mods r;
  // For m = 6, m - 1 is 5 = 1 + 4: shift and ctrl. Values 0 and 1 mean no modifier.
  if (m >= 2) {
    r.shift = (m - 1) & 1;
    r.alt = (m - 1) & 2;
    r.ctrl = (m - 1) & 4;
  }
  return r;
}

// Cursor-block keys: plain, Ctrl and Alt scan codes.
struct CursorKey {
  uint8_t plain, ctrl, alt;
};
constexpr CursorKey kUpK{72, 141, 152}, kDownK{80, 145, 160}, kLeftK{75, 115, 155},
    kRightK{77, 116, 157}, kHomeK{71, 119, 151}, kEndK{79, 117, 159}, kPgUpK{73, 132, 153},
    kPgDnK{81, 118, 161}, kInsK{82, 146, 162}, kDelK{83, 147, 163};

Key Cursor(CursorKey k, Mods m) {
  // Ctrl wins over Alt when both are held. Shift has no code of its own here, so Shift+Up gives
  // the plain 72.
  return Key{0, m.ctrl ? k.ctrl : m.alt ? k.alt : k.plain};
}

// F1..F12 with modifiers.
Key Function(int n, Mods m) {
  if (n >= 1 && n <= 10) {
    // Each modifier has its own block of ten codes: Ctrl+F3 is 94 + 2 = 96. Ctrl is tested first,
    // then Alt, then Shift.
    int base = m.ctrl ? 94 : m.alt ? 104 : m.shift ? 84 : 59;
    return Key{0, static_cast<uint8_t>(base + n - 1)};
  }
  if (n == 11 || n == 12) {
    // F11 and F12 lie outside those blocks and come in pairs: Alt+F12 is 139 + 1 = 140.
    int base = m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : 133;
    return Key{0, static_cast<uint8_t>(base + n - 11)};
  }
  return keys::kNone;
}

// Letter finals of CSI and SS3 sequences: A-D cursor, H/F home/end, P-S F1-F4.
Key LetterFinal(char f, Mods m) {
  switch (f) {
    case 'A': return Cursor(kUpK, m);
    case 'B': return Cursor(kDownK, m);
    case 'C': return Cursor(kRightK, m);
    case 'D': return Cursor(kLeftK, m);
    case 'H': return Cursor(kHomeK, m);
    case 'F': return Cursor(kEndK, m);
    case 'P': return Function(1, m);
    case 'Q': return Function(2, m);
    case 'R': return Function(3, m);
    case 'S': return Function(4, m);
    default: return keys::kNone;
  }
}

// CSI n ~ keys.
Key TildeKey(int n, Mods m) {
  switch (n) {
    case 1: case 7: return Cursor(kHomeK, m);
    case 2: return Cursor(kInsK, m);
    case 3: return Cursor(kDelK, m);
    case 4: case 8: return Cursor(kEndK, m);
    case 5: return Cursor(kPgUpK, m);
    case 6: return Cursor(kPgDnK, m);
    // The numbering has gaps at 16 and 22, hence the three offsets: 15 is F5, 17 is F6, 21 is F10
    // and 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return Function(n - 10, m);
    case 17: case 18: case 19: case 20: case 21: return Function(n - 11, m);
    case 23: case 24: return Function(n - 12, m);
    default: return keys::kNone;
  }
}

// Alt added to a key that came without it.
Key WithAlt(Key k) {
  // Finds the plain key in the tables and builds its Alt form. Cursor keys need ch 0 to match, so
  // a character key with an equal scan code is not mistaken for one. A key in neither table, such
  // as Enter, is returned unchanged.
  if (k == keys::kNone) return k;
  Mods m;
  m.alt = true;
  const CursorKey all[] = {kUpK, kDownK, kLeftK, kRightK, kHomeK, kEndK, kPgUpK, kPgDnK, kInsK, kDelK};
  for (const CursorKey& c : all)
    if (k.ch == 0 && k.scan == c.plain) return Cursor(c, m);
  for (int n = 1; n <= 12; ++n)
    if (k == Function(n, Mods{})) return Function(n, m);
  return k;
}

// Splits "12;5" into numbers; missing ones are 0.
int Params(std::string_view p, int* out, int max) {
  int n = 0;
  int v = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      // Digits are ignored once v reaches 100000, which keeps a long number from overflowing int.
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      if (n < max) out[n++] = v;
      v = 0;
      any = true;
    }
  }
  // Stores the number after the last separator: ";5" gives 0 and 5, "1;" gives 1 and 0, and an
  // empty string gives no numbers. Numbers beyond max are lost.
  if (any && n < max) out[n++] = v;
  return n;
}

MouseEvent::Action PressOrRelease(bool press) { return press ? MouseEvent::kPress : MouseEvent::kRelease; }

// xterm button number -> PC button number.
int PcButton(int b) { return b == 0 ? kLeftButton : b == 1 ? kMiddleButton : kRightButton; }

}  // namespace

// A dropped result loops on to the bytes behind it. This ends only because each path that returns
// kDropped has removed at least one byte; a new path must do the same.
bool KeyDecoder::Next(Event* e, bool timed_out) {
  while (!buf_.empty()) {
    Result r = DecodeOne(e, timed_out);
    if (r == Result::kEvent) return true;
    if (r == Result::kIncomplete) return false;
  }
  return false;
}

Key KeyDecoder::ControlKey(unsigned char b) const {
  // Tested before the switch, so whichever of DEL and BS is the erase character becomes Backspace
  // and the other falls to Ctrl+Backspace.
  if (b == static_cast<unsigned char>(erase_)) return keys::kBackspace;
  switch (b) {
    case 0x0D: return keys::kEnter;
    case 0x09: return keys::kTab;
    case 0x1B: return keys::kEsc;
    case 0x7F: case 0x08: return keys::kCtrlBackspace;  // the other of DEL / BS
    case 0x00: return Key{0, 3};                        // Ctrl+Space / Ctrl+2
    case 0x1C: return Key{28, 43};
    case 0x1D: return Key{29, 27};
    case 0x1E: return Key{30, 7};
    case 0x1F: return Key{31, 12};
    default: break;
  }
  // Byte 3 gives 'A' + 2, so Ctrl+C. Tab, Enter and BS are also in this range but were taken
  // above.
  if (b >= 1 && b <= 26) return CtrlKey(static_cast<char>('A' + b - 1));
  return keys::kNone;
}

KeyDecoder::Result KeyDecoder::DecodeOne(Event* e, bool timed_out) {
  unsigned char b = static_cast<unsigned char>(buf_[0]);
  if (b == 0x1B) return DecodeEscape(e, timed_out);
  if (b >= 0x80) return DecodeUtf8(e, timed_out);
  buf_.erase(0, 1);
  if (b >= 32 && b < 127) {
    *e = KeyEvent(CharKey(static_cast<char>(b)));
    return Result::kEvent;
  }
  *e = KeyEvent(ControlKey(b));
  return Result::kEvent;
}

KeyDecoder::Result KeyDecoder::DecodeEscape(Event* e, bool timed_out) {
  if (buf_.size() < 2) {
    // A lone ESC may be the Esc key or the start of a sequence; only the timeout tells them apart.
    if (!timed_out) return Result::kIncomplete;
    buf_.erase(0, 1);
    *e = KeyEvent(keys::kEsc);
    return Result::kEvent;
  }
  unsigned char c = static_cast<unsigned char>(buf_[1]);
  if (c == '[') return DecodeCsi(2, false, e, timed_out);
  if (c == 'O') return DecodeSs3(2, false, e, timed_out);
  if (c == 0x1B) {
    // ESC ESC [ ... : Alt with a sequence (rxvt); otherwise the first is Esc.
    if (buf_.size() < 3) {
      if (!timed_out) return Result::kIncomplete;
    } else if (buf_[2] == '[') {
      return DecodeCsi(3, true, e, timed_out);
    } else if (buf_[2] == 'O') {
      return DecodeSs3(3, true, e, timed_out);
    }
    // Only the first ESC is removed. The second stays as the start of whatever follows, so ESC ESC
    // x gives Esc and then Alt+x.
    buf_.erase(0, 1);
    *e = KeyEvent(keys::kEsc);
    return Result::kEvent;
  }
  buf_.erase(0, 2);
  Key k = keys::kNone;
  if (c >= 33 && c < 127) {
    k = AltKey(static_cast<char>(c));
    // When AltKey knows no code, the key is reported by its scan code with character 0. A scan
    // code of 0 means there is no such key, and it is dropped below.
    if (k == keys::kNone) k = Key{0, ScanOf(static_cast<char>(c))};
  } else if (c == static_cast<unsigned char>(erase_) || c == 0x7F || c == 0x08) {
    k = Key{0, 14};  // Alt+Backspace
  } else if (c == 0x0D) {
    k = Key{0, 28};  // Alt+Enter
  }
  if (k == keys::kNone || k.scan == 0) return Result::kDropped;
  *e = KeyEvent(k);
  return Result::kEvent;
}

// start is the index just after the introducer: 2 for ESC O, 3 when another ESC stands before it.
// These sequences carry no modifiers, so Alt can come only from that extra ESC.
KeyDecoder::Result KeyDecoder::DecodeSs3(std::size_t start, bool alt, Event* e, bool timed_out) {
  if (buf_.size() <= start) {
    if (!timed_out) return Result::kIncomplete;
    buf_.erase(0, start);  // ESC O cut short: drop it
    return Result::kDropped;
  }
  char f = buf_[start];
  buf_.erase(0, start + 1);
  Key k = f == 'M' ? keys::kEnter : LetterFinal(f, Mods{});
  if (k == keys::kNone) return Result::kDropped;
  *e = KeyEvent(alt ? WithAlt(k) : k);
  return Result::kEvent;
}

KeyDecoder::Result KeyDecoder::DecodeCsi(std::size_t start, bool alt, Event* e, bool timed_out) {
  // Linux console F1-F5: ESC [ [ A..E
  if (buf_.size() > start && buf_[start] == '[') {
    if (buf_.size() <= start + 1) {
      if (!timed_out) return Result::kIncomplete;
      buf_.erase(0, start + 1);
      return Result::kDropped;
    }
    char f = buf_[start + 1];
    buf_.erase(0, start + 2);
    if (f < 'A' || f > 'E') return Result::kDropped;
    // The letters count from A, so 'C' is F3.
    Key k = Function(f - 'A' + 1, Mods{});
    *e = KeyEvent(alt ? WithAlt(k) : k);
    return Result::kEvent;
  }
  // parameters 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E
  std::size_t i = start;
  while (i < buf_.size()) {
    unsigned char b = static_cast<unsigned char>(buf_[i]);
    if (b >= 0x40 && b <= 0x7E) break;
    // With ESC [ 1 ESC the first three bytes go and the second ESC starts a new sequence.
    if (b < 0x20 || b > 0x3F || i - start > kMaxSequence) {
      buf_.erase(0, i);  // malformed: drop what was read, go on with this byte
      return Result::kDropped;
    }
    ++i;
  }
  if (i >= buf_.size()) {
    if (!timed_out) return Result::kIncomplete;
    // The scan reached the end of the buffer without a final byte, so everything in it belongs to
    // the unfinished sequence.
    buf_.clear();
    return Result::kDropped;
  }
  const char final = buf_[i];
  // A copy, because the bytes are erased from buf_ before the parameters are read.
  const std::string params = buf_.substr(start, i - start);
  std::size_t used = i + 1;

  // X10 mouse: ESC [ M b x y (three bytes offset by 32)
  if (final == 'M' && params.empty()) {
    // The coordinates come after the final byte, so this check must run before anything is erased;
    // otherwise the next call could not start again from the ESC.
    if (buf_.size() < used + 3) {
      if (!timed_out) return Result::kIncomplete;
      buf_.clear();
      return Result::kDropped;
    }
    int b = static_cast<unsigned char>(buf_[used]) - 32;
    // Positions are sent from 1 with 32 added, so subtracting 33 makes them count from 0: byte 33
    // is column 0.
    int x = static_cast<unsigned char>(buf_[used + 1]) - 33;
    int y = static_cast<unsigned char>(buf_[used + 2]) - 33;
    buf_.erase(0, used + 3);
    e->type = Event::kMouse;
    e->mouse.row = y < 0 ? 0 : y;
    e->mouse.col = x < 0 ? 0 : x;
    // The wheel bit is tested before the motion bit, and both before the low two bits, which name
    // a button only in what remains.
    if (b & 64) {
      e->mouse.action = (b & 1) ? MouseEvent::kWheelDown : MouseEvent::kWheelUp;
    } else if (b & 32) {
      e->mouse.action = MouseEvent::kMove;
    } else if ((b & 3) == 3) {
      e->mouse.action = MouseEvent::kRelease;
      // This form does not say which button was released, so the last one pressed is reported.
      e->mouse.button = x10_button_;
    } else {
      e->mouse.action = MouseEvent::kPress;
      e->mouse.button = x10_button_ = PcButton(b & 3);
    }
    return Result::kEvent;
  }
  buf_.erase(0, used);

  // SGR mouse: CSI < b ; x ; y M (press, move) or m (release)
  if (!params.empty() && params[0] == '<') {
    if (final != 'M' && final != 'm') return Result::kDropped;
    int p[3] = {0, 0, 0};
    if (Params(std::string_view(params).substr(1), p, 3) != 3) return Result::kDropped;
    e->type = Event::kMouse;
    // "<0;10;5" with final M is a left press at column 9, row 4. Fewer than three numbers were
    // dropped above.
    e->mouse.col = p[1] > 0 ? p[1] - 1 : 0;
    e->mouse.row = p[2] > 0 ? p[2] - 1 : 0;
    int b = p[0];
    if (b & 64) {
      e->mouse.action = (b & 1) ? MouseEvent::kWheelDown : MouseEvent::kWheelUp;
    } else if (b & 32) {
      e->mouse.action = MouseEvent::kMove;  // 3: no button held
      e->mouse.button = (b & 3) == 3 ? kLeftButton : PcButton(b & 3);
    } else {
      // The case of the final letter separates press from release, so the button is known in both
      // and needs no memory.
      e->mouse.action = PressOrRelease(final == 'M');
      e->mouse.button = PcButton(b & 3);
    }
    return Result::kEvent;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Result::kDropped;  // private

  int p[4] = {0, 0, 0, 0};
  int n = Params(params, p, 4);
  // "1;5" with final A has modifier 5, so Ctrl, and gives Ctrl+Up. Without a second number no
  // modifier is set. An extra leading ESC adds Alt to whatever was sent.
  Mods m = ModsOf(n >= 2 ? p[1] : 1);
  if (alt) m.alt = true;
  Key k = keys::kNone;
  if (final == '~') {
    k = TildeKey(n >= 1 ? p[0] : 0, m);
  } else if (final == 'Z') {
    k = keys::kShiftTab;
  } else {
    k = LetterFinal(final, m);
  }
  if (k == keys::kNone) return Result::kDropped;
  *e = KeyEvent(k);
  return Result::kEvent;
}

KeyDecoder::Result KeyDecoder::DecodeUtf8(Event* e, bool timed_out) {
  unsigned char b = static_cast<unsigned char>(buf_[0]);
  // The lead byte tells the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx four.
  std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0) {  // a stray continuation byte or an invalid lead
    buf_.erase(0, 1);
    return Result::kDropped;
  }
  if (buf_.size() < len) {
    if (!timed_out) return Result::kIncomplete;
    // Only the lead byte goes; continuation bytes left behind are then dropped one by one as
    // strays.
    buf_.erase(0, 1);
    return Result::kDropped;
  }
  // The mask keeps the payload bits of the lead byte, and each continuation byte adds six: C3 A9
  // gives 3 * 64 + 41 = 233, an e with acute accent.
  char32_t c = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    unsigned char cb = static_cast<unsigned char>(buf_[i]);
    if ((cb & 0xC0) != 0x80) {
      // The byte that does not fit is kept, since it may start a character or a sequence of its
      // own.
      buf_.erase(0, i);
      return Result::kDropped;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  buf_.erase(0, len);
  int code = UnicodeToCp437(c);
  // Characters outside the set are dropped. The others become keys with scan code 0, as no key
  // position is known for them.
  if (code < 0) return Result::kDropped;
  *e = KeyEvent(Key{static_cast<uint8_t>(code), 0});
  return Result::kEvent;
}

}  // namespace sitcalc::term
