#include "calc/measures.h"

namespace sitcalc {

void ListBranchRows(const FlowTable& flows, BranchRows& rows) {
  rows.count = 0;
  int n = flows.n_lines + flows.n_trafo2;
  for (int k = 0; k < flows.n_trafo3; ++k) n += flows.trafo3_in[k].n_terminals;
  rows.row.Reserve(n);
  for (int k = 0; k < flows.n_lines; ++k) rows.row[rows.count++] = {BranchKind::Line, k, 0};
  for (int k = 0; k < flows.n_trafo2; ++k) rows.row[rows.count++] = {BranchKind::Trafo2, k, 0};
  for (int k = 0; k < flows.n_trafo3; ++k)
    for (int w = 1; w <= flows.trafo3_in[k].n_terminals; ++w)
      rows.row[rows.count++] = {BranchKind::Trafo3, k, w};
}

const BranchInput& RowInput(const FlowTable& flows, const BranchRow& r) {
  if (r.kind == BranchKind::Line) return flows.line_in[r.index];
  if (r.kind == BranchKind::Trafo2) return flows.trafo2_in[r.index];
  return flows.trafo3_in[r.index];
}

const BranchResult& RowResult(const FlowTable& flows, const BranchRow& r) {
  if (r.kind == BranchKind::Line) return flows.line[r.index];
  if (r.kind == BranchKind::Trafo2) return flows.trafo2[r.index];
  return flows.trafo3[r.index];
}

double RowLoading(const FlowTable& flows, const BranchRow& r) {
  const BranchResult& res = RowResult(flows, r);
  return r.winding == 0 ? res.loading : res.t[r.winding - 1].loading;
}

bool RowHasLimit(const FlowTable& flows, const BranchRow& r) {
  // A limit of 0 means none. Winding w has its limit at imax[w - 1]; a line or two-winding
  // transformer goes by imax[0].
  return RowInput(flows, r).imax[r.winding == 0 ? 0 : r.winding - 1] != 0;
}

const TerminalResult& RowTerminal(const FlowTable& flows, const BranchRow& r) {
  return RowResult(flows, r).t[r.winding == 0 ? 0 : r.winding - 1];
}

void MeasureVoltages(const Network& net, VoltageBand band, NetworkMeasures& m) {
  const int n = ElementCount(net, ElementKind::Node);
  for (int i = 1; i <= n; ++i) {
    if (!NodeInComputation(net, i)) continue;
    const double u = net.node(i).U;
    // Node number 0 marks that no node has been taken yet, so the first voltage is accepted
    // whatever min_u holds.
    if (m.min_u_node == 0 || u < m.min_u) m.min_u = u, m.min_u_node = i;
    if (m.max_u_node == 0 || u > m.max_u) m.max_u = u, m.max_u_node = i;
    if (u < band.lo || u > band.hi) ++m.out_of_band;
  }
}

void MeasureLoadings(const FlowTable& flows, const BranchRows& rows, NetworkMeasures& m) {
  int counted_trafo3 = -1;  // its rows follow each other
  for (int k = 0; k < rows.count; ++k) {
    const BranchRow& r = rows.row[k];
    if (!RowResult(flows, r).in_service || !RowHasLimit(flows, r)) continue;
    const double loading = RowLoading(flows, r);
    const bool trafo3 = r.kind == BranchKind::Trafo3;
    // With windings at 120, 130 and 90 % the first adds one to overloaded, the second is skipped
    // as the same transformer, and the maximum still becomes 130.
    if (loading > 100.0 && !(trafo3 && r.index == counted_trafo3)) {
      ++m.overloaded;
      if (trafo3) counted_trafo3 = r.index;
    }
    if (m.max_loading_row < 0 || loading > m.max_loading) {
      m.max_loading = loading;
      m.max_loading_row = k;
    }
  }
}

}  // namespace sitcalc
