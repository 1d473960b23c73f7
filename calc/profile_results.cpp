#include "calc/profile_results.h"

#include "model/network.h"

namespace sitcalc {

namespace {

// Reactive losses are the sum of q over the terminals, where the power passing through cancels: 5
// and -4.8 leave 0.2. Active losses come ready from the branch result.
void MeasureLosses(const FlowTable& flows, StepSummary& s) {
  auto add_losses = [&](const BranchResult& r, const BranchInput& in) {
    if (!r.in_service) return;
    s.losses_p += r.losses;
    for (int t = 0; t < in.n_terminals; ++t) s.losses_q += r.t[t].q;
  };
  for (int k = 0; k < flows.n_lines; ++k) add_losses(flows.line[k], flows.line_in[k]);
  for (int k = 0; k < flows.n_trafo2; ++k) add_losses(flows.trafo2[k], flows.trafo2_in[k]);
  for (int k = 0; k < flows.n_trafo3; ++k) add_losses(flows.trafo3[k], flows.trafo3_in[k]);
}

void MeasureSlack(const Network& net, StepSummary& s) {
  const int ref = net.c.ref_node;
  if (ref < 1 || ref > ElementCount(net, ElementKind::Node)) return;
  const int d = net.node(ref).delivery;
  if (d < 1 || d > Slots(net.deliveries)) return;
  s.slack_p = net.delivery(d).PDOD;
  s.slack_q = net.delivery(d).QDOD;
}

void AddToTotals(const Network& net, const FlowTable& flows, const BranchRows& rows, int step,
                 ProfileTotals& t) {
  ++t.computed_steps;
  for (int k = 0; k < rows.count; ++k) {
    const BranchRow& r = rows.row[k];
    if (!RowResult(flows, r).in_service || !RowHasLimit(flows, r)) continue;
    const double loading = RowLoading(flows, r);
    if (loading > 100.0) ++t.steps_over[k];
    if (t.max_loading_step[k] < 0 || loading > t.max_loading[k]) {
      t.max_loading[k] = loading;
      t.max_loading_step[k] = step;
    }
  }
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    const int head = JoinedNode(net, i);
    if (!NodeInComputation(net, head)) continue;
    const double u = net.node(head).U;
    if (t.min_u_step[i - 1] < 0 || u < t.min_u[i - 1]) {
      t.min_u[i - 1] = u;
      t.min_u_step[i - 1] = step;
    }
  }
}

// The flows at the step's voltages. The branch inputs were filled once for
// the run (ComputeAllFlows): a step changes loads, deliveries and set
// voltages, never a branch.
void EvaluateFlows(const Network& net, FlowTable& flows) {
  for (int k = 0; k < flows.n_lines; ++k) EvaluateBranch(net, flows.line_in[k], flows.line[k]);
  for (int k = 0; k < flows.n_trafo2; ++k) EvaluateBranch(net, flows.trafo2_in[k], flows.trafo2[k]);
  for (int k = 0; k < flows.n_trafo3; ++k) EvaluateBranch(net, flows.trafo3_in[k], flows.trafo3[k]);
}

}  // namespace

void ProfileTotals::Reserve(int rows, int nodes) {
  max_loading.Reserve(rows);
  max_loading_step.Reserve(rows);
  steps_over.Reserve(rows);
  min_u.Reserve(nodes);
  min_u_step.Reserve(nodes);
  Clear();
}

void ProfileTotals::Clear() {
  for (int k = 0; k < max_loading.size(); ++k) {
    max_loading[k] = 0;
    max_loading_step[k] = -1;
    steps_over[k] = 0;
  }
  for (int i = 0; i < min_u.size(); ++i) {
    min_u[i] = 0;
    min_u_step[i] = -1;
  }
  computed_steps = failed_steps = 0;
}

void ProfileTotals::Add(const ProfileTotals& later) {
  for (int k = 0; k < max_loading.size(); ++k) {
    steps_over[k] += later.steps_over[k];
    const int step = later.max_loading_step[k];
    if (step >= 0 && (max_loading_step[k] < 0 || later.max_loading[k] > max_loading[k])) {
      max_loading[k] = later.max_loading[k];
      max_loading_step[k] = step;
    }
  }
  for (int i = 0; i < min_u.size(); ++i) {
    const int step = later.min_u_step[i];
    if (step >= 0 && (min_u_step[i] < 0 || later.min_u[i] < min_u[i])) {
      min_u[i] = later.min_u[i];
      min_u_step[i] = step;
    }
  }
  computed_steps += later.computed_steps;
  failed_steps += later.failed_steps;
}

void MeasureStep(const Network& net, const ComputeResult& result, const BranchRows& rows,
                 VoltageBand band, int step, FlowTable& flows, StepSummary& s,
                 ProfileTotals& totals) {
  s = StepSummary{};
  s.outcome = result.outcome;
  s.iterations = result.iterations;
  s.computed = result.computed();
  if (!s.computed) {
    ++totals.failed_steps;
    return;
  }
  EvaluateFlows(net, flows);
  NetworkMeasures m;
  MeasureVoltages(net, band, m);
  MeasureLoadings(flows, rows, m);
  s.min_u = m.min_u, s.max_u = m.max_u;
  s.min_u_node = m.min_u_node, s.max_u_node = m.max_u_node;
  s.out_of_band = m.out_of_band;
  s.max_loading = m.max_loading, s.max_loading_row = m.max_loading_row;
  s.overloaded = m.overloaded;
  MeasureLosses(flows, s);
  MeasureSlack(net, s);
  AddToTotals(net, flows, rows, step, totals);
}

}  // namespace sitcalc
