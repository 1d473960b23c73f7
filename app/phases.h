#pragma once
// Parts of DefaultPhases kept in their own files.

#include "app/session.h"

namespace sitcalc {

// Connectivity check, admittance matrix, ordering, load flow.
void AddComputationPhases(Phases& p);

}  // namespace sitcalc
