#include "calc/elimination_program.h"

#include <algorithm>
#include <cstring>

namespace sitcalc {

namespace {

// The factor pattern while the program is recorded: neighbour per position
// (0 free), rows as the matrix block gives them, and the block each
// position holds (numbered as they come, -1 none yet).
struct FactorPattern {
  const MatrixBlock& m;
  std::vector<int32_t>& col;  // as the matrix block holds its factor structure
  std::vector<int>& held;
  int blocks = 0;

  // The block at position k; a new one when the position holds none.
  int BlockAt(int k) {
    if (held[k] < 0) held[k] = blocks++;
    return held[k];
  }
  int NewBlockAt(int k) { return held[k] = blocks++; }

  int First(int node) const { return m.fac_row[node - 1] - 1; }
  int Last(int node) const { return m.fac_row[node] - 1; }
  int Find(int row, int node) const {
    for (int k = First(row); k < Last(row); ++k)
      if (col[k] == node) return k;
    return -1;
  }
  int LastFree(int row) const {
    for (int k = Last(row) - 1; k >= First(row); --k)
      if (col[k] == 0) return k;
    return -1;
  }
};

// The admittance positions the rows of nn nodes take.
int AdmittancePositions(const MatrixBlock& m, int nn) { return m.adm_row[nn] - 1; }

template <class T, class U>
bool SameRange(const std::vector<T>& kept, const U* now, int n) {
  return static_cast<int>(kept.size()) >= n && std::equal(kept.begin(), kept.begin() + n, now);
}

// Whether the inputs in use are those of the network now: the row pointers
// of its nodes, the admittance positions of their rows, the order and the
// nodes in service.
bool SameInputs(const Network& net, const bool* in_service, const EliminationInputs& in) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  return in.nnodes == nn && in.neq == net.c.NEQ && in.ref == net.c.ref_node &&
         in.n_factor == m.n_factor && SameRange(in.adm_row, m.adm_row.data(), nn + 1) &&
         SameRange(in.adm_col, m.adm_col.data(), AdmittancePositions(m, nn)) &&
         SameRange(in.fac_row, m.fac_row.data(), nn + 1) &&
         SameRange(in.order, m.order.data(), in.neq + 1) && SameRange(in.in_service, in_service, nn);
}

// Takes the inputs: the tables as far as the matrix block holds them (a
// structure that points beyond its nodes reads there, and its program is
// not kept), the nodes in service of every node slot (in_service holds
// one per slot).
void TakeInputs(const Network& net, const bool* in_service, EliminationInputs& in) {
  const MatrixBlock& m = net.matrix;
  in.nnodes = net.c.NNODES;
  in.neq = net.c.NEQ;
  in.ref = net.c.ref_node;
  in.n_factor = m.n_factor;
  in.adm_row.assign(m.adm_row.begin(), m.adm_row.end());
  in.adm_col.assign(m.adm_col.begin(), m.adm_col.end());
  in.fac_row.assign(m.fac_row.begin(), m.fac_row.end());
  in.order.assign(m.order.begin(), m.order.end());
  in.in_service.assign(in_service, in_service + net.node_slots());
}

bool InComputation(const EliminationInputs& in, int node) {
  return node >= 1 && node <= static_cast<int>(in.in_service.size()) && node != in.ref &&
         in.in_service[node - 1];
}

// Whether every node the structure in use names is one of its nodes: only
// then does the program depend on nothing but the inputs compared.
bool WithinItsNodes(const EliminationInputs& in) {
  const int nn = in.nnodes;
  if (nn < 0 || nn >= static_cast<int>(in.adm_row.size()) || in.neq > nn) return false;
  const int positions = in.adm_row[nn] - 1;
  if (positions < 0 || positions > static_cast<int>(in.adm_col.size())) return false;
  for (int p = 0; p < positions; ++p)
    if (in.adm_col[p] < 1 || in.adm_col[p] > nn) return false;
  for (int s = 0; s < in.neq; ++s)
    if (in.order[s] < 1 || in.order[s] > nn) return false;
  return true;
}

// The Jacobian's off-diagonal blocks fill each row from its first factor
// position, in the order of the admittance row.
void RecordJacobian(const EliminationInputs& in, FactorPattern& pat, EliminationProgram& pg) {
  const MatrixBlock& m = pat.m;
  pg.n_jacobian = 0;
  for (int i = 1; i <= in.nnodes; ++i) {
    if (!InComputation(in, i)) continue;
    int slot = pat.First(i);
    const int slot_end = pat.Last(i);
    for (int p = m.adm_row[i - 1] - 1; p < m.adm_row[i] - 1 && slot < slot_end; ++p) {
      const int k = m.adm_col[p];
      if (!InComputation(in, k)) continue;
      pat.col[slot] = k;
      pg.jacobian[pg.n_jacobian++] = {i - 1, k - 1, p, pat.NewBlockAt(slot)};
      ++slot;
    }
  }
}

// One elimination step: for every block c of the pivot row, the multiplier
// (the block of row c towards the pivot, which leaves the structure) and the
// products with every block of the pivot row. False when a fill-in finds no
// free position or a store is full.
bool RecordStep(FactorPattern& pat, int p, EliminationProgram& pg, int& next_lower,
                int& next_target) {
  const int lower_room = static_cast<int>(pg.upper_node.size());
  const int target_room = static_cast<int>(pg.target.size());
  if (p < 1 || p >= static_cast<int>(pat.m.fac_row.size())) return false;
  EliminationStep& st = pg.step[pg.n_steps++];
  st.pivot = p - 1;
  st.first = next_lower;
  st.last = next_lower;
  st.target_first = next_target;
  const int first = pat.First(p), last = pat.Last(p);
  for (int kc = first; kc < last; ++kc) {
    const int c = pat.col[kc];
    if (c == 0) continue;
    const int at = pat.Find(c, p);
    if (at < 0 || next_lower >= lower_room) return false;
    pg.upper_block[next_lower] = pat.BlockAt(kc);
    pg.upper_node[next_lower] = c - 1;
    pg.lower_block[next_lower] = pat.BlockAt(at);
    pat.col[at] = 0;
    for (int km = first; km < last; ++km) {
      const int mm = pat.col[km];
      if (mm == 0) continue;
      if (mm == c) continue;
      if (next_target >= target_room) return false;
      int& t = pg.target[next_target++];
      const int pos = pat.Find(c, mm);
      if (pos >= 0) {
        t = pat.BlockAt(pos);
        continue;
      }
      const int free = pat.LastFree(c);
      if (free < 0) return false;
      pat.col[free] = mm;
      t = pg.fill[pg.n_fills++] = pat.NewBlockAt(free);
    }
    st.last = ++next_lower;
  }
  return true;
}

// Makes the stores hold every block of the pivots' factor rows and every
// product of a multiplier with its pivot row: a row holds no more blocks
// than it has positions, nor more than one per other node.
void SizeStores(const EliminationInputs& in, EliminationProgram& pg) {
  std::size_t blocks = 0, products = 0;
  for (int s = 0; s < in.neq; ++s) {
    const int p = in.order[s];
    if (p < 1 || p > in.nnodes) continue;
    const int positions = in.fac_row[p] - in.fac_row[p - 1];
    const std::size_t length = std::clamp(positions, 0, in.nnodes - 1);
    blocks += length;
    products += length * length;
  }
  for (std::vector<int>* v : {&pg.upper_node, &pg.upper_block, &pg.lower_block})
    if (v->size() < blocks) v->resize(blocks);
  for (std::vector<int>* v : {&pg.target, &pg.fill})
    if (v->size() < products) v->resize(products);
}

// Gives each block its slot: block e of the pivot rows slot e, the
// multiplier met with it n_blocks + e, any other block one after them; the
// Jacobian entries and the targets then name slots.
void AssignSlots(int blocks, int pivot_row_blocks, int targets, EliminationProgram& pg) {
  std::vector<int>& slot = pg.slot_of_block;
  if (static_cast<int>(slot.size()) < blocks) slot.resize(static_cast<std::size_t>(blocks));
  std::fill_n(slot.begin(), blocks, -1);
  pg.n_blocks = pivot_row_blocks;
  for (int e = 0; e < pg.n_blocks; ++e) {
    slot[pg.upper_block[e]] = e;
    slot[pg.lower_block[e]] = pg.n_blocks + e;
  }
  pg.n_slots = 2 * pg.n_blocks;
  for (int b = 0; b < blocks; ++b)
    if (slot[b] < 0) slot[b] = pg.n_slots++;
  for (int n = 0; n < pg.n_jacobian; ++n) pg.jacobian[n].slot = slot[pg.jacobian[n].slot];
  for (int t = 0; t < targets; ++t) pg.target[t] = slot[pg.target[t]];
  for (int f = 0; f < pg.n_fills; ++f) pg.fill[f] = slot[pg.fill[f]];
}

void Record(const Network& net, EliminationProgram& pg) {
  const EliminationInputs& in = pg.from;
  const MatrixBlock& m = net.matrix;
  // Positions beyond n_factor keep what the matrix block holds there: a
  // program read from them is not kept for another run.
  pg.final_fac_col.assign(m.fac_col.begin(), m.fac_col.end());
  if (pg.held_block.size() < pg.final_fac_col.size()) pg.held_block.resize(pg.final_fac_col.size());
  std::fill(pg.held_block.begin(), pg.held_block.end(), -1);
  FactorPattern pat{m, pg.final_fac_col, pg.held_block};
  std::fill_n(pat.col.begin(), std::clamp(m.n_factor, 0, m.positions()), 0);
  pg.reusable = WithinItsNodes(in) && m.fac_row[in.nnodes] - 1 <= m.n_factor;
  pg.jacobian.resize(std::max(pg.jacobian.size(), pat.col.size()));
  RecordJacobian(in, pat, pg);
  SizeStores(in, pg);
  pg.n_steps = 0;
  pg.n_fills = 0;
  pg.feasible = in.neq <= m.rows();
  pg.step.resize(std::max<std::size_t>(pg.step.size(), std::max(in.neq, 0)));
  int next_lower = 0, next_target = 0;
  for (int s = 0; s < in.neq && pg.feasible; ++s)
    pg.feasible = RecordStep(pat, m.order[s], pg, next_lower, next_target);
  AssignSlots(pat.blocks, next_lower, next_target, pg);
  pg.valid = true;
}

}  // namespace

EliminationProgram::EliminationProgram()
    // Any network the fixed tables hold: at most kMaxOffDiag positions, in
    // rows of at most kMaxCompNodes - 1 blocks.
    : jacobian(kMaxOffDiag),
      step(kMaxCompNodes),
      upper_node(kMaxOffDiag),
      target(kMaxOffDiag * (kMaxCompNodes - 1)),
      fill(kMaxOffDiag * (kMaxCompNodes - 1)),
      held_block(kMaxOffDiag),
      upper_block(kMaxOffDiag),
      lower_block(kMaxOffDiag),
      slot_of_block(kMaxOffDiag * kMaxCompNodes),
      final_fac_col(kMaxOffDiag) {
  for (std::vector<int32_t>* v : {&from.adm_row, &from.fac_row, &from.order}) v->reserve(kOrderSlots);
  from.adm_col.reserve(kMaxOffDiag);
  from.in_service.reserve(kMaxCompNodes);
}

void PrepareEliminationProgram(const Network& net, const bool* in_service,
                               EliminationProgram& program) {
  if (program.valid && program.reusable && SameInputs(net, in_service, program.from)) return;
  TakeInputs(net, in_service, program.from);
  Record(net, program);
}

}  // namespace sitcalc
