#pragma once
// branches.csv of batch runs: the branch flows of the results report as a
// table for other programs.
//
//   name,kind,winding,from,to,p_from,q_from,i_from_a,p_to,q_to,i_to_a,losses,loading_pct
//
// Lines and two-winding transformers give one row (winding 0, from/to the
// stored end nodes); a three-winding transformer one row per winding 1-3
// (from = the winding's node, the power into the transformer there, the
// to-columns empty, the transformer's losses on every row). A switched-off
// branch keeps its row(s) with the flow columns empty. Powers in the
// network's unit, currents in A.

#include <string>

#include "calc/flows.h"
#include "model/network.h"

namespace sitcalc {

std::string BranchesCsv(const FlowTable& flows);

// One field in RFC 4180 form: quoted when it holds a comma, a quote or a
// line break, quotes doubled.
std::string CsvField(std::string_view text);
// The same, appended to out.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace sitcalc
