#include "calc/jacobian.h"

#include <cmath>

namespace sitcalc {

namespace {

// Position range [first, last) of row i of the factor structure (0-based
// array indices).
struct RowRange {
  int first, last;
};
RowRange FactorRow(const MatrixBlock& m, int i) { return {m.fac_row[i - 1] - 1, m.fac_row[i] - 1}; }
RowRange AdmittanceRow(const MatrixBlock& m, int i) {
  return {m.adm_row[i - 1] - 1, m.adm_row[i] - 1};
}

int FindInRow(const MatrixBlock& m, RowRange r, int node) {
  for (int k = r.first; k < r.last; ++k)
    if (m.fac_col[k] == node) return k;
  return -1;
}

int LastFreeSlot(const MatrixBlock& m, RowRange r) {
  for (int k = r.last - 1; k >= r.first; --k)
    if (m.fac_col[k] == 0) return k;
  return -1;
}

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

void BuildOffDiagonalJacobian(Network& net, LoadFlowWork& work) {
  MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  const int ref = net.c.ref_node;
  for (int k = 0; k < m.n_factor; ++k) m.fac_col[k] = 0;
  for (int i = 1; i <= nn; ++i) {
    if (i == ref || !work.in_service[i - 1]) continue;
    const double ei = work.e[i - 1], fi = work.f[i - 1];
    int slot = FactorRow(m, i).first;
    const int slot_end = FactorRow(m, i).last;
    const RowRange ar = AdmittanceRow(m, i);
    for (int p = ar.first; p < ar.last && slot < slot_end; ++p) {
      const int k = m.adm_col[p];
      if (k == ref || !work.in_service[k - 1]) continue;
      const double ek = work.e[k - 1], fk = work.f[k - 1];
      m.fac_col[slot] = static_cast<int16_t>(k);
      work.off[slot] = OffBlock(m.off_g[p], m.off_b[p], ei, fi, ek, fk, work.has_u[i - 1],
                                work.has_u[k - 1]);
      ++slot;
    }
  }
}

namespace {

// Step 2 and 3 of one elimination step: the pivot's diagonal block and the
// normalisation of its row.
void NormalisePivotRow(MatrixBlock& m, LoadFlowWork& w, int p) {
  const int pi = p - 1;
  const bool pu = w.has_u[pi];
  if (pu) {
    w.dn[pi] = w.dn[pi] / w.dh[pi];
    w.dl[pi] = w.dl[pi] - w.dn[pi] * w.dj[pi];
  }
  const RowRange r = FactorRow(m, p);
  for (int k = r.first; k < r.last; ++k) {
    const int c = m.fac_col[k];
    if (c == 0) continue;
    const bool cu = w.has_u[c - 1];
    Block2F& b = w.off[k];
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
  MatrixBlock& m = net.matrix;
  int next_lower = 0;
  for (int s = 0; s < net.c.NEQ; ++s) {
    const int p = m.order[s];
    const int pi = p - 1;
    const bool pu = w.has_u[pi];
    w.lower_start[s] = static_cast<int16_t>(next_lower);
    NormalisePivotRow(m, w, p);
    const RowRange pr = FactorRow(m, p);
    for (int kc = pr.first; kc < pr.last; ++kc) {
      const int c = m.fac_col[kc];
      if (c == 0) continue;
      const bool cu = w.has_u[c - 1];
      const RowRange cr = FactorRow(m, c);
      const int at = FindInRow(m, cr, p);
      if (at < 0 || next_lower >= kMaxFactorEntries) return false;
      const Block2F a = w.off[at];
      Block2F mul;
      mul.h = a.h;
      if (pu) mul.n = static_cast<float>(a.n - w.dn[pi] * a.h);
      if (cu) {
        mul.j = a.j;
        if (pu) mul.l = static_cast<float>(a.l - w.dn[pi] * a.j);
      }
      m.fac_col[at] = 0;
      for (int km = pr.first; km < pr.last; ++km) {
        const int mm = m.fac_col[km];
        if (mm == 0) continue;
        const bool mu = w.has_u[mm - 1];
        const Block2F& u = w.off[km];
        if (mm == c) {
          SubtractProduct(w.dh[c - 1], w.dn[c - 1], w.dj[c - 1], w.dl[c - 1], mul, u, pu, cu, mu);
          continue;
        }
        int t = FindInRow(m, cr, mm);
        if (t < 0) {
          t = LastFreeSlot(m, cr);
          if (t < 0) return false;
          m.fac_col[t] = static_cast<int16_t>(mm);
          w.off[t] = Block2F{};
        }
        Block2F& tb = w.off[t];
        SubtractProduct(tb.h, tb.n, tb.j, tb.l, mul, u, pu, cu, mu);
      }
      w.lower[next_lower++] = mul;
    }
  }
  return true;
}

void SolveCorrections(const Network& net, LoadFlowWork& w) {
  const MatrixBlock& m = net.matrix;
  const int neq = net.c.NEQ;
  for (int s = 0; s < neq; ++s) {
    const int p = m.order[s];
    const int pi = p - 1;
    w.dp[pi] = static_cast<float>(w.dp[pi] / w.dh[pi]);
    if (w.has_u[pi]) w.dq[pi] = static_cast<float>((w.dq[pi] - w.dp[pi] * w.dj[pi]) / w.dl[pi]);
    else w.dq[pi] = 0.0f;
    int e = w.lower_start[s];
    const RowRange r = FactorRow(m, p);
    for (int k = r.first; k < r.last; ++k) {
      const int c = m.fac_col[k];
      if (c == 0) continue;
      const Block2F& mul = w.lower[e++];
      w.dp[c - 1] -= mul.h * w.dp[pi] + mul.n * w.dq[pi];
      if (w.has_u[c - 1]) w.dq[c - 1] -= mul.j * w.dp[pi] + mul.l * w.dq[pi];
    }
  }
  for (int s = neq - 1; s >= 0; --s) {
    const int p = m.order[s];
    const int pi = p - 1;
    float x1 = w.dp[pi], x2 = w.dq[pi];
    const RowRange r = FactorRow(m, p);
    for (int k = r.first; k < r.last; ++k) {
      const int c = m.fac_col[k];
      if (c == 0) continue;
      const Block2F& u = w.off[k];
      const bool cu = w.has_u[c - 1];
      x1 -= u.h * w.dtheta[c - 1] + (cu ? u.n * w.du[c - 1] : 0.0f);
      if (w.has_u[pi]) x2 -= u.j * w.dtheta[c - 1] + (cu ? u.l * w.du[c - 1] : 0.0f);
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
