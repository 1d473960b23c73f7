#pragma once
// The large MATPOWER cases of testdata/large, as the benchmarks read them.

#include <string>

#include "calc/compute.h"
#include "model/network.h"

namespace sitcalc::bench {

// Reads testdata/large/CASE.DAT into net (the cases refer to no type);
// false when it does not read.
bool ReadLargeCase(Network& net, const std::string& name);

// The same, then computed as the program computes it, in lf; false when
// it does not read or compute.
bool ReadComputedLargeCase(Network& net, LoadFlowWork& lf, const std::string& name);

}  // namespace sitcalc::bench
