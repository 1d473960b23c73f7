#include "calc/flows.h"

#include <cmath>

namespace sitcalc {

namespace {

Phasor ToPhasor(double u, double th) { return {u * std::cos(th), u * std::sin(th)}; }

// Multiplies out the complex pi-model in real arithmetic. With S = V conj(I), P is e·ire + f·iim
// and Q is f·ire - e·iim. Both currents point into the section, so p1 + p2 is what it consumes: g
// = 10 alone between 1.0 and 0.9 gives p1 = 1, p2 = -0.9 and 0.1 lost.
SectionFlow FlowsBetween(const PiBranch& s, Phasor v1, Phasor v2) {
  const double e1 = v1.e, f1 = v1.f;
  const double e2 = v2.e, f2 = v2.f;
  SectionFlow out;
  // I1 = (y + y10) V1 - y V2
  double ire = (s.g + s.g1) * e1 - (s.b_series + s.b1) * f1 - s.g * e2 + s.b_series * f2;
  double iim = (s.g + s.g1) * f1 + (s.b_series + s.b1) * e1 - s.g * f2 - s.b_series * e2;
  out.p1 = e1 * ire + f1 * iim;
  out.q1 = f1 * ire - e1 * iim;
  // I2 = (y + y20) V2 - y V1
  ire = (s.g + s.g2) * e2 - (s.b_series + s.b2) * f2 - s.g * e1 + s.b_series * f1;
  iim = (s.g + s.g2) * f2 + (s.b_series + s.b2) * e2 - s.g * f1 - s.b_series * e1;
  out.p2 = e2 * ire + f2 * iim;
  out.q2 = f2 * ire - e2 * iim;
  return out;
}

}  // namespace

SectionFlow SectionFlows(const PiBranch& s, double u1, double th1, double u2, double th2) {
  return FlowsBetween(s, ToPhasor(u1, th1), ToPhasor(u2, th2));
}

// Any letter other than 'K' counts as the MW case. There 100 MVA at 110 kV gives 577.35 · 100 /
// 110, about 525 A.
double CurrentFactor(char jedv) {
  const double f = 1.0 / std::sqrt(3.0);
  return jedv == 'K' ? f : 1000.0 * f;
}

namespace {

// Adds the flows of every section to the terminals it joins. A section
// joins the terminals whose nodes it ends in: windings (1,2), (1,3), (2,3)
// of a three-winding transformer, terminals (1,2) otherwise. voltage(node)
// gives the phasor of a node.
template <typename Voltage>
void SumSectionFlows(const BranchInput& in, Voltage voltage, BranchResult& out) {
  // Row m belongs to section m, so the sections must be filled in the order 1-2, 1-3, 2-3.
  static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int m = 0; m < in.n_sections; ++m) {
    const PiBranch& s = in.section[m];
    const SectionFlow f = FlowsBetween(s, voltage(s.a), voltage(s.b));
    out.section[m] = f;
    TerminalResult& t1 = out.t[kEnds[m][0]];
    TerminalResult& t2 = out.t[kEnds[m][1]];
    // These sums build on what out holds, so the terminals must be zero on entry; Evaluate sees to
    // that.
    t1.p += f.p1;
    t1.q += f.q1;
    t2.p += f.p2;
    t2.q += f.q2;
  }
}

double Current(double factor, double p, double q, double u_kv) {
  // A dead node gives zero current instead of a division by zero.
  return u_kv > 0 ? factor * std::sqrt(p * p + q * q) / u_kv : 0.0;
}

double Loading(double current, int imax) { return imax != 0 ? current / imax * 100.0 : 0.0; }

// The terminal figures of a branch whose section flows are in out.
void EvaluateTerminals(const Network& net, const BranchInput& in, BranchResult& out) {
  const double factor = CurrentFactor(net.c.JEDV);
  double psum = 0, imax_end = 0;
  for (int k = 0; k < in.n_terminals; ++k) {
    TerminalResult& t = out.t[k];
    const int node = in.terminal_node[k];
    const Node& n = net.node(node);
    t.u_kv = n.U * net.UJMEN(node);
    t.angle_deg = n.angle * kDegreesPerRadian;
    t.current_a = Current(factor, t.p, t.q, t.u_kv);
    psum += t.p;
    if (t.current_a > imax_end) imax_end = t.current_a;
  }
  // Powers count into the branch at each terminal, so their sum is what stays in it.
  out.losses = std::fabs(psum);
  // Windings have separate limits, so the branch loading and the charging stay zero here.
  if (in.kind == BranchKind::Trafo3) {
    for (int k = 0; k < in.n_terminals; ++k) out.t[k].loading = Loading(out.t[k].current_a, in.imax[k]);
    return;
  }
  out.loading = Loading(imax_end, in.imax[0]);
  if (in.kind == BranchKind::Line) {
    const PiBranch& s = in.section[0];
    out.t[0].charging = s.b1 * net.node(s.a).U * net.node(s.a).U;
    out.t[1].charging = s.b2 * net.node(s.b).U * net.node(s.b).U;
    out.charging = out.t[0].charging + out.t[1].charging;
  }
}

template <typename Voltage>
void Evaluate(const Network& net, const BranchInput& in, Voltage voltage, BranchResult& out) {
  out = BranchResult{};
  // Leaving before any voltage is looked up matters: an input whose nodes are missing is marked
  // out of service and may hold node number 0.
  if (!in.in_service) return;
  out.in_service = true;
  SumSectionFlows(in, voltage, out);
  EvaluateTerminals(net, in, out);
}

// The phasors of all computational nodes, each taken once, in the table's
// store for them.
struct NodePhasors {
  const WorkArray<Phasor, kMaxCompNodes + 1>& at;

  NodePhasors(const Network& net, WorkArray<Phasor, kMaxCompNodes + 1>& store) : at(store) {
    store.Reserve(net.node_slots() + 1);
    for (int i = 1; i <= net.node_slots(); ++i) store[i] = ToPhasor(net.node(i).U, net.node(i).angle);
  }
  Phasor operator()(int node) const { return at[node]; }
};

}  // namespace

void EvaluateBranch(const Network& net, const BranchInput& in, BranchResult& out) {
  Evaluate(net, in, [&net](int node) { return ToPhasor(net.node(node).U, net.node(node).angle); },
           out);
}

void ComputeAllFlows(const Network& net, FlowTable& table) {
  table.n_lines = ClampCount(net.c.NVED, net.lines);
  table.n_trafo2 = ClampCount(net.c.NT2, net.trafo2s);
  table.n_trafo3 = ClampCount(net.c.NT3, net.trafo3s);
  table.line_in.Reserve(table.n_lines), table.line.Reserve(table.n_lines);
  table.trafo2_in.Reserve(table.n_trafo2), table.trafo2.Reserve(table.n_trafo2);
  table.trafo3_in.Reserve(table.n_trafo3), table.trafo3.Reserve(table.n_trafo3);
  const NodePhasors phasors(net, table.node_phasor);
  const auto voltage = [&phasors](int node) { return phasors(node); };
  BranchRecord rec;
  for (int k = 1; k <= table.n_lines; ++k) {
    FillBranchInput(net, BranchKind::Line, k, rec, table.line_in[k - 1]);
    Evaluate(net, table.line_in[k - 1], voltage, table.line[k - 1]);
  }
  for (int k = 1; k <= table.n_trafo2; ++k) {
    FillBranchInput(net, BranchKind::Trafo2, k, rec, table.trafo2_in[k - 1]);
    Evaluate(net, table.trafo2_in[k - 1], voltage, table.trafo2[k - 1]);
  }
  for (int k = 1; k <= table.n_trafo3; ++k) {
    FillBranchInput(net, BranchKind::Trafo3, k, rec, table.trafo3_in[k - 1]);
    Evaluate(net, table.trafo3_in[k - 1], voltage, table.trafo3[k - 1]);
  }
}

}  // namespace sitcalc
