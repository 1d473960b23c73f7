#pragma once
// The figures of each step of a profile run, taken from the converged
// voltages and the branch flows as the results report computes them, and
// the extremes over the whole run.

#include <string_view>

#include "calc/flows.h"
#include "calc/measures.h"
#include "calc/outages.h"
#include "calc/outcome.h"
#include "calc/profile.h"
#include "calc/work_array.h"
#include "model/network.h"

namespace sitcalc {

struct StepSummary {
  ComputeOutcome outcome = ComputeOutcome::DataError;
  int iterations = 0;
  bool computed = false;  // the figures below hold
  double min_u = 0, max_u = 0;  // per unit, network nodes in the computation
  int min_u_node = 0, max_u_node = 0;
  double max_loading = 0;  // %, of the branches with a current limit
  int max_loading_row = -1;  // into BranchRows; -1 when no branch has a limit
  double losses_p = 0, losses_q = 0;  // of all branches
  double slack_p = 0, slack_q = 0;    // delivered at the reference node
  // Branches above 100 % (a three-winding transformer once), nodes outside
  // the band (ScreeningBand).
  int overloaded = 0;
  int out_of_band = 0;
};

// The extremes over the steps: per branch row and per network node
// (index node - 1), for the classic slots from the start and for a larger
// network after Reserve.
struct ProfileTotals {
  WorkArray<double, kMaxBranchRows> max_loading;
  WorkArray<int, kMaxBranchRows> max_loading_step;  // -1: never computed
  WorkArray<int, kMaxBranchRows> steps_over;        // steps above 100 %
  WorkArray<double, kMaxNodes> min_u;
  WorkArray<int, kMaxNodes> min_u_step;             // -1: never computed
  int computed_steps = 0, failed_steps = 0;

  ProfileTotals() { Clear(); }
  // Room for the rows and nodes of a run (cleared as Clear leaves them).
  void Reserve(int rows, int nodes);
  void Clear();
  // Adds the totals of steps that come after those held (as sized by the
  // same Reserve): the result is that of all the steps added in order, an
  // extreme of equal value kept at its first step.
  void Add(const ProfileTotals& later);
};

// Fills s from net as the step left it (how its computation ended given),
// evaluating the branches of flows (filled by ComputeAllFlows for the run's
// network) at its voltages, and adds the step (number step, from 0) to
// totals.
void MeasureStep(const Network& net, const ComputeResult& result, const BranchRows& rows,
                 VoltageBand band, int step, FlowTable& flows, StepSummary& s,
                 ProfileTotals& totals);

}  // namespace sitcalc
