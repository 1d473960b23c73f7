#include "calc/area_exchange.h"

#include <cmath>
#include <complex>

namespace sitcalc {

namespace {

using Complex = std::complex<double>;

Complex Voltage(const Network& net, int i) { return std::polar(net.node(i).U, net.node(i).angle); }

// Power flowing into the branch at end a (and at end b), series part plus
// the end shunts when with_shunts is set.
void EndPowers(const Network& net, const PiBranch& br, bool with_shunts, Complex& sa, Complex& sb) {
  const Complex va = Voltage(net, br.a), vb = Voltage(net, br.b);
  const Complex y(br.g, br.b_series);
  Complex ia = y * (va - vb), ib = y * (vb - va);
  if (with_shunts) {
    ia += Complex(br.g1, br.b1) * va;
    ib += Complex(br.g2, br.b2) * vb;
  }
  sa = va * std::conj(ia);
  sb = vb * std::conj(ib);
}

void Add(Network& net, int node, Complex s) {
  const int a = net.node(node).area;
  if (a < 1 || a > kMaxAreas) return;
  net.area(a).exchange_p += static_cast<float>(s.real());
  net.area(a).exchange_q += static_cast<float>(s.imag());
}

void TwoTerminal(Network& net, const PiBranch& br) {
  if (br.a == br.b || net.node(br.a).area == net.node(br.b).area) return;
  Complex sa, sb;
  EndPowers(net, br, br.kind != BranchKind::Line, sa, sb);
  Add(net, br.a, (sa - sb) * 0.5);
  Add(net, br.b, (sb - sa) * 0.5);
}

// Sub-branches 1 (windings 1-2), 2 (1-3), 3 (2-3) of one transformer.
void ThreeWinding(Network& net, const PiBranch* sub[3]) {
  int node[3] = {0, 0, 0};
  Complex s[3];
  static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int m = 0; m < 3; ++m) {
    if (sub[m] == nullptr) continue;
    Complex sa, sb;
    EndPowers(net, *sub[m], true, sa, sb);
    node[kEnds[m][0]] = sub[m]->a;
    node[kEnds[m][1]] = sub[m]->b;
    s[kEnds[m][0]] += sa;
    s[kEnds[m][1]] += sb;
  }
  for (int w = 0; w < 3; ++w)
    if (node[w] == 0) return;
  const int a0 = net.node(node[0]).area;
  if (net.node(node[1]).area == a0 && net.node(node[2]).area == a0) return;
  const Complex share = (s[0] + s[1] + s[2]) / 3.0;
  for (int w = 0; w < 3; ++w) Add(net, node[w], s[w] - share);
}

}  // namespace

void AccumulateAreaExchange(Network& net, const PiBranch* br, int count) {
  for (Area& a : net.areas) a.exchange_p = a.exchange_q = 0.0f;
  if (net.c.NOBL <= 1) return;
  for (int k = 0; k < count; ++k) {
    if (br[k].kind != BranchKind::Trafo3) {
      TwoTerminal(net, br[k]);
      continue;
    }
    const PiBranch* sub[3] = {nullptr, nullptr, nullptr};
    const int element = br[k].element;
    int j = k;
    for (; j < count && br[j].kind == BranchKind::Trafo3 && br[j].element == element; ++j)
      if (br[j].sub >= 1 && br[j].sub <= 3) sub[br[j].sub - 1] = &br[j];
    ThreeWinding(net, sub);
    k = j - 1;
  }
}

namespace {

int AreaOf(const Network& net, int node) { return node >= 1 ? net.node(node).area : 0; }

// True when the (sub-)branch in rec joins nodes of different areas; for a
// three-winding transformer when its windings do.
bool IsTie(const Network& net, const BranchRecord& rec) {
  if (rec.kind != BranchKind::Trafo3)
    return AreaOf(net, rec.end_node[0]) != AreaOf(net, rec.end_node[1]);
  const int a = AreaOf(net, rec.winding_nodes[0]);
  return AreaOf(net, rec.winding_nodes[1]) != a || AreaOf(net, rec.winding_nodes[2]) != a;
}


}  // namespace

void ComputeAreaExchange(Network& net) {
  // Only the tie branches carry exchange: their parameters are computed,
  // the others are seen by topology alone.
  PiBranch ties[kMaxSubBranches];
  int n = 0;
  BranchRecord rec;
  const int total = SubBranchCount(net);
  for (int i = 1; i <= total && n < kMaxSubBranches; ++i) {
    FillBranch(net, i, kFillTopology, rec);
    if (!rec.in_service || !IsTie(net, rec)) continue;
    FillBranch(net, i, kFillValues, rec);
    if (rec.end_node[0] < 1 || rec.end_node[1] < 1) continue;
    ties[n++] = ToPiBranch(rec);
  }
  AccumulateAreaExchange(net, ties, n);
}

}  // namespace sitcalc
