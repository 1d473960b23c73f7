#include "calc/connectivity.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "calc/pi_branch.h"
#include "model/branch_record.h"
#include "model/element_params.h"
#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

constexpr int kAllChannels = kToScreen | kToReport | kToLog;  // 7
constexpr int kScreenAndReport = kToScreen | kToReport;      // 6
constexpr int kWindingBit[3] = {kEnd1, kEnd2, kEnd3};

// Puts a formatted line into the message line.
void PutMessage(Network& net, const FormattedLines& lines) {
  net.c.message.set(lines.first_line());
}

// Text followed by a 9-character name in the message line.
void PutTextAndName(Network& net, std::string_view text, const Name9& name) {
  net.c.message.clear();
  char* out = net.c.message.c;
  std::memcpy(out, text.data(), text.size());
  std::memcpy(out + text.size(), name.c, Name9::size());
}

// The question about a node the user isolated, a message of its own.
constexpr std::string_view kManualNodeQuestion = "PRIPOJIT MANUALNE ISOLOVANY UZEL";

void ShowHeading(Network& net, CheckReport& report) {
  if (report.heading_shown != 0) return;
  report.restart_row = report.dialog != nullptr ? report.dialog->ShowHeading(net) : 1;
  report.heading_shown = 1;
}

char AskQuestion(Network& net, CheckReport& report, std::string_view question,
                 std::string_view answers) {
  const char preset = answers.empty() ? ' ' : answers[0];
  CheckDialog* dialog = report.dialog;
  if (dialog == nullptr) return preset;
  if (dialog->AsksBelowHeading()) {
    if (!report.show) return preset;
    ShowHeading(net, report);
  }
  return dialog->Ask(net, question, answers);
}

// ---- step 2: limits --------------------------------------------------------------

bool WithinLimits(Network& net, CheckReport& report) {
  struct Limit {
    const char* word;
    int count, max;
  };
  const Limit limits[] = {{"UZLU", net.c.NUZ, net.network_node_slots()},
                          {"VEDENI", net.c.NVED, Slots(net.lines)},
                          {"TRAF", net.c.NT2, Slots(net.trafo2s)},
                          {"3-V.TRAF", net.c.NT3, Slots(net.trafo3s)}};
  for (const Limit& l : limits) {
    if (l.count <= l.max && l.count >= 0) continue;
    PutMessage(net, Format("('PREKROCEN POCET ',A,' :',I4,'   MAX=',I4)", {l.word, l.count, l.max}));
    ReportCheck(net, report, 3, kScreenAndReport);
  }
  return net.c.error == 0;
}

// ---- step 3: reference node ------------------------------------------------------

bool ReferenceNodeUsable(Network& net, CheckReport& report) {
  const int ref = FindName(net, ElementKind::Node, net.c.ref_name.view());
  net.c.ref_node = ref;
  if (ref == 0 || net.node(ref).state != kNodeConnected) {
    PutMessage(net, Format("('VZTAZNY UZEL NENI ZADAN/ISOLOVAN',1X,A)", {net.c.ref_name}));
    ReportCheck(net, report, 3, kScreenAndReport, {MessageCode::ReferenceNode, ElementKind::Node, ref});
    return false;
  }
  const int s = net.node(ref).supply;
  if (s < 1 || s > ClampCount(net.c.NAP, net.supplies) || !HoldsVoltage(net.supply(s))) {
    PutMessage(net, Format("('VZTAZNY UZEL NENI NAPAJECI',1X,A)", {net.c.ref_name}));
    ReportCheck(net, report, 3, kScreenAndReport, {MessageCode::ReferenceNode, ElementKind::Node, ref});
  }
  return true;
}

// ---- steps 4, 5, 10: fictitious nodes -----------------------------------------------

bool OneSided(int stav) { return stav == kEnd1 || stav == kEnd2; }

bool CreateFictitiousNodes(Network& net, CheckReport& report) {
  ControlBlock& c = net.c;
  c.n_fict = c.n_fict_lines = c.n_fict_trafo2 = c.n_fict_trafo3 = 0;
  c.n_fict_reserved[0] = c.n_fict_reserved[1] = 0;
  const int lines = ClampCount(c.NVED, net.lines), trafos = ClampCount(c.NT2, net.trafo2s),
            trafo3s = ClampCount(c.NT3, net.trafo3s);
  for (int k = 1; k <= lines; ++k) {
    const Line& ln = net.line(k);
    if (!OneSided(ln.STAV)) continue;
    if (AddFictitiousNode(net, ElementKind::Line, k, ln.STAV, report) == 0) return false;
  }
  for (int k = 1; k <= trafos; ++k) {
    const Trafo2& tr = net.trafo2(k);
    if (!OneSided(tr.STAV)) continue;
    if (AddFictitiousNode(net, ElementKind::Trafo2, k, tr.STAV, report) == 0) return false;
  }
  for (int k = 1; k <= trafo3s; ++k) {
    const Trafo3& tr = net.trafo3(k);
    const int stav = tr.STAV & kTrafo3On;
    if (stav == 0 || stav == kTrafo3On) continue;
    for (int w = 1; w <= 3; ++w) {
      if ((stav & kWindingBit[w - 1]) != 0) continue;
      if (AddFictitiousNode(net, ElementKind::Trafo3, k, w, report) == 0) return false;
    }
  }
  c.NNODES = c.NUZ + c.n_fict;
  return true;
}

// ---- step 6: reachability -----------------------------------------------------------

// The branches that are on or carry a saved state (mode 'O' sees the saved
// one) as adjacency lists of the computational nodes (see CheckWork).
void CollectAdjacency(Network& net, CheckWork& adj) {
  const int nn = net.c.NNODES;
  int* first = adj.first.data();
  int *node = adj.node.data(), *next = adj.next.data();
  std::fill_n(first, nn + 1, -1);
  int entries = 0;
  auto link = [&](int from, int to) {
    node[entries] = to;
    next[entries] = first[from];
    first[from] = entries++;
  };
  auto in_matrix = [nn](int node) { return node >= 1 && node <= nn; };
  BranchRecord rec;
  const int n = SubBranchCount(net);
  for (int i = 1; i <= n; ++i) {
    FillNextBranch(net, i, kFillCheck, rec);
    NoteWindingNodes(net.c, rec);
    const int a = rec.end_node[0], b = rec.end_node[1];
    if (!rec.in_service || !in_matrix(a) || !in_matrix(b)) continue;
    link(a, b);
    link(b, a);
  }
}

// Marks every computational node reached from the reference node through
// the branches of the adjacency, in one breadth-first walk (reached is
// indexed by node). With through_isolated the walk also goes on from
// isolated nodes (so that a node the user isolated is found and asked
// about); without it only connected nodes pass the walk on.
void MarkReached(Network& net, CheckWork& w, bool through_isolated) {
  const int nn = net.c.NNODES;
  for (int i = 0; i <= nn; ++i) w.reached[i] = false;
  w.reached[net.c.ref_node] = true;
  CollectAdjacency(net, w);
  int head = 0, tail = 0;
  w.queue[tail++] = net.c.ref_node;
  while (head < tail) {
    const int from = w.queue[head++];
    if (!through_isolated && net.node(from).state != kNodeConnected) continue;
    for (int e = w.first[from]; e >= 0; e = w.next[e]) {
      const int to = w.node[e];
      if (w.reached[to]) continue;
      w.reached[to] = true;
      w.queue[tail++] = to;
    }
  }
}

// ---- step 7: nodes ----------------------------------------------------------------------

// Returns true when the node stays isolated.
bool AskAboutManualNode(Network& net, int i, CheckReport& report) {
  char text[kManualNodeQuestion.size() + 1 + Name9::size()];
  std::memcpy(text, kManualNodeQuestion.data(), kManualNodeQuestion.size());
  text[kManualNodeQuestion.size()] = ' ';
  std::memcpy(text + kManualNodeQuestion.size() + 1, net.node(i).name.c, Name9::size());
  net.c.message.set({text, sizeof text});
  const char answer = AskQuestion(net, report, {text, sizeof text}, "NA");
  net.c.answer = answer;
  if (answer != 'A') return true;
  SwitchElement(net, "UZ", i, net.node(i).name, 'Z', report);
  return false;
}

void IsolateUnreached(Network& net, const CheckWork& w, CheckReport& report) {
  for (int i = 1; i <= net.c.NNODES; ++i)
    if (!w.reached[i] && net.node(i).state == kNodeConnected)
      SwitchElement(net, "UZ", i, net.node(i).name, 'V', report);
}

void UpdateNodes(Network& net, CheckWork& w, CheckReport& report) {
  w.Reserve(net.c.NNODES, SubBranchCount(net));
  const auto& reached = w.reached;
  MarkReached(net, w, true);
  bool kept_isolated = false;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    const Node& node = net.node(i);
    if (reached[i] && node.state == kNodeIsolated) {
      if (node.auto_isolated)
        SwitchElement(net, "UZ", i, node.name, 'Z', report);
      else
        kept_isolated |= AskAboutManualNode(net, i, report);
    } else if (!reached[i] && node.state == kNodeConnected) {
      SwitchElement(net, "UZ", i, node.name, 'V', report);
    }
  }
  if (!kept_isolated) return;
  // Nodes reached only through a node that stays isolated have no supply:
  // they are isolated as well.
  MarkReached(net, w, false);
  IsolateUnreached(net, w, report);
}

// ---- step 8: lines and two-winding transformers --------------------------------------------

bool NodeConnected(const Network& net, int node) {
  return node >= 1 && node <= net.node_slots() && net.node(node).state == kNodeConnected;
}

// An end of an element switched on (bit set in stav) whose node is gone.
bool LostAnEnd(const Network& net, const BranchRecord& rec) {
  for (int e = 0; e < 2; ++e)
    if (rec.end_connected[e] && !NodeConnected(net, rec.end_node[e])) return true;
  return false;
}

// Every end that the saved state switches on has its node connected again.
// One connected end is not enough: the branch would be on towards an
// isolated node (whose stale voltage would feed the matrix) and the next
// check would switch it off again.
bool SavedEndsBack(const Network& net, const BranchRecord& rec) {
  bool any = false;
  for (int e = 0; e < 2; ++e) {
    if ((rec.saved_state & (e == 0 ? kEnd1 : kEnd2)) == 0) continue;
    const int node = JoinedNode(net, rec.stored_node[e]);
    if (!NodeConnected(net, node)) return false;
    any = true;
  }
  return any;
}

void UpdateTwoEnded(Network& net, std::string_view code, const BranchRecord& rec,
                    CheckReport& report) {
  if (rec.STAV > 0) {
    if (LostAnEnd(net, rec)) SwitchElement(net, code, rec.element, rec.name, 'V', report);
  } else if (rec.saved_state != 0 && SavedEndsBack(net, rec)) {
    SwitchElement(net, code, rec.element, rec.name, 'Z', report);
  }
}

void UpdateLinesAndTransformers(Network& net, CheckReport& report) {
  BranchRecord rec;
  const int lines = ClampCount(net.c.NVED, net.lines), trafos = ClampCount(net.c.NT2, net.trafo2s);
  for (int k = 1; k <= lines; ++k) {
    FillLineRecord(net, k, kFillTopology, rec);
    UpdateTwoEnded(net, "VD", rec, report);
  }
  for (int k = 1; k <= trafos; ++k) {
    FillTransformerRecord(net, k, kFillTopology, rec);
    UpdateTwoEnded(net, "T2", rec, report);
  }
}

// ---- step 9: three-winding transformers ------------------------------------------------------

void UpdateThreeWinding(Network& net, int k, CheckReport& report) {
  BranchRecord rec;
  rec.winding = 1;
  rec.subbranch = 1;
  FillThreeWindingRecord(net, k, kFillCheck, rec);
  NoteWindingNodes(net.c, rec);
  int mask = 0, count = 0;
  for (int w = 0; w < 3; ++w) {
    if ((rec.STAV & kWindingBit[w]) == 0) continue;
    const int node = rec.winding_nodes[w];
    if (node < 1 || net.node(node).state == kNodeIsolated) continue;
    mask |= kWindingBit[w];
    ++count;
  }
  const Trafo3& tr = net.trafo3(k);
  const int stav = tr.STAV & kTrafo3On;
  const int saved = tr.saved_state & kTrafo3On;
  if (stav > 0) {
    if (count == 0) {
      SwitchElement(net, "T3", k, tr.name, 'V', report);
    } else if (stav != mask) {
      // mask lies within the saved state when one is kept, else within STAV:
      // windings whose nodes came back are switched on again.
      if (saved != 0 && mask == saved)
        SwitchElement(net, "T3", k, tr.name, 'Z', report);
      else
        SwitchElement(net, "T3", k, tr.name, 'C', report, mask);
    }
  } else if (saved != 0 && count > 0) {
    if (saved != mask)
      SwitchElement(net, "T3", k, tr.name, 'C', report, mask);
    else
      SwitchElement(net, "T3", k, tr.name, 'Z', report);
  }
}

// ---- after the switching: branches without a usable equivalent -----------------------------------

// Every branch filled with its values; those in service are collected when
// in_service is given.
void ReportUnusableBranches(Network& net, CheckReport& report, BranchesInService* in_service) {
  BranchRecord rec;
  const int n = SubBranchCount(net);
  if (in_service != nullptr) {
    in_service->count = 0;
    if (static_cast<int>(in_service->branch.size()) < n) in_service->branch.resize(n);
  }
  for (int i = 1; i <= n; ++i) {
    FillNextBranch(net, i, kFillValues, rec, &net.branch_params);
    NoteWindingNodes(net.c, rec);
    if (in_service != nullptr && rec.in_service)
      in_service->branch[in_service->count++] = ToPiBranch(rec);
    if (rec.kind == BranchKind::Trafo3 && rec.subbranch != 1) continue;
    if (!rec.in_service || rec.params_ok) continue;
    PutUnusableBranchMessage(net, rec);
    ReportCheck(net, report, 3, kScreenAndReport,
                {MessageCode::UnusableBranch, ElementKindOf(rec.kind), rec.element});
  }
}

void Finish(Network& net, CheckReport& report) {
  if (report.heading_shown != 0 && report.dialog != nullptr) report.dialog->Pause(net);
}

}  // namespace

// ---- public operations ------------------------------------------------------------------------------

void ReportCheck(Network& net, CheckReport& report, int severity, int kind,
                 MessageSubject subject) {
  if (report.show) {
    ShowHeading(net, report);
    ShowMessage(net, severity, kind, subject);
    return;
  }
  NoteMessage(net, severity, subject);
}

int AddFictitiousNode(Network& net, ElementKind kind, int k, int end, CheckReport& report) {
  ControlBlock& c = net.c;
  if (c.NUZ + c.n_fict >= kMaxTableEntries) {
    const Name9& name = kind == ElementKind::Line     ? net.line(k).name
                        : kind == ElementKind::Trafo2 ? net.trafo2(k).name
                                                      : net.trafo3(k).name;
    PutTextAndName(net, "NELZE DOPLNIT DALSI UZEL: ", name);
    ReportCheck(net, report, 3, kScreenAndReport);
    return 0;
  }
  int open_end_node = 0;
  switch (kind) {
    case ElementKind::Line:
      open_end_node = end == kEnd1 ? net.line(k).to : net.line(k).from;
      ++c.n_fict_lines;
      break;
    case ElementKind::Trafo2:
      open_end_node = end == kEnd1 ? net.trafo2(k).to : net.trafo2(k).from;
      ++c.n_fict_trafo2;
      break;
    case ElementKind::Trafo3:
      open_end_node = end >= 1 && end <= 3 ? net.trafo3(k).node[end - 1] : 0;
      ++c.n_fict_trafo3;
      break;
    case ElementKind::Node:
      break;
  }
  const int number = c.NUZ + (++c.n_fict);
  if (number > net.node_slots()) net.ReserveNodes(number - kMaxFictitious);
  Node& f = net.node(number);
  f.name.clear();
  f.PODB = f.QODB = 0;
  f.QKOMP = 0;
  f.GKOMP = 0;
  f.group = 0;
  f.delivery = f.supply = f.short_imp = 0;
  f.load_char = f.short_rating = 0;
  f.level = open_end_node >= 1 && open_end_node <= net.network_node_slots()
                ? net.node(open_end_node).level
                : 0;
  f.state = kNodeConnected;
  f.auto_isolated = 0;
  f.U = 1.0;
  f.angle = 0.0;
  f.area = static_cast<int8_t>(c.NOBL);
  return number;
}

void SwitchElement(Network& net, std::string_view code, int k, const Name9& name, char op,
                   CheckReport& report, int new_stav) {
  int severity = 0;
  bool quiet = false;
  if (code == "UZ") {
    Node& node = net.node(k);
    const bool connect = op == 'Z';
    node.state = connect ? kNodeConnected : kNodeIsolated;
    node.auto_isolated = connect ? 0 : 1;
    const char* word = connect ? "PRIPOJEN" : "IZOLOVAN";
    if (k > net.c.NUZ) {
      PutMessage(net, Format("('  ',A,' VOLNY UZEL',I4)", {word, k - net.c.NUZ}));
      quiet = net.c.NTM < 3;  // shown with the full trace (3, or 4 + n)
    } else if (!connect && k == net.c.ref_node) {
      PutMessage(net, Format("('  ',A,' UZEL    : ',A,'! VZTAZNY UZEL !')", {word, name}));
      severity = 3;
    } else {
      PutMessage(net, Format("('  ',A,' UZEL    : ',A)", {word, name}));
    }
  } else {
    int8_t* stav = nullptr;
    int8_t* saved = nullptr;
    const char* what = "VEDENI   ";
    if (code == "VD") {
      stav = &net.line(k).STAV, saved = &net.line(k).saved_state;
    } else if (code == "T2") {
      stav = &net.trafo2(k).STAV, saved = &net.trafo2(k).saved_state;
      what = "TRAFO    ";
    } else {
      stav = &net.trafo3(k).STAV, saved = &net.trafo3(k).saved_state;
      what = "3V.TRAFO ";
    }
    if (op == 'C') {
      *stav = static_cast<int8_t>(new_stav);
      PutTextAndName(net, "  PREPNUTO 3V.TRAFO : ", name);
    } else if (op == 'Z') {
      *stav = *saved;
      *saved = 0;
      PutMessage(net, Format("('  ZAPNUTO ',A,': ',A)", {what, name}));
    } else {
      // A state saved before (a three-winding transformer partly restored)
      // is the more complete one and is kept.
      if (*saved == 0) *saved = *stav;
      *stav = 0;
      PutMessage(net, Format("('  VYPNUTO ',A,': ',A)", {what, name}));
    }
  }
  if (!quiet) ReportCheck(net, report, severity, kAllChannels);
}

void CheckWork::Reserve(int nodes, int branches) {
  first.Reserve(nodes + 1);
  reached.Reserve(nodes + 1);
  queue.Reserve(nodes + 1);
  node.Reserve(2 * branches);
  next.Reserve(2 * branches);
}

void CheckConnectivity(Network& net, int show, CheckDialog* dialog,
                       BranchesInService* in_service, CheckWork* work) {
  std::optional<CheckWork> own;  // inline: allocates nothing for the classic slots
  CheckWork& w = work != nullptr ? *work : own.emplace();
  CheckReport report;
  report.show = show != 0;
  report.dialog = dialog;
  ControlBlock& c = net.c;
  c.n_branches = ClampCount(c.NVED, net.lines) + ClampCount(c.NT2, net.trafo2s) +
                 ClampCount(c.NT3, net.trafo3s);
  if (!WithinLimits(net, report) || !ReferenceNodeUsable(net, report)) {
    Finish(net, report);
    return;
  }
  if (!CreateFictitiousNodes(net, report)) return;
  UpdateNodes(net, w, report);
  UpdateLinesAndTransformers(net, report);
  const int trafo3s = ClampCount(c.NT3, net.trafo3s);
  for (int k = 1; k <= trafo3s; ++k) UpdateThreeWinding(net, k, report);
  if (!CreateFictitiousNodes(net, report)) return;
  ReportUnusableBranches(net, report, in_service);
  Finish(net, report);
}

}  // namespace sitcalc
