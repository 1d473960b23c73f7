#pragma once
// What a computed network's voltages and branch loadings come to: the
// lowest and highest node voltage and the nodes outside a band, the most
// loaded branch and the branches above 100 %. The outage screening and the
// load profiles measure every case they compute with these.

#include "calc/flows.h"
#include "model/network.h"

namespace sitcalc {

// The voltage band in per unit of nominal voltage.
struct VoltageBand {
  double lo = 0.90, hi = 1.10;
};

// Every branch row: a line or a two-winding transformer (winding 0), or one
// winding (1-3) of a three-winding transformer.
inline constexpr int kMaxBranchRows = kMaxLines + kMaxTrafo2 + 3 * kMaxTrafo3;

struct BranchRow {
  BranchKind kind = BranchKind::Line;
  int index = 0;    // into the flow table's rows of its kind, from 0
  int winding = 0;  // 0, or 1-3
};

// The branch rows of a network in data order: lines, two-winding, then
// three-winding transformers.
// (Inline for the classic slots; ListBranchRows grows it for a larger
// network.)
struct BranchRows {
  WorkArray<BranchRow, kMaxBranchRows> row;
  int count = 0;
};
void ListBranchRows(const FlowTable& flows, BranchRows& rows);

// The input and result of a row, its name, its loading (0 without a
// current limit) and whether it has a limit.
const BranchInput& RowInput(const FlowTable& flows, const BranchRow& r);
const BranchResult& RowResult(const FlowTable& flows, const BranchRow& r);
double RowLoading(const FlowTable& flows, const BranchRow& r);
bool RowHasLimit(const FlowTable& flows, const BranchRow& r);
// Power into the branch at the row's first terminal (its winding's node).
const TerminalResult& RowTerminal(const FlowTable& flows, const BranchRow& r);

// The voltages of the network nodes in the computation and the loadings of
// the rows in service that have a current limit (a three-winding
// transformer's windings are rows of their own; it counts once among the
// branches above 100 %). Ties keep the first node or row.
struct NetworkMeasures {
  double min_u = 0, max_u = 0;  // per unit
  int min_u_node = 0, max_u_node = 0;  // 0: no node in the computation
  int out_of_band = 0;
  double max_loading = 0;    // %
  int max_loading_row = -1;  // into BranchRows; -1: no branch has a limit
  int overloaded = 0;
};
void MeasureVoltages(const Network& net, VoltageBand band, NetworkMeasures& m);
void MeasureLoadings(const FlowTable& flows, const BranchRows& rows, NetworkMeasures& m);

}  // namespace sitcalc
