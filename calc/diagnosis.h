#pragma once
// Why a computation failed: what the last iterate shows, how much of its
// load the network can carry, and which data look wrong.
//
// The loadability is the largest factor k by which all loads and
// deliveries (every area, active and reactive alike, scaled as the
// correction "P" scales them) can be multiplied so that the network
// computes from the supply voltages with its own parameters. It is found
// by bisection between 0 and 1 on a copy of the network; before it a copy
// at the full load is computed from the nominal voltage with a raised
// iteration limit, to tell a network that cannot carry its load from a
// start or an iteration limit that did not suit it. The user's network is
// never changed: every trial runs on a copy, silently.
//
// Everything works in the fixed tables of DiagnosisWork, created once by
// the caller: a diagnosis allocates nothing.

#include <cstdint>

#include "calc/loadflow.h"
#include "calc/outcome.h"
#include "model/fixed_text.h"
#include "model/network.h"

namespace sitcalc {

inline constexpr int kDiagnosisListed = 5;         // nodes in each list
inline constexpr int kBisectionRuns = 8;           // load flows of the bisection at most
inline constexpr int kFlatStartIterations = 40;    // iteration limit of the start check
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
  // compute the full load, when one does (start 0 otherwise).
  char suggested_start = 0;
  int suggested_nimx = 0;

  // Loadability and the weak point of the network at it.
  double loadability = 0;  // the largest k that computed, 0 when none did
  int bisection_runs = 0;
  int weak_node = 0;       // lowest voltage at the loadability (0: none computed)
  double weak_u = 0;

  Suspect suspects[kMaxSuspects];
  int n_suspects = 0;
};

struct DiagnosisWork {
  Network trial;         // the copy each trial computes
  Network weak;          // the copy computed at the loadability
  bool weak_computed = false;
  LoadFlowWork work;
};

// True for the outcomes a diagnosis looks into: the load flow ran and did
// not reach a solution inside the band.
bool DiagnosableFailure(ComputeOutcome outcome);

// Looks into the failed computation of net, whose load flow left its last
// iterate in failed. net is only read.
void DiagnoseFailure(const Network& net, const LoadFlowWork& failed, ComputeOutcome outcome,
                     DiagnosisWork& work, FailureDiagnosis& out);

// The data checks of a diagnosis, on their own: every element of net
// outside the range real equipment has, and, with the last iterate in
// failed (may be null), the supply nodes held at a reactive limit there.
// net is changed only in the fields the branch working record fills.
void FindSuspectData(Network& net, const LoadFlowWork* failed, FailureDiagnosis& out);

}  // namespace sitcalc
