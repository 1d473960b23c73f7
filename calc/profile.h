#pragma once
// A load profile run through a network: each step scales the base network's
// loads, deliveries and supply voltages by its factors, as the relative
// changes of the corrections do, and computes the result from the voltages
// of the previous step of its block.
//
// The steps are taken in blocks of kStepsPerBlock consecutive steps (a day
// of hours), counted from the profile's first step: the first step of a
// block starts from the base case's converged voltages, every supply's
// limit state found afresh (as "VZ" after the corrections computes it);
// each further step from the voltages, the supplies' limit states and the
// reactive powers at those limits of the last step of its block that
// computed (calc/loadflow.h, keep_limit_states: the limits checked from
// NIMN on as the network's parameters say). A step's result depends
// on its block alone, so blocks can be computed on several threads or by
// several runs and give the same figures as one run computing them in
// order.
//
// Every step starts from the base values (factors are never compounded); the
// base network is never written to. ProfileWork, which the caller creates
// once, holds everything a step needs: a run allocates nothing per step.

#include <cstddef>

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

// The steps of one block: the block's length, and the blocks of a profile.
inline constexpr std::size_t kStepsPerBlock = 24;

struct StepRange {
  std::size_t first = 0, end = 0;  // steps [first, end)
};

// The number of blocks of a profile of n steps (the last may be shorter).
std::size_t BlockCount(std::size_t n);

// The steps of block b (from 0) of a profile of n steps.
StepRange BlockSteps(std::size_t b, std::size_t n);

// The steps part (1..parts) of a run split over parts runs computes: the
// whole blocks ShareOf (calc/parallel_cases.h) gives it of the profile's
// blocks, so that each part starts its blocks where the whole run does.
StepRange ShareOfSteps(std::size_t n, int part, int parts);

struct ProfileWork {
  Network net;  // the step being computed
  LoadFlowWork lf;
  // The voltages the next step starts from, when one computed (per node
  // slot of the base network, sized by StartProfile).
  WorkArray<double, kMaxCompNodes> start_u, start_angle;
  bool has_start = false;
  // The limit states of the supplies (per supply slot) and the reactive
  // powers of their deliveries (per delivery slot), kept from a step of
  // the block when limits_from_step.
  WorkArray<int8_t, kMaxSupply> start_state;
  WorkArray<float, kMaxDelivery> start_q;
  bool limits_from_step = false;
};

// Prepares a run on base, which has been checked, built and ordered (and
// usually computed), and starts its first block (StartBlock).
void StartProfile(const Network& base, ProfileWork& work);

// Starts a block: its first step starts from base's voltages when base
// converged, else from base's own start.
void StartBlock(const Network& base, ProfileWork& work);

// Computes one step on a copy of base in work.net: the base values, the
// step's factors, the load flow from the voltages of the block's last
// converged step (or as StartBlock left them when none has converged). Nothing is shown. The
// voltages and powers stay in work.net; factors the step cannot apply end
// it as a data error of its load flow.
ComputeResult ComputeProfileStep(const Network& base, const StepFactors& f, ProfileWork& work);

}  // namespace sitcalc
