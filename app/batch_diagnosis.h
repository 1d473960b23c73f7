#pragma once
// The diagnosis of a batch computation that failed: the text to the report
// and standard error, and with --csv diagnosis.csv.

#include <string>

#include "calc/compute.h"
#include "model/network.h"

namespace sitcalc {

// Diagnoses net's failed load flow (how it ended in result, its last
// iterate in failed) when it is a failure a diagnosis looks into; with csv,
// diagnosis.csv is written there (empty: no file). False, with the reason
// on standard error, when that file cannot be written.
bool DiagnoseBatchFailure(Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                          const std::string& csv);

}  // namespace sitcalc
