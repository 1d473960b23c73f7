#pragma once
// The elimination program of the load flow: the block elimination in the
// prepared order run once on the structure alone, recorded as indices.
// For every block of the Jacobian taken from the admittance matrix it holds
// the slot the block goes to; for every elimination step the nodes of the
// pivot row, the target of each product with another block of the row (a
// block or a fill-in created there) and the fill-ins, which start at zero. The numeric factorisation and solve follow it
// without searching the factor rows, in the same order of operations.
//
// The program is derived from the matrix block (admittance and factor
// structure, order), the reference node and the nodes in service; it is
// kept while they are unchanged, so a re-solve of the same structure (new
// voltages, loads or branch values) uses it again.

#include <cstdint>
#include <vector>

#include "model/network.h"

namespace sitcalc {

// One off-diagonal block of the Jacobian: rows of node i towards node k
// (0-based), from admittance position adm into the block of that slot.
struct JacobianEntry {
  int i, k, adm, slot;
};

// One pivot (0-based node); its row's blocks are the entries [first, last)
// of the pivot-row lists, its products start at target_first.
struct EliminationStep {
  int pivot;
  int first, last;
  int target_first;
};


// What a program is derived from: the counts, the structure in use (row
// pointers of the nodes, admittance positions of their rows, the order of
// the eliminated nodes with the reference node) and the nodes in service.
struct EliminationInputs {
  int32_t nnodes = 0, neq = 0, ref = 0, n_factor = 0;
  std::vector<int32_t> adm_row, adm_col, fac_row, order;
  std::vector<char> in_service;
};

struct EliminationProgram {
  EliminationProgram();
  bool valid = false;      // derived from the inputs below
  bool reusable = false;   // the structure is consistent: keep it for the next run
  bool feasible = false;   // the elimination fits the factor and lower-factor stores
  EliminationInputs from;
  int n_jacobian = 0;
  std::vector<JacobianEntry> jacobian;
  int n_steps = 0;
  std::vector<EliminationStep> step;
  // Per block of a pivot row, in elimination order (one lower factor each):
  // its node (0-based). Each multiplier meets every block of its pivot row
  // once: its product with its own block goes to the diagonal block of its
  // node, the products with the others to the slots of its targets, in the
  // order of the row. The stores are sized by counting the factor rows of
  // the pivots (a row of L positions holds at most L blocks): made with
  // room for any network the fixed tables hold, they grow with a structure
  // that needs more and never shrink.
  std::vector<int> upper_node;
  std::vector<int> target;
  // The slots of the fill-ins (n_fills of them): zero before the
  // elimination.
  int n_fills = 0;
  std::vector<int> fill;
  // Where the numeric work keeps the blocks (its slots, not factor
  // positions): block e of the pivot rows at slot e, the block of its
  // node's row towards the pivot (the multiplier) at slot n_blocks + e,
  // so that the elimination and the solve read them one after the other;
  // a block that ends as neither (a structure not consistent) after them.
  // A factor position that a multiplier frees and a fill-in takes again
  // has a slot for each.
  int n_blocks = 0;
  int n_slots = 0;
  // While the program is recorded: the block each factor position holds
  // and, per block of a pivot row, the blocks met there (numbered as they
  // come, then given their slots).
  std::vector<int> held_block, upper_block, lower_block, slot_of_block;
  // The neighbour of each factor position after the elimination (the
  // matrix block keeps it as the factor structure of the last run), as
  // many as the matrix block has positions.
  std::vector<int32_t> final_fac_col;
};

// Brings program up to date with net.matrix, the reference node and
// in_service (index node - 1, one per node slot of the network): derived
// again only when one of them changed.
void PrepareEliminationProgram(const Network& net, const bool* in_service,
                               EliminationProgram& program);

}  // namespace sitcalc
