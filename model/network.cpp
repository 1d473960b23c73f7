#include "model/network.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace sitcalc {

void ReportSelection::SelectAll() {
  std::memset(node, 1, sizeof node);
  std::memset(line, 1, sizeof line);
  std::memset(trafo2, 1, sizeof trafo2);
  std::memset(trafo3, 1, sizeof trafo3);
  for (auto& m : mask) m.set("******");
  for (auto& v : level_filter) v = 0;
  for (auto& v : area_filter) v = 0;
}

namespace {

// Every slot of a table as a new model has it.
template <typename T, std::size_t N>
void ClearSlots(T (&table)[N]) {
  std::fill(std::begin(table), std::end(table), T{});
}

}  // namespace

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

  // Nothing of an earlier network stays behind the counts: the tables, the
  // type tables and the matrix block hold what a model that has read nothing
  // yet holds (nodes isolated, U = 1, area 1, branches switched off), so what
  // is built and stored next depends on the new network alone. The parameter
  // memo stays: an entry is used only for the very data it was computed from.
  ClearSlots(nodes);
  ClearSlots(deliveries);
  ClearSlots(supplies);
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
  matrix = MatrixBlock{};
  selection.SelectAll();
}

int FindName(const Network& net, ElementKind kind, std::string_view name) {
  const Name9 key(name);
  switch (kind) {
    case ElementKind::Node:
      for (int i = 1; i <= ClampCount(net.c.NUZ, kMaxNodes); ++i)
        if (net.node(i).name == key) return i;
      break;
    case ElementKind::Line:
      for (int i = 1; i <= ClampCount(net.c.NVED, kMaxLines); ++i)
        if (net.line(i).name == key) return i;
      break;
    case ElementKind::Trafo2:
      for (int i = 1; i <= ClampCount(net.c.NT2, kMaxTrafo2); ++i)
        if (net.trafo2(i).name == key) return i;
      break;
    case ElementKind::Trafo3:
      for (int i = 1; i <= ClampCount(net.c.NT3, kMaxTrafo3); ++i)
        if (net.trafo3(i).name == key) return i;
      break;
  }
  return 0;
}

int ElementCount(const Network& net, ElementKind kind) {
  switch (kind) {
    case ElementKind::Node: return ClampCount(net.c.NUZ, kMaxNodes);
    case ElementKind::Line: return ClampCount(net.c.NVED, kMaxLines);
    case ElementKind::Trafo2: return ClampCount(net.c.NT2, kMaxTrafo2);
    case ElementKind::Trafo3: return ClampCount(net.c.NT3, kMaxTrafo3);
  }
  return 0;
}

int FindTypeName(const Network& net, ElementKind kind, const Name9& name) {
  switch (kind) {
    case ElementKind::Line:
      for (int t = 1; t <= ClampCount(net.c.n_line_types, kMaxLineTypes); ++t)
        if (net.line_type(t).name == name) return t;
      break;
    case ElementKind::Trafo2:
      for (int t = 1; t <= ClampCount(net.c.n_trafo2_types, kMaxTrafo2Types); ++t)
        if (net.trafo2_type(t).name == name) return t;
      break;
    case ElementKind::Trafo3:
      for (int t = 1; t <= ClampCount(net.c.n_trafo3_types, kMaxTrafo3Types); ++t)
        if (net.trafo3_type(t).name == name) return t;
      break;
    case ElementKind::Node: break;
  }
  return 0;
}

int JoinedNode(const Network& net, int node_index) {
  if (node_index < 1 || node_index > kMaxCompNodes) return node_index;
  int s = net.node(node_index).state;
  return s > 0 ? s : node_index;
}

bool NodeInComputation(const Network& net, int node_index) {
  if (node_index < 1 || node_index > net.c.NNODES) return false;
  const Node& n = net.node(node_index);
  return n.state == kNodeConnected && !n.auto_isolated;
}

char AreaChar(int area) {
  if (area >= 0 && area <= 9) return static_cast<char>('0' + area);
  if (area >= 10 && area <= 35) return static_cast<char>('A' + area - 10);
  return '*';
}

}  // namespace sitcalc
