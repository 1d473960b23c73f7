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
  const double m = std::max(std::fabs(w.iterate_dp[i - 1]), std::fabs(w.iterate_dq[i - 1]));
  return std::isfinite(m) ? m : kInfinity;
}

// A voltage that is not finite counts as the lowest of all.
double VoltageRank(const LoadFlowWork& w, int i) {
  const double u = w.iterate_u[i - 1];
  return std::isfinite(u) ? u : -kInfinity;
}

IterateNode AtIterate(const LoadFlowWork& w, int i) {
  return {i, w.iterate_u[i - 1], w.iterate_dp[i - 1], w.iterate_dq[i - 1]};
}

// The first kDiagnosisListed nodes in service by rank (smallest first);
// ties keep the node order.
template <typename Rank>
int ListNodes(const Network& net, const LoadFlowWork& w, Rank rank, IterateNode* list) {
  bool taken[kMaxCompNodes] = {};
  int n = 0;
  const int nodes = std::clamp<int>(net.c.NNODES, 0, kMaxCompNodes);
  while (n < kDiagnosisListed) {
    int best = 0;
    for (int i = 1; i <= nodes; ++i) {
      if (!w.in_service[i - 1] || taken[i - 1]) continue;
      if (best == 0 || rank(i) < rank(best)) best = i;
    }
    if (best == 0) break;
    taken[best - 1] = true;
    list[n++] = AtIterate(w, best);
  }
  return n;
}

void ReadLastIterate(const Network& net, const LoadFlowWork& w, FailureDiagnosis& d) {
  d.iterations = w.iter;
  d.worst_node = WorstMismatchNode(w);
  if (d.worst_node >= 1 && d.worst_node <= kMaxCompNodes) {
    d.worst_dp = w.iterate_dp[d.worst_node - 1];
    d.worst_dq = w.iterate_dq[d.worst_node - 1];
  }
  d.n_largest_mismatch =
      ListNodes(net, w, [&](int i) { return -MismatchSize(w, i); }, d.largest_mismatch);
  d.n_lowest_voltage =
      ListNodes(net, w, [&](int i) { return VoltageRank(w, i); }, d.lowest_voltage);
}

// ---- trials on a copy --------------------------------------------------------------

// work.trial := net with its loads and deliveries times k, computed silently
// from start_mode with the iteration limit nimx.
ComputeOutcome ComputeScaledCopy(const Network& net, double k, char start_mode, int nimx,
                                 DiagnosisWork& work) {
  Network& t = work.trial;
  t = net;
  t.sink = nullptr;
  t.c.error = 0;
  t.c.numeric_reported = 0;
  t.c.start_mode = start_mode;
  t.c.NIMX = static_cast<int16_t>(nimx);
  if (k != 1.0 && !ScaleNodePowers(t, 0, static_cast<float>(k), static_cast<float>(k)))
    return ComputeOutcome::DataError;
  return ComputeNetwork(t, work.work, kLoadFlowStage);
}

void KeepWeakState(DiagnosisWork& work) {
  work.weak = work.trial;
  work.weak_computed = true;
}

// The full load from the nominal voltage, the iteration limit raised.
void CheckFlatStart(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  const int limit = std::max<int>(net.c.NIMX, kFlatStartIterations);
  if (ComputeScaledCopy(net, 1.0, 'J', limit, work) != ComputeOutcome::Computed) return;
  d.flat_start_computes = true;
  d.flat_start_iterations = work.work.iter;
  d.suggested_start = 'J';
  d.suggested_nimx = std::max<int>(net.c.NIMX, work.work.iter);
  d.loadability = 1.0;
  KeepWeakState(work);
}

// Bisection between 0 and 1 from the supply voltages. The full load is
// tried first unless the failed computation was that very one.
void FindLoadability(const Network& net, DiagnosisWork& work, FailureDiagnosis& d) {
  double lo = 0.0, hi = 1.0;
  const int nimx = net.c.NIMX;
  if (net.c.start_mode != 'N') {
    ++d.bisection_runs;
    if (ComputeScaledCopy(net, 1.0, 'N', nimx, work) == ComputeOutcome::Computed) {
      d.loadability = 1.0;
      d.suggested_start = 'N';
      d.suggested_nimx = nimx;
      KeepWeakState(work);
      return;
    }
  }
  while (d.bisection_runs < kBisectionRuns) {
    const double k = 0.5 * (lo + hi);
    ++d.bisection_runs;
    if (ComputeScaledCopy(net, k, 'N', nimx, work) == ComputeOutcome::Computed) {
      lo = k;
      KeepWeakState(work);
    } else {
      hi = k;
    }
  }
  d.loadability = lo;
}

// The network node with the lowest voltage of the computed copy.
void FindWeakNode(const Network& weak, FailureDiagnosis& d) {
  for (int i = 1; i <= std::clamp<int>(weak.c.NUZ, 0, kMaxNodes); ++i) {
    if (!NodeInComputation(weak, i)) continue;
    if (d.weak_node == 0 || weak.node(i).U < d.weak_u) {
      d.weak_node = i;
      d.weak_u = weak.node(i).U;
    }
  }
}

}  // namespace

bool DiagnosableFailure(ComputeOutcome outcome) {
  return outcome == ComputeOutcome::NotConverged || outcome == ComputeOutcome::OutOfBand ||
         outcome == ComputeOutcome::ArithmeticFailure;
}

void DiagnoseFailure(const Network& net, const LoadFlowWork& failed, ComputeOutcome outcome,
                     DiagnosisWork& work, FailureDiagnosis& out) {
  out = FailureDiagnosis{};
  out.outcome = outcome;
  work.weak_computed = false;
  ReadLastIterate(net, failed, out);
  CheckFlatStart(net, work, out);
  if (!out.flat_start_computes) FindLoadability(net, work, out);
  if (work.weak_computed) FindWeakNode(work.weak, out);
  work.trial = net;
  work.trial.sink = nullptr;
  FindSuspectData(work.trial, &failed, out);
}

}  // namespace sitcalc
