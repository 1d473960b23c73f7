#pragma once
// Supply nodes at their reactive limits, beyond the check of every
// iteration.
//
// The check of each iteration evaluates a supply node at its set voltage
// with its neighbours where they are; on a tightly coupled node that
// estimate overshoots, and the node can switch between its limits (or
// between a limit and holding its voltage) for as long as the iteration
// runs. When the iteration limit comes while a supply keeps switching, the
// states are held instead: the nodes at a limit stay there, at the limit
// value, and the iteration goes on with those states until it converges.
// The converged state then tells whether each held state was right: a node
// at its upper limit whose voltage came out above its set voltage (at the
// lower limit, below it) produces more than it needs and goes back to
// holding its voltage; a node holding its voltage that needs more than a
// limit allows goes to that limit. Only one node changes at a time, the
// one most wrong (released nodes before nodes beyond a limit, each kind by
// the largest deviation), and the iteration goes on; it ends when every
// supply agrees with its state.

#include "calc/loadflow.h"

namespace sitcalc {

// The reactive limits apply at all: two supplies or more and PNAP not Z.
bool ReactiveLimitsApply(const Network& net);

// PNAP enables the lower (lower = true) or the upper limit.
bool ReactiveLimitEnabled(char mode, bool lower);

// The supply's lower (upper) limit holds it: PNAP enables that side and the
// supply has a limit there (a limit of kNoReactiveLimit is none).
bool SupplyLimitApplies(const Supply& s, char mode, bool lower);

// The supply record whose limits node n has checked: a voltage-holding
// supply of a node in service other than the reference; 0 for none.
int CheckedSupply(const Network& net, const LoadFlowWork& work, int n);

// A new window for counting the switching (the start, and each time the
// iteration limit is raised).
void StartSwitchingWindow(LoadFlowWork& work);

// The check of an iteration changed the state of supply s.
inline void CountSwitch(LoadFlowWork& work, int s) { ++work.hold.switches[s - 1]; }

// True when a supply changed its state twice or more in this window.
bool SuppliesKeepSwitching(const Network& net, const LoadFlowWork& work);

// Holds the states of the supplies as the last evaluation left them; a node
// at a limit gets the limit value as its specified generation.
void HoldSupplyStates(Network& net, LoadFlowWork& work);

enum class Settling {
  Settled,  // every supply agrees with its state
  Changed,  // the state of one supply changed: iterate again
  GaveUp,   // the states changed as often as they may
};

// At a converged state with the states held: settles the state of the
// supply most wrong, if any.
Settling SettleHeldSupplies(Network& net, LoadFlowWork& work);

}  // namespace sitcalc
