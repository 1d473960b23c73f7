#pragma once
// Choosing an existing element of the network for a name field: either the
// name the user typed is checked against the elements of its kind, or, when
// the field was left with F4 unchanged, the list of those elements is shown
// and the user picks one (F3 switches between the "vsechny" view, where only
// what is in service now is shown in service, and the "manualne" view, where
// elements that the connectivity check took out are shown as in service, so
// that red marks what the user switched off).
//
// Kinds: 'U' node, 'V' line, 'T' or 't' two-winding transformer, '3'
// three-winding transformer, 'D' line type, 'R' two-winding transformer type,
// 'X' three-winding transformer type.
//
// The field settings of the screen (ui/screen.h) carry the protocol: the
// exit code and the changed flag of the text field edited just before, and
// its position (field_row, field_col) where the chosen name is written back.
// The list title goes on the screen's restart row
// (ScreenState::restart_row), the list below it.

#include <cstdint>
#include <string>
#include <vector>

#include "model/network.h"
#include "ui/screen.h"

namespace sitcalc::ui {

// Results of SelectElement.
inline constexpr int kSelectAccepted = 0;  // a name that exists, a blank one, or a list choice
inline constexpr int kSelectRetry = 1;     // not found; the user wants to type it again
inline constexpr int kSelectGiveUp = 2;    // not found; the user gave up (exit code 5)

int SelectElement(Screen& screen, Network& net, char kind, const Name9& old_name, bool show,
                  Name9& name, int16_t& index, bool& in_service);

// The list of the elements of a kind alone, with the cursor on name (a
// report pager's FK4): true with name set to the element the user took;
// false with name as it was when the list was left or is empty.
bool PickFromElementList(Screen& screen, Network& net, char kind, Name9& name);

// Writes the list title on row: "VYBER EXISTUJICIHO " and the kind, for
// elements also the F3 hint with the current view word highlighted.
void SelectionTitle(Screen& screen, int row, char kind, bool manual_view);

// The names of the elements of a kind, in table order (empty for an unknown
// kind).
std::vector<std::string> ElementNames(const Network& net, char kind);

// In-service flags for the list: nodes connected (manual view: also those
// the connectivity check isolated); branches switched on (manual view: also
// those switched off together with their node); types all 1.
std::vector<uint8_t> ElementStates(const Network& net, char kind, bool manual_view);

// Whether element index of the kind is in service as the answer reports it.
bool ElementInService(const Network& net, char kind, int index);

}  // namespace sitcalc::ui
