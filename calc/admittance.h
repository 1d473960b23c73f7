#pragma once
// Nodal admittance matrix: diagonal G, B per computational node and the
// off-diagonal series admittances in compressed rows (net.matrix). Parallel
// branches share one position pair; the matrix element is -(g + jb).

#include <cstdint>
#include <vector>

#include "calc/pi_branch.h"
#include "model/network.h"

namespace sitcalc {

// The scratch of an assembly: the branches listed by their lower node,
// which of them are parallel, the neighbours and the next free position of
// each node. Sized for the network before an assembly; once grown, an
// assembly of a network no larger allocates nothing.
struct AssemblyWork {
  AssemblyWork();
  std::vector<int> first, last;  // per node (index node)
  std::vector<int> next;         // per branch
  std::vector<char> parallel;    // per branch
  std::vector<int> neighbours, fill, met;  // per node
  void Reserve(int nodes, int branches);
};

// Builds the matrix from the given in-service branches (the matrix block
// grows for their positions). Returns false (with the message shown and
// the error flag set) when a branch does not end on nodes of the matrix or
// has no finite admittance.
bool AssembleAdmittance(Network& net, const PiBranch* branches, int count, AssemblyWork& work);

// Fills out with every in-service branch in the order lines, two-winding
// transformers, three-winding transformers (sub-branches 1, 2, 3), through
// the branch working record (out grows to the network's sub-branches).
// Returns the count.
int CollectBranches(Network& net, std::vector<PiBranch>& out);

// The in-service branches an admittance matrix was assembled from, kept with
// the matrix they gave: what works on the same branches afterwards (the area
// exchange) takes them from here while net.matrix is that matrix.
struct AssembledBranches {
  int count = -1;  // -1: none kept
  // At least the network's sub-branches (room for the classic slots from
  // the start).
  std::vector<PiBranch> branch = std::vector<PiBranch>(kMaxSubBranches);
  AssemblyWork work;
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

// Collects the in-service branches as CollectBranches does, builds the
// matrix from them and keeps them in kept.
bool BuildAdmittanceMatrix(Network& net, AssembledBranches& kept);

// Builds the matrix from the first count branches of kept.branch, collected
// as CollectBranches collects them from the network as it is, and keeps it.
bool AssembleCollectedBranches(Network& net, AssembledBranches& kept, int count);

// The branches of net.matrix as it is now: kept when it is still the matrix
// they gave, else collected again (and kept with the matrix).
const AssembledBranches& BranchesOfMatrix(Network& net, AssembledBranches& kept);

}  // namespace sitcalc
