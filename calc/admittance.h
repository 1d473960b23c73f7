#pragma once
// Nodal admittance matrix: diagonal G, B per computational node and the
// off-diagonal series admittances in compressed rows (net.matrix). Parallel
// branches share one position pair; the matrix element is -(g + jb).

#include <cstdint>

#include "calc/pi_branch.h"
#include "model/network.h"

namespace sitcalc {

// Builds the matrix from the given in-service branches. Returns false (with
// the message shown and the error flag set) when the positions exceed the
// capacity or a branch has no finite admittance.
bool AssembleAdmittance(Network& net, const PiBranch* branches, int count);

// Fills out with every in-service branch in the order lines, two-winding
// transformers, three-winding transformers (sub-branches 1, 2, 3), through
// the branch working record. Returns the count.
int CollectBranches(Network& net, PiBranch (&out)[kMaxSubBranches]);

// Walks lines, two-winding and three-winding transformers through the branch
// working record and assembles the matrix.
bool BuildAdmittanceMatrix(Network& net);

}  // namespace sitcalc
