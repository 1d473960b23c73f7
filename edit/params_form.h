#pragma once
// The computation parameter form ("VN"): the tolerances, iteration counts,
// page settings and load exponents on rows 2 and 4, the seven questions
// below them, edited in place field by field; at the end the answers are
// turned back into the control block (NTM from the intermediate-output
// letter, with the matrix-print count asked for after 'L').

#include "model/network.h"
#include "report/channel.h"
#include "ui/screen.h"

namespace sitcalc::edit {

// Runs the form and updates the parameters of net.c; the channel's
// page-control character follows NRS afterwards. A changed power unit
// rebuilds the admittance matrix (PowerUnitChanged).
void ParameterForm(ui::Screen& screen, Network& net, ReportChannel& channel);

// The admittances are scaled to the power unit JEDV: after the unit has
// changed the matrix (and its ordering) is built anew, or requested when
// the error flag is set, and results of the old unit are no longer valid.
void PowerUnitChanged(Network& net);

// The 16 fields in form order: EDP, EDQ, EPSU, NIMN, NIMX, NRS, NZR (0-6),
// RKP, RKQ (7-8), the questions (9-15).
inline constexpr int kParameterFields = 16;

// The field that follows field i (0-based) after the exit code of its
// editing; -1 when the form ends.
int NextParameterField(int i, int exit_code);

}  // namespace sitcalc::edit
