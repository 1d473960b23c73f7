#pragma once
// The files a batch run writes from the network it holds: the variant file
// (--save-variant) and the formatted data file (--write-data).

#include "app/batch_targets.h"
#include "model/network.h"

namespace sitcalc {

// Writes the files the run's outputs hold. Each replaces its target only
// when written whole; a failure is reported on standard error naming the
// file and gives kExitCannotWrite (the other file is still written).
// Returns kExitComputed when everything asked for was written.
int WriteBatchOutputs(Network& net, const RunOutputs& out);

}  // namespace sitcalc
