#include "calc/ordering.h"

#include <algorithm>

#include "calc/elimination_program.h"

namespace sitcalc {

namespace {

// Rows of the simulated factor pattern (node i is index i - 1): its entries
// are pool[start, start + length), with room for length to grow to.
int* RowBegin(OrderingWork& w, int i) { return w.pool.data() + w.start[i - 1]; }

// Sizes the per-node stores for nn nodes (within what they hold, without
// allocating).
void PrepareWork(OrderingWork& w, int nn) {
  w.pool.clear();
  for (std::vector<int>* v : {&w.start, &w.length, &w.room, &w.degree, &w.heap, &w.heap_at})
    v->assign(nn, 0);
  w.eligible.assign(nn, 0);
  w.seen.assign(nn + 1, 0);
}

void CopyAdmittanceRows(const Network& net, OrderingWork& w) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  for (int i = 1; i <= nn; ++i) {
    w.start[i - 1] = static_cast<int>(w.pool.size());
    for (int p = m.adm_row[i - 1] - 1; p < m.adm_row[i] - 1; ++p) {
      const int k = m.adm_col[p];
      if (k < 1 || k > nn || !w.eligible[k - 1]) continue;
      w.pool.push_back(k);
    }
    w.length[i - 1] = w.room[i - 1] = static_cast<int>(w.pool.size()) - w.start[i - 1];
    w.degree[i - 1] = w.length[i - 1];
  }
}

// The nodes still to be eliminated, the smallest degree first and among
// equal degrees the lowest number: a binary heap of node numbers that knows
// where each node is, so that a change of degree moves that node alone.
class DegreeQueue {
 public:
  explicit DegreeQueue(OrderingWork& w) : w_(w) {}

  void Fill(int nn) {
    for (int i = 1; i <= nn; ++i) {
      w_.heap_at[i - 1] = -1;
      if (w_.eligible[i - 1]) Place(size_++, i);
    }
    for (int at = size_ / 2 - 1; at >= 0; --at) Down(at);
  }

  int TakeFirst() {
    const int first = w_.heap[0];
    w_.heap_at[first - 1] = -1;
    if (--size_ > 0) {
      Place(0, w_.heap[size_]);
      Down(0);
    }
    return first;
  }

  // The degree of node changed (a node no longer queued is left alone).
  void Changed(int node) {
    const int at = w_.heap_at[node - 1];
    if (at < 0) return;
    Up(at);
    Down(w_.heap_at[node - 1]);
  }

 private:
  bool Before(int a, int b) const {
    const int da = w_.degree[a - 1], db = w_.degree[b - 1];
    return da < db || (da == db && a < b);
  }
  void Place(int at, int node) {
    w_.heap[at] = node;
    w_.heap_at[node - 1] = at;
  }
  void Up(int at) {
    const int node = w_.heap[at];
    while (at > 0 && Before(node, w_.heap[(at - 1) / 2])) {
      Place(at, w_.heap[(at - 1) / 2]);
      at = (at - 1) / 2;
    }
    Place(at, node);
  }
  void Down(int at) {
    const int node = w_.heap[at];
    for (;;) {
      int child = 2 * at + 1;
      if (child >= size_) break;
      if (child + 1 < size_ && Before(w_.heap[child + 1], w_.heap[child])) ++child;
      if (!Before(w_.heap[child], node)) break;
      Place(at, w_.heap[child]);
      at = child;
    }
    Place(at, node);
  }

  OrderingWork& w_;
  int size_ = 0;
};

// Adds node in a slot appended to row j; a row without room left is moved
// to the end of the pool with twice the room.
void AppendToRow(OrderingWork& w, int j, int node) {
  if (w.length[j - 1] == w.room[j - 1]) {
    const int room = std::max(4, 2 * w.room[j - 1]);
    const int at = static_cast<int>(w.pool.size());
    w.pool.resize(at + room);
    std::copy_n(w.pool.begin() + w.start[j - 1], w.length[j - 1], w.pool.begin() + at);
    w.start[j - 1] = at;
    w.room[j - 1] = room;
  }
  RowBegin(w, j)[w.length[j - 1]++] = node;
}

// Takes pivot p out of row j and joins j to the pivot's other neighbours:
// a fill-in goes into the row's last free slot, or into a slot appended to
// the row when none is free. stamp marks the nodes row j holds.
void UpdateNeighbourRow(OrderingWork& w, int j, int p, int stamp) {
  w.free_slots.clear();
  bool removed = false;
  int* row = RowBegin(w, j);
  for (int t = 0; t < w.length[j - 1]; ++t) {
    if (row[t] == p && !removed) {
      row[t] = 0;
      removed = true;
      --w.degree[j - 1];
    }
    if (row[t] == 0)
      w.free_slots.push_back(t);
    else
      w.seen[row[t]] = stamp;
  }
  for (const int mm : w.pivot_row) {
    if (mm == j || w.seen[mm] == stamp) continue;
    w.seen[mm] = stamp;
    ++w.degree[j - 1];
    if (w.free_slots.empty()) {
      AppendToRow(w, j, mm);
    } else {
      RowBegin(w, j)[w.free_slots.back()] = mm;
      w.free_slots.pop_back();
    }
  }
}

// Eliminates pivot p from the pattern (its row is left as it is: the factor
// row of the pivot).
void EliminateSymbolically(OrderingWork& w, int p, DegreeQueue& queue, int& stamp) {
  w.pivot_row.clear();
  const int* row = RowBegin(w, p);
  for (int t = 0; t < w.length[p - 1]; ++t)
    if (row[t] != 0) w.pivot_row.push_back(row[t]);
  for (const int j : w.pivot_row) {
    UpdateNeighbourRow(w, j, p, ++stamp);
    queue.Changed(j);
  }
}

// The nodes an ordering eliminates: every node in the computation but the
// reference node (index node - 1).
void EligibleNodes(const Network& net, std::vector<char>& eligible) {
  const int nn = net.c.NNODES;
  eligible.resize(nn);
  for (int i = 1; i <= nn; ++i) eligible[i - 1] = i != net.c.ref_node && NodeInComputation(net, i);
}

// The admittance positions the rows of nn nodes take.
int AdmittancePositions(const MatrixBlock& m, int nn) { return m.adm_row[nn] - 1; }

template <class T>
bool SameRange(const std::vector<T>& kept, const std::vector<T>& now, int n) {
  return static_cast<int>(kept.size()) == n && std::equal(kept.begin(), kept.end(), now.begin());
}

// Copies the first n entries (within the room the table has, without
// allocating once it has grown).
template <class T>
void KeepRange(const std::vector<T>& from, int n, std::vector<T>& to) {
  to.assign(from.begin(), from.begin() + n);
}

bool SameStructure(const Network& net, const KeptOrdering& k, const std::vector<char>& eligible) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  return k.valid && k.nnodes == nn && k.ref == net.c.ref_node &&
         SameRange(k.adm_row, m.adm_row, nn + 1) &&
         SameRange(k.adm_col, m.adm_col, AdmittancePositions(m, nn)) &&
         SameRange(k.eligible, eligible, nn);
}

}  // namespace

OrderingWork::OrderingWork() {
  // Room for every network the classic slots hold: the pool holds the rows
  // with the rooms they are moved to (at most five times the positions).
  pool.reserve(5 * kMaxOffDiag);
  free_slots.reserve(kMaxOffDiag);
  pivot_row.reserve(kMaxCompNodes);
  for (std::vector<int>* v : {&start, &length, &room, &degree, &heap, &heap_at})
    v->reserve(kMaxCompNodes);
  eligible.reserve(kMaxCompNodes);
  seen.reserve(kOrderSlots);
}

KeptOrdering::KeptOrdering() {
  for (std::vector<int32_t>* v : {&adm_row, &order, &fac_row}) v->reserve(kOrderSlots);
  adm_col.reserve(kMaxOffDiag);
  fac_col.reserve(kMaxOffDiag);
  eligible.reserve(kMaxCompNodes);
}

bool OrderElimination(Network& net, KeptOrdering& kept) {
  MatrixBlock& m = net.matrix;
  std::vector<char>& eligible = kept.work.eligible;
  EligibleNodes(net, eligible);
  if (SameStructure(net, kept, eligible)) {
    // What the ordering writes, and only that.
    net.c.NEQ = kept.neq;
    m.n_factor = kept.n_factor;
    std::copy(kept.order.begin(), kept.order.end(), m.order.begin());
    std::copy(kept.fac_row.begin(), kept.fac_row.end(), m.fac_row.begin());
    std::copy(kept.fac_col.begin(), kept.fac_col.end(), m.fac_col.begin());
    return true;
  }
  kept.valid = false;
  const int nn = net.c.NNODES;
  KeepRange(m.adm_row, nn + 1, kept.adm_row);
  KeepRange(m.adm_col, AdmittancePositions(m, nn), kept.adm_col);
  kept.eligible = eligible;
  if (!OrderElimination(net, kept.work)) return false;
  kept.nnodes = nn;
  kept.ref = net.c.ref_node;
  kept.neq = net.c.NEQ;
  kept.n_factor = m.n_factor;
  KeepRange(m.order, kept.neq + 1, kept.order);
  KeepRange(m.fac_row, nn + 1, kept.fac_row);
  KeepRange(m.fac_col, m.n_factor, kept.fac_col);
  kept.valid = true;
  return true;
}

bool OrderElimination(Network& net, OrderingWork& w) {
  const int nn = net.c.NNODES;
  const int ref = net.c.ref_node;
  MatrixBlock& m = net.matrix;
  PrepareWork(w, nn);
  int neq = 0;
  for (int i = 1; i <= nn; ++i) {
    w.eligible[i - 1] = i != ref && NodeInComputation(net, i);
    if (w.eligible[i - 1]) ++neq;
  }
  CopyAdmittanceRows(net, w);
  DegreeQueue queue(w);
  queue.Fill(nn);
  int stamp = 0;
  for (int s = 0; s < neq; ++s) {
    const int p = queue.TakeFirst();
    w.eligible[p - 1] = 0;
    m.order[s] = p;
    EliminateSymbolically(w, p, queue, stamp);
  }
  int positions = 0;
  for (int i = 0; i < nn; ++i) positions += w.length[i];
  m.Reserve(nn, positions);
  net.c.NEQ = neq;
  m.order[neq] = ref;
  m.fac_row[0] = 1;
  int next = 0;
  for (int i = 1; i <= nn; ++i) {
    const int* row = RowBegin(w, i);
    for (int t = 0; t < w.length[i - 1]; ++t) m.fac_col[next++] = row[t];
    m.fac_row[i] = next + 1;
  }
  m.n_factor = positions;
  return true;
}

}  // namespace sitcalc
