#include "calc/profile.h"

#include <algorithm>

#include "calc/compute.h"
#include "calc/parallel_cases.h"
#include "model/relative_changes.h"

namespace sitcalc {

namespace {

int AreaCount(const Network& net) { return net.c.NOBL < kMaxAreaNumber ? net.c.NOBL : kMaxAreaNumber; }

void KeepStart(const Network& net, ProfileWork& w) {
  const int n = std::min(w.start_u.size(), net.node_slots());
  for (int i = 0; i < n; ++i) {
    w.start_u[i] = net.nodes[i].U;
    w.start_angle[i] = net.nodes[i].angle;
  }
  w.has_start = true;
}

// The limit states of a step just computed and the reactive powers of the
// deliveries, those of the supplies at a limit among them.
void KeepLimits(const Network& net, ProfileWork& w) {
  const int s_n = std::min(w.start_state.size(), Slots(net.supplies));
  for (int s = 0; s < s_n; ++s) w.start_state[s] = net.supplies[static_cast<std::size_t>(s)].source_state;
  const int d_n = std::min(w.start_q.size(), Slots(net.deliveries));
  for (int d = 0; d < d_n; ++d) w.start_q[d] = net.deliveries[static_cast<std::size_t>(d)].QDOD;
  w.limits_from_step = true;
}

void TakeStart(const ProfileWork& w, Network& net) {
  const int n = std::min(w.start_u.size(), net.node_slots());
  for (int i = 0; i < n; ++i) {
    net.nodes[i].U = w.start_u[i];
    net.nodes[i].angle = w.start_angle[i];
  }
  net.c.start_mode = 'P';
}

// The kept limit states, and the reactive power of each supply at a limit
// as the step before left it (after the step's factors, which scale the
// deliveries: a limit is not scaled).
void TakeLimits(const ProfileWork& w, Network& net) {
  const int s_n = std::min(w.start_state.size(), Slots(net.supplies));
  for (int s = 0; s < s_n; ++s) net.supplies[static_cast<std::size_t>(s)].source_state = w.start_state[s];
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const int s = net.node(i).supply, d = net.node(i).delivery;
    if (s < 1 || s > s_n || d < 1 || d > std::min(w.start_q.size(), Slots(net.deliveries))) continue;
    if (AtReactiveLimit(net.supply(s))) net.delivery(d).QDOD = w.start_q[d - 1];
  }
}

}  // namespace

bool ApplyStepFactors(Network& net, const StepFactors& f) {
  if (!f.HasAreaFactors()) {
    if ((f.p != 1.0f || f.AllQ() != 1.0f) && !ScaleNodePowers(net, 0, f.p, f.AllQ())) return false;
  } else {
    for (int a = AreaCount(net) + 1; a <= kMaxAreaNumber; ++a)
      if (!std::isnan(f.area_p[a - 1]) || !std::isnan(f.area_q[a - 1])) return false;
    for (int a = 1; a <= AreaCount(net); ++a) {
      const float kp = f.PowerP(a), kq = f.PowerQ(a);
      if ((kp != 1.0f || kq != 1.0f) && !ScaleNodePowers(net, a, kp, kq)) return false;
    }
  }
  return f.u == 1.0f || ScaleAreaSupplyVoltages(net, 0, f.u);
}

std::size_t BlockCount(std::size_t n) { return (n + kStepsPerBlock - 1) / kStepsPerBlock; }

StepRange BlockSteps(std::size_t b, std::size_t n) {
  return {std::min(b * kStepsPerBlock, n), std::min((b + 1) * kStepsPerBlock, n)};
}

StepRange ShareOfSteps(std::size_t n, int part, int parts) {
  const CaseShare blocks = ShareOf(static_cast<int>(BlockCount(n)), part, parts);
  return {BlockSteps(static_cast<std::size_t>(blocks.first), n).first,
          BlockSteps(static_cast<std::size_t>(blocks.end), n).first};
}

void StartProfile(const Network& base, ProfileWork& work) {
  work.start_u.Reserve(base.node_slots());
  work.start_angle.Reserve(base.node_slots());
  work.start_state.Reserve(Slots(base.supplies));
  work.start_q.Reserve(Slots(base.deliveries));
  work.lf.Reserve(base);
  StartBlock(base, work);
}

void StartBlock(const Network& base, ProfileWork& work) {
  work.has_start = false;
  work.limits_from_step = false;
  if (base.c.results_valid) KeepStart(base, work);
}

ComputeResult ComputeProfileStep(const Network& base, const StepFactors& f, ProfileWork& work) {
  Network& net = work.net;
  net = base;
  net.DetachMessages();
  // As after the corrections: the failure of an earlier computation is
  // forgotten.
  net.c.error = 0;
  net.c.numeric_reported = 0;
  work.lf.iter = 0;
  if (work.has_start) TakeStart(work, net);
  if (!ApplyStepFactors(net, f)) {
    ComputeResult refused;
    refused.outcome = ComputeOutcome::DataError;
    refused.stage = ComputeStage::LoadFlow;
    return refused;
  }
  if (work.limits_from_step) TakeLimits(work, net);
  work.lf.keep_limit_states = work.limits_from_step;
  const ComputeResult result = ComputeNetwork(net, work.lf, kLoadFlowStage);
  if (result.computed()) {
    KeepStart(net, work);
    KeepLimits(net, work);
  }
  return result;
}

}  // namespace sitcalc
