#include "edit/corrections.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/connectivity.h"
#include "edit/check_dialog.h"
#include "ui/menu.h"
#include "edit/join.h"
#include "edit/line_edit.h"
#include "edit/node_edit.h"
#include "edit/reference_node.h"
#include "edit/scaling.h"
#include "edit/switching.h"
#include "edit/switching_screen.h"
#include "edit/trafo2_edit.h"
#include "edit/trafo3_edit.h"
#include "model/message.h"
#include "ui/list_picker.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

constexpr int kHeadingRow = 0;
constexpr int kCountWidth = 2;

// ---- the codes ------------------------------------------------------------------------

// A set of element kinds, one bit per kind; lists hold the kinds in the
// order of ElementKind.
using KindSet = unsigned;
constexpr KindSet KindBit(ElementKind k) { return 1u << static_cast<unsigned>(k); }
constexpr KindSet kNodes = KindBit(ElementKind::Node);
constexpr KindSet kBranches =
    KindBit(ElementKind::Line) | KindBit(ElementKind::Trafo2) | KindBit(ElementKind::Trafo3);
constexpr ElementKind kKindOrder[] = {ElementKind::Node, ElementKind::Line, ElementKind::Trafo2,
                                      ElementKind::Trafo3};

// The nodes a list shows (all when there is none).
using NodeFilter = bool (*)(const Network&, int node);

bool HeadsGroup(const Network& net, int k) {
  const int n = ElementCount(net, ElementKind::Node);
  for (int i = 1; i <= n; ++i)
    if (net.node(i).state == k) return true;
  return false;
}

bool IsSupplyNode(const Network& net, int k) { return net.node(k).supply > 0; }

// In a heading or a list title: the name of the present reference node.
constexpr std::string_view kReferenceMark = "%s";

// One code of the corrections menu.
struct CorrectionCode {
  char letter;
  std::string_view heading;  // after "* ZMENA"
  CorrectionOp CorrectionOps::*op;
  bool picks = false;  // works on elements, named one by one or marked in a list
  // The codes that pick elements:
  std::string_view prompt = {};      // for a typed name
  std::string_view list_title = {};  // with the F3 hint where the list has one
  KindSet kinds = 0;                 // what is listed, and what a name must name
  bool new_names = false;            // a name of no element makes a new one
  NodeFilter nodes = nullptr;        // which nodes are listed
  bool all_in_service = false;       // every entry shown as in service
  bool areas = false;                // "OBL#k" entries for the areas follow the nodes
  // Switching branches keeps the voltages a valid start of the next
  // computation; nodes that come and go leave them without meaning.
  bool keeps_voltages = false;
};

constexpr CorrectionCode kCodes[] = {
    {.letter = 'U', .heading = "PARAMETRU UZLU", .op = &CorrectionOps::node_params,
     .picks = true, .prompt = "ZADEJTE JMENO UZLU : ",
     .list_title = "VYBER MENENYCH UZLU; FK3=manualne/vsechny isolovane",
     .kinds = kNodes, .new_names = true},
    {.letter = 'V', .heading = "PARAMETRU VEDENI", .op = &CorrectionOps::line_params,
     .picks = true, .prompt = "ZADEJTE JMENO VEDENI : ",
     .list_title = "VYBER MENENYCH VEDENI; FK3=manualne/vsechny vypnute",
     .kinds = KindBit(ElementKind::Line), .new_names = true},
    {.letter = 'T', .heading = "PARAMETRU TRAFA", .op = &CorrectionOps::trafo2_params,
     .picks = true, .prompt = "ZADEJTE JMENO TRAFA : ",
     .list_title = "VYBER MENENYCH TRAF; FK3=manualne/vsechny vypnute",
     .kinds = KindBit(ElementKind::Trafo2), .new_names = true},
    {.letter = '3', .heading = "PARAMETRU TRIVINUTOVEHO TRAFA", .op = &CorrectionOps::trafo3_params,
     .picks = true, .prompt = "ZADEJTE JMENO 3-V TRAFA :",
     .list_title = "VYBER MENENYCH TRIVINUTOVYCH TRAF; FK3=manualne/vsechny vypnute",
     .kinds = KindBit(ElementKind::Trafo3), .new_names = true},
    {.letter = 'Z', .heading = "ZAPOJENI VETVE", .op = &CorrectionOps::switching,
     .picks = true, .prompt = "ZADEJTE JMENO VEDENI/TRAFA/GENERATORU/MOTORU :",
     .list_title = "VYBER VETVI PRO VYPNUTI/ZAPNUTI; FK3=manualne/vsechny vypnute",
     .kinds = kBranches, .keeps_voltages = true},
    {.letter = 'I', .heading = "ISOLACE UZLU/OBLASTI", .op = &CorrectionOps::isolation,
     .picks = true, .prompt = "ZADEJTE JMENO UZLU : ",
     .list_title = "VYBER UZLU/OBLASTI PRO IZOLACI/PRIPOJENI; FK3=manualne/vsechny izolovane",
     .kinds = kNodes, .areas = true},
    {.letter = 'R', .heading = "ROZPOJENI UZLU", .op = &CorrectionOps::split,
     .picks = true, .prompt = "ROZPOJOVANEHO UZLU : ",
     .list_title = "VYBER ROZPOJOVANYCH UZLU",
     .kinds = kNodes, .nodes = HeadsGroup, .all_in_service = true},
    {.letter = '1', .heading = "VZTAZNEHO UZLU %s", .op = &CorrectionOps::reference,
     .picks = true, .prompt = "ZADEJTE JMENO NOVEHO VZTAZNEHO UZLU : ",
     .list_title = "VYBER VZTAZNEHO UZLU. PLATNY : %s; FK3=manualne/vsechny isolovane",
     .kinds = kNodes, .nodes = IsSupplyNode},
    {.letter = 'S', .heading = "SPOJENI UZLU", .op = &CorrectionOps::join},
    {.letter = 'P', .heading = "UZLOVYCH VYKONU", .op = &CorrectionOps::powers},
    {.letter = 'N', .heading = "NAPETOVE UROVNE NAPAJECICH UZLU",
     .op = &CorrectionOps::supply_voltages},
};

// Where the menu's letter becomes its code: nullptr for a letter with no
// correction.
const CorrectionCode* FindCode(char letter) {
  for (const CorrectionCode& c : kCodes)
    if (c.letter == letter) return &c;
  return nullptr;
}

// A text of the table with the reference node's name put in.
std::string WithReference(const Network& net, std::string_view text) {
  const std::size_t at = text.find(kReferenceMark);
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + net.c.ref_name.str() +
         std::string(text.substr(at + kReferenceMark.size()));
}

std::string HeadingOf(const Network& net, const CorrectionCode* code) {
  return code != nullptr ? WithReference(net, code->heading) : std::string();
}

// Names the operation the dialogue cannot run yet; nothing is changed.
void NotAvailable(ui::Screen& s, const Network& net, const CorrectionCode* code) {
  std::string text = " FUNKCE ZMENA " + HeadingOf(net, code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  s.MessageBox(text + " ZATIM NENI K DISPOZICI ");
}

bool Available(const CorrectionOps& ops, const CorrectionCode* code) {
  return code != nullptr && static_cast<bool>(ops.*code->op);
}

// The one place where a correction is carried out. True when it changed
// the network: every change is logged, a refused or abandoned one is not.
bool RunOperation(ui::Screen& s, Network& net, const CorrectionOps& ops,
                  const CorrectionCode& code, const Name9& name) {
  const uint32_t logged = net.c.log_lines;
  (ops.*code.op)(s, net, name);
  return net.c.log_lines != logged;
}

// ---- work area --------------------------------------------------------------------------

void ClearWork(ui::Screen& s, Network&) {
  s.ClearWindow(1);
  s.state().restart_row = 1;
}

void Line(Network& net, std::string_view text) { ShowMessage(net, 0, kToScreen, text); }

// Makes room for one more row of the work area.
int NextRow(ui::Screen& s, Network&) {
  ui::ScreenState& st = s.state();
  if (st.window_row >= st.message_row) {
    s.MessageBox();
    s.ClearWindow(st.current_scheme);
    st.window_row = st.restart_row;
  }
  return st.window_row;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

// What the count prompt gave: how many names to ask for (0 after Esc), or
// F4: the elements are picked from the list.
struct GroupSize {
  int count = 0;
  bool from_list = false;
};

GroupSize AskCount(ui::Screen& s, Network& net) {
  static constexpr std::string_view kPrompt = "POCET OPRAV (FK4 -> VYBER) :";
  for (;;) {
    const int row = NextRow(s, net);
    s.SetScheme(1);
    s.WriteAt(row, 0, kPrompt);
    char field[kCountWidth] = {'1', ' '};
    const ui::EditResult r = s.EditNumber(row, static_cast<int>(kPrompt.size()) + 1, field);
    if (term::Is(r.key, ui::keys::kEsc)) return {};
    if (term::Is(r.key, ui::keys::kF4)) {
      ++s.state().window_row;
      return {1, true};
    }
    const std::string text(Trim(std::string_view(field, sizeof field)));
    char* end = nullptr;
    const long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0') continue;  // not a number: ask again
    ++s.state().window_row;
    return {v < 1 ? 1 : static_cast<int>(v), false};
  }
}

// ---- pick list --------------------------------------------------------------------------

bool NodeShownOn(const Node& n, bool manual) {
  return n.state == kNodeConnected || (manual && n.state == kNodeIsolated && n.auto_isolated);
}

void AddNodes(const Network& net, PickList& l, bool manual, NodeFilter keep) {
  const int n = ElementCount(net, ElementKind::Node);
  for (int i = 1; i <= n; ++i) {
    if (keep != nullptr && !keep(net, i)) continue;
    l.names.push_back(net.node(i).name.str());
    l.in_service.push_back(NodeShownOn(net.node(i), manual));
  }
}

void AddBranches(const Network& net, PickList& l, bool manual, ElementKind kind) {
  const int n = ElementCount(net, kind);
  for (int i = 1; i <= n; ++i) {
    const BranchRef b{kind, i};
    l.names.push_back(BranchName(net, b).str());
    l.in_service.push_back(BranchStav(net, b) != 0 || (manual && BranchSaved(net, b) != 0));
  }
}

void AddAreas(const Network& net, PickList& l) {
  const int areas = std::clamp<int>(net.c.NOBL, 0, kMaxAreaNumber);
  for (int k = 1; k <= areas; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "OBL#%-5d", k);
    l.names.emplace_back(name, 9);
    l.in_service.push_back(net.area(k).connected != 0);
  }
}

// The list of a code in the "vsechny" or the "manualne" view.
PickList ListOf(const Network& net, const CorrectionCode& code, bool manual) {
  PickList l;
  l.title = WithReference(net, code.list_title);
  for (ElementKind kind : kKindOrder) {
    if ((code.kinds & KindBit(kind)) == 0) continue;
    if (kind == ElementKind::Node)
      AddNodes(net, l, manual, code.nodes);
    else
      AddBranches(net, l, manual, kind);
  }
  if (code.areas) AddAreas(net, l);
  if (code.all_in_service) std::fill(l.in_service.begin(), l.in_service.end(), 1);
  return l;
}

void WriteTitle(ui::Screen& s, int row, const PickList& list, bool manual) {
  const ui::ScreenState& st = s.state();
  s.ClearRegion(0, row, 0, row, st.right_col);
  const int col = std::max(0, (st.screen_width - static_cast<int>(list.title.size())) / 2);
  s.SetScheme(3);
  s.WriteAt(row, col, list.title);
  const std::size_t fk3 = list.title.find("FK3=manualne/vsechny");
  if (fk3 != std::string::npos) {
    const std::size_t at = fk3 + 4 + (manual ? 0 : std::string_view("manualne/").size());
    s.SetScheme(9);
    s.WriteAt(row, col + static_cast<int>(at), manual ? "manualne" : "vsechny");
  }
  s.SetScheme(1);
}

// Runs the list picker over the code's list; marks receives the choice.
// multi: several entries may be marked ("?" mode), else one is taken.
bool PickFromList(ui::Screen& s, Network& net, const CorrectionCode& code, bool multi,
                  PickList& list, std::vector<uint8_t>& marks) {
  list = ListOf(net, code, false);
  const ui::PickSource source{
      .names = list.names,
      .title = [&](int row, bool manual) { WriteTitle(s, row, list, manual); },
      .states = [&](bool manual) { return ListOf(net, code, manual).in_service; },
  };
  // The list of a group starts with the code letter as its search text.
  const std::string_view mask = multi ? std::string_view(&code.letter, 1) : std::string_view();
  std::string cursor;
  ui::ListPicker picker(s, s.state().restart_row);
  const ui::PickEnd end = picker.Run(source, multi ? 'M' : ' ', mask, cursor, marks);
  if (end == ui::PickEnd::kEmpty) s.MessageBox("NEEXISTUJE ZADNY HLEDANY PRVEK, POKRACUJTE ENTER");
  picker.PutBack();
  return end == ui::PickEnd::kTaken;
}

// True when a typed name names an element the code can work on.
bool NameExists(const Network& net, const CorrectionCode& code, const Name9& name) {
  if (code.new_names) return true;  // a new element is made for a new name
  if (const int k = AreaOfEntryName(name.view()); code.areas && k > 0)
    return k <= std::max<int>(net.c.NOBL, 0);
  for (ElementKind kind : kKindOrder)
    if ((code.kinds & KindBit(kind)) != 0 && FindName(net, kind, name.view()) > 0) return true;
  return false;
}

enum class NameEnd { kName, kSkip, kEndGroup };

// Reads the name of one correction into name.
NameEnd AskName(ui::Screen& s, Network& net, const CorrectionCode& code, Name9& name) {
  for (;;) {
    ClearWork(s, net);
    const std::string_view prompt = code.prompt;
    const int row = NextRow(s, net);
    s.SetScheme(1);
    s.WriteAt(row, 0, prompt);
    Name9 field;
    const int col = static_cast<int>(prompt.size()) + (prompt.back() == ' ' ? 0 : 1);
    const ui::EditResult r = s.EditText(row, col, {field.c, Name9::size()});
    if (term::Is(r.key, ui::keys::kEsc)) return NameEnd::kEndGroup;
    ++s.state().window_row;
    if (term::Is(r.key, ui::keys::kF4)) {
      PickList list;
      std::vector<uint8_t> marks;
      if (!PickFromList(s, net, code, false, list, marks)) continue;
      const auto it = std::find(marks.begin(), marks.end(), 1);
      field.set(list.names[static_cast<std::size_t>(it - marks.begin())]);
    }
    if (field.blank()) {
      s.MessageBox("PRAZDNE JMENO ! ");
      continue;
    }
    if (!NameExists(net, code, field)) {
      const bool node = (code.kinds & kNodes) != 0;
      if (s.ChoicePrompt(node ? "neexistujici uzel, opakovat zadani Ano/Ne"
                              : "neexistujici prvek, opakovat zadani Ano/Ne",
                         "AN") == 'A')
        continue;
      return NameEnd::kSkip;
    }
    name = field;
    return NameEnd::kName;
  }
}

// Between two corrections: false when the user ends the group with Esc.
bool GoOn(ui::Screen& s, std::string_view text) {
  return !term::Is(s.MessageBox(text), ui::keys::kEsc);
}

// changed is set when a correction of the group changed the network.
void NameMode(ui::Screen& s, Network& net, const CorrectionOps& ops, const CorrectionCode& code,
              int count, bool& changed) {
  for (int i = 1; i <= count; ++i) {
    Name9 name;
    const NameEnd end = AskName(s, net, code, name);
    if (end == NameEnd::kEndGroup) return;
    if (end == NameEnd::kName && RunOperation(s, net, ops, code, name)) changed = true;
    if (i < count) {
      if (!GoOn(s, "ESC=KONEC OPRAV, ENTER=POKRACUJ")) return;
    } else {
      s.MessageBox("");
    }
  }
}

void ListMode(ui::Screen& s, Network& net, const CorrectionOps& ops, const CorrectionCode& code,
              bool& changed) {
  PickList list;
  std::vector<uint8_t> marks;
  if (!PickFromList(s, net, code, true, list, marks)) return;
  const int marked = static_cast<int>(std::count(marks.begin(), marks.end(), 1));
  int done = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i]) continue;
    ClearWork(s, net);
    Name9 name;
    name.set(list.names[i]);
    if (RunOperation(s, net, ops, code, name)) changed = true;
    if (++done < marked) {
      if (!GoOn(s, "ESC=KONEC SKUPINY OPRAV, ENTER=POKRACUJ")) return;
    } else {
      s.MessageBox("");
    }
  }
}

// ---- the dialogue -----------------------------------------------------------------------

void ReportLine(Network& net, std::string_view text) { ShowMessage(net, 0, kToReport, text); }

void StartLines(Network& net) {
  ReportLine(net, "");
  ReportLine(net, "----------PROVEDENY TYTO OPRAVY DAT-------");
  ReportLine(net, "");
  ShowMessage(net, 0, kToLog, "");
  char head[24];
  std::snprintf(head, sizeof head, "VERSE :%3d    ", static_cast<int>(net.c.VERSE));
  ShowMessage(net, 0, kToLog, std::string(head) + net.c.version_name.str());
}

void EndLines(Network& net) {
  ReportLine(net, "");
  ReportLine(net, "----------KONEC OPRAV DAT-----------------");
  ReportLine(net, "");
}

// After a group that changed the topology: the connectivity check at once,
// so the next menu sees the network as it will be computed.
void RecheckAfterGroup(ui::Screen& s, Network& net, const CorrectionCode& code,
                       CheckDialog* dialog) {
  if (!net.c.check_request) return;
  ScreenCheckDialog screen_dialog(s);
  CheckConnectivity(net, 1, dialog != nullptr ? dialog : &screen_dialog);
  // A check that found an error (an isolated reference node, too many open
  // ends) keeps its request, so the work cycle checks again on return and
  // does not compute this network.
  if (!net.c.error) net.c.check_request = 0;
  if (!code.keeps_voltages && net.c.start_mode == 'P') net.c.start_mode = 'N';
}

void ShowHeading(ui::Screen& s, Network& net, const CorrectionCode* code) {
  ClearWork(s, net);
  std::string line = "* ZMENA";
  const std::string heading = HeadingOf(net, code);
  if (!heading.empty()) line += " " + heading;
  s.state().window_row = kHeadingRow;
  Line(net, line);
}

}  // namespace

std::string CorrectionHeading(const Network& net, char code) {
  return HeadingOf(net, FindCode(code));
}

CorrectionOps StandardCorrectionOps() {
  CorrectionOps ops;
  ops.node_params = [](ui::Screen& s, Network& net, const Name9& name) {
    edit::ChangeNode(s, net, name, edit::EditMode::kCorrection);
  };
  ops.line_params = [](ui::Screen& s, Network& net, const Name9& name) {
    edit::ChangeLine(s, net, name, edit::EditMode::kCorrection);
  };
  ops.trafo2_params = [](ui::Screen& s, Network& net, const Name9& name) {
    edit::ChangeTrafo2(s, net, name, edit::EditMode::kCorrection);
  };
  ops.trafo3_params = [](ui::Screen& s, Network& net, const Name9& name) {
    edit::ChangeTrafo3(s, net, name, edit::EditMode::kCorrection);
  };
  ops.switching = [](ui::Screen& s, Network& net, const Name9& name) {
    ScreenSwitchingDialog dialog(s);
    SwitchBranch(net, dialog, name);
  };
  ops.isolation = [](ui::Screen& s, Network& net, const Name9& name) {
    ScreenSwitchingDialog dialog(s);
    IsolateOrConnect(net, dialog, name);
  };
  ops.split = SplitNodeCorrection;
  ops.reference = NewReferenceNodeCorrection;
  // The codes that name no element.
  ops.join = [](ui::Screen& s, Network& net, const Name9&) { JoinNodesCorrection(s, net); };
  ops.powers = [](ui::Screen& s, Network& net, const Name9&) { RelativePowerCorrection(s, net); };
  ops.supply_voltages = [](ui::Screen& s, Network& net, const Name9&) {
    RelativeVoltageCorrection(s, net);
  };
  return ops;
}

bool CorrectionsDialogue(ui::Screen& s, Network& net, const ui::MenuFile& menus,
                         const CorrectionOps& ops, CheckDialog* check_dialog) {
  StartLines(net);
  bool changed = false;
  ui::MenuCode current("U");
  for (;;) {
    ClearWork(s, net);
    s.ClearMessageLine();
    const ui::MenuCode chosen = ui::ShowMenu(s, menus, 2, current, kCorrectionsDisabled);
    // The fields of the corrections are worked with the keys, as after the
    // main menu.
    s.ShowPointer(false);
    const char letter = chosen.c[0] == ' ' ? 'K' : chosen.c[0];
    if (letter == 'K') break;
    current = chosen;
    const CorrectionCode* code = FindCode(letter);
    ShowHeading(s, net, code);
    if (!Available(ops, code)) {
      NotAvailable(s, net, code);
      continue;
    }
    if (code->picks) {
      const GroupSize size = AskCount(s, net);
      if (size.count == 0) continue;
      if (size.from_list)
        ListMode(s, net, ops, *code, changed);
      else
        NameMode(s, net, ops, *code, size.count, changed);
    } else {
      if (RunOperation(s, net, ops, *code, Name9{})) changed = true;
      s.MessageBox("");
    }
    RecheckAfterGroup(s, net, *code, check_dialog);
  }
  EndLines(net);
  ClearWork(s, net);
  return changed;
}

// ---- pick lists ---------------------------------------------------------------------------

PickList BuildPickList(const Network& net, char code, bool manual) {
  const CorrectionCode* c = FindCode(code);
  return c != nullptr && c->picks ? ListOf(net, *c, manual) : PickList{};
}

}  // namespace sitcalc::edit
