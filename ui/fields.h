#pragma once
// Value entry fields of the forms: a real and an integer field with limits,
// a letter field (one letter of a set), an option field (cycles through
// labelled options) and a text field.
//
// Protocol. The caller shows every value of the form first, sets the field
// settings of the screen (Screen::field(): field_row, field_col and, for
// numeric and option fields, field_width, field_decimals,
// confirm_out_of_range) and calls the field. What the screen shows at the
// field is the starting value; the field edits it in place and stores how
// it was left in field().exit_code (also the result) and whether the user
// changed it in field().changed. The caller owns the navigation: a field
// never moves to another one. A caller that only looks at exit_code simply
// ignores the result.
//
// Exit codes: 1 previous row (Up), 2 next row (Down), 3 previous field (Left
// at the start, Ctrl+Home; numeric fields also Home), 4 next field (Right
// at the end, Ctrl+End, Enter; numeric fields also End), 5 finish (Esc),
// 6 F4 (text field only), 0 none of these (an option field that changed
// its option).
//
// A field takes the keyboard at once, with the cursor on it, mouse or no
// mouse: the first printable key typed replaces the value (or name) shown;
// editing keys first keep it for editing. With the pointer shown, a real
// pointer movement before the first key puts the field into the mouse
// highlighting of its area (label_width columns in front of the field
// through its last column): a click inside goes on editing, a click
// outside ends the field as Enter (the right button as Esc), and a key
// from the keyboard goes to the field as if the pointer had not moved.

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/screen.h"

namespace sitcalc::ui {

inline constexpr int kExitNone = 0;
inline constexpr int kExitPrevRow = 1;
inline constexpr int kExitNextRow = 2;
inline constexpr int kExitPrevField = 3;
inline constexpr int kExitNextField = 4;
inline constexpr int kExitFinish = 5;
inline constexpr int kExitF4 = 6;

enum class FieldKind { kNumeric, kText, kOther };

// The exit code a key gives in a field of the kind.
int ExitCodeOf(Key k, FieldKind kind);

// Mouse highlighting of an entry field on `row`, columns left..right: the
// cells get background 5 while the pointer is inside and background 1
// when it leaves. Returns true when the field is to go on: on a click
// inside, or on a key from the keyboard, which is put back for the field
// to read (Screen::PutBackKey); false on another click (left: Enter,
// right: Esc) with that key in *key. The cells are on background 1 again.
bool HighlightField(Screen& s, int row, int left, int right, Key* key);

// A single-precision real within [lower, upper], shown with field_width and
// field_decimals; the limits themselves are within. Text that is not a
// number (blanks between its characters included) is edited again without
// a message; a value outside the limits is refused with "hodnota mimo meze
// <lower;upper>;" and "zadejte novou hodnotu" (the message goes once a
// value is taken), or, with confirm_out_of_range, taken after the answer A
// to "prevzit Ne/Ano". Esc leaves the field (exit code 5): an edited value
// that can be taken is taken; one that cannot (not a number, out of range,
// Esc at the message or question) is dropped and the value stays as it was.
int RealField(Screen& s, int label_width, float& value, float lower, float upper);

// A 16-bit integer within [lower, upper], as RealField (limits shown as I6).
int IntegerField(Screen& s, int label_width, int16_t& value, int16_t lower, int16_t upper);
int IntegerField(Screen& s, int label_width, int32_t& value, int lower, int upper);

// One letter of `letters` as the answer to `question`, at (field_row,
// field_col): question, " [", letters, "] :", a blank, the answer.
// mode 0 only draws it (exit code 0); other modes edit it: a letter of the
// set is taken and ends the field as Enter; Enter, Esc, Up, Down, Left and
// Right end it.
int LetterField(Screen& s, char& answer, int mode, std::string_view letters,
                std::string_view question);

// One of the options of `options` ("01label;02label;..."): the option shown
// at the field is found by its label; Space or Ins (or a click) selects the
// next one (wrapping), writes its label into `target` and at the field, its
// code into `code`, sets changed and ends with exit code 0. `index` is the
// option's number (1-based); it stays as passed when the screen shows no
// option's label.
int OptionField(Screen& s, int label_width, int16_t& code, std::span<char> target, int16_t& index,
                std::string_view options);

// A text of text.size() characters edited with EditText; F4 gives 6.
int TextField(Screen& s, int label_width, std::span<char> text);

}  // namespace sitcalc::ui
