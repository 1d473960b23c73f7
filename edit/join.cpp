#include "edit/join.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit/switching.h"
#include "model/format.h"
#include "model/message.h"
#include "model/node_join.h"
#include "ui/fields.h"
#include "ui/screen.h"
#include "ui/select_element.h"

namespace sitcalc::edit {

namespace {

constexpr std::string_view kRefusedText = "  NEXISTUJICI/SPOJENY UZEL";
constexpr std::string_view kOtherParamsText = "  NESTEJNE PARAMETRY SPOJOVANYCH UZLU";
constexpr std::string_view kOtherLevelReason = "NESTEJNA NAPETOVA HLADINA";
constexpr std::string_view kParamsNotTakenReason = "PARAMETRY 1.UZLU NEPREVZATY";

bool IsNode(const Network& net, int k) { return k >= 1 && k <= net.c.NUZ && k <= net.network_node_slots(); }

// ---- parameters that must agree within a group -------------------------------------

struct GroupParams {
  float UJMEN, EZAD, KPU, KQU;
};

GroupParams ParamsOf(const Network& net, int k) {
  const Node& n = net.node(k);
  const LoadExponents ex = NodeLoadExponents(net, k);
  GroupParams p{net.UJMEN(k), 0.0f, static_cast<float>(ex.kp), static_cast<float>(ex.kq)};
  if (n.supply > 0 && n.supply <= Slots(net.supplies)) p.EZAD = net.supply(n.supply).EZAD;
  return p;
}

// The one line that says which node was left out of the group and why.
void ShowNotJoined(Network& net, int member, std::string_view reason) {
  std::string line = "  NEPRIPOJEN UZEL : ";
  line += net.node(member).name.trimmed();
  line += " - ";
  line += reason;
  ShowMessage(net, 0, kToScreen, line);
}

// The tolerance is relative to a, the head's value, but is at least 1e-4. With a = 110 it is
// 0.011, so 110.01 agrees and 110.02 differs; with a = 0.5 it stays 0.0001.
bool Differ(float a, float b) { return std::fabs(a - b) > 1e-4f * std::max(1.0f, std::fabs(a)); }

bool AnyAlreadyIn(std::span<const int> chosen, int k) {
  return std::find(chosen.begin(), chosen.end(), k) != chosen.end();
}

// ---- side-table room ------------------------------------------------------------------

// Entries the head still has to get from its tables for these members.
bool NeedsEntry(const Network& net, int head, std::span<const int> members,
                int32_t Node::*index) {
  if (net.node(head).*index != 0) return false;
  for (int m : members)
    if (net.node(m).*index != 0) return true;
  return false;
}

bool ShowTableFull(Network& net, int head, std::span<const int> members) {
  char text[64];
  if (NeedsEntry(net, head, members, &Node::delivery) && net.c.n_delivery >= kMaxTableEntries) {
    std::snprintf(text, sizeof text, "PREKROCEN POCET UZLU S DODAVKOU : %d", kMaxTableEntries);
  } else if (NeedsEntry(net, head, members, &Node::short_imp) &&
             net.c.n_short_imp >= kMaxTableEntries) {
    std::snprintf(text, sizeof text, "PREKROCEN POCET ZKRATOVYCH REAKTANCI : %d", kMaxTableEntries);
  } else {
    return false;
  }
  ShowMessage(net, 0, kToScreen, text);
  return true;
}

// ---- branches inside the group ---------------------------------------------------------

bool InGroup(const Network& net, int head, std::span<const int> members, int node) {
  if (!IsNode(net, node)) return false;
  // New members are not yet joined when this runs, so their own list is searched as well as the
  // head that JoinedNode gives.
  const int at = JoinedNode(net, node);
  return at == head || AnyAlreadyIn(members, node);
}

void ShowInnerBranch(Network& net, const Name9& branch, int a, int b) {
  ShowMessage(net, 0, kToScreen,
              Format("('  UZLY PROPOJENY VETVI : ',A,2X,A,2X,'(',A,')')",
                     {net.node(a).name, net.node(b).name, branch.trimmed()})
                  .line(0));
}

// A branch with an end at a new member and its other end in the group.
void ShowInnerBranches(Network& net, int head, std::span<const int> members) {
  auto pair = [&](const Name9& name, int a, int b) {
    if (a == b || !InGroup(net, head, members, a) || !InGroup(net, head, members, b)) return;
    if (!AnyAlreadyIn(members, a) && !AnyAlreadyIn(members, b)) return;
    ShowInnerBranch(net, name, a, b);
  };
  for (int k = 1; k <= ClampCount(net.c.NVED, net.lines); ++k)
    pair(net.line(k).name, net.line(k).from, net.line(k).to);
  for (int k = 1; k <= ClampCount(net.c.NT2, net.trafo2s); ++k)
    pair(net.trafo2(k).name, net.trafo2(k).from, net.trafo2(k).to);
  for (int k = 1; k <= ClampCount(net.c.NT3, net.trafo3s); ++k) {
    const Trafo3& t = net.trafo3(k);
    pair(t.name, t.node[0], t.node[1]);
    pair(t.name, t.node[0], t.node[2]);
    pair(t.name, t.node[1], t.node[2]);
  }
}

// ---- the join's lines ---------------------------------------------------------------------

// The names two per line, each followed by two blanks; the first line
// after the prefix, the others under the first name.
void ShowNames(Network& net, std::string_view prefix, std::span<const int> nodes, int kind) {
  std::string line(prefix);
  int on_line = 0;
  for (int k : nodes) {
    // A full line is written only when a further name arrives, so the call after the loop always
    // has names left to write. Five names give lines of two, two and one; four give two lines with
    // no empty third.
    if (on_line == 2) {
      ShowMessage(net, 0, kind, line);
      line.assign(prefix.size(), ' ');
      if (prefix.substr(0, 2) == "* ") line[0] = '*';
      on_line = 0;
    }
    line += net.node(k).name.view();
    line += "  ";
    ++on_line;
  }
  ShowMessage(net, 0, kind, line);
}

// ---- splitting -------------------------------------------------------------------------------

void TakeOutMember(Network& net, int head, int member) {
  Node& m = net.node(member);
  m.state = kNodeConnected;
  m.auto_isolated = 0;
  // The member starts from the voltage and angle the head holds at this moment, copied before
  // TakeFromHead runs.
  m.U = net.node(head).U;
  m.angle = net.node(head).angle;
  TakeFromHead(net, head, member);
}

void CloseGroupNumbers(Network& net, int removed) {
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i)
    if (net.node(i).group > removed) --net.node(i).group;
  if (net.c.n_joined > 0) --net.c.n_joined;
}

bool AnyJoined(const Network& net) {
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i)
    if (net.node(i).state > 0) return true;
  return false;
}

}  // namespace

// ---- checks -------------------------------------------------------------------------------

JoinCheck CheckJoinCandidate(const Network& net, int head, int member,
                             std::span<const int> chosen) {
  // The first failing test decides the answer, and both numbers are proved valid before either
  // node is read.
  if (!IsNode(net, member) || !IsNode(net, head)) return JoinCheck::kNotNode;
  // Only the head's state is tested, not its group, so a node that already heads a group can take
  // further members.
  if (member == head || net.node(head).state > 0) return JoinCheck::kJoined;
  if (net.node(member).state > 0 || net.node(member).group != 0) return JoinCheck::kJoined;
  if (AnyAlreadyIn(chosen, member)) return JoinCheck::kRepeated;
  const GroupParams h = ParamsOf(net, head), m = ParamsOf(net, member);
  // The voltage level comes before the other parameters because kOtherParams can be overridden by
  // the caller. That result therefore implies that UJMEN agrees.
  if (Differ(h.UJMEN, m.UJMEN)) return JoinCheck::kOtherLevel;
  if (Differ(h.EZAD, m.EZAD) || Differ(h.KPU, m.KPU) || Differ(h.KQU, m.KQU))
    return JoinCheck::kOtherParams;
  return JoinCheck::kOk;
}

void ShowJoinRefusal(Network& net, int head, int member, JoinCheck why) {
  if (why == JoinCheck::kOk) return;
  // Returning here also keeps the table below from reading a node for a number such as the -1 that
  // AskNode gives for an unknown name.
  if (why != JoinCheck::kOtherLevel && why != JoinCheck::kOtherParams) {
    ShowMessage(net, 0, kToScreen, kRefusedText);
    return;
  }
  ShowMessage(net, 0, kToScreen, kOtherParamsText);
  ShowMessage(net, 0, kToScreen, "  UZEL     " "   UJMEN    EZAD  KPU  KQU");
  for (int k : {head, member}) {
    const GroupParams p = ParamsOf(net, k);
    ShowMessage(net, 0, kToScreen,
                Format("(2X,A,2F8.3,2F5.1)", {net.node(k).name, p.UJMEN, p.EZAD, p.KPU, p.KQU})
                    .line(0));
  }
  if (why == JoinCheck::kOtherLevel) ShowNotJoined(net, member, kOtherLevelReason);
}

// ---- join --------------------------------------------------------------------------------

JoinOutcome JoinNodes(Network& net, int head, std::span<const int> members,
                      bool take_head_params) {
  if (!IsNode(net, head) || net.node(head).state > 0 || members.empty()) {
    ShowMessage(net, 0, kToScreen, kRefusedText);
    return JoinOutcome::kRefused;
  }
  // Each member is checked against those before it. For members 4, 7, 4 the third is compared with
  // {4, 7} and refused as repeated.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const JoinCheck c = CheckJoinCandidate(net, head, members[i], members.first(i));
    if (c == JoinCheck::kOk || (c == JoinCheck::kOtherParams && take_head_params)) continue;
    ShowJoinRefusal(net, head, members[i], c);
    // ShowJoinRefusal adds the not-joined line itself only for another voltage level; for other
    // parameters the caller has to add it.
    if (c == JoinCheck::kOtherParams) ShowNotJoined(net, members[i], kParamsNotTakenReason);
    return JoinOutcome::kRefused;
  }
  // This is the last test that can refuse; the changes to the nodes start with JoinNode below.
  if (ShowTableFull(net, head, members)) return JoinOutcome::kTableFull;
  ShowInnerBranches(net, head, members);
  for (int m : members) JoinNode(net, head, m, nullptr);
  RaiseRequests(net);  // the topology changed
  std::vector<int> names;
  names.reserve(members.size() + 1);
  names.push_back(head);
  names.insert(names.end(), members.begin(), members.end());
  ShowNames(net, "  SPOJOVANY UZLY : ", names, kToScreen);
  ShowNames(net, "* SPOJENY UZLY : ", names, kToReport | kToLog);
  return JoinOutcome::kJoined;
}

// ---- split --------------------------------------------------------------------------------

SplitOutcome SplitNode(Network& net, int k) {
  if (!IsNode(net, k)) return SplitOutcome::kNotNode;
  if (!AnyJoined(net)) {
    ShowMessage(net, 0, kToScreen, "  NEEXISTUJI ZADNE SPOJENE UZLY");
    return SplitOutcome::kNoneJoined;
  }
  Node& h = net.node(k);
  ShowMessage(net, 0, kToScreen, "  ROZPOJOVAN UZEL : " + h.name.str());
  if (h.group == 0) {
    ShowMessage(net, 0, kToScreen, "UZEL NENI 1. SPOJENY UZEL");
    return SplitOutcome::kNotHead;
  }
  const int group = h.group;
  h.group = 0;
  CloseGroupNumbers(net, group);
  RaiseRequests(net);  // the topology changed
  ShowMessage(net, 0, kToScreen | kToReport | kToLog, "* ROZPOJENY UZLY : " + h.name.str());
  for (int i = 1; i <= ElementCount(net, ElementKind::Node); ++i)
    if (net.node(i).state == k) TakeOutMember(net, k, i);
  return SplitOutcome::kSplit;
}

// ---- dialogue -----------------------------------------------------------------------------

namespace {

// The working-window row for the next prompt; a full window is cleared
// after a key, as the screen messages do.
int PromptRow(ui::Screen& s) {
  ui::ScreenState& st = s.state();
  if (st.window_row >= st.message_row) {
    s.MessageBox();
    s.ClearWindow(st.current_scheme);
    st.window_row = st.restart_row;
  }
  // Each prompt uses up one row, so the next call gets the row below.
  return st.window_row++;
}

// Reads a node name after label; F4 on an untouched field lists the nodes.
// Returns the node number, 0 for an empty name, -1 for a name that is not
// a node.
int AskNode(Network& net, ui::Screen& s, std::string_view label) {
  const int row = PromptRow(s);
  s.SetScheme(s.state().current_scheme);
  s.WriteAt(row, 0, label);
  // One blank column separates label and field: the 8 characters of "1.UZEL :" fill columns 0 to 7
  // and the field starts at 9.
  const int col = static_cast<int>(label.size()) + 1;
  // The nine characters have no terminating zero, so each view of them is given its length.
  char text[9];
  std::memset(text, ' ', sizeof text);
  s.WriteAt(row, col, std::string_view(text, sizeof text));
  ui::FieldSettings& f = s.field();
  f.field_row = static_cast<int16_t>(row);
  f.field_col = static_cast<int16_t>(col);
  ui::TextField(s, static_cast<int>(label.size()), text);
  Name9 name(std::string_view(text, sizeof text));
  // If the user typed something before F4, the typed text is used and no list opens.
  if (f.exit_code == ui::kExitF4 && !f.changed) {
    int16_t index = 0;
    bool in_service = false;
    Name9 chosen;
    ui::SelectElement(s, net, 'U', Name9{}, true, chosen, index, in_service);
    name = chosen;
  }
  if (name.blank()) return 0;
  const int k = FindName(net, ElementKind::Node, name.view());
  return k > 0 ? k : -1;
}

// Asks for the head until a node that may head a group is named; 0 when
// the user leaves the name empty.
int AskHead(Network& net, ui::Screen& s) {
  for (;;) {
    const int k = AskNode(net, s, "1.UZEL :");
    if (k == 0) return 0;
    // An unknown name and a node already joined to another head both fall through to the refusal
    // and a new prompt.
    if (k > 0 && net.node(k).state <= 0) return k;
    ShowMessage(net, 0, kToScreen, kRefusedText);
  }
}

}  // namespace

void JoinNodesCorrection(ui::Screen& screen, Network& net) {
  ShowMessage(net, 0, kToScreen, "  ZADEJTE JMENA SPOJOVANYCH UZLU, DALE PLATI JMENO 1.UZLU");
  const int head = AskHead(net, screen);
  if (head == 0) return;
  std::vector<int> members;
  bool take_head_params = false;
  // The added 1 stands for the head, so head and members together stay within kMaxNodes.
  while (members.size() + 1 < static_cast<std::size_t>(kMaxNodes)) {
    const int k = AskNode(net, screen, "K NEMU PRIPOJIT UZEL :");
    if (k == 0) break;
    const JoinCheck c = k < 0 ? JoinCheck::kNotNode : CheckJoinCandidate(net, head, k, members);
    if (c == JoinCheck::kOk) {
      members.push_back(k);
      continue;
    }
    ShowJoinRefusal(net, head, k, c);
    if (c != JoinCheck::kOtherParams) continue;
    // Any answer other than A leaves the node out of members, so it may be named again later
    // without counting as repeated.
    if (screen.ChoicePrompt("prevzit parametry 1.uzlu Ne/Ano", "NA") == 'A') {
      // Once set, the flag holds for the whole join. JoinNodes checks the members again in the
      // same order and would refuse this one without it.
      take_head_params = true;
      members.push_back(k);
    } else {
      ShowNotJoined(net, k, kParamsNotTakenReason);
    }
  }
  if (!members.empty()) JoinNodes(net, head, members, take_head_params);
}

void SplitNodeCorrection(ui::Screen& screen, Network& net, const Name9& name) {
  const int k = FindName(net, ElementKind::Node, name.view());
  if (SplitNode(net, k) == SplitOutcome::kNotHead) screen.MessageBox();
}

}  // namespace sitcalc::edit
