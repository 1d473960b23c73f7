#pragma once
// The protocol of the load flow: its start, one line per iteration and the
// intermediate results (NTM >= 2), formatted from the figures the iteration
// left in LoadFlowWork and only where they are shown: on the console when
// there is one, in the report when it is a printer or file and NTM >= 1.
// Nothing here changes the computation.

#include "calc/loadflow.h"

namespace sitcalc {

// The title (console, and report with its first-of-page character) and
// the message naming the start voltages.
void ShowLoadFlowStart(Network& net, LoadFlowConsole* console, char page_control);

// The node records of the last evaluation: with NTM 2 those of the nodes
// still out of tolerance from iteration NIMN on, with 3 (and 4 + n) every
// node as a paged table.
void ShowIntermediateResults(Network& net, const LoadFlowWork& work, LoadFlowConsole& console);

// " ITER. n DPMAX= ... DQMAX= ..." of the last evaluation.
void ShowIterationLine(Network& net, const LoadFlowWork& work, LoadFlowConsole* console);

}  // namespace sitcalc
