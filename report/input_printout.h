#pragma once
// Printouts of the data of the current variant: the input data per element
// ("DT" to the report, "DZ" to the screen) and the type tables ("DY", "DP").

#include "model/network.h"
#include "report/report_target.h"

namespace sitcalc {

// General block with counts and parameters, then nodes, lines, two-winding
// transformers by impedance data and by nameplate data, three-winding
// transformers; node totals and line lengths per type when the report is
// not the screen.
void InputPrintout(Network& net, ReportTarget& out);

// Line types, impedance-data and nameplate two-winding types, three-winding
// types. On the screen the window pages by itself every window_rows lines
// (0: no paging).
void TypeTablePrintout(const Network& net, ReportTarget& out, int window_rows);

}  // namespace sitcalc
