#pragma once
// A load profile run through a network: each step scales the base network's
// loads, deliveries and supply voltages by its factors, as the relative
// changes of the corrections do, and computes the result from the previous
// step's voltages.
//
// Every step starts from the base values (factors are never compounded); the
// base network is never written to. ProfileWork, which the caller creates
// once, holds everything a step needs: a run allocates nothing per step.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "calc/loadflow.h"
#include "calc/work_array.h"
#include "calc/outcome.h"
#include "model/network.h"

namespace sitcalc {

// The factors of one step; NaN is a factor not given. A per-area factor not
// given leaves the all-area factor in force in that area. A reactive factor
// given neither for the area nor for all follows the active factor in force
// there: the power factor stays, as the corrections' "P" presets Q to P.
struct StepFactors {
  float p = 1.0f, q = NAN, u = 1.0f;
  float area_p[kMaxAreas], area_q[kMaxAreas];

  StepFactors() {
    for (int a = 0; a < kMaxAreas; ++a) area_p[a] = area_q[a] = NAN;
  }
  // The reactive factor of every area.
  float AllQ() const { return std::isnan(q) ? p : q; }
  // The factors in force in area a (1..kMaxAreas).
  float PowerP(int a) const { return std::isnan(area_p[a - 1]) ? p : area_p[a - 1]; }
  float PowerQ(int a) const {
    if (!std::isnan(area_q[a - 1])) return area_q[a - 1];
    return std::isnan(q) ? PowerP(a) : q;
  }
  bool HasAreaFactors() const;
};

// The steps of a profile in their order, each with its label.
struct LoadProfile {
  std::vector<std::string> labels;
  std::vector<StepFactors> steps;
  // Where the first factor of area a is given (index a - 1; line 0: none),
  // so a check against the network can name the cell.
  std::int64_t area_line[kMaxAreas] = {};
  int area_column[kMaxAreas] = {};
  std::size_t size() const { return steps.size(); }
};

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
