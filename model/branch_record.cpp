#include "model/branch_record.h"

#include <algorithm>

#include "model/element_params.h"

namespace sitcalc {

namespace {

bool OneSided(int stav) { return stav == kEnd1 || stav == kEnd2; }

// Windings of a three-winding transformer left open while it is in service.
int OpenWindings(int stav) {
  stav &= kTrafo3On;
  if (stav == 0 || stav == kTrafo3On) return 0;
  int on = ((stav & kEnd1) != 0) + ((stav & kEnd2) != 0) + ((stav & kEnd3) != 0);
  return 3 - on;
}

constexpr int kWindingBit[3] = {kEnd1, kEnd2, kEnd3};
constexpr int kSubBranchWindings[3][2] = {{0, 1}, {0, 2}, {1, 2}};

bool IsParameterMode(char mode) { return mode != kFillTopology && mode != kFillCheck; }

// The node table as one filling reads it: its size is taken once, as the
// records written in between might otherwise make the compiler read it anew
// for every end.
struct NodeTable {
  explicit NodeTable(const Network& n)
      : net(n), slots(n.node_slots()), network_slots(n.network_node_slots()) {}

  // A stored node as the computation sees it: its head when it is joined
  // into another node; 0 for anything outside the node table.
  int32_t Computational(int stored) const {
    if (stored < 1 || stored > network_slots) return 0;
    const int n = JoinedNode(net, stored);
    return n >= 1 && n <= slots ? n : 0;
  }

  // A fictitious node number is only handed out while that node exists.
  int32_t ExistingFictitious(int number) const {
    const int last = std::min<int>(net.c.NNODES, slots);
    return number > net.c.NUZ && number <= last ? number : 0;
  }

  const Name9& Name(int stored) const {
    static const Name9 kBlank;
    if (stored < 1 || stored > network_slots) return kBlank;
    return net.node(stored).name;
  }

  int8_t Area(int stored) const {
    if (stored < 1 || stored > network_slots) return 0;
    return net.node(stored).area;
  }

  const Network& net;
  const int slots;
  const int network_slots;
};

// "-" and the first 8 characters of the name for an open end.
Name9 PrintedEndName(const Name9& name, bool connected) {
  if (connected) return name;
  Name9 out;
  out.c[0] = '-';
  std::copy(name.c, name.c + 8, out.c + 1);
  return out;
}

// The switching state this filling uses; true when it is the element's own
// state (then the fictitious nodes of the check belong to it).
int UsedState(char mode, int stav, int saved, bool& own) {
  own = !(mode == kFillCheck && saved != 0);
  return own ? stav : saved;
}

// Common part of lines and two-winding transformers.
void FillTwoEnded(const Network& net, char mode, int stav, int saved, int from, int to, int fict,
                  BranchRecord& rec) {
  const NodeTable nodes(net);
  bool own = true;
  const int used = UsedState(mode, stav, saved, own);
  rec.n_windings = rec.n_subbranches = 1;
  rec.reserved = 0;
  rec.STAV = static_cast<int16_t>(used);
  rec.saved_state = static_cast<int16_t>(saved);
  rec.end_connected[0] = (used & kEnd1) != 0;
  rec.end_connected[1] = (used & kEnd2) != 0;
  rec.in_service = rec.end_connected[0] || rec.end_connected[1];
  rec.fully_connected = rec.end_connected[0] && rec.end_connected[1];
  rec.stored_node[0] = static_cast<int32_t>(from);
  rec.stored_node[1] = static_cast<int32_t>(to);
  const bool partial = rec.in_service && !rec.fully_connected;
  for (int e = 0; e < 2; ++e) {
    rec.fict_node[e] = 0;
    rec.end_node[e] = nodes.Computational(rec.stored_node[e]);
    if (partial && !rec.end_connected[e]) {
      rec.fict_node[e] = own ? nodes.ExistingFictitious(fict) : 0;
      rec.end_node[e] = rec.fict_node[e];
    }
  }
  rec.end_name[0] = nodes.Name(from);
  rec.end_name[1] = nodes.Name(to);
}

void SetTypeName(BranchRecord& rec, int type_ref, const Name9* type_name) {
  if (type_ref > 0 && type_name != nullptr)
    rec.type_name = *type_name;
  else
    rec.type_name.clear();
}

// Printed texts of a line or a two-winding transformer (mode S).
void FillPrintedTwoEnded(const Network& net, BranchRecord& rec) {
  const NodeTable nodes(net);
  rec.state_mark = rec.STAV == 0 ? '-' : ' ';
  for (int e = 0; e < 2; ++e) {
    rec.printed_end_name[e] = PrintedEndName(nodes.Name(rec.stored_node[e]), rec.end_connected[e]);
  }
  for (int e = 0; e < 2; ++e) {
    const int other = 1 - e;
    const int node = rec.fict_node[e] != 0 ? rec.stored_node[other] : rec.stored_node[e];
    rec.end_area[e] = nodes.Area(node);
  }
}

}  // namespace

// ---- fictitious node numbering ----------------------------------------------

namespace {

// The fictitious nodes element k of its kind opens (1..Slots of its table):
// one for a line or transformer switched on at one end, one per open
// winding of a three-winding transformer.
int OpenEndsOf(const Network& net, BranchKind kind, int k) {
  switch (kind) {
    case BranchKind::Line: return OneSided(net.line(k).STAV);
    case BranchKind::Trafo2: return OneSided(net.trafo2(k).STAV);
    case BranchKind::Trafo3: return OpenWindings(net.trafo3(k).STAV);
  }
  return 0;
}

// Those of the elements of its kind before element k.
int OpenEndsBefore(const Network& net, BranchKind kind, int k) {
  int before = 0;
  for (int i = 1; i < k; ++i) before += OpenEndsOf(net, kind, i);
  return before;
}

// The same for a filling of element k alone: counted only when the element
// opens an end itself and needs them (-1 otherwise).
int OpenEndsBeforeIfOpen(const Network& net, BranchKind kind, int k) {
  return OpenEndsOf(net, kind, k) > 0 ? OpenEndsBefore(net, kind, k) : -1;
}

// The same in a walk over the elements in order: from the record of the
// element before, when it is that one and counted them.
int OpenEndsBefore(const Network& net, BranchKind kind, int k, const BranchRecord& previous) {
  if (previous.kind == kind && previous.element == k - 1 && previous.open_before >= 0 && k > 1)
    return previous.open_before + OpenEndsOf(net, kind, k - 1);
  return OpenEndsBefore(net, kind, k);
}

int LineFictitiousNode(const Network& net, int k, int before) {
  if (k < 1 || k > Slots(net.lines) || !OneSided(net.line(k).STAV)) return 0;
  return net.c.NUZ + before + 1;
}

int TransformerFictitiousNode(const Network& net, int k, int before) {
  if (k < 1 || k > Slots(net.trafo2s) || !OneSided(net.trafo2(k).STAV)) return 0;
  return net.c.NUZ + net.c.n_fict_lines + before + 1;
}

int ThreeWindingFictitiousNode(const Network& net, int k, int w, int before) {
  if (k < 1 || k > Slots(net.trafo3s) || w < 1 || w > 3) return 0;
  const int stav = net.trafo3(k).STAV;
  if (OpenWindings(stav) == 0 || (stav & kWindingBit[w - 1]) != 0) return 0;
  int base = net.c.NUZ + net.c.n_fict_lines + net.c.n_fict_trafo2 + net.c.n_fict_reserved[0] +
             net.c.n_fict_reserved[1] + before;
  for (int v = 0; v < w - 1; ++v) base += (stav & kWindingBit[v]) == 0;
  return base + 1;
}

}  // namespace

int LineFictitiousNode(const Network& net, int k) {
  if (k < 1 || k > Slots(net.lines)) return 0;
  return LineFictitiousNode(net, k, OpenEndsBeforeIfOpen(net, BranchKind::Line, k));
}

int TransformerFictitiousNode(const Network& net, int k) {
  if (k < 1 || k > Slots(net.trafo2s)) return 0;
  return TransformerFictitiousNode(net, k, OpenEndsBeforeIfOpen(net, BranchKind::Trafo2, k));
}

int ThreeWindingFictitiousNode(const Network& net, int k, int w) {
  if (k < 1 || k > Slots(net.trafo3s)) return 0;
  return ThreeWindingFictitiousNode(net, k, w, OpenEndsBeforeIfOpen(net, BranchKind::Trafo3, k));
}

// ---- fill operations ------------------------------------------------------------

namespace {

// The fillings with the open ends before the element counted, or -1 when
// the element opens none (rec keeps the count for the next element of a
// walk).
void FillLine(const Network& net, int k, char mode, int before, BranchRecord& rec,
              BranchParamMemo* keep) {
  const Line& ln = net.line(k);
  rec.kind = BranchKind::Line;
  rec.element = static_cast<int32_t>(k);
  rec.open_before = before;
  rec.name = ln.name;
  rec.print_selected = net.selection.line[k - 1] != 0;
  FillTwoEnded(net, mode, ln.STAV, ln.saved_state, ln.from, ln.to,
               LineFictitiousNode(net, k, before), rec);
  if (!IsParameterMode(mode)) return;
  const bool typed = ln.type > 0 && ln.type <= ClampCount(net.c.n_line_types, Slots(net.line_types));
  SetTypeName(rec, ln.type, typed ? &net.line_type(ln.type).name : nullptr);
  LineParameters(net, k, rec, keep);
  if (mode == kFillShow) FillPrintedTwoEnded(net, rec);
}

void FillTransformer(const Network& net, int k, char mode, int before, BranchRecord& rec,
                     BranchParamMemo* keep) {
  const Trafo2& tr = net.trafo2(k);
  rec.kind = BranchKind::Trafo2;
  rec.element = static_cast<int32_t>(k);
  rec.open_before = before;
  rec.name = tr.name;
  rec.print_selected = net.selection.trafo2[k - 1] != 0;
  FillTwoEnded(net, mode, tr.STAV, tr.saved_state, tr.from, tr.to,
               TransformerFictitiousNode(net, k, before), rec);
  if (!IsParameterMode(mode)) return;
  const bool typed = tr.type > 0 && tr.type <= ClampCount(net.c.n_trafo2_types, Slots(net.trafo2_types));
  SetTypeName(rec, tr.type, typed ? &net.trafo2_type(tr.type).name : nullptr);
  TwoWindingParameters(net, k, rec, keep);
  if (mode == kFillShow) FillPrintedTwoEnded(net, rec);
}

// Area of winding w for the reports: its node's, or for an open winding
// that of the first other winding that is connected (else the last other).
int8_t WindingArea(const NodeTable& nodes, const Trafo3& tr, int used, bool has_fict, int w) {
  if (!has_fict) return nodes.Area(tr.node[w]);
  int others[2], n = 0;
  for (int v = 0; v < 3; ++v)
    if (v != w) others[n++] = v;
  const int pick = (used & kWindingBit[others[0]]) != 0 ? others[0] : others[1];
  return nodes.Area(tr.node[pick]);
}

// The windings of the transformer: everything that does not depend on the
// selected sub-branch and winding.
void FillThreeWindingTopology(const Network& net, const Trafo3& tr, int k, char mode, int before,
                              BranchRecord& rec) {
  const NodeTable nodes(net);
  bool own = true;
  const int used = UsedState(mode, tr.STAV, tr.saved_state, own) & kTrafo3On;
  rec.n_windings = rec.n_subbranches = 3;
  rec.reserved = 0;
  rec.STAV = static_cast<int16_t>(used);
  rec.saved_state = tr.saved_state;
  const int open = OpenWindings(used);
  rec.in_service = used != 0;
  rec.fully_connected = used != 0 && open <= 1;
  bool has_fict[3];
  for (int w = 0; w < 3; ++w) {
    rec.winding_nodes[w] = nodes.Computational(tr.node[w]);
    has_fict[w] = open > 0 && (used & kWindingBit[w]) == 0;
    if (has_fict[w])
      rec.winding_nodes[w] =
          own ? nodes.ExistingFictitious(ThreeWindingFictitiousNode(net, k, w + 1, before)) : 0;
    rec.end_name[w] = nodes.Name(tr.node[w]);
  }
  for (int w = 0; w < 3; ++w) rec.winding_area[w] = WindingArea(nodes, tr, used, has_fict[w], w);
}

// The ends of the selected sub-branch and the selected winding, from the
// windings already in rec.
void SelectThreeWindingEnds(const Trafo3& tr, BranchRecord& rec) {
  const int open = OpenWindings(rec.STAV);
  const int m = rec.subbranch - 1;
  for (int e = 0; e < 2; ++e) {
    const int w = kSubBranchWindings[m][e];
    const bool connected = (rec.STAV & kWindingBit[w]) != 0;
    rec.stored_node[e] = tr.node[w];
    rec.end_connected[e] = connected;
    rec.end_node[e] = rec.winding_nodes[w];
    rec.fict_node[e] = open > 0 && !connected ? rec.winding_nodes[w] : 0;
  }
  rec.winding_node = rec.winding_nodes[rec.winding - 1];
  rec.winding_connected = (rec.STAV & kWindingBit[rec.winding - 1]) != 0;
}

// Everything of the selected sub-branch and winding: their ends and, in the
// parameter modes, the sub-branch's parameters and the printed texts.
void FillThreeWindingSelection(const Network& net, const Trafo3& tr, int k, char mode,
                               BranchRecord& rec, BranchParamMemo* keep) {
  SelectThreeWindingEnds(tr, rec);
  if (!IsParameterMode(mode)) return;
  ThreeWindingParameters(net, k, rec.subbranch, rec, keep);
  if (mode != kFillShow) return;
  const NodeTable nodes(net);
  rec.state_mark = rec.STAV == 0 ? '-' : ' ';
  for (int w = 0; w < 3; ++w) {
    rec.printed_end_name[w] =
        PrintedEndName(nodes.Name(tr.node[w]), (rec.STAV & kWindingBit[w]) != 0);
  }
  // The selected winding's name, area and limit come first.
  rec.printed_end_name[0] = PrintedEndName(nodes.Name(tr.node[rec.winding - 1]),
                                           rec.winding_connected);
  rec.end_area[0] = rec.winding_area[rec.winding - 1];
  rec.end_area[1] = 0;
}

int16_t ValidSelection(int n) { return static_cast<int16_t>(n >= 1 && n <= 3 ? n : 1); }

void FillThreeWinding(const Network& net, int k, char mode, int before, BranchRecord& rec,
                      BranchParamMemo* keep) {
  const Trafo3& tr = net.trafo3(k);
  rec.winding = ValidSelection(rec.winding);
  rec.subbranch = ValidSelection(rec.subbranch);
  rec.kind = BranchKind::Trafo3;
  rec.element = static_cast<int32_t>(k);
  rec.open_before = before;
  rec.name = tr.name;
  rec.print_selected = net.selection.trafo3[k - 1] != 0;
  FillThreeWindingTopology(net, tr, k, mode, before, rec);
  if (IsParameterMode(mode)) {
    const bool typed =
        tr.type > 0 && tr.type <= ClampCount(net.c.n_trafo3_types, Slots(net.trafo3_types));
    SetTypeName(rec, tr.type, typed ? &net.trafo3_type(tr.type).name : nullptr);
  }
  FillThreeWindingSelection(net, tr, k, mode, rec, keep);
}

}  // namespace

void FillLineRecord(const Network& net, int k, char mode, BranchRecord& rec,
                    BranchParamMemo* keep) {
  FillLine(net, k, mode, OpenEndsBeforeIfOpen(net, BranchKind::Line, k), rec, keep);
}

void FillTransformerRecord(const Network& net, int k, char mode, BranchRecord& rec,
                           BranchParamMemo* keep) {
  FillTransformer(net, k, mode, OpenEndsBeforeIfOpen(net, BranchKind::Trafo2, k), rec, keep);
}

void FillThreeWindingRecord(const Network& net, int k, char mode, BranchRecord& rec,
                            BranchParamMemo* keep) {
  FillThreeWinding(net, k, mode, OpenEndsBeforeIfOpen(net, BranchKind::Trafo3, k), rec, keep);
}

void SelectThreeWindingSubBranch(const Network& net, int k, int m, int w, char mode,
                                 BranchRecord& rec, BranchParamMemo* keep) {
  rec.subbranch = ValidSelection(m);
  rec.winding = ValidSelection(w);
  if (rec.kind != BranchKind::Trafo3 || rec.element != k) {
    FillThreeWindingRecord(net, k, mode, rec, keep);
    return;
  }
  FillThreeWindingSelection(net, net.trafo3(k), k, mode, rec, keep);
}

// ---- all branches in one sequence -----------------------------------------------

void NoteWindingNodes(ControlBlock& c, const BranchRecord& rec) {
  if (rec.kind != BranchKind::Trafo3) return;
  for (int w = 0; w < 3; ++w) c.end_nodes[w] = rec.winding_nodes[w];
}

int SubBranchCount(const Network& net) {
  return ClampCount(net.c.NVED, Slots(net.lines)) + ClampCount(net.c.NT2, Slots(net.trafo2s)) +
         3 * ClampCount(net.c.NT3, Slots(net.trafo3s));
}

namespace {

// Where index lies in the sequence of all (sub-)branches: the element of
// its kind and, for a three-winding transformer, its sub-branch and the
// first winding of that sub-branch.
struct BranchPosition {
  BranchKind kind;
  int element;
  int subbranch = 1, winding = 1;
};

BranchPosition PositionOf(const Network& net, int index) {
  const int lines = ClampCount(net.c.NVED, Slots(net.lines));
  const int trafos = ClampCount(net.c.NT2, Slots(net.trafo2s));
  if (index <= lines) return {BranchKind::Line, index};
  index -= lines;
  if (index <= trafos) return {BranchKind::Trafo2, index};
  index -= trafos + 1;
  return {BranchKind::Trafo3, index / 3 + 1, index % 3 + 1, kSubBranchWindings[index % 3][0] + 1};
}

}  // namespace

void FillBranch(const Network& net, int index, char mode, BranchRecord& rec,
                BranchParamMemo* keep) {
  const BranchPosition at = PositionOf(net, index);
  switch (at.kind) {
    case BranchKind::Line:
      FillLineRecord(net, at.element, mode, rec, keep);
      return;
    case BranchKind::Trafo2:
      FillTransformerRecord(net, at.element, mode, rec, keep);
      return;
    case BranchKind::Trafo3:
      rec.subbranch = static_cast<int16_t>(at.subbranch);
      rec.winding = static_cast<int16_t>(at.winding);
      FillThreeWindingRecord(net, at.element, mode, rec, keep);
      return;
  }
}

void FillNextBranch(const Network& net, int index, char mode, BranchRecord& rec,
                    BranchParamMemo* keep) {
  const BranchPosition at = PositionOf(net, index);
  const bool same_transformer = at.kind == BranchKind::Trafo3 && at.subbranch > 1 &&
                                rec.kind == BranchKind::Trafo3 && rec.element == at.element &&
                                rec.subbranch == at.subbranch - 1;
  if (same_transformer) {
    SelectThreeWindingSubBranch(net, at.element, at.subbranch, at.winding, mode, rec, keep);
    return;
  }
  const int before = OpenEndsBefore(net, at.kind, at.element, rec);
  switch (at.kind) {
    case BranchKind::Line:
      FillLine(net, at.element, mode, before, rec, keep);
      return;
    case BranchKind::Trafo2:
      FillTransformer(net, at.element, mode, before, rec, keep);
      return;
    case BranchKind::Trafo3:
      rec.subbranch = static_cast<int16_t>(at.subbranch);
      rec.winding = static_cast<int16_t>(at.winding);
      FillThreeWinding(net, at.element, mode, before, rec, keep);
      return;
  }
}

}  // namespace sitcalc
