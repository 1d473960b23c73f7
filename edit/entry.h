#pragma once
// Typing a new network in from the keyboard. When the base-data file the
// user named does not exist and a new network is to be created, the reader
// hands over to EnterBaseData: a header form takes the names, the reference
// node and the planned numbers of elements; then nodes, lines, two- and
// three-winding transformers are entered one after another with the element
// forms of the corrections in entry mode; at the end the network is written
// as a formatted base-data file. The file is written whole at the end
// through a temporary file, so leaving the entry at any point never leaves
// a half-written file behind; a network stopped part-way is written only
// when the user says so.

#include <functional>
#include <string>
#include <string_view>

#include "model/base_data.h"
#include "model/network.h"
#include "ui/screen.h"

namespace sitcalc::edit {

// An element form in entry mode: works on the element of that name,
// creating it when there is none, and stores the values without the final
// question and without a change-log line. A form that refuses the data sets
// the warning mark (severity 2 or more).
using EntryForm = std::function<void(Network& net, ui::Screen& screen, const Name9& name)>;

struct EntryForms {
  EntryForm node, line, trafo2, trafo3;
};

// The final step: writes the network, asking for the file name. Returns
// true when a file was written.
using EntryWriter = std::function<bool(Network& net, ui::Screen& screen)>;

// Limits of the planned numbers in the header form.
inline constexpr int16_t kPlannedNodesMin = 1;

// The header form: network and version names, reference node and the
// planned numbers, until the user confirms them; then the power unit
// (JEDV) and NOBL := planned areas.
void HeaderForm(Network& net, ui::Screen& screen, PlannedCounts& planned);

// What the element loops ended with.
enum class EntryEnd { kComplete, kStopped };

// The element loops over the planned numbers, in the order nodes, lines,
// two-winding, three-winding transformers.
EntryEnd EnterElements(Network& net, ui::Screen& screen, const PlannedCounts& planned,
                       const EntryForms& forms);

// The output file is asked for (the name the user gave for the new base
// data is offered) and written whole; a failed write is reported and the
// name asked again. Esc leaves without a file; the network stays in memory.
bool WriteEnteredNetwork(Network& net, ui::Screen& screen);

// Asked when the entry was stopped ("Skoncit") before every planned
// element was entered; Enter (Ne) writes nothing.
inline constexpr const char* kWritePartialQuestion = "zapsat neuplne zadanou sit do souboru Ne/Ano";

// The name offered for a new network in the header form: the base-data
// file's name without directory and extension.
std::string NetworkNameOfFile(std::string_view path);

// The whole entry: header form (the network's name offered from its file),
// element loops, final write; a network stopped part-way is written only
// after "A" to kWritePartialQuestion.
void EnterBaseData(Network& net, ui::Screen& screen, PlannedCounts& planned,
                   const EntryForms& forms, const EntryWriter& write = WriteEnteredNetwork);

// The element forms of the corrections, in entry mode.
EntryForms CorrectionEntryForms();

// The reader's hook for a new network, drawing on screen.
NewNetworkEntry NewNetworkEntryOn(ui::Screen& screen);

}  // namespace sitcalc::edit
