#pragma once
// The protocol of the load flow: its start and one line per iteration
// (the intermediate results go to the console: report/intermediate_table.h),
// formatted from the figures the iteration
// left in LoadFlowWork and only where they are shown: on the console when
// there is one, in the report when it is a printer or file and NTM >= 1.
// Nothing here changes the computation.

#include "calc/loadflow.h"

namespace sitcalc {

// The title (console, and report with its first-of-page character) and
// the message naming the start voltages.
void ShowLoadFlowStart(Network& net, LoadFlowConsole* console, char page_control);

// " ITER. n DPMAX= ... DQMAX= ..." of the last evaluation.
void ShowIterationLine(Network& net, const LoadFlowWork& work, LoadFlowConsole* console);

}  // namespace sitcalc
