#pragma once
// The report section of a profile run, "PRUBEH ZATIZENI": one line per step
// (outcome, lowest voltage and its node, highest loading and its branch,
// losses), then per branch with a current limit its highest loading, the
// step of it and the number of steps above 100 %, and per node its lowest
// voltage and the step of it.

#include <vector>

#include "calc/flows.h"
#include "calc/profile.h"
#include "calc/profile_results.h"
#include "model/network.h"
#include "report/report_target.h"

namespace sitcalc {

void ProfileReport(const Network& net, const LoadProfile& profile,
                   const std::vector<StepSummary>& steps, const ProfileTotals& totals,
                   const FlowTable& flows, const BranchRows& rows, ReportTarget& out);

}  // namespace sitcalc
