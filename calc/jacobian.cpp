#include "calc/jacobian.h"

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
                                work.e[x.k], work.f[x.k], work.has_u[x.i], work.has_u[x.k]);
  }
}

namespace {

// Step 2 and 3 of one elimination step: the pivot's diagonal block and the
// normalisation of its row.
void NormalisePivotRow(LoadFlowWork& w, const EliminationStep& st) {
  const EliminationProgram& pg = w.program;
  const int pi = st.pivot;
  const bool pu = w.has_u[pi];
  if (pu) {
    w.dn[pi] = w.dn[pi] / w.dh[pi];
    w.dl[pi] = w.dl[pi] - w.dn[pi] * w.dj[pi];
  }
  for (int e = st.first; e < st.last; ++e) {
    const bool cu = w.has_u[pg.upper_node[e]];
    Block2F& b = w.off[pg.upper_pos[e]];
    b.h = static_cast<float>(b.h / w.dh[pi]);
    if (cu) b.n = static_cast<float>(b.n / w.dh[pi]);
    if (pu) {
      b.j = static_cast<float>((b.j - b.h * w.dj[pi]) / w.dl[pi]);
      if (cu) b.l = static_cast<float>((b.l - b.n * w.dj[pi]) / w.dl[pi]);
    }
  }
}

// Subtracts M times the pivot-row block u from target t (components that do
// not exist for the states involved are left out).
template <typename T>
void SubtractProduct(T& th, T& tn, T& tj, T& tl, const Block2F& mul, const Block2F& u, bool pu,
                     bool cu, bool mu) {
  th -= mul.h * u.h + (pu ? mul.n * u.j : 0.0f);
  if (mu) tn -= mul.h * u.n + (pu ? mul.n * u.l : 0.0f);
  if (cu) {
    tj -= mul.j * u.h + (pu ? mul.l * u.j : 0.0f);
    if (mu) tl -= mul.j * u.n + (pu ? mul.l * u.l : 0.0f);
  }
}

}  // namespace

bool FactoriseJacobian(Network& net, LoadFlowWork& w) {
  const EliminationProgram& pg = w.program;
  std::memcpy(net.matrix.fac_col, pg.final_fac_col, sizeof net.matrix.fac_col);
  if (!pg.feasible) return false;
  for (int s = 0; s < pg.n_steps; ++s) {
    const EliminationStep& st = pg.step[s];
    const int pi = st.pivot;
    const bool pu = w.has_u[pi];
    NormalisePivotRow(w, st);
    const EliminationTarget* target = pg.target + st.target_first;
    for (int e = st.first; e < st.last; ++e) {
      const int c = pg.upper_node[e];
      const bool cu = w.has_u[c];
      const Block2F a = w.off[pg.lower_pos[e]];
      Block2F mul;
      mul.h = a.h;
      if (pu) mul.n = static_cast<float>(a.n - w.dn[pi] * a.h);
      if (cu) {
        mul.j = a.j;
        if (pu) mul.l = static_cast<float>(a.l - w.dn[pi] * a.j);
      }
      for (int em = st.first; em < st.last; ++em, ++target) {
        const bool mu = w.has_u[pg.upper_node[em]];
        const Block2F& u = w.off[pg.upper_pos[em]];
        if (target->pos == kDiagonalTarget) {
          SubtractProduct(w.dh[c], w.dn[c], w.dj[c], w.dl[c], mul, u, pu, cu, mu);
          continue;
        }
        Block2F& tb = w.off[target->pos];
        if (target->fresh) tb = Block2F{};
        SubtractProduct(tb.h, tb.n, tb.j, tb.l, mul, u, pu, cu, mu);
      }
      w.lower[e] = mul;
    }
  }
  return true;
}

void SolveCorrections(LoadFlowWork& w) {
  const EliminationProgram& pg = w.program;
  for (int s = 0; s < pg.n_steps; ++s) {
    const EliminationStep& st = pg.step[s];
    const int pi = st.pivot;
    w.dp[pi] = static_cast<float>(w.dp[pi] / w.dh[pi]);
    if (w.has_u[pi]) w.dq[pi] = static_cast<float>((w.dq[pi] - w.dp[pi] * w.dj[pi]) / w.dl[pi]);
    else w.dq[pi] = 0.0f;
    for (int e = st.first; e < st.last; ++e) {
      const int c = pg.upper_node[e];
      const Block2F& mul = w.lower[e];
      w.dp[c] -= mul.h * w.dp[pi] + mul.n * w.dq[pi];
      if (w.has_u[c]) w.dq[c] -= mul.j * w.dp[pi] + mul.l * w.dq[pi];
    }
  }
  for (int s = pg.n_steps - 1; s >= 0; --s) {
    const EliminationStep& st = pg.step[s];
    const int pi = st.pivot;
    float x1 = w.dp[pi], x2 = w.dq[pi];
    for (int e = st.first; e < st.last; ++e) {
      const int c = pg.upper_node[e];
      const Block2F& u = w.off[pg.upper_pos[e]];
      const bool cu = w.has_u[c];
      x1 -= u.h * w.dtheta[c] + (cu ? u.n * w.du[c] : 0.0f);
      if (w.has_u[pi]) x2 -= u.j * w.dtheta[c] + (cu ? u.l * w.du[c] : 0.0f);
    }
    if (w.has_u[pi]) {
      w.du[pi] = x2;
      x1 = static_cast<float>(x1 - w.dn[pi] * x2);
    } else {
      w.du[pi] = 0.0f;
    }
    w.dtheta[pi] = x1;
  }
}

}  // namespace sitcalc
