#pragma once
// Nodal admittance matrix: diagonal G, B per computational node and the
// off-diagonal series admittances in compressed rows (net.matrix). Parallel
// branches share one position pair; the matrix element is -(g + jb).

#include <cstdint>
#include <vector>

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

// The in-service branches an admittance matrix was assembled from, kept with
// the matrix they gave: what works on the same branches afterwards (the area
// exchange) takes them from here while net.matrix is that matrix.
struct AssembledBranches {
  int count = -1;  // -1: none kept
  PiBranch branch[kMaxSubBranches];
  // The matrix they gave.
  // (Sized for the classic slots, so that a network within them is kept
  // without allocating; a larger one sizes them at its first assembly.)
  std::vector<double> diag_g = std::vector<double>(kMaxCompNodes);
  std::vector<double> diag_b = std::vector<double>(kMaxCompNodes);
  std::vector<double> off_g = std::vector<double>(kMaxOffDiag);
  std::vector<double> off_b = std::vector<double>(kMaxOffDiag);
  std::vector<int32_t> adm_row = std::vector<int32_t>(kOrderSlots);
  std::vector<int32_t> adm_col = std::vector<int32_t>(kMaxOffDiag);
};

// Builds the matrix as above and keeps its branches in kept.
bool BuildAdmittanceMatrix(Network& net, AssembledBranches& kept);

// Builds the matrix from the first count branches of kept.branch, collected
// as CollectBranches collects them from the network as it is, and keeps it.
bool AssembleCollectedBranches(Network& net, AssembledBranches& kept, int count);

// The branches of net.matrix as it is now: kept when it is still the matrix
// they gave, else collected again (and kept with the matrix).
const AssembledBranches& BranchesOfMatrix(Network& net, AssembledBranches& kept);

}  // namespace sitcalc
