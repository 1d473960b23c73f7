#include "edit/switching.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/message.h"

namespace sitcalc::edit {

namespace {

constexpr int kLogAll = kToScreen | kToReport | kToLog;

// Log line of the corrections: screen (unless blank), report, change log.
void LogLine(Network& net, std::string_view text) {
  // Empty text counts as blank too, because the search finds no character in it either.
  const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  ShowMessage(net, 0, blank ? (kToReport | kToLog) : kLogAll, text);
}

std::string TextAndName(std::string_view text, const Name9& name) {
  std::string s(text);
  s += name.view();
  return s;
}

std::string_view SwitchedText(ElementKind kind, bool on) {
  switch (kind) {
    case ElementKind::Line: return on ? "  ZAPNUTO VEDENI : " : "  VYPNUTO VEDENI : ";
    case ElementKind::Trafo2: return on ? "  ZAPNUTO TRAFO  : " : "  VYPNUTO TRAFO  : ";
    default: return on ? "  ZAPNUTO 3V.TRAFO : " : "  VYPNUTO 3V.TRAFO : ";
  }
}

std::string_view SwitchOnQuestion(ElementKind kind) {
  switch (kind) {
    case ElementKind::Line: return "zapnout vedeni";
    case ElementKind::Trafo2: return "zapnout trafo";
    default: return "zapnout 3v.trafo";
  }
}

// The automatic mark is cleared in both directions, so a state set by the user does not carry a
// mark left from before.
void SetNodeState(Network& net, int k, int16_t state) {
  Node& node = net.node(k);
  node.state = state;
  node.auto_isolated = 0;
}

// The number is padded to two places: area 3 gives " 3".
std::string AreaText(std::string_view text, int k) {
  char num[8];
  std::snprintf(num, sizeof num, "%2d", k);
  return std::string(text) + num;
}

bool AreaHasReference(const Network& net, int k) {
  const int ref = ReferenceNode(net);
  // The test for 0 must come first, as ReferenceNode returns 0 when the name is not found.
  return ref > 0 && net.node(ref).area == k;
}

}  // namespace

const Name9& BranchName(const Network& net, BranchRef b) {
  switch (b.kind) {
    case ElementKind::Trafo2: return net.trafo2(b.index).name;
    case ElementKind::Trafo3: return net.trafo3(b.index).name;
    default: return net.line(b.index).name;
  }
}

// Returns a reference into the table, so assigning to the result changes the network itself.
int8_t& BranchStav(Network& net, BranchRef b) {
  switch (b.kind) {
    case ElementKind::Trafo2: return net.trafo2(b.index).STAV;
    case ElementKind::Trafo3: return net.trafo3(b.index).STAV;
    default: return net.line(b.index).STAV;
  }
}

int8_t& BranchSaved(Network& net, BranchRef b) {
  switch (b.kind) {
    case ElementKind::Trafo2: return net.trafo2(b.index).saved_state;
    case ElementKind::Trafo3: return net.trafo3(b.index).saved_state;
    default: return net.line(b.index).saved_state;
  }
}

int BranchStav(const Network& net, BranchRef b) {
  // Casting const away lets both overloads share one switch. The value is only read and goes back
  // as a copy, so the network stays unchanged.
  return BranchStav(const_cast<Network&>(net), b);
}

int BranchSaved(const Network& net, BranchRef b) {
  return BranchSaved(const_cast<Network&>(net), b);
}

// The full state has one bit set per end: 1+2 = 3 for two ends, 1+2+4 = 7 for three windings.
int BranchFullState(ElementKind kind) { return kind == ElementKind::Trafo3 ? kTrafo3On : kBranchOn; }

std::string_view BranchKindText(ElementKind kind) {
  switch (kind) {
    case ElementKind::Trafo2: return "2-VIN.TRAFO";
    case ElementKind::Trafo3: return "3-VIN.TRAFO";
    default: return "VEDENI";
  }
}

// An item's position is its state code, read as bits for PRI 1, SEK 2 and TER 4: item 5 is
// "ZAP.P+T" (1+4). Reordering the items would change what a choice stores. The two leading digits
// are split off as a scheme number by the form.
std::string_view BranchStateChoices(ElementKind kind) {
  switch (kind) {
    case ElementKind::Trafo2: return "15VYPNUTO;16ZAP.PRI;16ZAP.SEK;14ZAPNUTO";
    case ElementKind::Trafo3:
      return "15VYPNUTO;16ZAP.PRI;16ZAP.SEK;16ZAP.P+S;16ZAP.TER;16ZAP.P+T;16ZAP.S+T;14ZAPNUTO";
    default: return "15VYPNUTO;16ZAP.POC;16ZAP.KON;14ZAPNUTO";
  }
}

int PresentBranchState(const Network& net, BranchRef b) {
  const int saved = BranchSaved(net, b);
  // A saved value of 0 means nothing is saved, so STAV is then the answer.
  return saved != 0 ? saved : BranchStav(net, b);
}

bool BranchAtNode(const Network& net, BranchRef b, int k) {
  // The range is tested before JoinedNode is called, so an end number of 0 or beyond kMaxCompNodes
  // matches no node. The comparison is with the node an end is joined to, so k has to be that
  // node, not one joined into it.
  auto at = [&](int end) { return end >= 1 && end <= kMaxCompNodes && JoinedNode(net, end) == k; };
  switch (b.kind) {
    case ElementKind::Line: return at(net.line(b.index).from) || at(net.line(b.index).to);
    case ElementKind::Trafo2: return at(net.trafo2(b.index).from) || at(net.trafo2(b.index).to);
    case ElementKind::Trafo3: {
      const Trafo3& t = net.trafo3(b.index);
      return at(t.node[0]) || at(t.node[1]) || at(t.node[2]);
    }
    default: return false;
  }
}

void RaiseRequests(Network& net) {
  net.c.check_request = 1;
  net.c.order_request = 1;
  net.c.config_request = 1;
}

bool SetBranchState(Network& net, BranchRef b, int code) {
  // Everything is checked before the first write, which is what lets a refusal leave the network
  // unchanged. Code 4 is refused for a line but is valid for a three-winding transformer.
  if (!b || code < 0 || code > BranchFullState(b.kind)) return false;
  int8_t& saved = BranchSaved(net, b);
  if (saved != 0) {
    // Off together with its node: the choice waits for the node.
    saved = static_cast<int8_t>(code);
  } else {
    BranchStav(net, b) = static_cast<int8_t>(code);
  }
  RaiseRequests(net);
  std::string line(BranchKindText(b.kind));
  line += ' ';
  line += BranchName(net, b).trimmed();
  line += ". OPRAVENO ZAPOJENI";
  LogLine(net, line);
  return true;
}

int AreaOfEntryName(std::string_view name) {
  if (name.substr(0, 4) != "OBL#") return 0;
  int k = 0;
  bool digits = false;
  for (char ch : name.substr(4)) {
    if (ch == ' ') {
      if (digits) break;
      continue;
    }
    if (ch < '0' || ch > '9') return 0;
    digits = true;
    k = k * 10 + (ch - '0');
    if (k > kMaxAreaNumber) return 0;
  }
  return digits && k >= 1 ? k : 0;
}

int ReferenceNode(const Network& net) {
  return FindName(net, ElementKind::Node, net.c.ref_name.view());
}

void IsolateNode(Network& net, int k) {
  SetNodeState(net, k, kNodeIsolated);
  RaiseRequests(net);
  std::string line = TextAndName("* ISOLOVAN UZEL  : ", net.node(k).name);
  if (k == ReferenceNode(net)) line += "   ! VZTAZNY UZEL !";
  LogLine(net, line);
  ShowMessage(net, 0, kToScreen, "  VYPNUTY VETVE  : ");
  for (ElementKind kind : kBranchKinds) {
    const int n = ElementCount(net, kind);
    for (int i = 1; i <= n; ++i) {
      const BranchRef b{kind, i};
      // A branch with several ends at this node still comes up once, because the loop walks
      // branches and not ends.
      if (!BranchAtNode(net, b, k)) continue;
      int8_t& stav = BranchStav(net, b);
      // Nothing to restore for a branch that was fully on: connecting the
      // node switches it fully on again.
      BranchSaved(net, b) = stav == BranchFullState(kind) ? 0 : stav;
      stav = 0;
      LogLine(net, TextAndName(SwitchedText(kind, false), BranchName(net, b)));
    }
  }
}

void ConnectNode(Network& net, int k, const std::function<bool()>& ask_all,
                 const std::function<bool(BranchRef)>& switch_on) {
  SetNodeState(net, k, kNodeConnected);
  RaiseRequests(net);
  LogLine(net, TextAndName("* PRIPOJEN UZEL  : ", net.node(k).name));
  // Asked after the node is already connected, so the answer decides about the branches and a "no"
  // does not undo the connection.
  const bool all = !ask_all || ask_all();
  ShowMessage(net, 0, kToScreen, "  ZAPNUTY VETVE  : ");
  for (ElementKind kind : kBranchKinds) {
    const int n = ElementCount(net, kind);
    for (int i = 1; i <= n; ++i) {
      const BranchRef b{kind, i};
      if (!BranchAtNode(net, b, k)) continue;
      // A declined branch is left as it is: STAV stays off and its saved state is kept.
      if (!all && (!switch_on || !switch_on(b))) continue;
      int8_t& saved = BranchSaved(net, b);
      // Saved 2 puts back 2, while saved 0 gives the full state, 3 or 7. The saved field is
      // cleared afterwards so that later changes go into STAV again.
      BranchStav(net, b) = static_cast<int8_t>(saved != 0 ? saved : BranchFullState(kind));
      saved = 0;
      LogLine(net, TextAndName(SwitchedText(kind, true), BranchName(net, b)));
    }
  }
}

// Joined nodes are passed over because their state is not kNodeConnected but the number of the
// node they are joined to.
void IsolateArea(Network& net, int k) {
  const int n = ElementCount(net, ElementKind::Node);
  for (int i = 1; i <= n; ++i)
    if (net.node(i).area == k && net.node(i).state == kNodeConnected)
      SetNodeState(net, i, kNodeIsolated);
  net.area(k).connected = 0;
  RaiseRequests(net);
  std::string line = AreaText("* ISOLOVANA OBLAST : ", k);
  // The mark depends on the area of the reference node alone, not on whether its state was changed
  // just now.
  if (AreaHasReference(net, k)) line += "     ! IZOLOVAN VZTAZNY UZEL";
  LogLine(net, line);
}

// Also connects nodes of the area that were isolated one by one earlier, since the state does not
// tell how a node came to be isolated. Branches switched off with such a node stay off.
void ConnectArea(Network& net, int k) {
  const int n = ElementCount(net, ElementKind::Node);
  for (int i = 1; i <= n; ++i)
    if (net.node(i).area == k && net.node(i).state == kNodeIsolated)
      SetNodeState(net, i, kNodeConnected);
  net.area(k).connected = 1;
  RaiseRequests(net);
  LogLine(net, AreaText("* PRIPNUTA OBLAST  : ", k));
}

// ---- the operations of the codes Z and I --------------------------------------------

void SwitchBranch(Network& net, SwitchingDialog& dialog, const Name9& name) {
  // Answer 'O' starts over: the branch is looked up and its state read again, so the edits of the
  // previous round are dropped.
  for (;;) {
    dialog.Show(net, TextAndName(" ZADEJTE ZAPOJENI VETVE : ", name));
    const BranchRef b = FindBranch(net, name.view());
    if (!b) {
      dialog.Confirm(net, "  NEEXISTUJE ZADNY PRVEK DANEHO JMENA.");
      return;
    }
    // The dialog works on this copy, and the network is not written until the answer is 'A'.
    int code = PresentBranchState(net, b);
    if (!dialog.EditState(net, b, code)) return;
    const char answer = dialog.Ask(net, "provest funkci Ano/Ne/Opakovat", "ANO");
    if (answer == 'O') continue;
    if (answer == 'A') SetBranchState(net, b, code);
    return;
  }
}

namespace {

void AreaForm(Network& net, SwitchingDialog& dialog, int k) {
  dialog.Show(net, AreaText("  IZOLACE OBLASTI : ", k));
  if (net.area(k).connected) {
    if (dialog.Ask(net, "oblast pripnuta, isolovat Ano/Ne", "AN") == 'A') IsolateArea(net, k);
  } else {
    if (dialog.Ask(net, "oblast isolovana, pripnout Ano/Ne", "AN") == 'A') ConnectArea(net, k);
  }
}

void NodeForm(Network& net, SwitchingDialog& dialog, const Name9& name) {
  dialog.Show(net, TextAndName("  IZOLACE UZLU : ", name));
  const int k = FindName(net, ElementKind::Node, name.view());
  if (k == 0) {
    dialog.Show(net, "  ZADANY UZEL NEEXISTUJE");
    return;
  }
  const int16_t state = net.node(k).state;
  if (state > 0) {
    dialog.Show(net, "  UZEL JE SPOJEN S JINYM. NELZE MENIT STAV");
    return;
  }
  if (state == kNodeConnected) {
    if (dialog.Ask(net, "uzel pripnut, isolovat Ano/Ne", "AN") == 'A') IsolateNode(net, k);
    return;
  }
  if (dialog.Ask(net, "uzel isolovan, pripnout Ano/Ne", "AN") != 'A') return;
  ConnectNode(
      net, k, [&] { return dialog.Ask(net, "pripojit vsechny vetve Ano/Ne", "AN") == 'A'; },
      [&](BranchRef b) {
            std::string q(SwitchOnQuestion(b.kind));
        q += ' ';
        q += BranchName(net, b).view();
        q += " Ano/Ne";
        return dialog.Ask(net, q, "AN") == 'A';
      });
}

}  // namespace

void IsolateOrConnect(Network& net, SwitchingDialog& dialog, const Name9& name) {
  // Area entries are recognised first, so a node whose name reads like "OBL#2" is treated as area
  // 2.
  if (const int k = AreaOfEntryName(name.view()); k > 0) {
    AreaForm(net, dialog, k);
    return;
  }
  NodeForm(net, dialog, name);
}

}  // namespace sitcalc::edit
