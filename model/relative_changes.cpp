#include "model/relative_changes.h"

#include <algorithm>
#include <cmath>

#include "model/scratch_table.h"

namespace sitcalc {

namespace {

bool AreaValid(const Network& net, int area) { return area >= 0 && area <= net.c.NOBL; }

// Both bounds are inclusive; NaN and infinities fail.
bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool InArea(const Network& net, int i, int area) { return area == 0 || net.node(i).area == area; }

// The head of a joined node, 0 for a node that is not joined.
int HeadOf(const Network& net, int i) {
  const int h = net.node(i).state;
  return h >= 1 && h <= ElementCount(net, ElementKind::Node) && h != i ? h : 0;
}

bool DeliveryValid(const Network& net, int d) {
  return d >= 1 && d <= ClampCount(net.c.n_delivery, net.deliveries);
}

// Own figures of every node and delivery record: a head's sums less what
// its members brought in.
struct OwnFigures {
  explicit OwnFigures(const Network& net)
      : p(ElementCount(net, ElementKind::Node)),
        q(ElementCount(net, ElementKind::Node)),
        dp(Slots(net.deliveries)),
        dq(Slots(net.deliveries)) {}
  ScratchTable<double, kMaxNodes> p, q;
  ScratchTable<double, kMaxDelivery> dp, dq;
};

// Both nodes' delivery records, when the member's counts in the head's.
bool SharedDelivery(const Network& net, int head, int member) {
  return DeliveryValid(net, net.node(head).delivery) &&
         DeliveryValid(net, net.node(member).delivery);
}

void Separate(const Network& net, OwnFigures& f) {
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    f.p[i - 1] = net.node(i).PODB;
    f.q[i - 1] = net.node(i).QODB;
  }
  for (int d = 1; d <= ClampCount(net.c.n_delivery, net.deliveries); ++d) {
    f.dp[d - 1] = net.deliveries[d - 1].PDOD;
    f.dq[d - 1] = net.deliveries[d - 1].QDOD;
  }
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    const int h = HeadOf(net, i);
    if (h == 0) continue;
    f.p[h - 1] -= net.node(i).PODB;
    f.q[h - 1] -= net.node(i).QODB;
    if (!SharedDelivery(net, h, i)) continue;
    const Delivery& m = net.deliveries[net.node(i).delivery - 1];
    f.dp[net.node(h).delivery - 1] -= m.PDOD;
    f.dq[net.node(h).delivery - 1] -= m.QDOD;
  }
}

void ScaleOwn(const Network& net, int area, float kpz, float kqz, OwnFigures& f) {
  ScratchTable<bool, kMaxDelivery> scaled(Slots(net.deliveries));
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    if (!InArea(net, i, area)) continue;
    f.p[i - 1] *= kpz;
    f.q[i - 1] *= kqz;
    const int d = net.node(i).delivery;
    if (!DeliveryValid(net, d) || scaled[d - 1]) continue;
    scaled[d - 1] = true;
    f.dp[d - 1] *= kpz;
    f.dq[d - 1] *= kqz;
  }
}

void Recombine(Network& net, const OwnFigures& f) {
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    net.node(i).PODB = static_cast<float>(f.p[i - 1]);
    net.node(i).QODB = static_cast<float>(f.q[i - 1]);
  }
  for (int d = 1; d <= ClampCount(net.c.n_delivery, net.deliveries); ++d) {
    net.deliveries[d - 1].PDOD = static_cast<float>(f.dp[d - 1]);
    net.deliveries[d - 1].QDOD = static_cast<float>(f.dq[d - 1]);
  }
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    const int h = HeadOf(net, i);
    if (h == 0) continue;
    net.node(h).PODB += net.node(i).PODB;
    net.node(h).QODB += net.node(i).QODB;
    if (!SharedDelivery(net, h, i)) continue;
    const Delivery m = net.delivery(net.node(i).delivery);
    net.delivery(net.node(h).delivery).PDOD += m.PDOD;
    net.delivery(net.node(h).delivery).QDOD += m.QDOD;
  }
}

// The further sources of a node are scaled with its delivery record, which
// holds their sums.
void ScaleFurtherSources(Network& net, int area, float kpz, float kqz) {
  for (int k = 0; k < ClampCount(net.c.n_sources, net.sources); ++k) {
    Source& s = net.sources[static_cast<std::size_t>(k)];
    if (!InArea(net, s.node, area)) continue;
    s.PDOD *= kpz;
    s.QDOD *= kqz;
  }
}

}  // namespace

bool PowerFactorAllowed(double k) { return InRange(k, kMinPowerFactor, kMaxPowerFactor); }

bool VoltageFactorAllowed(double k) { return InRange(k, kMinVoltageFactor, kMaxVoltageFactor); }

bool ScaleNodePowers(Network& net, int area, float kpz, float kqz) {
  if (!AreaValid(net, area) || !PowerFactorAllowed(kpz) || !PowerFactorAllowed(kqz)) return false;
  OwnFigures own(net);
  Separate(net, own);
  ScaleOwn(net, area, kpz, kqz, own);
  Recombine(net, own);
  ScaleFurtherSources(net, area, kpz, kqz);
  return true;
}

bool ScaleAreaSupplyVoltages(Network& net, int area, float kuz) {
  if (!AreaValid(net, area) || !VoltageFactorAllowed(kuz)) return false;
  ScratchTable<bool, kMaxSupply> scaled(Slots(net.supplies));
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i) {
    const int s = net.node(i).supply;
    if (!InArea(net, i, area) || s < 1 || s > ClampCount(net.c.NAP, net.supplies) ||
        scaled[s - 1])
      continue;
    scaled[s - 1] = true;
    net.supply(s).EZAD *= kuz;
  }
  return true;
}

}  // namespace sitcalc
