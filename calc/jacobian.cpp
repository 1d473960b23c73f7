#include "calc/jacobian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sitcalc {

namespace {

// Off-diagonal block of node i towards node k (e + jf the voltages).
Block2F OffBlock(double g, double b, double ei, double fi, double ek, double fk, bool i_has_u,
                 bool k_has_u) {
  const double a = -g * ek + b * fk;
  const double c = g * fk + b * ek;
  const double h = a * fi + c * ei;
  const double x = a * ei - c * fi;
  Block2F blk;
  blk.h = static_cast<float>(h);
  if (!i_has_u) {
    blk.n = k_has_u ? static_cast<float>(x) : 0.0f;
    return blk;
  }
  blk.j = static_cast<float>(-x);
  if (k_has_u) {
    blk.n = static_cast<float>(x);
    blk.l = static_cast<float>(h);
  }
  return blk;
}

}  // namespace

void BuildOffDiagonalJacobian(const Network& net, LoadFlowWork& work) {
  const MatrixBlock& m = net.matrix;
  const EliminationProgram& pg = work.program;
  for (int n = 0; n < pg.n_jacobian; ++n) {
    const JacobianEntry& x = pg.jacobian[n];
    work.off[x.slot] = OffBlock(m.off_g[x.adm], m.off_b[x.adm], work.e[x.i], work.f[x.i],
                                work.e[x.k], work.f[x.k], work.node[x.i].has_u, work.node[x.k].has_u);
  }
}

namespace {

// Values that go through the same operations side by side: the compiler's
// vector types, whose element-wise arithmetic rounds each element as the
// operation on that element alone would.
typedef float Float2 __attribute__((vector_size(8)));
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));

Float4 Components(const Block2F& b) { return Float4{b.h, b.n, b.j, b.l}; }

void SetComponents(Block2F& b, Float4 v) { b = {v[0], v[1], v[2], v[3]}; }

Double2 Widened(float x, float y) { return __builtin_convertvector(Float2{x, y}, Double2); }
Float2 Narrowed(Double2 v) { return __builtin_convertvector(v, Float2); }

// The normalisation of a pivot-row block when both the pivot and the
// block's node have a magnitude variable: the two columns divided alike.
void NormaliseFullBlock(Block2F& b, double dh, double dj, double dl) {
  const Float2 hn = Narrowed(Widened(b.h, b.n) / dh);
  const Float2 jl = Narrowed((Widened(b.j, b.l) - Widened(hn[0], hn[1]) * dj) / dl);
  b = {hn[0], hn[1], jl[0], jl[1]};
}

// Step 2 and 3 of one elimination step: the pivot's diagonal block and the
// normalisation of its row.
void NormalisePivotRow(LoadFlowWork& w, const EliminationStep& st) {
  const EliminationProgram& pg = w.program;
  const int pi = st.pivot;
  const bool pu = w.node[pi].has_u;
  if (pu) {
    w.node[pi].dn = w.node[pi].dn / w.node[pi].dh;
    w.node[pi].dl = w.node[pi].dl - w.node[pi].dn * w.node[pi].dj;
  }
  const double dh = w.node[pi].dh, dj = w.node[pi].dj, dl = w.node[pi].dl;
  for (int e = st.first; e < st.last; ++e) {
    const bool cu = w.node[pg.upper_node[e]].has_u;
    Block2F& b = w.off[e];
    if (pu && cu) {
      NormaliseFullBlock(b, dh, dj, dl);
      continue;
    }
    b.h = static_cast<float>(b.h / dh);
    if (cu) b.n = static_cast<float>(b.n / dh);
    if (pu) b.j = static_cast<float>((b.j - b.h * dj) / dl);
  }
}

// The product M u of the multiplier and a pivot-row block, components
// [h n; j l]. A component that does not exist for the states involved is
// exactly zero in both M and u (the Jacobian leaves it out and no product
// ever gives it a value), so the full 2x2 product leaves it zero and adds
// nothing elsewhere: the results are those of the product of the existing
// components alone.
Float4 Product(Float4 mul, Float4 u) {
  return __builtin_shufflevector(mul, mul, 0, 0, 2, 2) * __builtin_shufflevector(u, u, 0, 1, 0, 1) +
         __builtin_shufflevector(mul, mul, 1, 1, 3, 3) * __builtin_shufflevector(u, u, 2, 3, 2, 3);
}

// The products of multiplier m with the pivot-row blocks [first, last),
// taken from the blocks of their targets.
const int* SubtractProducts(LoadFlowWork& w, Float4 m, int first, int last, const int* target) {
  Block2F* off = w.off.data();
  for (int em = first; em < last; ++em, ++target) {
    Block2F& tb = off[*target];
    SetComponents(tb, Components(tb) - Product(m, Components(off[em])));
  }
  return target;
}

}  // namespace

bool FactoriseJacobian(Network& net, LoadFlowWork& w) {
  const EliminationProgram& pg = w.program;
  std::copy(pg.final_fac_col.begin(), pg.final_fac_col.end(), net.matrix.fac_col.begin());
  if (!pg.feasible) return false;
  for (int f = 0; f < pg.n_fills; ++f) w.off[pg.fill[f]] = Block2F{};
  for (int s = 0; s < pg.n_steps; ++s) {
    const EliminationStep& st = pg.step[s];
    const int pi = st.pivot;
    NormalisePivotRow(w, st);
    const double dn = w.node[pi].dn;  // zero without a magnitude variable
    const int* target = pg.target.data() + st.target_first;
    for (int e = st.first; e < st.last; ++e) {
      NodeWork& c = w.node[pg.upper_node[e]];
      const Block2F a = w.off[pg.n_blocks + e];
      // Without a magnitude variable of the pivot a.n is zero, without one
      // of c a.j and a.l are: the multiplier has zeros there.
      const Float2 nl = Narrowed(Widened(a.n, a.l) - dn * Widened(a.h, a.j));
      const Block2F mul{a.h, nl[0], a.j, nl[1]};
      const Float4 m = Components(mul);
      target = SubtractProducts(w, m, st.first, e, target);
      const Float4 p = Product(m, Components(w.off[e]));
      c.dh -= p[0];
      c.dn -= p[1];
      c.dj -= p[2];
      c.dl -= p[3];
      target = SubtractProducts(w, m, e + 1, st.last, target);
      w.off[pg.n_blocks + e] = mul;
    }
  }
  return true;
}

void SolveCorrections(LoadFlowWork& w) {
  const EliminationProgram& pg = w.program;
  NodeWork* node = w.node.data();
  const Block2F* off = w.off.data();
  const Block2F* lower = off + pg.n_blocks;
  const int* upper_node = pg.upper_node.data();
  for (int s = 0; s < pg.n_steps; ++s) {
    const EliminationStep& st = pg.step[s];
    NodeWork& p = node[st.pivot];
    p.dp = static_cast<float>(p.dp / p.dh);
    p.dq = p.has_u ? static_cast<float>((p.dq - p.dp * p.dj) / p.dl) : 0.0f;
    const float dp = p.dp, dq = p.dq;
    for (int e = st.first; e < st.last; ++e) {
      NodeWork& c = node[upper_node[e]];
      const Block2F& mul = lower[e];
      // mul.j and mul.l are zero for a node without a magnitude variable.
      c.dp -= mul.h * dp + mul.n * dq;
      c.dq -= mul.j * dp + mul.l * dq;
    }
  }
  for (int s = pg.n_steps - 1; s >= 0; --s) {
    const EliminationStep& st = pg.step[s];
    NodeWork& p = node[st.pivot];
    float x1 = p.dp, x2 = p.dq;
    for (int e = st.first; e < st.last; ++e) {
      const NodeWork& c = node[upper_node[e]];
      const Block2F& u = off[e];
      // du of a node without a magnitude variable is zero.
      x1 -= u.h * c.dtheta + u.n * c.du;
      x2 -= u.j * c.dtheta + u.l * c.du;
    }
    if (p.has_u) {
      p.du = x2;
      x1 = static_cast<float>(x1 - p.dn * x2);
    } else {
      p.du = 0.0f;
    }
    p.dtheta = x1;
  }
}

}  // namespace sitcalc
