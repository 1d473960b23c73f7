#pragma once
// Nodal admittance matrix: diagonal G, B per computational node and the
// off-diagonal series admittances in compressed rows (net.matrix). Parallel
// branches share one position pair; the matrix element is -(g + jb).

#include <cstdint>

#include "model/branch_record.h"
#include "model/network.h"

namespace sitcalc {

// One in-service branch or three-winding sub-branch as a pi-equivalent
// between computational nodes a and b, scaled to the power unit (kinds as
// in model/branch_record.h).
struct PiBranch {
  Name9 name;
  bool params_ok = true;
  BranchKind kind = BranchKind::Line;
  int16_t element = 0;  // line or transformer number
  int8_t sub = 0;       // three-winding sub-branch 1 (1-2), 2 (1-3), 3 (2-3)
  int16_t a = 0, b = 0;
  double g = 0, b_series = 0;  // series admittance y = g + jb
  double g1 = 0, b1 = 0;       // shunt at a
  double g2 = 0, b2 = 0;       // shunt at b
};

// The pi-equivalent of the branch in the working record.
PiBranch ToPiBranch(const BranchRecord& rec);

// Lines, two-winding transformers and three sub-branches per three-winding
// transformer.
inline constexpr int kMaxSubBranches = kMaxLines + kMaxTrafo2 + 3 * kMaxTrafo3;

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
