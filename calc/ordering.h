#pragma once
// Elimination ordering ("OPTEL"): minimum degree with simulated fill-in over
// the admittance structure. Writes NEQ, the elimination order (the NEQ
// pivots followed by the reference node) and the factor structure with room
// for every fill-in the elimination will create.

#include <vector>

#include "model/network.h"

namespace sitcalc {

// The working store of an ordering: the factor rows while the elimination
// is simulated (each row a run of the pool, moved to the pool's end when it
// outgrows its room) and the queue of nodes by degree. It is made with
// room for every network the fixed tables hold and grows as a network
// needs; once it has grown for a structure, ordering it again allocates
// nothing.
struct OrderingWork {
  OrderingWork();
  std::vector<int> pool;                 // row entries: neighbour, 0 free
  std::vector<int> start, length, room;  // per row (index node - 1)
  std::vector<int> degree;               // neighbours not yet eliminated
  std::vector<char> eligible;            // still to be eliminated
  std::vector<int> heap, heap_at;        // nodes by (degree, number); place of each
  std::vector<int> seen;                 // per node (index node): mark of the row looked at
  std::vector<int> pivot_row, free_slots;
};

// The matrix block grows to hold the factor structure the ordering finds;
// returns true.
bool OrderElimination(Network& net, OrderingWork& work);

// An ordering with the structure it was made for: the admittance structure
// in use (row pointers of its nodes, positions of its rows), the reference
// node and the nodes in the computation. The tables hold what is in use and
// keep their room, so that keeping the next ordering of a structure no
// larger allocates nothing.
struct KeptOrdering {
  KeptOrdering();
  bool valid = false;
  int32_t nnodes = 0, ref = 0;
  std::vector<int32_t> adm_row, adm_col;
  std::vector<char> eligible;
  // What the ordering wrote.
  int32_t neq = 0, n_factor = 0;
  std::vector<int32_t> order, fac_row, fac_col;
  // Where the ordering is worked out (not part of what is kept).
  OrderingWork work;
};

// As above, but when the structure is the one kept, the kept ordering is
// written again without being searched for; a new ordering is kept.
bool OrderElimination(Network& net, KeptOrdering& kept);

}  // namespace sitcalc
