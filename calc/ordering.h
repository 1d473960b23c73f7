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

// An ordering with the structure it was made for: the admittance structure,
// the reference node and the nodes in the computation.
struct KeptOrdering {
  bool valid = false;
  int32_t nnodes = 0, ref = 0;
  int32_t adm_row[kOrderSlots];
  int32_t adm_col[kMaxOffDiag];
  bool eligible[kMaxCompNodes];
  // What the ordering wrote.
  int32_t neq = 0, n_factor = 0;
  int32_t order[kOrderSlots];
  int32_t fac_row[kOrderSlots];
  int32_t fac_col[kMaxOffDiag];
};

// As above, but when the structure is the one kept, the kept ordering is
// written again without being searched for; a new ordering is kept.
bool OrderElimination(Network& net, KeptOrdering& kept);

}  // namespace sitcalc
