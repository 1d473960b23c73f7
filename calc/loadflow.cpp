#include "calc/loadflow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/area_exchange.h"
#include "calc/held_supplies.h"
#include "calc/jacobian.h"
#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

int SourceState(const Network& net, int i) {
  if (i > net.c.NUZ || net.node(i).supply == 0) return 3;
  return net.supply(net.node(i).supply).source_state;
}

const Supply* HeldSupply(const Network& net, int i) {
  if (i > net.c.NUZ || net.node(i).supply == 0) return nullptr;
  const Supply& s = net.supply(net.node(i).supply);
  return HoldsVoltage(s) ? &s : nullptr;
}

int DeliveryIndex(const Network& net, int i) {
  if (i > net.c.NUZ) return 0;
  const int d = net.node(i).delivery;
  return d >= 1 && d <= Slots(net.deliveries) ? d : 0;
}

// What the node equations take of each node, fixed for one run.
void TakeNodeData(const Network& net, LoadFlowWork& w) {
  for (int i = 1; i <= net.c.NNODES; ++i) {
    LoadFlowNode& nd = w.node_data[i - 1];
    const Node& n = net.node(i);
    nd = LoadFlowNode{};
    nd.load_node = i <= net.c.NUZ;
    if (nd.load_node) {
      const LoadExponents ex = NodeLoadExponents(net, i);
      nd.p_load = n.PODB;
      nd.q_load = n.QODB;
      nd.kp = ex.kp;
      nd.kq = ex.kq;
      nd.q_komp = n.QKOMP;
      nd.g_komp = n.GKOMP;
      nd.supply = n.supply;
    }
    nd.delivery = static_cast<int32_t>(DeliveryIndex(net, i));
    const Supply* held = HeldSupply(net, i);
    nd.held = held != nullptr;
    nd.ezad = held != nullptr ? held->EZAD : 0.0;
  }
}

int SourceState(const Network& net, const LoadFlowNode& nd) {
  return nd.supply == 0 ? 3 : net.supplies[nd.supply - 1].source_state;
}

Delivery* DeliveryOf(Network& net, const LoadFlowNode& nd) {
  return nd.delivery != 0 ? &net.deliveries[nd.delivery - 1] : nullptr;
}

// The direction of each node's voltage: from the angles at the start, then
// turned by each correction.
void TakeStartAngles(const Network& net, LoadFlowWork& w) {
  for (int i = 0; i < net.c.NNODES; ++i) {
    const double a = net.nodes[i].angle;
    w.node[i].cos_angle = a == 0.0 ? 1.0 : std::cos(a);
    w.node[i].sin_angle = a == 0.0 ? a : std::sin(a);
  }
}

// cos and sin of a correction of the angle: their series to the 14th power
// (what is left out stays below 1e-16 for |x| < 0.5), the library beyond.
void SinCosOfCorrection(double x, double& s, double& c) {
  if (!(std::fabs(x) < 0.5)) {
    s = std::sin(x);
    c = std::cos(x);
    return;
  }
  constexpr double s3 = -1.0 / 6, s5 = 1.0 / 120, s7 = -1.0 / 5040, s9 = 1.0 / 362880,
                   s11 = -1.0 / 39916800, s13 = 1.0 / 6227020800;
  constexpr double c2 = -1.0 / 2, c4 = 1.0 / 24, c6 = -1.0 / 720, c8 = 1.0 / 40320,
                   c10 = -1.0 / 3628800, c12 = 1.0 / 479001600, c14 = -1.0 / 87178291200;
  const double x2 = x * x;
  s = x + x * x2 * (s3 + x2 * (s5 + x2 * (s7 + x2 * (s9 + x2 * (s11 + x2 * s13)))));
  c = 1.0 + x2 * (c2 + x2 * (c4 + x2 * (c6 + x2 * (c8 + x2 * (c10 + x2 * (c12 + x2 * c14))))));
}

void TurnAngle(LoadFlowWork& w, int k, double dtheta) {
  double s, c;
  SinCosOfCorrection(dtheta, s, c);
  const double ca = w.node[k].cos_angle, sa = w.node[k].sin_angle;
  w.node[k].cos_angle = ca * c - sa * s;
  w.node[k].sin_angle = sa * c + ca * s;
}

// Complex power S = V conj(I) injected at node i when its voltage is
// (ei, fi) and the neighbours have their current voltages.
void NodePower(const Network& net, const LoadFlowWork& w, int i, double ei, double fi,
               double& p, double& q) {
  const MatrixBlock& m = net.matrix;
  double ire = m.diag_g[i - 1] * ei - m.diag_b[i - 1] * fi;
  double iim = m.diag_g[i - 1] * fi + m.diag_b[i - 1] * ei;
  const int32_t* col = m.adm_col.data();
  const double *off_g = m.off_g.data(), *off_b = m.off_b.data();
  const double *e = w.e.data(), *f = w.f.data();
  for (int k = m.adm_row[i - 1] - 1, end = m.adm_row[i] - 1; k < end; ++k) {
    const int n = col[k] - 1;
    const double g = off_g[k], b = off_b[k];
    ire -= g * e[n] - b * f[n];
    iim -= g * f[n] + b * e[n];
  }
  p = ei * ire + fi * iim;
  q = fi * ire - ei * iim;
}

void RefreshVoltages(Network& net, LoadFlowWork& w) {
  for (int k = 0; k < net.c.NNODES; ++k) {
    Node& n = net.nodes[k];
    const LoadFlowNode& nd = w.node_data[k];
    const int state = SourceState(net, nd);
    if (state == 0 && nd.held) n.U = nd.ezad;
    w.e[k] = n.U * w.node[k].cos_angle;
    w.f[k] = n.U * w.node[k].sin_angle;
    w.node[k].has_u = state != 0;
  }
}

// ---- reactive limits of the supply nodes --------------------------------

// Where a supply that jumps from one limit to the other starts: halfway,
// whole limits giving a whole value (their sum halved toward zero).
double MidLimit(double lo, double hi) {
  const double mid = (lo + hi) / 2;
  return lo == std::trunc(lo) && hi == std::trunc(hi) ? std::trunc(mid) : mid;
}

void CheckReactiveLimit(Network& net, LoadFlowWork& w, int n, int s) {
  Supply& sp = net.supply(s);
  const Node& node = net.node(n);
  const LoadFlowNode& nd = w.node_data[n - 1];
  const double ez = sp.EZAD;
  const double ca = w.node[n - 1].cos_angle, sa = w.node[n - 1].sin_angle;
  double p, q;
  NodePower(net, w, n, ez * ca, ez * sa, p, q);
  const double qg = q - node.QKOMP * ez * ez + LoadAtVoltage(node.QODB, ez, nd.kq);
  const double lo = sp.QMIN, hi = sp.QMAX;
  const int old = sp.source_state;
  const char mode = net.c.qlimit_mode;
  Delivery* d = DeliveryOf(net, nd);
  if (lo > qg && SupplyLimitApplies(sp, mode, true)) {
    sp.source_state = -1;
    if (d) d->QDOD = static_cast<float>(old == 1 ? MidLimit(lo, hi) : lo);
  } else if (hi < qg && SupplyLimitApplies(sp, mode, false)) {
    sp.source_state = 1;
    if (d) d->QDOD = static_cast<float>(old == -1 ? MidLimit(lo, hi) : hi);
  } else {
    sp.source_state = 0;
    net.node(n).U = ez;
    w.e[n - 1] = ez * ca;
    w.f[n - 1] = ez * sa;
  }
  w.node[n - 1].has_u = sp.source_state != 0;
  if ((old == 0) != (sp.source_state == 0)) w.new_jacobian = true;
  if (sp.source_state != old) CountSwitch(w, s);
}

// Held states are left as they are (calc/held_supplies.h).
void EnforceReactiveLimits(Network& net, LoadFlowWork& w) {
  if (w.iter < w.nimn || w.hold.held || !ReactiveLimitsApply(net)) return;
  for (int n = 1; n <= net.c.NUZ; ++n) {
    const int s = net.node(n).supply;
    if (s < 1 || s > Slots(net.supplies)) continue;
    if (!HoldsVoltage(net.supply(s))) {
      net.supply(s).source_state = 3;
      continue;
    }
    if (CheckedSupply(net, w, n) != 0) CheckReactiveLimit(net, w, n, s);
  }
}

// ---- node equations -------------------------------------------------------

NodeFigures EvaluateNode(Network& net, LoadFlowWork& w, int i) {
  NodeFigures nf{};
  const int k = i - 1;
  const LoadFlowNode& nd = w.node_data[k];
  const double u = net.nodes[k].U, u2 = u * u;
  double dpl = 0, dql = 0;
  if (nd.load_node) {
    nf.p_load = LoadAtVoltage(nd.p_load, u, nd.kp);
    nf.q_load = LoadAtVoltage(nd.q_load, u, nd.kq);
    dpl = nd.kp == 0.0 ? 0.0 : nd.kp * nf.p_load;
    dql = nd.kq == 0.0 ? 0.0 : nd.kq * nf.q_load;
    nf.q_comp = nd.q_komp * u2;
    nf.p_shunt = nd.g_komp * u2;
  }
  NodePower(net, w, i, w.e[k], w.f[k], nf.p, nf.q);
  const double qg = nf.q - nf.q_comp + nf.q_load;
  const double gii = net.matrix.diag_g[k], bii = net.matrix.diag_b[k];
  if (w.new_jacobian) w.node[k].dh = -nf.q - bii * u2;
  Delivery* d = DeliveryOf(net, nd);
  nf.state = SourceState(net, nd);
  if (nf.state == 0) {
    if (d) d->QDOD = static_cast<float>(qg);
    if (nd.supply != 0) w.hold.q_needed[nd.supply - 1] = qg;
    nf.q_spec = qg;
    nf.dq = 0.0f;
    if (w.new_jacobian) w.node[k].dn = w.node[k].dj = w.node[k].dl = 0.0;
  } else {
    nf.q_spec = d ? d->QDOD : 0.0;
    nf.dq = static_cast<float>(nf.q_spec - qg);
    if (w.new_jacobian) {
      // The compensation injects QKOMP U^2: U dQcomp/dU = 2 Qcomp, and the
      // mismatch holds it with the opposite sign of the load. The shunt
      // conductance takes GKOMP U^2 as a load does: U dPshunt/dU = 2 Pshunt.
      w.node[k].dn = nf.p + gii * u2 + dpl + 2.0 * nf.p_shunt;
      w.node[k].dj = nf.p - gii * u2;
      w.node[k].dl = nf.q - bii * u2 + dql - 2.0 * nf.q_comp;
    }
  }
  if (i == net.c.ref_node) {
    if (d) d->PDOD = static_cast<float>(nf.p + nf.p_load + nf.p_shunt);
    nf.p_spec = nf.p + nf.p_load + nf.p_shunt;
    nf.dp = 0.0f;
  } else {
    nf.p_spec = d ? d->PDOD : 0.0;
    nf.dp = static_cast<float>(nf.p_spec - nf.p_load - nf.p_shunt - nf.p);
  }
  w.node[k].dp = nf.dp;
  w.node[k].dq = nf.dq;
  w.iterate[k] = {u, nf.dp, nf.dq, nf.state};
  return nf;
}

// ---- one evaluation ----------------------------------------------------------

// The largest magnitude of a mismatch among the nodes so far and the first
// node that has it (0: none above 0). A mismatch that is no number is the
// largest of all and stays, so that it reaches the check for arithmetic
// failure whether or not the comparison raised the invalid flag (a quiet
// compare, as clang emits, does not).
struct LargestMismatch {
  float value = 0.0f;
  int node = 0;

  void Take(float mismatch, int i) {
    const float size = std::fabs(mismatch);
    if (std::isnan(value) || !(size > value || std::isnan(size))) return;
    value = size;
    node = i;
  }
};

void EvaluateNodes(Network& net, LoadFlowWork& w) {
  LargestMismatch dp, dq;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    if (!w.in_service[i - 1]) continue;
    const NodeFigures nf = EvaluateNode(net, w, i);
    dp.Take(nf.dp, i);
    dq.Take(nf.dq, i);
    if (w.keep_node_figures) w.node_figures[i - 1] = nf;
  }
  w.dpmax = dp.value;
  w.dp_node = dp.node;
  w.dqmax = dq.value;
  w.dq_node = dq.node;
}

void Evaluate(Network& net, LoadFlowWork& w) {
  RefreshVoltages(net, w);
  EnforceReactiveLimits(net, w);
  EvaluateNodes(net, w);
}

// ---- start and update ------------------------------------------------------------

// A warm start (or one that keeps the limit states) keeps the supplies of
// the nodes in the computation that are at a reactive limit there, with
// the voltages they had; every other voltage-holding supply holds its
// voltage.
void SetStartVoltages(Network& net, const LoadFlowWork& w) {
  const bool warm = w.warm || w.keep_limit_states;
  const int ref = net.c.ref_node;
  const Supply& ref_supply = net.supply(net.node(ref).supply);
  const char mode = net.c.start_mode;
  const double start = mode == 'J' || mode == 'P' ? 1.0 : ref_supply.EZAD;
  if (net.c.start_mode != 'P') {
    for (Node& n : net.nodes) {
      n.U = start;
      n.angle = 0.0;
    }
  }
  for (Supply& s : net.supplies)
    if (!warm || !AtReactiveLimit(s)) s.source_state = 3;
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const Supply* s = HeldSupply(net, i);
    if (s == nullptr || (warm && AtReactiveLimit(*s) && w.in_service[i - 1])) continue;
    net.supply(net.node(i).supply).source_state = 0;
    net.node(i).U = s->EZAD;
  }
  Node& r = net.node(ref);
  r.U = ref_supply.EZAD;
  r.angle = 0.0;
  net.supply(r.supply).source_state = 0;
}

void ReportOutOfBand(Network& net, int i) {
  Name9 name;
  if (i <= net.c.NUZ) name = net.node(i).name;
  ShowMessage(net, 3, kToScreen | kToReport,
              Format("(2X,I5,1X,A,3X,' MIMO MEZ ,U=',F12.5)", {i, name, net.node(i).U}).first_line(),
              {MessageCode::NodeOutOfBand, ElementKind::Node, i});
}

bool OutsideBand(const Network& net, double u) {
  return u < 1.0 - net.c.EPSU || u > 1.0 + net.c.EPSU;
}

void UpdateVoltages(Network& net, LoadFlowWork& w) {
  const int ref = net.c.ref_node;
  w.node[ref - 1].dtheta = 0.0f;
  w.node[ref - 1].du = 0.0f;
  const bool band = w.iter >= net.c.NIMN;
  for (int s = 0; s <= net.c.NEQ; ++s) {
    const int i = net.matrix.order[s];
    Node& n = net.node(i);
    n.angle += w.node[i - 1].dtheta;
    TurnAngle(w, i - 1, w.node[i - 1].dtheta);
    if (!w.node[i - 1].has_u) continue;
    n.U *= 1.0 + w.node[i - 1].du;
    if (band && OutsideBand(net, n.U)) ReportOutOfBand(net, i);
  }
}

// The band test of the result: a converged state is tested whether or not
// an update of iteration NIMN or later has already tested it (convergence
// at NIMN, or before it, ends without an update). The nodes tested are
// those the update tests: every node with a magnitude variable. False,
// with each node outside the band reported, when one is.
bool ResultInBand(Network& net, const LoadFlowWork& w) {
  bool inside = true;
  for (int s = 0; s <= net.c.NEQ; ++s) {
    const int i = net.matrix.order[s];
    if (!w.node[i - 1].has_u || !OutsideBand(net, net.node(i).U)) continue;
    ReportOutOfBand(net, i);
    inside = false;
  }
  return inside;
}

// ---- failure ------------------------------------------------------------------------

void SaveState(const Network& net, LoadFlowWork& w) {
  for (int i = 0; i < net.node_slots(); ++i) {
    w.saved_u[i] = net.nodes[static_cast<std::size_t>(i)].U;
    w.saved_angle[i] = net.nodes[static_cast<std::size_t>(i)].angle;
  }
  std::copy(net.deliveries.begin(), net.deliveries.end(), w.saved_delivery.data());
  for (int s = 0; s < Slots(net.supplies); ++s)
    w.saved_source_state[s] = net.supplies[static_cast<std::size_t>(s)].source_state;
  std::memcpy(w.saved_area, net.areas, sizeof w.saved_area);
}

// The voltages where a failed computation stopped (after the update that
// left the band, if one did), before the start's are put back.
void KeepLastVoltages(const Network& net, LoadFlowWork& w) {
  for (int i = 0; i < net.node_slots(); ++i)
    if (w.in_service[i]) w.iterate[i].u = net.nodes[static_cast<std::size_t>(i)].U;
}

void RestoreState(Network& net, const LoadFlowWork& w) {
  for (int i = 0; i < net.node_slots(); ++i) {
    net.nodes[static_cast<std::size_t>(i)].U = w.saved_u[i];
    net.nodes[static_cast<std::size_t>(i)].angle = w.saved_angle[i];
  }
  std::copy_n(w.saved_delivery.data(), Slots(net.deliveries), net.deliveries.begin());
  for (int s = 0; s < Slots(net.supplies); ++s)
    net.supplies[static_cast<std::size_t>(s)].source_state = w.saved_source_state[s];
  std::memcpy(net.areas, w.saved_area, sizeof w.saved_area);
}

bool ReferenceUsable(Network& net) {
  const int ref = net.c.ref_node;
  if (ref < 1 || ref > net.c.NUZ || !NodeInComputation(net, ref)) {
    ShowMessage(net, 3, kToScreen | kToReport,
                Format("('VZTAZNY UZEL NENI ZADAN/ISOLOVAN',1X,A)", {net.c.ref_name}).first_line(),
                {MessageCode::ReferenceNode, ElementKind::Node, ref >= 1 && ref <= net.c.NUZ ? ref : 0});
    return false;
  }
  if (HeldSupply(net, ref) == nullptr) {
    ShowMessage(net, 3, kToScreen | kToReport,
                Format("('VZTAZNY UZEL NENI NAPAJECI',1X,A)", {net.c.ref_name}).first_line(),
                {MessageCode::ReferenceNode, ElementKind::Node, ref});
    return false;
  }
  return true;
}

// How many lower factors the elimination program has room for.
int LowerFactorRoom(const LoadFlowWork& w) { return static_cast<int>(w.program.upper_node.size()); }

// Next: solve and update; Again: evaluate again at the same voltages (the
// supplies' states may change there); Done: converged; Stop: failed.
enum class Step { Next, Again, Done, Stop };

// A converged state with the supplies' states held: done when every supply
// agrees with its state, else again, with a new budget of iterations, after
// one state changed.
Step SettleStep(Network& net, LoadFlowWork& w) {
  switch (SettleHeldSupplies(net, w)) {
    case Settling::Settled: return Step::Done;
    case Settling::Changed: w.limit = w.iter + net.c.NIMX; return Step::Again;
    case Settling::GaveUp: break;
  }
  net.c.error = 1;
  return Step::Stop;
}

// Steps 4 and 5 of an iteration: convergence and the iteration limit. A
// limit that comes while supplies keep switching holds their states and
// gives the iteration a new budget. Without a console the question whether
// to go on takes its preset N.
Step TestConvergence(Network& net, LoadFlowWork& w, LoadFlowConsole* con, bool esc) {
  if (w.dpmax <= net.c.EDP && w.dqmax <= net.c.EDQ) {
    if (w.iter >= w.nimn) return w.hold.held ? SettleStep(net, w) : Step::Done;
    w.nimn = 0;  // enforce the limits and test again before stopping
    return Step::Again;
  }
  if (w.iter >= w.limit && !esc && !w.hold.held && SuppliesKeepSwitching(net, w)) {
    HoldSupplyStates(net, w);
    w.limit = w.iter + net.c.NIMX;
    return Step::Again;
  }
  if (w.iter >= w.limit || esc) {
    if (con == nullptr || !con->ContinueIterating()) {
      net.c.error = 1;
      return Step::Stop;
    }
    w.nimn = 0;
    w.limit += net.c.NIMX;
    StartSwitchingWindow(w);
  }
  return Step::Next;
}

// The iterations from the start voltages until they converge (Computed) or
// fail. The protocol of each iteration follows its evaluation, before the
// factors overwrite the mismatches.
ComputeOutcome Iterate(Network& net, LoadFlowWork& w, LoadFlowConsole* con) {
  for (;;) {
    ++w.iter;
    w.new_jacobian = w.iter == 1 || w.iter == w.nimn || net.c.PJAK || w.hold.changed || w.warm;
    w.hold.changed = false;
    Evaluate(net, w);
    if (con != nullptr) con->Evaluated(net, w);
    if (CheckNumericFailure(net, w.dpmax + w.dqmax)) return ComputeOutcome::ArithmeticFailure;
    const bool esc = con != nullptr && con->EscPressed();
    const Step step = TestConvergence(net, w, con, esc);
    if (step == Step::Done) return ComputeOutcome::Computed;
    if (step == Step::Stop)
      return esc ? ComputeOutcome::StoppedByUser : ComputeOutcome::NotConverged;
    if (step == Step::Again) continue;
    if (w.new_jacobian) {
      BuildOffDiagonalJacobian(net, w);
      if (!FactoriseJacobian(net, w)) {
        ShowMessage(net, 3, kToScreen | kToReport,
                    Format("('PREKROCEN ROZSAH V OPTEL ',4I8)",
                           {net.matrix.n_factor, net.matrix.positions(), LowerFactorRoom(w),
                            LowerFactorRoom(w)})
                        .first_line(),
                    {MessageCode::FactorisationRange});
        return ComputeOutcome::DataError;
      }
    }
    SolveCorrections(w);
    UpdateVoltages(net, w);
    if (CheckNumericFailure(net)) return ComputeOutcome::ArithmeticFailure;
    if (net.c.error) return ComputeOutcome::OutOfBand;  // the update reported the nodes
  }
}

}  // namespace

Name9 NodeLabel(const Network& net, int i) {
  if (i >= 1 && i <= net.c.NUZ) return net.node(i).name;
  char text[12];
  std::snprintf(text, sizeof text, "*%d", i);
  return Name9(text);
}

bool AtReactiveLimit(const Supply& s) { return s.source_state == -1 || s.source_state == 1; }

bool NodeHasVoltageVariable(const Network& net, int i) { return SourceState(net, i) != 0; }

void SupplyHold::Restart() {
  std::fill_n(switches.data(), switches.size(), 0);
  std::fill_n(q_needed.data(), q_needed.size(), 0.0);
  held = changed = false;
  changes = 0;
}

void LoadFlowWork::Reserve(const Network& net) {
  const int n = net.node_slots();
  node.Reserve(n);
  for (WorkArray<double, kMaxCompNodes>* a : {&e, &f, &saved_u, &saved_angle})
    a->Reserve(n);
  in_service.Reserve(n);
  node_data.Reserve(n);
  node_figures.Reserve(n);
  iterate.Reserve(n);
  saved_delivery.Reserve(Slots(net.deliveries));
  saved_source_state.Reserve(Slots(net.supplies));
  hold.switches.Reserve(Slots(net.supplies));
  hold.q_needed.Reserve(Slots(net.supplies));
}

void PrepareLoadFlow(const Network& net, LoadFlowWork& w) {
  w.Reserve(net);
  for (int i = 1; i <= w.in_service.size(); ++i) w.in_service[i - 1] = NodeInComputation(net, i);
  PrepareEliminationProgram(net, w.in_service.data(), w.program);
  w.off.Reserve(w.program.n_slots);
}

ComputeOutcome RunLoadFlow(Network& net, LoadFlowWork& w, LoadFlowConsole* con) {
  net.c.results_valid = 0;  // the reports wait for a converged state
  if (net.c.error || !ReferenceUsable(net)) return ComputeOutcome::DataError;
  PrepareLoadFlow(net, w);
  SaveState(net, w);
  ClearNumericFailure();
  if (con != nullptr) con->Started(net);
  SetStartVoltages(net, w);
  TakeNodeData(net, w);
  TakeStartAngles(net, w);
  w.nimn = w.warm ? 0 : net.c.NIMN;
  w.limit = net.c.NIMX;
  w.iter = 0;
  w.hold.Restart();
  w.keep_node_figures = net.c.NTM >= 2;
  ComputeOutcome result = Iterate(net, w, con);
  if (result == ComputeOutcome::Computed && !ResultInBand(net, w))
    result = ComputeOutcome::OutOfBand;
  if (result == ComputeOutcome::Computed) {
    ComputeAreaExchange(net, w.branches, w.e.data(), w.f.data());
    if (CheckNumericFailure(net)) result = ComputeOutcome::ArithmeticFailure;
  }
  if (result != ComputeOutcome::Computed) {
    KeepLastVoltages(net, w);
    RestoreState(net, w);
  }
  net.c.results_valid = result == ComputeOutcome::Computed;
  return result;
}

}  // namespace sitcalc
