#include "model/node_join.h"

#include <algorithm>
#include <complex>
#include <cstdio>

namespace sitcalc {

namespace {

using Complex = std::complex<double>;

// A zero impedance means nothing is connected, not a dead short, so it contributes no admittance
// and is never divided by.
Complex Admittance(PairF z) {
  Complex zc(z.re, z.im);
  return std::abs(zc) > 0.0 ? 1.0 / zc : Complex(0.0, 0.0);
}

PairF Impedance(Complex y) {
  if (std::abs(y) == 0.0) return PairF{};
  Complex z = 1.0 / y;
  return PairF{static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

// Compensation and reactive limits of a group, kept within the 16-bit
// range their whole values had (so that joining whole values gives what it
// always gave); fractional values add as they are.
float AddKept(float a, float b) { return std::clamp(a + b, -32768.0f, 32767.0f); }
float SubKept(float a, float b) { return std::clamp(a - b, -32768.0f, 32767.0f); }

// The head's impedance without the member's admittance. What is left of an
// admittance the member alone brought is rounding: it gives 0, not a huge
// impedance.
PairF WithoutAdmittance(PairF head, PairF member) {
  const Complex yh = Admittance(head), ym = Admittance(member);
  const Complex y = yh - ym;
  if (OnlyRoundingLeft(y, std::max(std::abs(yh), std::abs(ym)))) return PairF{};
  return Impedance(y);
}

std::string Full(const char* what, int limit) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "PREKROCEN POCET %s : %5d", what, limit);
  return buf;
}

void JoinDelivery(Network& net, Node& h, const Node& m, std::string* full) {
  if (m.delivery == 0) return;
  const Delivery d = net.delivery(m.delivery);  // a copy: the table may grow below
  if (h.delivery != 0) {
    net.delivery(h.delivery).PDOD += d.PDOD;
    net.delivery(h.delivery).QDOD += d.QDOD;
    return;
  }
  if (net.c.n_delivery >= kMaxTableEntries) {
    if (full) *full = Full("UZLU S DODAVKOU", kMaxTableEntries);
    return;
  }
  Network::Reserve(net.deliveries, net.c.n_delivery + 1);
  h.delivery = ++net.c.n_delivery;
  net.delivery(h.delivery) = d;
}

void JoinShortImpedance(Network& net, Node& h, const Node& m, std::string* full) {
  if (m.short_imp == 0) return;
  const ShortImp s = net.short_imp(m.short_imp);
  if (h.short_imp != 0) {
    ShortImp& t = net.short_imp(h.short_imp);
    t.z1 = Impedance(Admittance(t.z1) + Admittance(s.z1));
    t.z0 = Impedance(Admittance(t.z0) + Admittance(s.z0));
    return;
  }
  if (net.c.n_short_imp >= kMaxTableEntries) {
    if (full) *full = Full("ZKRATOVYCH REAKTANCI", kMaxTableEntries);
    return;
  }
  Network::Reserve(net.short_imps, net.c.n_short_imp + 1);
  h.short_imp = ++net.c.n_short_imp;
  net.short_imp(h.short_imp) = s;
}

}  // namespace

bool OnlyRoundingLeft(std::complex<double> left, double whole) {
  return std::abs(left) <= 1e-5 * whole;
}

void AddToHead(Network& net, int head, int member, std::string* table_full) {
  Node& h = net.node(head);
  const Node& m = net.node(member);
  h.PODB += m.PODB;
  h.QODB += m.QODB;
  h.QKOMP = AddKept(h.QKOMP, m.QKOMP);
  h.GKOMP += m.GKOMP;
  if (h.supply != 0 && m.supply != 0) {
    Supply& hs = net.supply(h.supply);
    const Supply& ms = net.supply(m.supply);
    hs.QMIN = AddKept(hs.QMIN, ms.QMIN);
    hs.QMAX = AddKept(hs.QMAX, ms.QMAX);
  }
  JoinDelivery(net, h, m, table_full);
  JoinShortImpedance(net, h, m, table_full);
}

void TakeFromHead(Network& net, int head, int member) {
  Node& h = net.node(head);
  const Node& m = net.node(member);
  h.PODB -= m.PODB;
  h.QODB -= m.QODB;
  h.QKOMP = SubKept(h.QKOMP, m.QKOMP);
  h.GKOMP -= m.GKOMP;
  if (h.supply != 0 && m.supply != 0) {
    Supply& hs = net.supply(h.supply);
    const Supply& ms = net.supply(m.supply);
    hs.QMIN = SubKept(hs.QMIN, ms.QMIN);
    hs.QMAX = SubKept(hs.QMAX, ms.QMAX);
  }
  if (h.delivery != 0 && m.delivery != 0) {
    net.delivery(h.delivery).PDOD -= net.delivery(m.delivery).PDOD;
    net.delivery(h.delivery).QDOD -= net.delivery(m.delivery).QDOD;
  }
  if (h.short_imp != 0 && m.short_imp != 0) {
    ShortImp& hz = net.short_imp(h.short_imp);
    const ShortImp& mz = net.short_imp(m.short_imp);
    hz.z1 = WithoutAdmittance(hz.z1, mz.z1);
    hz.z0 = WithoutAdmittance(hz.z0, mz.z0);
  }
}

JoinResult JoinNode(Network& net, int head, int member, std::string* table_full) {
  const int n = net.c.NUZ;
  if (head < 1 || head > n || member < 1 || member > n || head == member)
    return JoinResult::Refused;
  Node& h = net.node(head);
  Node& m = net.node(member);
  if (h.state > 0 || m.state > 0 || m.group != 0) return JoinResult::Refused;
  if (h.group == 0) {
    ++net.c.n_joined;
    h.group = net.c.n_joined;
  }
  m.state = static_cast<int32_t>(head);
  AddToHead(net, head, member, table_full);
  return JoinResult::Joined;
}

}  // namespace sitcalc
