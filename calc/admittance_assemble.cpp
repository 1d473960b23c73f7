#include <algorithm>
#include <cmath>
#include <cstring>

#include "calc/admittance.h"
#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

bool Finite(const PiBranch& br) {
  return std::isfinite(br.g) && std::isfinite(br.b_series) && std::isfinite(br.g1) &&
         std::isfinite(br.b1) && std::isfinite(br.g2) && std::isfinite(br.b2);
}

void ShowFormatted(Network& net, const FormattedLines& f) {
  std::string_view line = f.count() > 0 ? f.line(0) : std::string_view();
  ShowMessage(net, 3, kToScreen | kToReport, line);
}

int FindPosition(const MatrixBlock& m, int row, int node, int filled_end) {
  for (int p = m.adm_row[row - 1] - 1; p < filled_end; ++p)
    if (m.adm_col[p] == node) return p;
  return -1;
}

// Every branch ends on nodes of the matrix and has finite parameters; the
// first that does not is reported.
bool BranchesUsable(Network& net, const PiBranch* br, int count) {
  const int nn = net.c.NNODES;
  for (int k = 0; k < count; ++k) {
    if (br[k].a < 1 || br[k].a > nn || br[k].b < 1 || br[k].b > nn) {
      ShowFormatted(net, Format("('CHYBNY UZEL VETVE ',A)", {br[k].name}));
      return false;
    }
    if (!br[k].params_ok || !Finite(br[k])) {
      ShowFormatted(net, Format("('NEPLATNE PARAMETRY VETVE ',A)", {br[k].name}));
      return false;
    }
  }
  return true;
}

// Marks each series branch whose node pair an earlier branch already joins
// (it adds to that pair's positions). The branches are taken grouped by
// their lower node, each group in branch order; a mark per node, set to the
// group's node, tells the pairs the group has met. A branch whose ends were
// joined into one node is a shunt only and joins no pair.
void MarkParallel(const PiBranch* br, int count, int nn, bool* parallel) {
  int group_end[kOrderSlots] = {};  // per lower node, then the end of its group
  int grouped[kMaxSubBranches];
  int met[kOrderSlots] = {};
  for (int k = 0; k < count; ++k)
    if (br[k].a != br[k].b) ++group_end[std::min(br[k].a, br[k].b)];
  for (int i = 1; i <= nn; ++i) group_end[i] += group_end[i - 1];
  int next[kOrderSlots];
  for (int i = 1; i <= nn; ++i) next[i] = group_end[i - 1];
  for (int k = 0; k < count; ++k)
    if (br[k].a != br[k].b) grouped[next[std::min(br[k].a, br[k].b)]++] = k;
  for (int i = 1; i <= nn; ++i)
    for (int g = group_end[i - 1]; g < group_end[i]; ++g) {
      const int k = grouped[g];
      const int other = std::max(br[k].a, br[k].b);
      parallel[k] = met[other] == i;
      met[other] = i;
    }
}

}  // namespace

bool AssembleAdmittance(Network& net, const PiBranch* br, int count) {
  MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  if (count > kMaxSubBranches) count = kMaxSubBranches;
  if (!BranchesUsable(net, br, count)) return false;
  bool parallel[kMaxSubBranches] = {};
  MarkParallel(br, count, nn, parallel);
  int neighbours[kMaxCompNodes] = {};
  for (int k = 0; k < count; ++k) {
    if (br[k].a == br[k].b || parallel[k]) continue;
    ++neighbours[br[k].a - 1];
    ++neighbours[br[k].b - 1];
  }
  int total = 0;
  for (int i = 0; i < nn; ++i) total += neighbours[i];
  if (total > kMaxOffDiag) {
    ShowFormatted(net, Format("('PREKROCEN  ROZSAH KONFIGURACE ',2I6)", {total, kMaxOffDiag}));
    return false;
  }
  m.adm_row[0] = 1;
  for (int i = 1; i <= nn; ++i)
    m.adm_row[i] = m.adm_row[i - 1] + neighbours[i - 1];
  for (int i = nn + 1; i < kOrderSlots; ++i) m.adm_row[i] = m.adm_row[nn];
  for (int i = 0; i < kMaxCompNodes; ++i) m.diag_g[i] = m.diag_b[i] = 0.0;
  for (int p = 0; p < kMaxOffDiag; ++p) {
    m.adm_col[p] = 0;
    m.off_g[p] = m.off_b[p] = 0.0;
  }

  int fill[kMaxCompNodes];  // next free position of each row (0-based)
  for (int i = 0; i < nn; ++i) fill[i] = m.adm_row[i] - 1;
  for (int k = 0; k < count; ++k) {
    const PiBranch& x = br[k];
    const int a = x.a, b = x.b;
    if (a == b) {  // both ends on one node: the series current is zero
      m.diag_g[a - 1] += x.g1 + x.g2;
      m.diag_b[a - 1] += x.b1 + x.b2;
      continue;
    }
    m.diag_g[a - 1] += x.g + x.g1;
    m.diag_b[a - 1] += x.b_series + x.b1;
    m.diag_g[b - 1] += x.g + x.g2;
    m.diag_b[b - 1] += x.b_series + x.b2;
    int pab, pba;
    if (parallel[k]) {
      pab = FindPosition(m, a, b, fill[a - 1]);
      pba = FindPosition(m, b, a, fill[b - 1]);
    } else {
      pab = fill[a - 1]++;
      pba = fill[b - 1]++;
      m.adm_col[pab] = b;
      m.adm_col[pba] = a;
    }
    m.off_g[pab] += x.g;
    m.off_b[pab] += x.b_series;
    m.off_g[pba] += x.g;
    m.off_b[pba] += x.b_series;
  }
  return true;
}

}  // namespace sitcalc
