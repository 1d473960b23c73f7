#pragma once
// Elimination ordering ("OPTEL"): minimum degree with simulated fill-in over
// the admittance structure. Writes NEQ, the elimination order (the NEQ
// pivots followed by the reference node) and the factor structure with room
// for every fill-in the elimination will create.

#include "model/network.h"

namespace sitcalc {

// Returns false (message shown, error flag set) when the factor structure
// or the lower-factor store would exceed its capacity.
bool OrderElimination(Network& net);

}  // namespace sitcalc
