#pragma once
// Power exchange between areas from the converged voltages: per area, the
// power its tie branches carry out of it, each terminal less its share of
// what the branch consumes (a half, a third for a three-winding
// transformer), line charging left out. Then for every area generation =
// load + losses + exchange.

#include "calc/admittance.h"
#include "calc/pi_branch.h"

namespace sitcalc {

// Sets exchange_p / exchange_q of every area (all 0 with a single area)
// from the branches of net.matrix (kept, or collected again into kept when
// the matrix is not the one they gave) and the rectangular node voltages
// e + jf (index node - 1) of the state the load flow ended in.
void ComputeAreaExchange(Network& net, AssembledBranches& kept, const double* e, const double* f);

// The same from a given branch list and the nodes' U and angle (for tests).
void AccumulateAreaExchange(Network& net, const PiBranch* branches, int count);

}  // namespace sitcalc
