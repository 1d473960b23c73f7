#include "calc/held_supplies.h"

#include <cmath>
#include <cstring>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

Delivery* DeliveryOfNode(Network& net, int n) {
  const int d = net.node(n).delivery;
  return d >= 1 && d <= Slots(net.deliveries) ? &net.delivery(d) : nullptr;
}

// A supply whose held state the converged state contradicts, and the state
// it belongs in.
struct WrongState {
  int node = 0;        // 0: none
  double by = 0;       // how far: p.u. of voltage, or Mvar (kvar) beyond the limit
  int8_t state = 0;    // the state it goes to

  void Take(int n, double deviation, int8_t to) {
    if (!(deviation > by)) return;
    node = n;
    by = deviation;
    state = to;
  }
};

// A node at a limit with its voltage beyond the set voltage on the side the
// limit does not explain.
void TakeWrongSide(const Network& net, int n, const Supply& sp, WrongState& release) {
  const double u = net.node(n).U, ez = sp.EZAD;
  if (sp.source_state == 1) release.Take(n, u - ez, 0);
  if (sp.source_state == -1) release.Take(n, ez - u, 0);
}

// A voltage-holding node that needs more than an enabled limit allows (the
// tolerance of the reactive mismatch allowed).
void TakeBeyondLimit(const Network& net, const LoadFlowWork& w, int n, int s, WrongState& limit) {
  const Supply& sp = net.supply(s);
  if (sp.source_state != 0) return;
  const double q = w.hold.q_needed[s - 1], tolerance = net.c.EDQ;
  const char mode = net.c.qlimit_mode;
  if (SupplyLimitApplies(sp, mode, false)) limit.Take(n, q - sp.QMAX - tolerance, 1);
  if (SupplyLimitApplies(sp, mode, true)) limit.Take(n, sp.QMIN - q - tolerance, -1);
}

void PutAtLimit(Network& net, int n, Supply& sp, int8_t state) {
  sp.source_state = state;
  if (Delivery* d = DeliveryOfNode(net, n)) d->QDOD = state == 1 ? sp.QMAX : sp.QMIN;
}

void ReportChange(Network& net, int n, const Supply& sp) {
  const Name9& name = net.node(n).name;
  if (sp.source_state == 0) {
    ShowMessage(net, 0, kToScreen | kToReport,
                Format("(' NAPAJEC ',A,' UVOLNEN Z MEZE, DRZI NAPETI',F7.3)",
                                 {name, sp.EZAD}).first_line(),
                {MessageCode::SupplyState, ElementKind::Node, n});
    return;
  }
  const bool upper = sp.source_state == 1;
  const float limit = upper ? sp.QMAX : sp.QMIN;
  // A whole limit as the integer it always was, a fractional one with its decimals.
  const bool whole = limit == std::trunc(limit);
  ShowMessage(net, 0, kToScreen | kToReport,
              Format(whole ? "(' NAPAJEC ',A,' NA ',A,' MEZI JALOVINY',I6)"
                           : "(' NAPAJEC ',A,' NA ',A,' MEZI JALOVINY',F8.2)",
                     {name, upper ? "HORNI" : "DOLNI",
                      whole ? FmtArg(std::llround(limit)) : FmtArg(limit)}).first_line(),
              {MessageCode::SupplyState, ElementKind::Node, n});
}

}  // namespace

bool ReactiveLimitsApply(const Network& net) { return net.c.NAP >= 2 && net.c.qlimit_mode != 'Z'; }

bool ReactiveLimitEnabled(char mode, bool lower) {
  if (mode == 'O') return true;
  return lower ? mode == 'D' : mode == 'H';
}

bool SupplyLimitApplies(const Supply& s, char mode, bool lower) {
  return ReactiveLimitEnabled(mode, lower) && (lower ? HasLowerLimit(s) : HasUpperLimit(s));
}

int CheckedSupply(const Network& net, const LoadFlowWork& w, int n) {
  const int s = net.node(n).supply;
  if (s < 1 || s > w.hold.switches.size() || !HoldsVoltage(net.supply(s))) return 0;
  if (n == net.c.ref_node || !w.in_service[n - 1]) return 0;
  return s;
}

void StartSwitchingWindow(LoadFlowWork& w) {
  std::fill_n(w.hold.switches.data(), w.hold.switches.size(), 0);
}

bool SuppliesKeepSwitching(const Network& net, const LoadFlowWork& w) {
  if (!ReactiveLimitsApply(net)) return false;
  for (int s = 0; s < w.hold.switches.size(); ++s)
    if (w.hold.switches[s] >= 2) return true;
  return false;
}

void HoldSupplyStates(Network& net, LoadFlowWork& w) {
  w.hold.held = true;
  w.hold.changed = true;
  ShowMessage(net, 0, kToScreen | kToReport,
              Format("(' NAPAJECE PREPINAJI NA MEZICH JALOVINY, STAVY PODRZENY OD ITERACE',I3)",
                               {w.iter}).first_line(),
              {MessageCode::SupplyState});
  for (int n = 1; n <= net.c.NUZ; ++n) {
    const int s = CheckedSupply(net, w, n);
    if (s == 0) continue;
    Supply& sp = net.supply(s);
    if (sp.source_state == 1 || sp.source_state == -1) PutAtLimit(net, n, sp, sp.source_state);
  }
}

Settling SettleHeldSupplies(Network& net, LoadFlowWork& w) {
  WrongState release, limit;
  for (int n = 1; n <= net.c.NUZ; ++n) {
    const int s = CheckedSupply(net, w, n);
    if (s == 0) continue;
    TakeWrongSide(net, n, net.supply(s), release);
    TakeBeyondLimit(net, w, n, s, limit);
  }
  const WrongState& wrong = release.node != 0 ? release : limit;
  if (wrong.node == 0) return Settling::Settled;
  if (w.hold.changes >= 2 * net.c.NAP) return Settling::GaveUp;
  ++w.hold.changes;
  w.hold.changed = true;
  Supply& sp = net.supply(net.node(wrong.node).supply);
  if (wrong.state == 0)
    sp.source_state = 0;
  else
    PutAtLimit(net, wrong.node, sp, wrong.state);
  ReportChange(net, wrong.node, sp);
  return Settling::Changed;
}

}  // namespace sitcalc
