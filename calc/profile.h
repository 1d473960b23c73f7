#pragma once
// A load profile run through a network: each step scales the base network's
// loads, deliveries and supply voltages by its factors, as the relative
// changes of the corrections do, and computes the result from the previous
// step's voltages.
//
// Every step starts from the base values (factors are never compounded); the
// base network is never written to. ProfileWork, which the caller creates
// once, holds everything a step needs: a run allocates nothing per step.

#include "calc/compute.h"
#include "calc/loadflow.h"
#include "calc/work_array.h"
#include "calc/outcome.h"
#include "model/load_profile.h"
#include "model/network.h"

namespace sitcalc {

// Applies the factors of one step to net, which holds the base values:
// powers of each area by the factors in force there (one change for the
// whole network when no area has its own), then the supply voltages.
// False when the corrections would refuse a factor or an area (net then
// holds whatever was applied before the refusal).
bool ApplyStepFactors(Network& net, const StepFactors& f);

struct ProfileWork {
  Network net;  // the step being computed
  LoadFlowWork lf;
  // The voltages the next step starts from, when one computed (per node
  // slot of the base network, sized by StartProfile).
  WorkArray<double, kMaxCompNodes> start_u, start_angle;
  bool has_start = false;
};

// Prepares a run on base, which has been checked, built and ordered (and
// usually computed): its voltages are the first step's start when it
// converged.
void StartProfile(const Network& base, ProfileWork& work);

// Computes one step on a copy of base in work.net: the base values, the
// step's factors, the load flow from the previous converged step's voltages
// (or base's own start when none has converged). Nothing is shown. The
// voltages and powers stay in work.net; factors the step cannot apply end
// it as a data error of its load flow.
ComputeResult ComputeProfileStep(const Network& base, const StepFactors& f, ProfileWork& work);

}  // namespace sitcalc
