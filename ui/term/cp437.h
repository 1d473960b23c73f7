#pragma once
// The PC character set (code page 437) and its Unicode equivalents, for
// writing cells to a UTF-8 terminal and reading typed characters back.

#include <cstdint>
#include <string>

namespace sitcalc::term {

// The Unicode character a CP437 code shows (code 0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t code);

// Appends the UTF-8 form of a CP437 code.
void AppendCp437AsUtf8(uint8_t code, std::string& out);

// The ASCII character that stands for a CP437 code on a terminal whose
// character set is not UTF-8: lines of boxes as '-', '=', '|' and '+'
// (corners, joins, crossings), shades and blocks as '#', arrows and
// triangles as '^', 'v', '<', '>'; any other code above ASCII as '?'.
char Cp437AsAscii(uint8_t code);

// The CP437 code of a Unicode character, -1 when the set has none.
// Control characters below 32 give -1 (they are keys, not characters).
int UnicodeToCp437(char32_t c);

}  // namespace sitcalc::term
