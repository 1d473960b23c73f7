#pragma once
// The preselection form ("TN"): masks, level and area filters and limit
// bands per kind (nodes, lines, transformers), the page settings NRS and
// NZR and the switch for printing switched-off elements; then the
// selection rules (report/selection.h), the finishing choice
// "Konec_volby/Opakovani/Detailni_volba" and, on 'D', the element lists in
// which the flags are set and cleared one by one.
//
// The form occupies the report window from its top row; the lists put
// their title on the screen's restart row (ScreenState::restart_row).

#include "model/network.h"
#include "report/channel.h"
#include "ui/screen.h"

namespace sitcalc::edit {

// Runs the whole dialogue and updates net.selection, NRS, NZR and the
// channel's print_switched_off (and its page-control character, which
// follows NRS).
void PreselectionForm(ui::Screen& screen, Network& net, ReportChannel& channel);

// The 18 fields in reading order: masks 0-2, level filters 3-5, area
// filters 6-8, band minimums 9-11, band maximums 12-14, NRS 15, NZR 16,
// the switch 17.
inline constexpr int kPreselectionFields = 18;

// The field that follows field i (0-based) after the exit code of its
// editing; -1 when the form ends.
int NextPreselectionField(int i, int exit_code);

// The detailed selection alone: for nodes, lines, two- and three-winding
// transformers (kinds without elements skipped) the list in which Ins
// marks and unmarks; F3 switches between the all and the manual view.
void DetailedSelection(ui::Screen& screen, Network& net);

}  // namespace sitcalc::edit
