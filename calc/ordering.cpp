#include "calc/ordering.h"

#include <cstring>

#include "calc/elimination_program.h"
#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

// Every fill-in fits here: a row never holds more than NNODES - 1 nodes.
constexpr int kScratchPositions = kMaxCompNodes * (kMaxCompNodes - 1);

// The factor pattern while it is simulated; rows are [row[i-1], row[i]) in
// 0-based positions.
struct Pattern {
  int row[kOrderSlots + 1];
  int16_t col[kScratchPositions];
  int degree[kMaxCompNodes];
  bool eligible[kMaxCompNodes];
};

void CopyAdmittanceRows(const Network& net, Pattern& pat) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  int next = 0;
  for (int i = 1; i <= nn; ++i) {
    pat.row[i - 1] = next;
    pat.degree[i - 1] = 0;
    for (int p = m.adm_row[i - 1] - 1; p < m.adm_row[i] - 1; ++p) {
      const int k = m.adm_col[p];
      if (k < 1 || k > nn || !pat.eligible[k - 1]) continue;
      pat.col[next++] = static_cast<int16_t>(k);
      ++pat.degree[i - 1];
    }
  }
  pat.row[nn] = next;
}

int MinimumDegreeNode(const Pattern& pat, int nn) {
  int best = 0, bound = 100;
  for (int i = 1; i <= nn; ++i)
    if (pat.eligible[i - 1] && pat.degree[i - 1] < bound) {
      bound = pat.degree[i - 1];
      best = i;
    }
  return best;
}

bool RowHas(const Pattern& pat, int j, int node) {
  for (int k = pat.row[j - 1]; k < pat.row[j]; ++k)
    if (pat.col[k] == node) return true;
  return false;
}

void RemoveFromRow(Pattern& pat, int j, int node) {
  for (int k = pat.row[j - 1]; k < pat.row[j]; ++k)
    if (pat.col[k] == node) {
      pat.col[k] = 0;
      --pat.degree[j - 1];
      return;
    }
}

// Adds node to row j: into its last free slot, or into a slot opened at
// the end of the row by moving the later rows up one place.
void AddToRow(Pattern& pat, int j, int node, int nn) {
  for (int k = pat.row[j] - 1; k >= pat.row[j - 1]; --k)
    if (pat.col[k] == 0) {
      pat.col[k] = static_cast<int16_t>(node);
      ++pat.degree[j - 1];
      return;
    }
  const int at = pat.row[j];
  for (int k = pat.row[nn]; k > at; --k) pat.col[k] = pat.col[k - 1];
  pat.col[at] = static_cast<int16_t>(node);
  for (int r = j; r <= nn; ++r) ++pat.row[r];
  ++pat.degree[j - 1];
}

// Eliminates pivot p from the pattern; returns the factor entries it needs.
// The pivot's neighbours are copied first: opening a slot in another row
// moves the pivot's own row.
int EliminateSymbolically(Pattern& pat, int p, int nn) {
  int16_t nb[kMaxCompNodes];
  int count = 0;
  for (int k = pat.row[p - 1]; k < pat.row[p]; ++k)
    if (pat.col[k] != 0) nb[count++] = pat.col[k];
  for (int a = 0; a < count; ++a) {
    const int j = nb[a];
    RemoveFromRow(pat, j, p);
    for (int b = 0; b < count; ++b) {
      const int mm = nb[b];
      if (mm == j || RowHas(pat, j, mm)) continue;
      AddToRow(pat, j, mm, nn);
    }
  }
  return count;
}

void ReportOverflow(Network& net, int positions, int entries) {
  char text[80];
  FormattedLines f = Format("('PREKROCEN ROZSAH V OPTEL ',4I8)",
                            {positions, kMaxOffDiag, entries, kMaxFactorEntries});
  std::string_view line = f.count() > 0 ? f.line(0) : std::string_view();
  std::size_t n = line.size() < sizeof text ? line.size() : sizeof text;
  for (std::size_t i = 0; i < n; ++i) text[i] = line[i];
  ShowMessage(net, 3, kToScreen | kToReport, std::string_view(text, n));
}

// The nodes an ordering eliminates: every node in the computation but the
// reference node.
void EligibleNodes(const Network& net, bool (&eligible)[kMaxCompNodes]) {
  for (int i = 1; i <= kMaxCompNodes; ++i)
    eligible[i - 1] = i <= net.c.NNODES && i != net.c.ref_node && NodeInComputation(net, i);
}

bool SameStructure(const Network& net, const KeptOrdering& k, const bool (&eligible)[kMaxCompNodes]) {
  const MatrixBlock& m = net.matrix;
  return k.valid && k.nnodes == net.c.NNODES && k.ref == net.c.ref_node &&
         std::memcmp(k.adm_row, m.adm_row.data(), sizeof k.adm_row) == 0 &&
         std::memcmp(k.adm_col, m.adm_col.data(), sizeof k.adm_col) == 0 &&
         std::memcmp(k.eligible, eligible, sizeof k.eligible) == 0;
}

}  // namespace

bool OrderElimination(Network& net, KeptOrdering& kept) {
  MatrixBlock& m = net.matrix;
  bool eligible[kMaxCompNodes];
  EligibleNodes(net, eligible);
  if (SameStructure(net, kept, eligible)) {
    // What the ordering writes, and only that.
    net.c.NEQ = kept.neq;
    m.n_factor = kept.n_factor;
    std::memcpy(m.order.data(), kept.order, (kept.neq + 1) * sizeof m.order[0]);
    std::memcpy(m.fac_row.data(), kept.fac_row, (kept.nnodes + 1) * sizeof m.fac_row[0]);
    std::memcpy(m.fac_col.data(), kept.fac_col, kept.n_factor * sizeof m.fac_col[0]);
    return true;
  }
  kept.valid = false;
  if (!OrderElimination(net)) return false;
  kept.nnodes = net.c.NNODES;
  kept.ref = net.c.ref_node;
  std::memcpy(kept.adm_row, m.adm_row.data(), sizeof kept.adm_row);
  std::memcpy(kept.adm_col, m.adm_col.data(), sizeof kept.adm_col);
  std::memcpy(kept.eligible, eligible, sizeof kept.eligible);
  kept.neq = net.c.NEQ;
  kept.n_factor = m.n_factor;
  std::memcpy(kept.order, m.order.data(), sizeof kept.order);
  std::memcpy(kept.fac_row, m.fac_row.data(), sizeof kept.fac_row);
  std::memcpy(kept.fac_col, m.fac_col.data(), sizeof kept.fac_col);
  kept.valid = true;
  return true;
}

bool OrderElimination(Network& net) {
  const int nn = net.c.NNODES;
  const int ref = net.c.ref_node;
  MatrixBlock& m = net.matrix;
  Pattern pat;
  int neq = 0;
  for (int i = 1; i <= nn; ++i) {
    pat.eligible[i - 1] = i != ref && NodeInComputation(net, i);
    if (pat.eligible[i - 1]) ++neq;
  }
  CopyAdmittanceRows(net, pat);
  int entries = 0;
  for (int s = 0; s < neq; ++s) {
    const int p = MinimumDegreeNode(pat, nn);
    pat.eligible[p - 1] = false;
    m.order[s] = static_cast<int16_t>(p);
    entries += EliminateSymbolically(pat, p, nn);
  }
  const int positions = pat.row[nn];
  if (positions > kMaxOffDiag || entries > kMaxFactorEntries) {
    ReportOverflow(net, positions, entries);
    return false;
  }
  net.c.NEQ = static_cast<int16_t>(neq);
  m.order[neq] = static_cast<int16_t>(ref);
  for (int i = 0; i <= nn; ++i) m.fac_row[i] = static_cast<int16_t>(pat.row[i] + 1);
  for (int k = 0; k < positions; ++k) m.fac_col[k] = pat.col[k];
  m.n_factor = static_cast<int16_t>(positions);
  return true;
}

}  // namespace sitcalc
