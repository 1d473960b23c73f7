#pragma once
// Power balances of the network and of its areas, collected while the
// results report walks the branches and nodes, and their printed blocks.
//
// Per area: generation = load + losses + exchange (active). The exchange of
// an area is what its tie branches carry out of it, each terminal less its
// share of what the branch consumes (half, a third for a three-winding
// transformer, as the losses are shared), line charging left out because
// it is counted on its own; all from the converged voltages, so the active
// balance of every area closes.

#include "calc/flows.h"
#include "model/network.h"
#include "report/report_target.h"

namespace sitcalc {

// The figures of one node at its computed voltage: deliveries as the load
// flow left them, loads and compensation voltage dependent.
struct NodeValues {
  double PDOD = 0, QDOD = 0, PODB = 0, QODB = 0, QKOMP = 0;
  double GKOMP = 0;  // taken by the shunt conductance
};

// values of node i (its own loads and characteristic) at voltage u.
NodeValues NodeValuesAt(const Network& net, int i, double u);

struct AreaSums {
  double gen_p = 0, load_p = 0;
  double losses = 0, line_losses = 0, trafo_losses = 0, noload_losses = 0, load_losses = 0;
  double gen_q = 0, load_q = 0, comp = 0, charging = 0;
  double exchange_p = 0, exchange_q = 0;
  double shunt_losses = 0;  // in the shunt conductances of its nodes (also in losses)
};

struct BalanceSums {
  AreaSums area[kMaxAreaNumber];  // area a at index a - 1
  double sum_pdod = 0, sum_podb = 0, sum_qdod = 0, sum_qodb = 0, sum_qkomp = 0;
  double charging = 0;       // all lines, both ends
  double branch_losses = 0;  // all branches
  double sum_gkomp = 0;      // all shunt conductances

  void ClearBranchSums();
  void ClearNodeSums();
};

// Feeds the sums with one branch in service.
void AddBranch(BalanceSums& sums, const BranchInput& in, const BranchResult& r);
// Feeds the sums with one node in service (not joined into another node).
void AddNode(BalanceSums& sums, int area, const NodeValues& v);

// The total balance block, then the active and reactive balances by area
// when the network has areas (NOBL >= 1).
void WriteBalance(const Network& net, const BalanceSums& sums, ReportTarget& out);

}  // namespace sitcalc
