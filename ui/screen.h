#pragma once
// The screen toolkit every dialogue uses: a report window over all rows but
// the last, a message line on the last row, 16 colour schemes, writing and
// clearing, the key reader with mouse support, the one-letter choice prompt,
// the message line with an input field or a timed text, the message box and
// the text editors.
//
// One Screen object exists for the whole run; it wraps the Console (real
// terminal or headless) and holds the screen state, the mouse state and the
// settings of the value fields (ui/fields.h). Nothing here is global.
//
// Texts are in the PC character set; the program's own texts are plain ASCII.
//
// Ending the program from a key request: Ctrl+C at any GetKey ends the run
// through Abort(): the before-exit hook runs (close logs), the terminal is
// given back, "PROGRAM ZRUSEN OBSLUHOU" is written on the normal terminal and
// the process exits with status 130. SIGTERM/SIGHUP/SIGINT/SIGQUIT seen by a
// key request end it the same way without the message, with status
// 128 + signal. Tests replace the exit with set_exit_handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ui/term/console.h"
#include "ui/term/keys.h"

namespace sitcalc::ui {

using term::Key;
namespace keys = term::keys;

// A colour scheme: background, foreground (0-7), intensity, blink (0/1).
struct Colours {
  int8_t background = 1, foreground = 7, intensity = 0, blink = 0;
  constexpr bool operator==(const Colours&) const = default;
};

inline constexpr int kSchemes = 16;

// The schemes in force at start-up (the configuration may replace them).
inline constexpr Colours kDefaultSchemes[kSchemes] = {
    {1, 7, 0, 0}, {1, 7, 1, 0}, {7, 1, 1, 0}, {6, 7, 1, 0}, {3, 7, 1, 0}, {3, 6, 1, 0},
    {3, 7, 1, 0}, {4, 6, 1, 0}, {4, 7, 1, 0}, {3, 6, 1, 1}, {3, 7, 1, 1}, {4, 6, 1, 1},
    {4, 7, 1, 1}, {1, 2, 0, 0}, {1, 4, 0, 0}, {1, 3, 0, 0},
};
inline constexpr Colours kDefaultMessageColours{1, 7, 0, 0};

// The PC attribute of a scheme; monochrome maps the colours first: equal
// foreground and background give both 0, foreground 0 gives background 7,
// otherwise background 0 and foreground 7 (foreground 1 stays 1).
uint8_t AttributeOf(Colours c, bool monochrome);

// The looks of a monochrome display, as PC monochrome attributes (the
// terminal shows them as plain, bold, bold underlined, reverse and dim
// text). Lists and menus use them in place of their colours, which
// monochrome would otherwise all map to the same look.
namespace mono {
inline constexpr uint8_t kPlain = term::MakeAttr(0, 7, 0, 0);
inline constexpr uint8_t kBright = term::MakeAttr(0, 7, 1, 0);
inline constexpr uint8_t kMarked = term::MakeAttr(0, 1, 1, 0);  // bright underline
inline constexpr uint8_t kInverse = term::MakeAttr(7, 0, 0, 0);
inline constexpr uint8_t kInverseBright = term::MakeAttr(7, 0, 1, 0);
inline constexpr uint8_t kDim = term::MakeAttr(0, 0, 1, 0);  // bright black: dark grey
}  // namespace mono

// Screen state for the whole run.
struct ScreenState {
  int16_t screen_unit = 5;  // unit number of the screen in the report settings
  int16_t text_rows = 25, text_cols = 80;
  int16_t top_row = 0, left_col = 0;
  int16_t message_row = 24;  // also the number of rows of the report window
  int16_t right_col = 79;
  int16_t screen_width = 80;  // characters per report line on the screen
  int16_t window_row = 0, window_col = 0;
  // Row the working window starts again at after the user has read a full
  // window; list titles go there too.
  int16_t restart_row = 0;
  int16_t display_mode = 3;
  int16_t current_scheme = 1;
  bool monochrome = false;  // colours mapped for a monochrome display
  Colours scheme[kSchemes + 1] = {};  // [1..16]; [0] unused
  Colours message_scheme = kDefaultMessageColours;
};

// Mouse state. Positions in cells; the cell size converts them to pointer
// units (8 x 8 in the 80-column modes).
struct MouseState {
  bool present = false;  // a mouse is used
  bool shown = false;    // the pointer is shown (nothing is drawn for it)
  int row = 0, col = 0;
  int cell_width = 8, cell_height = 8;
  term::Rect confine;  // the cells the pointer is confined to
};

// Settings shared by the value fields (ui/fields.h).
struct FieldSettings {
  int16_t field_row = 0, field_col = 0;
  int16_t field_width = 0, field_decimals = 0;
  bool confirm_out_of_range = false;
  int16_t exit_code = 0;
  bool changed = false;
};

// How an editor ended.
struct EditResult {
  Key key;               // the key that ended the editing
  bool changed = false;  // the field was modified
};

// How an editor treats its field before the first key.
struct EditStyle {
  bool numeric = false;    // only the characters of a number are taken
  bool type_over = false;  // the first printable key replaces the whole
                           // content; editing keys first keep it
  bool yield_to_pointer = false;  // a pointer movement before the first key
                                  // ends the editing with the key (0, 0)
};

class Screen {
 public:
  explicit Screen(term::Console& console);

  term::Console& console() { return con_; }
  ScreenState& state() { return st_; }
  const ScreenState& state() const { return st_; }
  MouseState& mouse() { return mouse_; }
  FieldSettings& field() { return field_; }

  // Takes the sizes from the console (after Console::SetRows) and sets the
  // window and message row; resets the output position.
  void Layout();
  // Uses the mouse when present and wanted (mouse use of the configuration).
  void UseMouse(bool wanted);

  // ---- colours --------------------------------------------------------------
  // Selects scheme k (1-16); any other number selects the message colours.
  void SetScheme(int k);
  // Selects colours by quadruple.
  void SetColours(Colours c);
  uint8_t attr() const { return attr_; }
  void set_attr(uint8_t a) { attr_ = a; }
  uint8_t SchemeAttr(int k) const;
  // Message-line colours with the intensity given (blink as configured).
  uint8_t MessageAttr(int intensity) const;

  // ---- text and regions -------------------------------------------------------
  // The first count characters of text (all of it for count < 0) at
  // (row, col) in the current colours, cut at the right edge.
  void WriteAt(int row, int col, std::string_view text, int count = -1);
  // Selects scheme k as current_scheme, clears the report window in it and
  // puts the output position at (0, 0).
  void ClearWindow(int k);
  // Selects scheme k and clears the rectangle.
  void ClearRegion(int k, int top, int left, int bottom, int right);
  // The current colours for every cell of the rectangle, characters kept.
  void Recolour(int row1, int col1, int row2, int col2);
  // Clears the message line in the message colours.
  void ClearMessageLine(int intensity = 0);

  // ---- mouse ------------------------------------------------------------------
  void ShowPointer(bool on);
  // Shows the pointer and confines it to rows top..bottom, columns
  // left..right; when col and row are not negative puts it on that cell.
  // Without a mouse only records the pointer as hidden.
  void MouseArea(int col, int row, int right, int bottom, int left, int top);
  // Confines the pointer to the whole screen again.
  void ReleaseMouseArea();
  // Gives the pointer back a confinement kept from mouse().confine (an
  // empty one: the whole screen).
  void RestoreMouseArea(term::Rect area);

  // ---- keys -------------------------------------------------------------------
  // Waits for a key. With a mouse: releasing the left button gives Enter,
  // the right one Esc, a move to another cell (0, 0) (the new cell is in
  // mouse().row/col). Ctrl+C ends the program (see above).
  Key GetKey();
  // True when the key GetKey returned last came from a mouse button (a
  // click) rather than the keyboard.
  bool last_key_was_click() const { return last_click_; }
  // Hands a key back: the next GetKey returns it first.
  void PutBackKey(Key k) { put_back_ = k; }
  // Looks for a waiting key without waiting; false when there is none.
  // Ctrl+C ends the program here too. Mouse events are dropped.
  bool TestKey(Key* key);

  // ---- prompts on the message line ---------------------------------------------------
  // Question with answer letters: shows text (trailing blanks cut), " ? [",
  // the letters, "] :" and the current answer (the first letter, taken by
  // Enter). Returns one of the letters.
  char ChoicePrompt(std::string_view text, std::string_view answers);
  // The same question, also ended by the function key fkey: '\0' for it.
  char ChoicePrompt(std::string_view text, std::string_view answers, Key fkey);
  // mode <= 0: the text (or "POKRACUJTE <ENTER>" when it is blank or one
  // character; field then blanked) and field edited one column after it;
  // what the field proposes is typed over as a whole (EditStyle::type_over).
  // mode > 0: the text (or "PROSIM, CEKEJTE") for mode tenths of a second;
  // field is not touched and the result is empty.
  EditResult MessageLine(std::string_view text, int mode, std::span<char> field);
  // Timed message: MessageLine(text, tenths, {}).
  void TimedMessage(std::string_view text, int tenths);
  // A notice that any key ends: the text (or "PROSIM, CEKEJTE") for tenths
  // of a second, or until a key, a click or a request to end comes; that
  // input is left for the prompt that follows, so nothing typed is lost.
  void Notice(std::string_view text, int tenths);
  // The message box: text on the message line and a one-character field
  // that waits for Enter (or any other key that ends an edit); the
  // default text is " POKRACUJTE <ENTER> ". Returns the key.
  Key MessageBox(std::string_view text = " POKRACUJTE <ENTER> ");

  // ---- editors -----------------------------------------------------------------------
  // Edits field in place at (row, col); see ui/editor.cpp for the keys.
  EditResult EditText(int row, int col, std::span<char> field);
  // The same for numbers: only digits, blank, '.', '+', '-', 'E', 'e'
  // are taken, and 'E' is stored as 'e'.
  EditResult EditNumber(int row, int col, std::span<char> field);
  // Either of them in the style given.
  EditResult Edit(int row, int col, std::span<char> field, EditStyle style);

  // ---- ending the program --------------------------------------------------------------
  // Ctrl+C: before-exit hook, terminal restored, "PROGRAM ZRUSEN OBSLUHOU",
  // status 130.
  [[noreturn]] void Abort();
  // A terminating signal seen at a key request: status 128 + signal.
  [[noreturn]] void Quit(int signal);
  // Ends the program from a dialogue the same way, with its own status and
  // message (e.g. no type table can be found).
  [[noreturn]] void Stop(int status, std::string_view message) { End(status, message); }
  // Runs before the terminal is given back when the program is ended from
  // a key request (close the change log, flush the report).
  void set_before_exit(std::function<void()> f) { before_exit_ = std::move(f); }
  // Replaces the final step (restore, message, exit). The handler gets the
  // exit status and the message ("" for none) and must not return; tests
  // throw from it. The default restores the console, writes the message
  // and a newline to standard output and exits.
  void set_exit_handler(std::function<void(int, std::string_view)> f) {
    exit_handler_ = std::move(f);
  }

 private:
  // Clears the message line and writes text on it (the default for a blank
  // one: "POKRACUJTE <ENTER>" for input, else "PROSIM, CEKEJTE"); returns
  // what was shown.
  std::string_view ShowMessageText(std::string_view text, bool input);
  char Choice(std::string_view text, std::string_view answers, const Key* fkey);
  [[noreturn]] void End(int status, std::string_view message);

  term::Console& con_;
  ScreenState st_;
  MouseState mouse_;
  FieldSettings field_;
  uint8_t attr_ = 0x17;
  bool last_click_ = false;
  std::optional<Key> put_back_;
  std::function<void()> before_exit_;
  std::function<void(int, std::string_view)> exit_handler_;
};

}  // namespace sitcalc::ui
