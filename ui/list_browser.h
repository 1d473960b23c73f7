#pragma once
// The list browser: names shown as a grid in the report window, moved over
// with the cursor keys or the mouse, searched by typing with Alt held down,
// one name taken or several marked with Ins.
//
//   row        hint line; the grid fills the rows below it down to the last
//              row of the report window (the message line stays free)
//   names      the texts shown, all of one width (shorter ones are filled);
//              trailing blanks are shown as '_'
//   name       in: the element to start on (blank or unknown: the first);
//              out: the element under the cursor after Esc or F3
//   state      1 in service (cyan), 0 switched off or isolated (red)
//   marks      selection marks, changed by the browser
//   mode       'M' several elements may be marked, otherwise one is taken
//   mask       initial search text (optional): the cursor starts on the
//              first element that begins with it, and the text stands after
//              the search prompt until the next key; blank or no match
//              leaves the cursor where name puts it
//
// Keys: arrows, PgUp/PgDn, Home/End (first/last of the page), Ctrl+Home and
// Ctrl+End (previous/next), Ins (mark, mode 'M'), Enter (take), Esc, F3;
// Alt+letter/digit starts a search that further characters extend; Enter
// then takes (Ins marks) the element found, another key ends the search. Mouse:
// the pointer moves the cursor, a left click on an element takes it, a right
// one marks it, clicks off the grid do nothing, the wheel turns pages.

#include <cstdint>
#include <span>
#include <string>

#include "ui/screen.h"

namespace sitcalc::ui {

// Results of ListBrowser.
inline constexpr int kListTaken = 0;      // Enter: the marked elements are the answer
inline constexpr int kListNone = 1;       // Esc, or Enter in mode 'M' with nothing marked
inline constexpr int kListEmpty = 2;      // no elements
inline constexpr int kListF3 = keys::kF3.scan;  // F3: the caller switches its view

// Colour scheme of a cell (the schemes of ui/screen.h).
int CellScheme(bool in_service, bool marked, bool under_cursor, bool multi);
// The attribute of a cell: its scheme's colours, or on a monochrome display
// reverse for the cursor (bright on a marked element), bold underline for a
// mark, dim for an element out of service.
uint8_t CellAttr(const Screen& screen, bool in_service, bool marked, bool under_cursor, bool multi);

int ListBrowser(Screen& screen, int row, std::span<const std::string> names, int width,
                std::string& name, std::span<const uint8_t> state, std::span<uint8_t> marks,
                char mode, std::string_view mask = {});

// Paints the cells of the elements first..last (1-based), starting at the
// first cell of the grid below row.
void PaintPage(Screen& screen, int row, std::span<const std::string> names,
               std::span<const uint8_t> state, std::span<const uint8_t> marks, int first,
               int last, int width);

// The text of a cell: the name filled to width, trailing blanks as '_'.
std::string CellText(std::string_view name, int width);

}  // namespace sitcalc::ui
