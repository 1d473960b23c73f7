#include "model/node_sources.h"

#include <cmath>
#include <cstdio>

namespace sitcalc {

namespace {

// A sum of two limits; none (at or beyond the no-limit value) stays none.
template <typename T>
T AddLimit(T a, double b, float none) {
  const bool a_none = none > 0 ? a >= none : a <= none;
  const bool b_none = none > 0 ? b >= none : b <= none;
  if (a_none || b_none) return static_cast<T>(none);
  const double sum = a + b;
  // A finite sum stays a limit: it never reaches the no-limit value.
  const double bound = none > 0 ? none - 1 : none + 1;
  return static_cast<T>(none > 0 ? std::min(sum, bound) : std::max(sum, bound));
}

template <typename T>
bool NoLimit(T v, float none) {
  return none > 0 ? v >= none : v <= none;
}

std::string SetPointText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

bool SameSetPoint(float a, float b) { return std::fabs(a - b) <= 0.0005f; }

int NewDelivery(Network& net) {
  Network::Reserve(net.deliveries, net.c.n_delivery + 1);
  const int d = ++net.c.n_delivery;
  net.delivery(d) = Delivery{};
  return d;
}

int NewSupply(Network& net, float ezad) {
  Network::Reserve(net.supplies, net.c.NAP + 1);
  const int s = ++net.c.NAP;
  Supply& sp = net.supply(s);
  sp = Supply{};
  sp.EZAD = ezad;
  sp.QMIN = static_cast<decltype(sp.QMIN)>(kNoLowerLimit);
  sp.QMAX = static_cast<decltype(sp.QMAX)>(kNoUpperLimit);
  return s;
}

}  // namespace

bool AddNodeSource(Network& net, const Source& s, float ezad, std::string& conflict) {
  Node& n = net.node(s.node);
  const bool node_holds = n.supply > 0 && HoldsVoltage(net.supply(n.supply));
  if (s.holds && node_holds && !SameSetPoint(net.supply(n.supply).EZAD, ezad)) {
    conflict = "RUZNA ZADANA NAPETI ZDROJU UZLU " + std::string(n.name.trimmed()) + " : " +
               SetPointText(net.supply(n.supply).EZAD) + " A " + SetPointText(ezad);
    return false;
  }
  if (n.delivery == 0) n.delivery = NewDelivery(net);
  Delivery& d = net.delivery(n.delivery);
  d.PDOD += s.PDOD;
  d.QDOD += s.QDOD;
  if (s.holds) {
    if (n.supply == 0) {
      // A node whose first source only delivers takes this one's set point
      // and limits.
      n.supply = NewSupply(net, ezad);
      net.supply(n.supply).QMIN = static_cast<decltype(Supply::QMIN)>(s.QMIN);
      net.supply(n.supply).QMAX = static_cast<decltype(Supply::QMAX)>(s.QMAX);
      n.U = ezad;
    } else {
      Supply& sp = net.supply(n.supply);
      sp.QMIN = AddLimit(sp.QMIN, s.QMIN, kNoLowerLimit);
      sp.QMAX = AddLimit(sp.QMAX, s.QMAX, kNoUpperLimit);
    }
  }
  Network::Reserve(net.sources, net.c.n_sources + 1);
  net.sources[static_cast<std::size_t>(net.c.n_sources++)] = s;
  return true;
}

void TakeOutFurtherSources(const Network& net, int node, double& pdod, double& qdod,
                           double& qmin, double& qmax) {
  const bool min_none = NoLimit(qmin, kNoLowerLimit), max_none = NoLimit(qmax, kNoUpperLimit);
  bool further_max_none = false;
  for (int k = 0; k < ClampCount(net.c.n_sources, net.sources); ++k) {
    const Source& s = net.sources[static_cast<std::size_t>(k)];
    if (s.node != node) continue;
    pdod -= s.PDOD;
    qdod -= s.QDOD;
    if (!s.holds) continue;
    if (!min_none) qmin -= s.QMIN;
    if (!max_none) qmax -= s.QMAX;
    further_max_none = further_max_none || NoLimit(s.QMAX, kNoUpperLimit);
  }
  // No limit in all because a further source has none: the node's own
  // upper limit is its QDOD, as its record gave both.
  if (further_max_none && qdod != 0.0) qmax = std::round(qdod);
}

int FurtherSourceCount(const Network& net, int node) {
  int n = 0;
  for (int k = 0; k < ClampCount(net.c.n_sources, net.sources); ++k)
    if (net.sources[static_cast<std::size_t>(k)].node == node) ++n;
  return n;
}

}  // namespace sitcalc
