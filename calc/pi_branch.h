#pragma once
// The pi-section between two computational nodes: one per line or
// two-winding transformer, three (windings 1-2, 1-3, 2-3) per three-winding
// transformer. The admittance matrix, the area exchange and the branch
// flows all take the branches in this one shape.

#include <cstdint>

#include "model/branch_record.h"
#include "model/network.h"

namespace sitcalc {

// Scaled pi-equivalent of one in-service branch or three-winding
// sub-branch: series y = g + jb between the computational nodes a and b,
// shunt y10 = g1 + jb1 at a and y20 = g2 + jb2 at b. With voltages in per
// unit, admittance times voltage squared is power in the network's unit
// (kinds as in model/branch_record.h).
struct PiBranch {
  int32_t a = 0, b = 0;
  double g = 0, b_series = 0;  // series admittance y = g + jb
  double g1 = 0, b1 = 0;       // shunt at a
  double g2 = 0, b2 = 0;       // shunt at b
  Name9 name;
  bool params_ok = true;
  BranchKind kind = BranchKind::Line;
  int32_t element = 0;  // line or transformer number
  int8_t sub = 0;       // three-winding sub-branch 1 (1-2), 2 (1-3), 3 (2-3)
};

// The pi-equivalent of the branch in the working record.
PiBranch ToPiBranch(const BranchRecord& rec);

// Lines, two-winding transformers and three sub-branches per three-winding
// transformer.
inline constexpr int kMaxSubBranches = kMaxLines + kMaxTrafo2 + 3 * kMaxTrafo3;

}  // namespace sitcalc
