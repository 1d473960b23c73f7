#pragma once
// Why a computation failed: what the last iterate shows, how much of its
// load the network can carry, what limits it there, and which data look
// wrong.
//
// The loadability is the largest factor k by which all loads and
// deliveries (every area, active and reactive alike, scaled as the
// correction "P" scales them) can be multiplied so that the network
// computes from the supply voltages. It is found by bisection between 0
// and 1 on a copy of the network; before it a copy at the full load is
// computed from the nominal voltage, to tell a network that cannot carry
// its load from a start or an iteration limit that did not suit it. The
// user's network is never changed: every trial runs on a copy, silently.
//
// Every trial computes with settings of its own, the same whatever the
// program or the user left in the network: a new Jacobian in every
// iteration, NIMN 3 and an iteration limit of 40 (the tolerances, the
// band, the reactive-limit mode and the load exponents stay the
// network's). So one network always gives one figure.
//
// The figure is told with what set it: a voltage leaving the band
// 1 +- EPSU (then the load is stepped on past the band, each step starting
// from the solution of the one before, to where the network has no
// solution at all), or the load flow not converging. A bisection takes the
// outcome as monotone in the load; a few loads above the figure are
// computed as well, and when one of them computes, no figure holds: the
// diagnosis says so, with the loads that show it and the supply nodes
// whose limit states differ between them.
//
// Everything works in the fixed tables of DiagnosisWork, created once by
// the caller: a diagnosis allocates nothing.

#include <cstdint>

#include "calc/compute.h"
#include "calc/loadflow.h"
#include "calc/work_array.h"
#include "calc/outcome.h"
#include "model/fixed_text.h"
#include "model/network.h"

namespace sitcalc {

inline constexpr int kDiagnosisListed = 5;         // nodes in each list
inline constexpr int kBisectionRuns = 8;           // halvings of the bisection at most
inline constexpr int kTrialIterations = 40;        // iteration limit of every trial
inline constexpr int kTrialNimn = 3;               // NIMN of every trial
inline constexpr int kMonotonyProbes = 5;          // loads tried above the figure
inline constexpr double kBandStep = 0.05;          // step of the load past the band
inline constexpr int kBandStepHalvings = 4;        // the last step halved to 0.5 % or less
inline constexpr int kMaxSuspects = 24;

// The figures of a node at the last iterate.
struct IterateNode {
  int node = 0;  // computational node
  double u = 0;  // p.u.
  float dp = 0, dq = 0;
};

enum class SuspectKind : int8_t {
  LineResistance,     // per-km R outside what real lines have
  LineReactance,      // per-km X outside what real lines have
  LongLine,           // much longer than the lines at its ends
  NoCurrentLimit,     // IMAX 0: its loading cannot be judged
  TransformerXR,      // X/R outside what real transformers have
  TapAtLimit,         // the tap at its last step (NODB)
  RatioAtLimit,       // the ratio of impedance data at its limit (PREVOD)
  SupplyVoltage,      // EZAD far from the other supply nodes of its level
  ReactiveLimit,      // a supply node held at a reactive limit
};

// One element whose data are outside the range real equipment has.
struct Suspect {
  SuspectKind kind = SuspectKind::LineResistance;
  Name9 name;          // the element (line, transformer or node)
  double value = 0;    // the figure found
  // What it is compared with: the range real equipment has (usual to
  // usual_to), or one figure in usual (the neighbours' mean, the limit).
  double usual = 0, usual_to = 0;
};

// What set the loadability.
enum class LoadLimit : int8_t {
  None,               // the full load computes: the start or the iteration limit failed
  OutOfBand,          // above it a voltage leaves the band 1 +- EPSU
  NotConverged,       // above it the load flow does not converge
  ArithmeticFailure,  // above it the load flow ends in a non-finite figure
  NotMonotone,        // a larger load computes again: no figure holds
};

// A supply node whose source state (0 holds the voltage, -1 at QMIN, 1 at
// QMAX, 3 not regulated) is not the same at the loads that show an outcome
// not monotone: in the solution below the failure (when one computed), in
// the last iterate of the failure, and in the solution above it.
struct SwitchedSupply {
  int node = 0;
  int8_t below = 0, failed = 0, above = 0;
};

struct FailureDiagnosis {
  ComputeOutcome outcome = ComputeOutcome::NotConverged;
  int iterations = 0;

  // The last iterate of the failed computation.
  int worst_node = 0;  // the largest mismatch, active or reactive (0: none)
  float worst_dp = 0, worst_dq = 0;
  IterateNode largest_mismatch[kDiagnosisListed];
  int n_largest_mismatch = 0;
  IterateNode lowest_voltage[kDiagnosisListed];
  int n_lowest_voltage = 0;

  // The full load from the nominal voltage with the raised limit.
  bool flat_start_computes = false;
  int flat_start_iterations = 0;
  // The start mode ('J' nominal, 'N' supply voltages) and the NIMX that
  // compute the full load, when one does (start 0 otherwise), and whether
  // the network must take a new Jacobian in every iteration for it.
  char suggested_start = 0;
  int suggested_nimx = 0;
  bool suggested_new_jacobian = false;

  // Loadability and the weak point of the network at it.
  double loadability = 0;  // the largest k that computed, 0 when none did
  LoadLimit limit = LoadLimit::None;
  int bisection_runs = 0;
  int trials = 0;          // load flows of the whole diagnosis
  int weak_node = 0;       // lowest voltage at the loadability (0: none computed)
  double weak_u = 0;

  // When the band set the loadability: the largest k at which the network
  // still has a solution, the band lifted (0 when not looked for), and
  // whether it still had one at the largest factor "P" takes.
  double solvable_to = 0;
  bool solvable_beyond = false;

  // When the outcome is not monotone: it computes at the loadability
  // (when above 0), fails at fails_at (how, and whether a voltage was above
  // the band there) and computes again at computes_again_at; the supply
  // nodes whose states are not the same at these loads.
  double fails_at = 0, computes_again_at = 0;
  ComputeOutcome fails_with = ComputeOutcome::NotConverged;
  bool fails_above_band = false;
  SwitchedSupply switched[kMaxSupply];
  int n_switched = 0;

  Suspect suspects[kMaxSuspects];
  int n_suspects = 0;
};

// A trial that did not compute: its load, how it ended, and per network
// node (index node - 1) the source state of its last iterate.
struct FailedTrial {
  double k = 0;
  ComputeOutcome outcome = ComputeOutcome::NotConverged;
  bool above_band = false;  // a voltage of the last iterate above 1 + EPSU
  WorkArray<int8_t, kMaxNodes> state;
};

// The voltages of a solution, the start of the next step (per node slot).
struct WarmStart {
  WorkArray<double, kMaxCompNodes> u, angle;
};

struct DiagnosisWork {
  Network trial;         // the copy each trial computes
  Network weak;          // the copy computed at the loadability
  bool weak_computed = false;
  FailedTrial lowest_failure;  // the smallest load of the bisection that failed
  WarmStart warm;
  LoadFlowWork work;
};

// True for the computations a diagnosis looks into: the load flow ran and
// did not reach a solution inside the band.
bool DiagnosableFailure(const ComputeResult& result);

// Looks into the failed computation of net (how it ended in result), whose
// load flow left its last iterate in failed. net is only read.
void DiagnoseFailure(const Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                     DiagnosisWork& work, FailureDiagnosis& out);

// The data checks of a diagnosis, on their own: every element of net
// outside the range real equipment has, and, with the last iterate in
// failed (may be null), the supply nodes held at a reactive limit there.
// net is changed only in the fields the branch working record fills.
void FindSuspectData(const Network& net, const LoadFlowWork* failed, FailureDiagnosis& out);

}  // namespace sitcalc
