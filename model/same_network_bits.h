#pragma once
// Tests only: whether two models hold the same bits in every table, the
// control block and the matrix (the sink aside). Header-only.

#include <cstring>
#include <type_traits>
#include <vector>

#include "model/network.h"

namespace sitcalc::testing {

template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof a) == 0;
}
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// An area's fields one by one: the record has padding after its flag,
// which a copy need not carry over.
inline bool SameBits(const Area (&a)[kMaxAreaNumber], const Area (&b)[kMaxAreaNumber]) {
  for (int i = 0; i < kMaxAreaNumber; ++i)
    if (!SameBits(a[i].exchange_p, b[i].exchange_p) || !SameBits(a[i].exchange_q, b[i].exchange_q) ||
        a[i].connected != b[i].connected)
      return false;
  return true;
}

inline bool SameNetworkBits(const Network& a, const Network& b) {
  const ReportSelection &s = a.selection, &t = b.selection;
  const MatrixBlock &m = a.matrix, &n = b.matrix;
  return SameBits(a.c, b.c) && SameBits(a.nodes, b.nodes) && SameBits(a.deliveries, b.deliveries) &&
         SameBits(a.supplies, b.supplies) && SameBits(a.levels, b.levels) &&
         SameBits(a.load_chars, b.load_chars) && SameBits(a.short_imps, b.short_imps) &&
         SameBits(a.short_ratings, b.short_ratings) && SameBits(a.areas, b.areas) &&
         SameBits(a.lines, b.lines) && SameBits(a.line_own, b.line_own) &&
         SameBits(a.trafo2s, b.trafo2s) && SameBits(a.trafo2_own, b.trafo2_own) &&
         SameBits(a.trafo3s, b.trafo3s) && SameBits(a.trafo3_own, b.trafo3_own) &&
         SameBits(a.line_types, b.line_types) && SameBits(a.trafo2_types, b.trafo2_types) &&
         SameBits(a.trafo3_types, b.trafo3_types) && SameBits(s.level_filter, t.level_filter) &&
         SameBits(s.node, t.node) && SameBits(s.line, t.line) && SameBits(s.trafo2, t.trafo2) &&
         SameBits(s.trafo3, t.trafo3) && SameBits(s.band, t.band) && SameBits(s.mask, t.mask) &&
         SameBits(s.area_filter, t.area_filter) && SameBits(m.diag_g, n.diag_g) &&
         SameBits(m.diag_b, n.diag_b) && SameBits(m.off_g, n.off_g) && SameBits(m.off_b, n.off_b) &&
         m.n_factor == n.n_factor && SameBits(m.adm_row, n.adm_row) &&
         SameBits(m.fac_row, n.fac_row) && SameBits(m.adm_col, n.adm_col) &&
         SameBits(m.fac_col, n.fac_col) && SameBits(m.order, n.order) &&
         SameBits(a.branch_params.line, b.branch_params.line) &&
         SameBits(a.branch_params.trafo2, b.branch_params.trafo2) &&
         SameBits(a.branch_params.trafo3, b.branch_params.trafo3);
}

}  // namespace sitcalc::testing
