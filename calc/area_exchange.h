#pragma once
// Power exchange between areas from the converged voltages: per area, the
// power its tie branches carry out of it, each terminal less its share of
// what the branch consumes (a half, a third for a three-winding
// transformer), line charging left out. Then for every area generation =
// load + losses + exchange.

#include "calc/pi_branch.h"

namespace sitcalc {

// Sets exchange_p / exchange_q of every area (all 0 with a single area).
void ComputeAreaExchange(Network& net);

// The same from a given branch list (for tests).
void AccumulateAreaExchange(Network& net, const PiBranch* branches, int count);

}  // namespace sitcalc
