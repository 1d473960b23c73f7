#include "edit/corrections.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "ui/list_browser.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

constexpr int kHeadingRow = 0;
constexpr int kCountWidth = 2;

// ---- operations ---------------------------------------------------------------------

const CorrectionOp* OpOf(const CorrectionOps& ops, char code) {
  switch (code) {
    case 'U': return &ops.node_params;
    case 'V': return &ops.line_params;
    case 'T': return &ops.trafo2_params;
    case '3': return &ops.trafo3_params;
    case 'Z': return &ops.switching;
    case 'I':
    case 'Y': return &ops.isolation;
    case 'R': return &ops.split;
    case '1': return &ops.reference;
    case 'S': return &ops.join;
    case 'P': return &ops.powers;
    case 'N': return &ops.supply_voltages;
    default: return nullptr;
  }
}

bool PicksElements(char code) { return std::strchr("UVT3ZIR1", code) != nullptr && code != '\0'; }
bool HasCorrection(char code) { return PicksElements(code) || code == 'S' || code == 'P' || code == 'N'; }

// Names the operation the dialogue cannot run yet; nothing is changed.
void NotAvailable(ui::Screen& s, const Network& net, char code) {
  std::string text = " FUNKCE ZMENA " + CorrectionHeading(net, code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  s.MessageBox(text + " ZATIM NENI K DISPOZICI ");
}

// The one place where a correction is carried out.
void RunOperation(ui::Screen& s, Network& net, const CorrectionOps& ops, char code) {
  const CorrectionOp* op = OpOf(ops, code);
  if (op == nullptr || !*op) {
    NotAvailable(s, net, code);
    return;
  }
  (*op)(s, net);
}

bool Available(const CorrectionOps& ops, char code) {
  const CorrectionOp* op = OpOf(ops, code);
  return op != nullptr && static_cast<bool>(*op);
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

// The count prompt. Returns the count, 0 for Esc; F4 puts "?" into the
// current element name and gives 1.
int AskCount(ui::Screen& s, Network& net) {
  static constexpr std::string_view kPrompt = "POCET OPRAV (FK4 -> VYBER) :";
  for (;;) {
    const int row = NextRow(s, net);
    s.SetScheme(1);
    s.WriteAt(row, 0, kPrompt);
    char field[kCountWidth] = {'1', ' '};
    const ui::EditResult r = s.EditNumber(row, static_cast<int>(kPrompt.size()) + 1, field);
    if (term::Is(r.key, ui::keys::kEsc)) return 0;
    if (term::Is(r.key, ui::keys::kF4)) {
      ++s.state().window_row;
      net.c.element_name.set("?");
      return 1;
    }
    const std::string text(Trim(std::string_view(field, sizeof field)));
    char* end = nullptr;
    const long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0') continue;  // not a number: ask again
    ++s.state().window_row;
    return v < 1 ? 1 : static_cast<int>(v);
  }
}

std::string_view NamePrompt(char code) {
  switch (code) {
    case 'U': return "ZADEJTE JMENO UZLU : ";
    case 'V': return "ZADEJTE JMENO VEDENI : ";
    case 'T': return "ZADEJTE JMENO TRAFA : ";
    case '3': return "ZADEJTE JMENO 3-V TRAFA :";
    case 'Z': return "ZADEJTE JMENO VEDENI/TRAFA/GENERATORU/MOTORU :";
    case 'I': return "ZADEJTE JMENO UZLU : ";
    case '1': return "ZADEJTE JMENO NOVEHO VZTAZNEHO UZLU : ";
    default: return "ROZPOJOVANEHO UZLU : ";  // R
  }
}

// ---- pick list --------------------------------------------------------------------------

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

enum class PickEnd { kChosen, kNone };

// Runs the list browser over the code's list; marks receives the choice.
// multi: several entries may be marked ("?" mode), else one is taken.
PickEnd PickFromList(ui::Screen& s, Network& net, char code, bool multi, PickList& list,
                     std::vector<uint8_t>& marks) {
  const ui::ScreenState& st = s.state();
  const int title_row = std::clamp<int>(st.restart_row, 0, std::max(0, st.message_row - 3));
  const term::SavedCells saved = s.console().Save(term::Rect{0, 0, st.message_row - 1, st.right_col});
  const int16_t saved_row = st.window_row;
  bool manual = false, view_changed = false;
  PickEnd end = PickEnd::kNone;
  std::string cursor;
  for (;;) {
    list = BuildPickList(net, code, manual);
    marks.assign(list.names.size(), 0);
    WriteTitle(s, title_row, list, manual);
    // The list of a group starts with the code letter as its search text;
    // after F3 the cursor stays where the user left it.
    const bool masked = multi && !view_changed;
    const std::string_view mask = masked ? std::string_view(&code, 1) : std::string_view();
    const int r = ui::ListBrowser(s, title_row + 1, list.names, 9, cursor, list.in_service, marks,
                                  multi ? 'M' : ' ', mask);
    view_changed = r == ui::kListF3;
    if (r == ui::kListF3) {
      manual = !manual;
      continue;
    }
    if (r == ui::kListEmpty) {
      s.MessageBox("NEEXISTUJE ZADNY HLEDANY PRVEK, POKRACUJTE ENTER");
      break;
    }
    if (r == ui::kListTaken && std::find(marks.begin(), marks.end(), 1) != marks.end()) {
      end = PickEnd::kChosen;
      break;
    }
    if (s.ChoicePrompt("neprovedl se vyber Opakovat/Pokracovat", "OP") != 'O') break;
  }
  s.console().Restore(saved);
  s.state().window_row = saved_row;
  return end;
}

// True when the element a typed name names exists where the code needs it.
bool NameExists(const Network& net, char code, const Name9& name) {
  switch (code) {
    case 'Z': return static_cast<bool>(FindBranch(net, name.view()));
    case 'I':
      if (const int k = AreaOfEntryName(name.view()); k > 0) return k <= std::max<int>(net.c.NOBL, 0);
      [[fallthrough]];
    case 'R':
    case '1': return FindName(net, ElementKind::Node, name.view()) > 0;
    default: return true;  // a new element is made for a new name
  }
}

enum class NameEnd { kName, kSkip, kEndGroup };

// Reads the name of one correction into the current element name.
NameEnd AskName(ui::Screen& s, Network& net, char code) {
  for (;;) {
    ClearWork(s, net);
    net.c.element_name.clear();
    const std::string_view prompt = NamePrompt(code);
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
      if (PickFromList(s, net, code, false, list, marks) != PickEnd::kChosen) continue;
      const auto it = std::find(marks.begin(), marks.end(), 1);
      field.set(list.names[static_cast<std::size_t>(it - marks.begin())]);
    }
    if (field.blank()) {
      s.MessageBox("PRAZDNE JMENO ! ");
      continue;
    }
    if (!NameExists(net, code, field)) {
      const bool node = code != 'Z';
      if (s.ChoicePrompt(node ? "neexistujici uzel, opakovat zadani Ano/Ne"
                              : "neexistujici prvek, opakovat zadani Ano/Ne",
                         "AN") == 'A')
        continue;
      return NameEnd::kSkip;
    }
    net.c.element_name = field;
    return NameEnd::kName;
  }
}

// Between two corrections: false when the user ends the group with Esc.
bool GoOn(ui::Screen& s, std::string_view text) {
  return !term::Is(s.MessageBox(text), ui::keys::kEsc);
}

void NameMode(ui::Screen& s, Network& net, const CorrectionOps& ops, char code, int count) {
  for (int i = 1; i <= count; ++i) {
    const NameEnd end = AskName(s, net, code);
    if (end == NameEnd::kEndGroup) return;
    if (end == NameEnd::kName) RunOperation(s, net, ops, code);
    if (i < count) {
      if (!GoOn(s, "ESC=KONEC OPRAV, ENTER=POKRACUJ")) return;
    } else {
      s.MessageBox("");
    }
  }
}

void ListMode(ui::Screen& s, Network& net, const CorrectionOps& ops, char code) {
  PickList list;
  std::vector<uint8_t> marks;
  if (PickFromList(s, net, code, true, list, marks) != PickEnd::kChosen) return;
  const int marked = static_cast<int>(std::count(marks.begin(), marks.end(), 1));
  int done = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i]) continue;
    ClearWork(s, net);
    net.c.element_name.set(list.names[i]);
    const bool area = code == 'I' && AreaOfEntryName(list.names[i]) > 0;
    RunOperation(s, net, ops, area ? 'Y' : code);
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
void RecheckAfterGroup(ui::Screen& s, Network& net, char code, CheckDialog* dialog) {
  if (!net.c.check_request) return;
  ScreenCheckDialog screen_dialog(s);
  CheckConnectivity(net, 1, dialog != nullptr ? dialog : &screen_dialog);
  // A check that found an error (an isolated reference node, too many open
  // ends) keeps its request, so the work cycle checks again on return and
  // does not compute this network.
  if (!net.c.error) net.c.check_request = 0;
  // Switching branches keeps the previous voltages as the start of the next
  // computation; nodes that come and go leave them without meaning.
  if (code != 'Z' && net.c.start_mode == 'P') net.c.start_mode = 'N';
}

void ShowHeading(ui::Screen& s, Network& net, char code) {
  ClearWork(s, net);
  std::string line = "* ZMENA";
  const std::string heading = CorrectionHeading(net, code);
  if (!heading.empty()) line += " " + heading;
  s.state().window_row = kHeadingRow;
  Line(net, line);
}

}  // namespace

std::string CorrectionHeading(const Network& net, char code) {
  switch (code) {
    case 'U': return "PARAMETRU UZLU";
    case 'V': return "PARAMETRU VEDENI";
    case 'T': return "PARAMETRU TRAFA";
    case '3': return "PARAMETRU TRIVINUTOVEHO TRAFA";
    case 'Z': return "ZAPOJENI VETVE";
    case 'I': return "ISOLACE UZLU/OBLASTI";
    case 'R': return "ROZPOJENI UZLU";
    case '1': return "VZTAZNEHO UZLU " + net.c.ref_name.str();
    case 'S': return "SPOJENI UZLU";
    case 'P': return "UZLOVYCH VYKONU";
    case 'N': return "NAPETOVE UROVNE NAPAJECICH UZLU";
    default: return "";
  }
}

CorrectionOps StandardCorrectionOps() {
  CorrectionOps ops;
  ops.node_params = [](ui::Screen& s, Network& net) {
    edit::ChangeNode(s, net, edit::EditMode::kCorrection);
  };
  ops.line_params = [](ui::Screen& s, Network& net) {
    edit::ChangeLine(s, net, edit::EditMode::kCorrection);
  };
  ops.trafo2_params = [](ui::Screen& s, Network& net) {
    edit::ChangeTrafo2(s, net, edit::EditMode::kCorrection);
  };
  ops.trafo3_params = [](ui::Screen& s, Network& net) {
    edit::ChangeTrafo3(s, net, edit::EditMode::kCorrection);
  };
  ops.switching = [](ui::Screen& s, Network& net) {
    ScreenSwitchingDialog dialog(s);
    SwitchBranch(net, dialog);
  };
  ops.isolation = [](ui::Screen& s, Network& net) {
    ScreenSwitchingDialog dialog(s);
    IsolateOrConnect(net, dialog);
  };
  ops.split = SplitNodeCorrection;
  ops.reference = NewReferenceNodeCorrection;
  ops.join = JoinNodesCorrection;
  ops.powers = RelativePowerCorrection;
  ops.supply_voltages = RelativeVoltageCorrection;
  return ops;
}

void CorrectionsDialogue(ui::Screen& s, Network& net, const MenuFile& menus, const CorrectionOps& ops,
                         CheckDialog* check_dialog) {
  StartLines(net);
  MenuCode current("U");
  for (;;) {
    ClearWork(s, net);
    s.ClearMessageLine();
    const MenuCode chosen = ShowMenu(s, menus, 2, current, kCorrectionsDisabled);
    // The fields of the corrections are worked with the keys, as after the
    // main menu.
    s.ShowPointer(false);
    const char code = chosen.c[0] == ' ' ? 'K' : chosen.c[0];
    if (code == 'K') break;
    current = chosen;
    ShowHeading(s, net, code);
    if (!HasCorrection(code) || !Available(ops, code)) {
      NotAvailable(s, net, code);
      continue;
    }
    if (PicksElements(code)) {
      net.c.element_name.clear();
      const int count = AskCount(s, net);
      if (count == 0) continue;
      if (net.c.element_name.c[0] == '?')
        ListMode(s, net, ops, code);
      else
        NameMode(s, net, ops, code, count);
    } else {
      RunOperation(s, net, ops, code);
      s.MessageBox("");
    }
    RecheckAfterGroup(s, net, code, check_dialog);
  }
  EndLines(net);
  ClearWork(s, net);
}

// ---- pick lists ---------------------------------------------------------------------------

namespace {

bool NodeShownOn(const Node& n, bool manual) {
  return n.state == kNodeConnected || (manual && n.state == kNodeIsolated && n.auto_isolated);
}

void AddNodes(const Network& net, PickList& l, bool manual, bool (*keep)(const Network&, int)) {
  const int n = std::clamp<int>(net.c.NUZ, 0, kMaxNodes);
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

bool HeadsGroup(const Network& net, int k) {
  const int n = std::clamp<int>(net.c.NUZ, 0, kMaxNodes);
  for (int i = 1; i <= n; ++i)
    if (net.node(i).state == k) return true;
  return false;
}

bool IsSupplyNode(const Network& net, int k) { return net.node(k).supply > 0; }

}  // namespace

PickList BuildPickList(const Network& net, char code, bool manual) {
  PickList l;
  switch (code) {
    case 'U':
      l.title = "VYBER MENENYCH UZLU; FK3=manualne/vsechny isolovane";
      AddNodes(net, l, manual, nullptr);
      break;
    case 'R':
      l.title = "VYBER ROZPOJOVANYCH UZLU";
      AddNodes(net, l, manual, HeadsGroup);
      std::fill(l.in_service.begin(), l.in_service.end(), 1);
      break;
    case '1':
      l.title = "VYBER VZTAZNEHO UZLU. PLATNY : " + net.c.ref_name.str() +
                "; FK3=manualne/vsechny isolovane";
      AddNodes(net, l, manual, IsSupplyNode);
      break;
    case 'V':
      l.title = "VYBER MENENYCH VEDENI; FK3=manualne/vsechny vypnute";
      AddBranches(net, l, manual, ElementKind::Line);
      break;
    case 'T':
      l.title = "VYBER MENENYCH TRAF; FK3=manualne/vsechny vypnute";
      AddBranches(net, l, manual, ElementKind::Trafo2);
      break;
    case '3':
      l.title = "VYBER MENENYCH TRIVINUTOVYCH TRAF; FK3=manualne/vsechny vypnute";
      AddBranches(net, l, manual, ElementKind::Trafo3);
      break;
    case 'Z':
      l.title = "VYBER VETVI PRO VYPNUTI/ZAPNUTI; FK3=manualne/vsechny vypnute";
      AddBranches(net, l, manual, ElementKind::Line);
      AddBranches(net, l, manual, ElementKind::Trafo2);
      AddBranches(net, l, manual, ElementKind::Trafo3);
      break;
    case 'I': {
      l.title = "VYBER UZLU/OBLASTI PRO IZOLACI/PRIPOJENI; FK3=manualne/vsechny izolovane";
      AddNodes(net, l, manual, nullptr);
      const int areas = std::clamp<int>(net.c.NOBL, 0, kMaxAreas);
      for (int k = 1; k <= areas; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "OBL#%-5d", k);
        l.names.emplace_back(name, 9);
        l.in_service.push_back(net.area(k).connected != 0);
      }
      break;
    }
    default: break;
  }
  return l;
}

}  // namespace sitcalc
