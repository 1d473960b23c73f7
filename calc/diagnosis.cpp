#include "calc/diagnosis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/compute.h"
#include "model/relative_changes.h"

namespace sitcalc {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- the last iterate --------------------------------------------------------------

// How far a node is from balance: its larger mismatch; a figure that is
// not finite counts as the largest of all.
double MismatchSize(const LoadFlowWork& w, int i) {
  const double m = std::max(std::fabs(w.iterate[i - 1].dp), std::fabs(w.iterate[i - 1].dq));
  return std::isfinite(m) ? m : kInfinity;
}

// A voltage that is not finite counts as the lowest of all.
double VoltageRank(const LoadFlowWork& w, int i) {
  const double u = w.iterate[i - 1].u;
  return std::isfinite(u) ? u : -kInfinity;
}

IterateNode AtIterate(const LoadFlowWork& w, int i) {
  return {i, w.iterate[i - 1].u, w.iterate[i - 1].dp, w.iterate[i - 1].dq};
}

// The first kDiagnosisListed nodes in service by rank (smallest first);
// ties keep the node order.
template <typename Rank>
int ListNodes(const Network& net, const LoadFlowWork& w, Rank rank, IterateNode* list) {
  int n = 0;
  const int nodes = std::clamp<int>(net.c.NNODES, 0, w.in_service.size());
  auto taken = [&](int i) {
    for (int k = 0; k < n; ++k)
      if (list[k].node == i) return true;
    return false;
  };
  while (n < kDiagnosisListed) {
    int best = 0;
    for (int i = 1; i <= nodes; ++i) {
      if (!w.in_service[i - 1] || taken(i)) continue;
      if (best == 0 || rank(i) < rank(best)) best = i;
    }
    if (best == 0) break;
    list[n++] = AtIterate(w, best);
  }
  return n;
}

void ReadLastIterate(const Network& net, const LoadFlowWork& w, const ComputeResult& result,
                     FailureDiagnosis& d) {
  d.iterations = result.iterations;
  d.worst_node = result.worst_node;
  d.worst_dp = result.worst_dp;
  d.worst_dq = result.worst_dq;
  d.n_largest_mismatch =
      ListNodes(net, w, [&](int i) { return -MismatchSize(w, i); }, d.largest_mismatch);
  d.n_lowest_voltage =
      ListNodes(net, w, [&](int i) { return VoltageRank(w, i); }, d.lowest_voltage);
}

// ---- trials on a copy --------------------------------------------------------------

// A band no voltage leaves: the trials past the band.
constexpr float kNoBand = 1e30f;

// The settings every trial computes with, whatever the network holds.
void UseTrialSettings(Network& t, char start_mode) {
  t.c.start_mode = start_mode;
  t.c.PJAK = 1;
  t.c.NIMN = kTrialNimn;
  t.c.NIMX = kTrialIterations;
}

// work.trial := net with its loads and deliveries times k, ready to compute
// from start_mode.
bool PrepareScaledCopy(const Network& net, double k, char start_mode, DiagnosisWork& work) {
  Network& t = work.trial;
  t = net;
  t.DetachMessages();
  t.c.error = 0;
  t.c.numeric_reported = 0;
  UseTrialSettings(t, start_mode);
  return k == 1.0 || ScaleNodePowers(t, 0, static_cast<float>(k), static_cast<float>(k));
}

ComputeOutcome ComputeTrial(DiagnosisWork& work, FailureDiagnosis& d) {
  ++d.trials;
  return ComputeNetwork(work.trial, work.work, kLoadFlowStage).outcome;
}

// The trial at load k from start_mode, silently.
ComputeOutcome ComputeScaledCopy(const Network& net, double k, char start_mode,
                                 DiagnosisWork& work, FailureDiagnosis& d) {
  if (!PrepareScaledCopy(net, k, start_mode, work)) return ComputeOutcome::DataError;
  return ComputeTrial(work, d);
}

// The trial at load k with the band lifted, from the voltages in work.warm.
ComputeOutcome ComputeWarmPastBand(const Network& net, double k, DiagnosisWork& work,
                                   FailureDiagnosis& d) {
  if (!PrepareScaledCopy(net, k, 'P', work)) return ComputeOutcome::DataError;
  Network& t = work.trial;
  t.c.EPSU = kNoBand;
  const int n = std::min(work.warm.u.size(), t.node_slots());
  for (int i = 0; i < n; ++i) {
    t.nodes[i].U = work.warm.u[i];
    t.nodes[i].angle = work.warm.angle[i];
  }
  return ComputeTrial(work, d);
}

void KeepWarmStart(const Network& solved, WarmStart& warm) {
  const int n = std::min(warm.u.size(), solved.node_slots());
  for (int i = 0; i < n; ++i) {
    warm.u[i] = solved.nodes[i].U;
    warm.angle[i] = solved.nodes[i].angle;
  }
}

void KeepWeakState(DiagnosisWork& work) {
  work.weak = work.trial;
  work.weak_computed = true;
}

// The source state of network node i in a computed copy (3 without a supply).
int8_t SolvedState(const Network& solved, int i) {
  const int s = solved.node(i).supply;
  if (s < 1 || s > ClampCount(solved.c.NAP, solved.supplies)) return 3;
  return solved.supply(s).source_state;
}

// What the failed trial in work.trial and work.work leaves to be told.
void KeepFailure(double k, ComputeOutcome outcome, DiagnosisWork& work) {
  FailedTrial& f = work.lowest_failure;
  const Network& t = work.trial;
  const LoadFlowWork& w = work.work;
  f.k = k;
  f.outcome = outcome;
  f.above_band = false;
  for (int i = 1; i <= ClampCount(t.c.NUZ, f.state.size()); ++i) {
    const bool ran = w.in_service[i - 1];
    f.state[i - 1] = ran ? w.iterate[i - 1].state : 3;
    f.above_band = f.above_band || (ran && w.iterate[i - 1].u > 1.0 + t.c.EPSU);
  }
}

// The full load computed from start_mode in work.trial: what the network
// needs to compute it itself.
void SuggestSettings(const Network& net, char start_mode, DiagnosisWork& work,
                     FailureDiagnosis& d) {
  d.suggested_start = start_mode;
  d.suggested_nimx = std::max<int>(net.c.NIMX, work.work.iter);
  d.suggested_new_jacobian = net.c.PJAK == 0;
  d.loadability = 1.0;
  KeepWeakState(work);
}

// The full load from the nominal voltage.
void CheckFlatStart(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  if (ComputeScaledCopy(net, 1.0, 'J', work, d) != ComputeOutcome::Computed) return;
  d.flat_start_computes = true;
  d.flat_start_iterations = work.work.iter;
  SuggestSettings(net, 'J', work, d);
}

// The full load from the supply voltages; true when it computes.
bool FullLoadComputes(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  const ComputeOutcome o = ComputeScaledCopy(net, 1.0, 'N', work, d);
  if (o == ComputeOutcome::Computed) {
    SuggestSettings(net, 'N', work, d);
    return true;
  }
  KeepFailure(1.0, o, work);
  return false;
}

// Bisection between 0 and the full load, which failed, from the supply voltages.
void Bisect(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  double lo = 0.0, hi = 1.0;
  while (d.bisection_runs < kBisectionRuns) {
    const double k = 0.5 * (lo + hi);
    ++d.bisection_runs;
    const ComputeOutcome o = ComputeScaledCopy(net, k, 'N', work, d);
    if (o == ComputeOutcome::Computed) {
      lo = k;
      KeepWeakState(work);
    } else {
      hi = k;
      KeepFailure(k, o, work);
    }
  }
  d.loadability = lo;
}

LoadLimit LimitOf(ComputeOutcome failure) {
  switch (failure) {
    case ComputeOutcome::OutOfBand: return LoadLimit::OutOfBand;
    case ComputeOutcome::ArithmeticFailure: return LoadLimit::ArithmeticFailure;
    default: return LoadLimit::NotConverged;
  }
}

// The supply nodes whose states are not the same in the loadability's
// solution (when one computed), the lowest failure's last iterate and the
// solution in work.trial.
void FindSwitchedSupplies(const DiagnosisWork& work, FailureDiagnosis& d) {
  const FailedTrial& f = work.lowest_failure;
  d.n_switched = 0;
  for (int i = 1; i <= ClampCount(work.trial.c.NUZ, f.state.size()); ++i) {
    if (work.trial.node(i).supply == 0 || !NodeInComputation(work.trial, i)) continue;
    const int8_t failed = f.state[i - 1], above = SolvedState(work.trial, i);
    const int8_t below = work.weak_computed ? SolvedState(work.weak, i) : failed;
    if ((below != failed || failed != above) && d.n_switched < kMaxSupply)
      d.switched[d.n_switched++] = {i, below, failed, above};
  }
}

// The loads tried above the lowest failure: closer together near it,
// reaching twice it or 150 % of the given load, whichever is more.
double ProbeLoad(double failed, int probe) {
  const double top = std::min<double>(kMaxPowerFactor, std::max(2.0 * failed, 1.5));
  return failed + (top - failed) / static_cast<double>(1 << (kMonotonyProbes - 1 - probe));
}

// A bisection assumes that every load above one that failed fails too.
// True, with the evidence, when one of the probes computes all the same.
bool ComputesAboveFailure(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  const FailedTrial& f = work.lowest_failure;
  for (int p = 0; p < kMonotonyProbes; ++p) {
    const double k = ProbeLoad(f.k, p);
    if (ComputeScaledCopy(net, k, 'N', work, d) != ComputeOutcome::Computed) continue;
    d.fails_at = f.k;
    d.fails_with = f.outcome;
    d.fails_above_band = f.above_band;
    d.computes_again_at = k;
    FindSwitchedSupplies(work, d);
    return true;
  }
  return false;
}

// Past the band: from the loadability's solution the load is stepped on,
// each step from the solution before, until the load flow finds none; the
// last step is then halved. The factors of "P" bound the search.
void StepPastBand(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  KeepWarmStart(work.weak, work.warm);
  // One step to k; its solution starts the next.
  auto step_to = [&](double k) {
    if (ComputeWarmPastBand(net, k, work, d) != ComputeOutcome::Computed) return false;
    KeepWarmStart(work.trial, work.warm);
    return true;
  };
  double solved = d.loadability, failed = 0;
  bool ended = false;
  while (!ended && solved < kMaxPowerFactor) {
    const double k = std::min<double>(solved + kBandStep, kMaxPowerFactor);
    ended = !step_to(k);
    (ended ? failed : solved) = k;
  }
  for (int h = 0; ended && h < kBandStepHalvings; ++h) {
    const double k = 0.5 * (solved + failed);
    (step_to(k) ? solved : failed) = k;
  }
  d.solvable_to = solved;
  d.solvable_beyond = !ended;
}

// The loadability from the supply voltages, what set it, and past the band
// where the solutions end.
void FindLoadability(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  if (FullLoadComputes(net, work, d)) return;
  Bisect(net, work, d);
  d.limit = LimitOf(work.lowest_failure.outcome);
  if (ComputesAboveFailure(net, work, d)) {
    d.limit = LoadLimit::NotMonotone;
    work.weak_computed = false;  // no load is the network's limit
    return;
  }
  if (d.limit == LoadLimit::OutOfBand && work.weak_computed) StepPastBand(net, work, d);
}

// The network node with the lowest voltage of the computed copy.
void FindWeakNode(const Network& weak, FailureDiagnosis& d) {
  for (int i = 1; i <= ClampCount(weak.c.NUZ, weak.network_node_slots()); ++i) {
    if (!NodeInComputation(weak, i)) continue;
    if (d.weak_node == 0 || weak.node(i).U < d.weak_u) {
      d.weak_node = i;
      d.weak_u = weak.node(i).U;
    }
  }
}

}  // namespace

bool DiagnosableFailure(const ComputeResult& result) {
  const ComputeOutcome o = result.outcome;
  return result.stage == ComputeStage::LoadFlow &&
         (o == ComputeOutcome::NotConverged || o == ComputeOutcome::OutOfBand ||
          o == ComputeOutcome::ArithmeticFailure);
}

void DiagnoseFailure(const Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                     DiagnosisWork& work, FailureDiagnosis& out) {
  out = FailureDiagnosis{};
  out.outcome = result.outcome;
  work.weak_computed = false;
  work.lowest_failure.state.Reserve(net.network_node_slots());
  work.warm.u.Reserve(net.node_slots());
  work.warm.angle.Reserve(net.node_slots());
  work.work.Reserve(net);
  ReadLastIterate(net, failed, result, out);
  CheckFlatStart(net, work, out);
  if (!out.flat_start_computes) FindLoadability(net, work, out);
  if (work.weak_computed) FindWeakNode(work.weak, out);
  FindSuspectData(net, &failed, out);
}

}  // namespace sitcalc
