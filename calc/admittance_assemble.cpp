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

// The refusal of branch br, which the message names.
void ShowFormatted(Network& net, const FormattedLines& f, const PiBranch& br) {
  ShowMessage(net, 3, kToScreen | kToReport, f.first_line(),
              {MessageCode::UnusableBranch, ElementKindOf(br.kind), br.element});
}

// Searches only the filled part of the row, up to but not including filled_end; the columns behind
// it are still 0.
int FindPosition(const MatrixBlock& m, int row, int node, int filled_end) {
  for (int p = m.adm_row[row - 1] - 1; p < filled_end; ++p)
    if (m.adm_col[p] == node) return p;
  return -1;
}

// The series branches listed by their lower node, each list in branch
// order: node i's list starts at first[i], branch k is followed by next[k]
// (-1 ends a list).
using BranchesByLowerNode = AssemblyWork;

// Takes the branches in their order: the first that does not end on nodes
// of the matrix or has no finite parameters is reported (false); the
// others are listed by their lower node. A branch whose ends were joined
// into one node is a shunt only and joins no pair.
bool ListUsableBranches(Network& net, const PiBranch* br, int count, BranchesByLowerNode& lists) {
  const int nn = net.c.NNODES;
  for (int i = 1; i <= nn; ++i) lists.first[i] = -1;
  for (int k = 0; k < count; ++k) {
    if (br[k].a < 1 || br[k].a > nn || br[k].b < 1 || br[k].b > nn) {
      ShowFormatted(net, Format("('CHYBNY UZEL VETVE ',A)", {br[k].name}), br[k]);
      return false;
    }
    if (!br[k].params_ok || !Finite(br[k])) {
      ShowFormatted(net, Format("('NEPLATNE PARAMETRY VETVE ',A)", {br[k].name}), br[k]);
      return false;
    }
    if (br[k].a == br[k].b) continue;
    const int low = std::min(br[k].a, br[k].b);
    lists.next[k] = -1;
    if (lists.first[low] < 0)
      lists.first[low] = k;
    else
      lists.next[lists.last[low]] = k;
    lists.last[low] = k;
  }
  return true;
}

// Marks each series branch whose node pair an earlier branch already joins
// (it adds to that pair's positions) and counts the neighbours of each node.
// A mark per node, set to the lower node whose list is walked, tells the
// pairs that list has met.
void MarkParallel(const PiBranch* br, int nn, AssemblyWork& lists) {
  char* parallel = lists.parallel.data();
  int* neighbours = lists.neighbours.data();
  int* met = lists.met.data();
  std::fill_n(met, nn + 1, 0);
  std::fill_n(neighbours, nn, 0);
  for (int i = 1; i <= nn; ++i)
    for (int k = lists.first[i]; k >= 0; k = lists.next[k]) {
      const int other = std::max(br[k].a, br[k].b);
      parallel[k] = met[other] == i;
      met[other] = i;
      if (parallel[k]) continue;
      ++neighbours[br[k].a - 1];
      ++neighbours[br[k].b - 1];
    }
}

}  // namespace

AssemblyWork::AssemblyWork() { Reserve(kMaxCompNodes, kMaxSubBranches); }

void AssemblyWork::Reserve(int nodes, int branches) {
  const auto n = static_cast<std::size_t>(nodes) + 1;
  for (std::vector<int>* v : {&first, &last, &neighbours, &fill, &met})
    if (v->size() < n) v->resize(n);
  const auto b = static_cast<std::size_t>(branches);
  if (next.size() < b) next.resize(b);
  if (parallel.size() < b) parallel.resize(b);
}

bool AssembleAdmittance(Network& net, const PiBranch* br, int count, AssemblyWork& lists) {
  MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  lists.Reserve(nn, count);
  if (!ListUsableBranches(net, br, count, lists)) return false;
  MarkParallel(br, nn, lists);
  int total = 0;
  for (int i = 0; i < nn; ++i) total += lists.neighbours[i];
  m.Reserve(nn, total);
  m.adm_row[0] = 1;
  for (int i = 1; i <= nn; ++i)
    m.adm_row[i] = m.adm_row[i - 1] + lists.neighbours[i - 1];
  std::fill(m.adm_row.begin() + nn + 1, m.adm_row.end(), m.adm_row[nn]);
  std::fill(m.diag_g.begin(), m.diag_g.end(), 0.0);
  std::fill(m.diag_b.begin(), m.diag_b.end(), 0.0);
  std::fill(m.adm_col.begin(), m.adm_col.end(), 0);
  std::fill(m.off_g.begin(), m.off_g.end(), 0.0);
  std::fill(m.off_b.begin(), m.off_b.end(), 0.0);

  int* fill = lists.fill.data();  // next free position of each row (0-based)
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
    if (lists.parallel[k]) {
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
