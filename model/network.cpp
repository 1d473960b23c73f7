#include "model/network.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace sitcalc {

void ReportSelection::SelectAll() {
  std::fill(node.begin(), node.end(), uint8_t{1});
  std::fill(line.begin(), line.end(), uint8_t{1});
  std::fill(trafo2.begin(), trafo2.end(), uint8_t{1});
  std::fill(trafo3.begin(), trafo3.end(), uint8_t{1});
  for (auto& m : mask) m.set("******");
  for (auto& v : level_filter) v = 0;
  for (auto& v : area_filter) v = 0;
}

namespace {

// New slots of a selection table are selected, as SelectAll leaves them.
void GrowSelection(std::vector<uint8_t>& table, std::size_t size) {
  if (table.size() < size) table.resize(size, uint8_t{1});
}

// Every slot of a table as a new model has it (the table keeps its size).
template <typename T>
void ClearSlots(std::vector<T>& table) {
  std::fill(table.begin(), table.end(), T{});
}
template <typename T, std::size_t N>
void ClearSlots(T (&table)[N]) {
  std::fill(std::begin(table), std::end(table), T{});
}

}  // namespace

void MatrixBlock::Reserve(int n_rows, int n_positions) {
  if (n_rows > rows()) {
    const auto r = static_cast<std::size_t>(n_rows);
    diag_g.resize(r);
    diag_b.resize(r);
    adm_row.resize(r + 1);
    fac_row.resize(r + 1);
    order.resize(r + 1);
  }
  if (n_positions > positions()) {
    const auto p = static_cast<std::size_t>(n_positions);
    off_g.resize(p);
    off_b.resize(p);
    adm_col.resize(p);
    fac_col.resize(p);
  }
}

void Network::ReserveNodes(int n) {
  const int comp = n + kMaxFictitious;
  if (comp <= node_slots()) return;
  nodes.resize(GrownSize(nodes.size(), comp));
  GrowSelection(selection.node, nodes.size() - kMaxFictitious);
  matrix.Reserve(node_slots(), 0);
}

void Network::ReserveLines(int n) {
  if (n <= static_cast<int>(lines.size())) return;
  lines.resize(GrownSize(lines.size(), n));
  branch_params.line.resize(lines.size());
  GrowSelection(selection.line, lines.size());
}

void Network::ReserveTrafo2s(int n) {
  if (n <= static_cast<int>(trafo2s.size())) return;
  trafo2s.resize(GrownSize(trafo2s.size(), n));
  branch_params.trafo2.resize(trafo2s.size());
  GrowSelection(selection.trafo2, trafo2s.size());
}

void Network::ReserveTrafo3s(int n) {
  if (n <= static_cast<int>(trafo3s.size())) return;
  trafo3s.resize(GrownSize(trafo3s.size(), n));
  branch_params.trafo3.resize(trafo3s.size());
  GrowSelection(selection.trafo3, trafo3s.size());
}

void Network::ReserveLike(const Network& o) {
  ReserveNodes(o.node_slots() - kMaxFictitious);
  ReserveLines(static_cast<int>(o.lines.size()));
  ReserveTrafo2s(static_cast<int>(o.trafo2s.size()));
  ReserveTrafo3s(static_cast<int>(o.trafo3s.size()));
  Reserve(deliveries, static_cast<int>(o.deliveries.size()));
  Reserve(supplies, static_cast<int>(o.supplies.size()));
  Reserve(sources, static_cast<int>(o.sources.size()));
  Reserve(levels, static_cast<int>(o.levels.size()));
  Reserve(load_chars, static_cast<int>(o.load_chars.size()));
  Reserve(short_imps, static_cast<int>(o.short_imps.size()));
  Reserve(short_ratings, static_cast<int>(o.short_ratings.size()));
  Reserve(line_own, static_cast<int>(o.line_own.size()));
  Reserve(trafo2_own, static_cast<int>(o.trafo2_own.size()));
  Reserve(trafo3_own, static_cast<int>(o.trafo3_own.size()));
  Reserve(line_types, static_cast<int>(o.line_types.size()));
  Reserve(trafo2_types, static_cast<int>(o.trafo2_types.size()));
  Reserve(trafo3_types, static_cast<int>(o.trafo3_types.size()));
  matrix.Reserve(o.matrix.rows(), o.matrix.positions());
}

void Network::Reset() {
  ControlBlock& k = c;
  k.n_load_chars = 0;
  k.NUZ = k.NNODES = 0;
  k.conn_counts[0] = k.conn_counts[1] = 0;
  k.NAP = k.n_delivery = k.NEQ = k.n_short_imp = k.n_joined = 0;
  k.n_fict = k.n_fict_lines = k.n_fict_trafo2 = k.n_fict_trafo3 = 0;
  k.n_fict_reserved[0] = k.n_fict_reserved[1] = 0;
  k.n_levels = k.n_short_rating = 0;
  k.NOBL = k.n_branches = k.NVED = 0;
  k.NVAZ = k.NT2 = k.NTW = k.NSR = k.NT3 = k.NGN = k.NMT = 0;
  k.n_line_own = k.n_trafo2_own = k.n_trafo3_own = 0;
  k.n_line_types = k.n_trafo2_types = k.n_trafo3_types = 0;
  k.type_count3 = k.type_count5 = k.type_count6 = k.type_count7 = 0;
  k.load_char_limit = 0;
  k.end_nodes[0] = k.end_nodes[1] = k.end_nodes[2] = 0;
  k.results_valid = 0;
  k.n_sources = 0;

  // Nothing of an earlier network stays behind the counts: the tables, the
  // type tables and the matrix block hold what a model that has read nothing
  // yet holds (nodes isolated, U = 1, area 1, branches switched off), so what
  // is built and stored next depends on the new network alone. The parameter
  // memo stays: an entry is used only for the very data it was computed from.
  ClearSlots(nodes);
  ClearSlots(deliveries);
  ClearSlots(supplies);
  ClearSlots(sources);
  ClearSlots(levels);
  ClearSlots(load_chars);
  ClearSlots(short_imps);
  ClearSlots(short_ratings);
  ClearSlots(areas);
  ClearSlots(lines);
  ClearSlots(line_own);
  ClearSlots(trafo2s);
  ClearSlots(trafo2_own);
  ClearSlots(trafo3s);
  ClearSlots(trafo3_own);
  ClearSlots(line_types);
  ClearSlots(trafo2_types);
  ClearSlots(trafo3_types);
  ClearSlots(matrix.diag_g);
  ClearSlots(matrix.diag_b);
  ClearSlots(matrix.off_g);
  ClearSlots(matrix.off_b);
  matrix.n_factor = 0;
  ClearSlots(matrix.adm_row);
  ClearSlots(matrix.fac_row);
  ClearSlots(matrix.adm_col);
  ClearSlots(matrix.fac_col);
  ClearSlots(matrix.order);
  selection.SelectAll();
}

int FindName(const Network& net, ElementKind kind, std::string_view name) {
  const Name9 key(name);
  switch (kind) {
    case ElementKind::Node:
      for (int i = 1; i <= ClampCount(net.c.NUZ, net.network_node_slots()); ++i)
        if (net.node(i).name == key) return i;
      break;
    case ElementKind::Line:
      for (int i = 1; i <= ClampCount(net.c.NVED, Slots(net.lines)); ++i)
        if (net.line(i).name == key) return i;
      break;
    case ElementKind::Trafo2:
      for (int i = 1; i <= ClampCount(net.c.NT2, Slots(net.trafo2s)); ++i)
        if (net.trafo2(i).name == key) return i;
      break;
    case ElementKind::Trafo3:
      for (int i = 1; i <= ClampCount(net.c.NT3, Slots(net.trafo3s)); ++i)
        if (net.trafo3(i).name == key) return i;
      break;
  }
  return 0;
}

BranchRef FindBranch(const Network& net, std::string_view name) {
  for (ElementKind kind : kBranchKinds)
    if (const int i = FindName(net, kind, name); i > 0) return {kind, i};
  return {};
}

int FindTypeName(const Network& net, ElementKind kind, const Name9& name) {
  switch (kind) {
    case ElementKind::Line:
      for (int t = 1; t <= ClampCount(net.c.n_line_types, Slots(net.line_types)); ++t)
        if (net.line_type(t).name == name) return t;
      break;
    case ElementKind::Trafo2:
      for (int t = 1; t <= ClampCount(net.c.n_trafo2_types, Slots(net.trafo2_types)); ++t)
        if (net.trafo2_type(t).name == name) return t;
      break;
    case ElementKind::Trafo3:
      for (int t = 1; t <= ClampCount(net.c.n_trafo3_types, Slots(net.trafo3_types)); ++t)
        if (net.trafo3_type(t).name == name) return t;
      break;
    case ElementKind::Node: break;
  }
  return 0;
}

// One character per area: 7 gives '7', 12 gives 'C', 35 gives 'Z', and 36 or a negative number
// gives '*'.
char AreaChar(int area) {
  if (area >= 0 && area <= 9) return static_cast<char>('0' + area);
  if (area >= 10 && area <= 35) return static_cast<char>('A' + area - 10);
  return '*';
}

bool AnyShuntConductance(const Network& net) {
  const int nodes = ClampCount(net.c.NUZ, net.network_node_slots());
  for (int i = 1; i <= nodes; ++i)
    if (net.node(i).GKOMP != 0.0f) return true;
  return false;
}

}  // namespace sitcalc
