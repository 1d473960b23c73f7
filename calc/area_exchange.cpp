#include "calc/area_exchange.h"

#include <cmath>
#include <complex>

#include "model/scratch_table.h"

namespace sitcalc {

namespace {

using Complex = std::complex<double>;

// Rectangular node voltages, index node - 1.
struct Voltages {
  const double* e;
  const double* f;
  Complex at(int node) const { return Complex(e[node - 1], f[node - 1]); }
};

// Power flowing into the branch at end a (and at end b), series part plus
// the end shunts when with_shunts is set.
void EndPowers(const Voltages& v, const PiBranch& br, bool with_shunts, Complex& sa, Complex& sb) {
  // Both currents are counted as flowing into the branch, so sa + sb is what the branch itself
  // consumes.
  const Complex va = v.at(br.a), vb = v.at(br.b);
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
  if (a < 1 || a > kMaxAreaNumber) return;
  net.area(a).exchange_p += static_cast<float>(s.real());
  net.area(a).exchange_q += static_cast<float>(s.imag());
}

bool HasEnds(const PiBranch& br) { return br.a >= 1 && br.b >= 1; }

void TwoTerminal(Network& net, const Voltages& v, const PiBranch& br) {
  if (!HasEnds(br) || br.a == br.b || net.node(br.a).area == net.node(br.b).area) return;
  Complex sa, sb;
  EndPowers(v, br, br.kind != BranchKind::Line, sa, sb);
  // With sa = 10 and sb = -9.6 the branch consumes 0.4; each end bears 0.2, which gives 9.8 here
  // and -9.8 at the other end.
  Add(net, br.a, (sa - sb) * 0.5);
  Add(net, br.b, (sb - sa) * 0.5);
}

// Sub-branches 1 (windings 1-2), 2 (1-3), 3 (2-3) of one transformer; a
// transformer within one area carries no exchange.
void ThreeWinding(Network& net, const Voltages& v, const PiBranch* sub[3]) {
  static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  int node[3] = {0, 0, 0};
  for (int m = 0; m < 3; ++m) {
    // Any two sub-branches still name all three windings, so one may be absent; with two absent a
    // node stays 0 and the transformer is skipped.
    if (sub[m] == nullptr) continue;
    node[kEnds[m][0]] = sub[m]->a;
    node[kEnds[m][1]] = sub[m]->b;
  }
  for (int w = 0; w < 3; ++w)
    if (node[w] == 0) return;
  const int a0 = net.node(node[0]).area;
  if (net.node(node[1]).area == a0 && net.node(node[2]).area == a0) return;
  Complex s[3];
  for (int m = 0; m < 3; ++m) {
    if (sub[m] == nullptr) continue;
    Complex sa, sb;
    EndPowers(v, *sub[m], true, sa, sb);
    s[kEnds[m][0]] += sa;
    s[kEnds[m][1]] += sb;
  }
  // Winding sums 30, -20 and -9.4 leave 0.6 consumed, a share of 0.2; the areas get 29.8, -20.2
  // and -9.6, together 0.
  const Complex share = (s[0] + s[1] + s[2]) / 3.0;
  for (int w = 0; w < 3; ++w) Add(net, node[w], s[w] - share);
}

void Accumulate(Network& net, const PiBranch* br, int count, const Voltages& v) {
  // Cleared before the test for a single area, so that case ends with zeros and not with the
  // totals of an earlier run.
  for (Area& a : net.areas) a.exchange_p = a.exchange_q = 0.0f;
  if (net.c.NOBL <= 1) return;
  for (int k = 0; k < count; ++k) {
    if (br[k].kind != BranchKind::Trafo3) {
      TwoTerminal(net, v, br[k]);
      continue;
    }
    const PiBranch* sub[3] = {nullptr, nullptr, nullptr};
    const int element = br[k].element;
    int j = k;
    // The sub-branches of one transformer must stand next to each other in the list; the run ends
    // at the first record of another element or kind.
    for (; j < count && br[j].kind == BranchKind::Trafo3 && br[j].element == element; ++j)
      if (br[j].sub >= 1 && br[j].sub <= 3 && HasEnds(br[j])) sub[br[j].sub - 1] = &br[j];
    ThreeWinding(net, v, sub);
    // The loop adds 1 again: a run at 4, 5, 6 leaves j = 7, so k becomes 6 and the next record is
    // 7.
    k = j - 1;
  }
}

}  // namespace

void AccumulateAreaExchange(Network& net, const PiBranch* br, int count) {
  const int n = net.node_slots();
  ScratchTable<double, kMaxCompNodes> e(n), f(n);
  for (int i = 0; i < n; ++i) {
    const Node& node = net.nodes[static_cast<std::size_t>(i)];
    const Complex v = std::polar(node.U, node.angle);
    e[i] = v.real();
    f[i] = v.imag();
  }
  Accumulate(net, br, count, Voltages{&e[0], &f[0]});
}

void ComputeAreaExchange(Network& net, AssembledBranches& kept, const double* e, const double* f) {
  if (net.c.NOBL <= 1) {
    Accumulate(net, nullptr, 0, Voltages{e, f});
    return;
  }
  // The branches of the matrix the load flow solved; only the tie branches
  // among them carry exchange.
  const AssembledBranches& br = BranchesOfMatrix(net, kept);
  Accumulate(net, br.branch.data(), br.count, Voltages{e, f});
}

}  // namespace sitcalc
