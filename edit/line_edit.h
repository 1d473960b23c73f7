#pragma once
// Changing a line, or adding a new one: its type or own parameters, length,
// switching state and end nodes.
//
// The form keeps the parameters as shown. A typed line shows its type's
// per-km values times the length; changing the length scales the shown
// R, X and B in proportion (own parameters too), once per change.

#include <string>

#include "edit/element_edit.h"
#include "model/network.h"

namespace sitcalc::ui {
class Screen;
}

namespace sitcalc::edit {

inline constexpr const char* kLineStates = "15VYPNUTO;16ZAP.POC;16ZAP.KON;14ZAPNUTO";
inline constexpr const char* kEndMarks = "15VYP;14ZAP";

struct LineForm {
  Name9 name;
  int index = 0;             // line number; NVED + 1 for a new line
  bool is_new = false;
  bool reload = false;       // rebuild the parameters at the next refresh
  int16_t ITYP = 1;          // type number, 0 = own parameters
  int32_t own = 0;           // own-parameter record number, 0 = none yet
  bool own_loaded = false;   // the own record holds this line's values
  int16_t state = 4;         // position 1..4 in the state list
  float DELKA = 10.0f, prev_DELKA = 10.0f;
  float R = 0, X = 0, B = 0;
  int16_t IMAX = 0;
  float R0R1 = 0, X0X1 = 0;
  Name9 type_name;
  Name9 end_name[2];
  int32_t end_node[2] = {0, 0};
  // As loaded, to tell which request flags the store raises.
  int32_t orig_node[2] = {0, 0};
  int orig_type = 0;
  int orig_state = 0;

  int code() const { return state - 1; }
  bool end_on(int e) const { return (code() >> e) & 1; }
};

enum class BranchStart { kExisting, kNew, kFull };

// The line-count message.
std::string LineLimitMessage();

// Loads the form (kFull: 30 lines exist and the name is new).
BranchStart LoadLineForm(const Network& net, const Name9& name, LineForm& f);

// The display step: rebuild the parameters after a type change, then scale
// R, X and B by a change of the length.
void RefreshLine(const Network& net, LineForm& f);

// Type by number (0 = own parameters) or by name (blank name: own).
void SetLineType(const Network& net, LineForm& f, int ityp);
bool SetLineTypeName(const Network& net, LineForm& f, const Name9& type_name);
void SetLineLength(LineForm& f, float km);
// State by list position; an end mark sets its bit.
void SetLineState(LineForm& f, int position);
void SetLineEnd(LineForm& f, int end, bool on);

// Refusals (own-record table full, missing or equal end nodes, data without
// electrical value) and the warning about unequal nominal voltages.
Verdict CheckLine(Network& net, const LineForm& f);

// Stores the form and raises the request flags. Call after CheckLine.
void StoreLine(Network& net, LineForm& f);
void LogLine(Network& net, const LineForm& f);

// Check, store and (in correction mode) log, without questions.
bool ApplyLine(Network& net, LineForm& f, EditMode mode);

// The whole operation on the line of that name (a new one for a new name).
void ChangeLine(ui::Screen& screen, Network& net, const Name9& name, EditMode mode);

}  // namespace sitcalc::edit
