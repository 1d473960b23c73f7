// The node form on the screen, with the branches at the node below it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "edit/element_form.h"
#include "edit/node_edit.h"
#include "model/node_sources.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

// The leading 14 and 15 are the same numbers as kSchemeOn and kSchemeOff below.
constexpr const char* kNodeStates = "14PRIPOJEN;15IZOLOVAN";
constexpr int kSchemeOn = 14, kSchemeOff = 15, kSchemeOneSided = 16;

// Only EZAD needs an id of its own, because Changed has to recognise it; the other fields are
// bound straight to the form and share kOther.
enum NodeField { kEzad = 1, kOther };

// Decimals a 7-column field of compensation or a reactive limit shows: one,
// as it always did, or as many more as the value has (up to what fits).
int Decimals(float v) {
  for (int d = 1; d <= 4; ++d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", d, static_cast<double>(v));
    if (std::strlen(text) > 7) return std::max(1, d - 1);
    if (std::strtof(text, nullptr) == v) return d;
  }
  return 4;
}

struct NodeScreen {
  ui::Screen& s;
  Network& net;
  NodeForm& f;
  // EZAD is edited in this copy and reaches the form through SetNodeEZAD, which also turns the
  // node into a supply node or back; binding the field to f.EZAD would skip that.
  float ezad = 0;
  int row(int k) const { return kFormHeadingRow + 2 + k; }
  std::string Unit() const { return net.c.JEDV == 'K' ? "k" : "M"; }

  std::vector<FormField> Fields() {
    ezad = f.EZAD;
    const bool joined = f.joined_into != 0;
    std::vector<FormField> v = {
        RealAt(kOther, row(0), 10, 5, 1, &f.UJMEN, 0.1f, 1000, false),
        RealAt(kEzad, row(0), 29, 5, 3, &ezad, 0, 1.2f, false),
        OptionAt(kOther, row(0), 42, 8, kNodeStates, &f.state, !joined),
        RealAt(kOther, row(1), 10, 7, 1, &f.PODB, -10000, 10000, false),
        RealAt(kOther, row(1), 29, 7, 1, &f.QODB, -10000, 10000, false),
        RealAt(kOther, row(1), 56, 5, 2, &f.KPU, -12.7f, 12.7f, false),
        RealAt(kOther, row(1), 74, 5, 2, &f.KQU, -12.7f, 12.7f, false),
        RealAt(kOther, row(2), 10, 7, 1, &f.PDOD, -10000, 10000, false),
        f.supply() ? RealAt(kOther, row(4), 11, 7, Decimals(f.QMIN), &f.QMIN, -9999, 10000, false)
                   : RealAt(kOther, row(4), 11, 7, 1, &f.QDOD, -10000, 10000, false),
        IntAt(kOther, row(5), 5, 2, &f.OBL, 1, kMaxAreaNumber, false),
        RealAt(kOther, row(6), 10, 7, 1, &f.RN1, 0, 500, false),
        RealAt(kOther, row(6), 28, 7, 1, &f.RN0, 0, 500, false),
    };
    if (f.supply()) v.push_back(RealAt(kOther, row(4), 30, 7, Decimals(f.QMAX), &f.QMAX, -10000, 9999, false));
    v.push_back(RealAt(kOther, row(7), 10, 7, 1, &f.XN1, 0, 5000, false));
    v.push_back(RealAt(kOther, row(7), 28, 7, 1, &f.XN0, 0, 5000, false));
    v.push_back(RealAt(kOther, row(3), 30, 7, Decimals(f.QKOMP), &f.QKOMP, -10000, 10000, false));
    v.push_back(RealAt(kOther, row(3), 50, 7, 3, &f.GKOMP, -10000, 10000, false));
    v.push_back(IntAt(kOther, row(8), 10, 6, &f.S3MAX, 0, 10000, false));
    v.push_back(IntAt(kOther, row(8), 28, 6, &f.S1MAX, 0, 10000, false));
    if (joined) v.erase(v.begin() + 2);  // the joined state is shown, not edited
    return v;
  }

  void Draw() {
    const std::string u = Unit();
    s.ClearRegion(1, row(0), 0, row(8), s.state().right_col);
    s.WriteAt(row(0), 0, " UJMN(kV)=");
    s.WriteAt(row(0), 15, "     EZAD(ph)=");
    s.WriteAt(row(0), 34, "   STAV=");
    if (f.joined_into != 0 && f.joined_into <= net.c.NUZ)
      s.WriteAt(row(0), 42, "SPOJEN S " + net.node(f.joined_into).name.str());
    s.WriteAt(row(1), 0, " PODB(" + u + "W)=");
    s.WriteAt(row(1), 17, "  QODB(" + u + "VA)=");
    s.WriteAt(row(1), 52, "KPU=");
    s.WriteAt(row(1), 70, "KQU=");
    s.WriteAt(row(2), 0, " PDOD(" + u + "W)=");
    // A node of several sources: the form holds their sums.
    if (const int further = f.is_new ? 0 : FurtherSourceCount(net, f.index); further > 0)
      s.WriteAt(row(2), 20, "POCET ZDROJU=" + std::to_string(further + 1));
    s.WriteAt(row(3), 20, "QKOM(" + u + "VA)=");
    s.WriteAt(row(3), 41, "GKOM(" + u + "W)=");
    if (f.supply()) {
      s.WriteAt(row(4), 1, "QMIN(" + u + "VA)=");
      s.WriteAt(row(4), 20, "QMAX(" + u + "VA)=");
    } else {
      s.WriteAt(row(4), 1, "QDOD(" + u + "VA)=");
    }
    s.WriteAt(row(5), 1, "OBL=");
    s.WriteAt(row(6), 1, "RN1(OHM)=");
    s.WriteAt(row(6), 17, "  RN0(OHM)=");
    s.WriteAt(row(7), 1, "XN1(OHM)=");
    s.WriteAt(row(7), 17, "  XN0(OHM)=");
    s.WriteAt(row(8), 1, "S3M(MVA)=");
    s.WriteAt(row(8), 16, "   S1M(MVA)=");
  }

  bool Changed(const FormField& field) {
    if (field.id == kEzad) SetNodeEZAD(f, ezad);
    return false;
  }
};

// Switching state of a branch as the list shows it: the saved state while
// one is saved, else STAV.
int ShownState(int stav, int saved) { return saved != 0 ? saved : stav; }

void ShowBranchesAtNode(ui::Screen& s, const Network& net, int node, int row) {
  s.SetScheme(1);
  s.WriteAt(row, 0, " DO UZLU PRIPOJENY (ZAPNUTO/VYPNUTO/JEDNOSTRANNE) :");
  int col = 0;
  ++row;
  auto put = [&](const Name9& name, int state, int full) {
    s.SetScheme(state == 0 ? kSchemeOff : state == full ? kSchemeOn : kSchemeOneSided);
    if (col > 70) col = 0, ++row;
    s.WriteAt(row, col + 1, name.view());
    col += 10;
  };
  auto at = [&](int end) { return end >= 1 && JoinedNode(net, end) == node; };
  for (int i = 1; i <= ClampCount(net.c.NVED, net.lines); ++i) {
    const Line& l = net.line(i);
    if (at(l.from) || at(l.to)) put(l.name, ShownState(l.STAV, l.saved_state), kBranchOn);
  }
  for (int i = 1; i <= ClampCount(net.c.NT2, net.trafo2s); ++i) {
    const Trafo2& t = net.trafo2(i);
    if (at(t.from) || at(t.to)) put(t.name, ShownState(t.STAV, t.saved_state), kBranchOn);
  }
  for (int i = 1; i <= ClampCount(net.c.NT3, net.trafo3s); ++i) {
    const Trafo3& t = net.trafo3(i);
    if (at(t.node[0]) || at(t.node[1]) || at(t.node[2]))
      put(t.name, ShownState(t.STAV, t.saved_state), kTrafo3On);
  }
  s.SetScheme(1);
}

// The node form takes the rows down to the message line, its branches below
// its fields.
constexpr ElementSteps<NodeForm, NodeStart> kNodeSteps{
    .new_heading = "  ZADEJTE HODNOTY PRO NOVY UZEL : ",
    .existing_heading = "  ZADEJTE HODNOTY PRO EXISTUJICI UZEL : ",
    .rows = 0,
    .load = LoadNodeForm,
    .limit_message = NodeLimitMessage,
    .show_existing =
        [](ui::Screen& s, const Network& net, const NodeForm& f) {
          // The last field row is kFormHeadingRow + 10, so one row stays free above the list.
          ShowBranchesAtNode(s, net, f.index, kFormHeadingRow + 12);
        },
    .check = [](Network& net, const NodeForm& f) { return CheckNode(net, f); },
    .store = [](Network& net, NodeForm& f) { StoreNode(net, f); },
    .log = LogNode,
};

}  // namespace

void ChangeNode(ui::Screen& screen, Network& net, const Name9& name, EditMode mode) {
  EditElement<NodeScreen>(screen, net, name, mode, kNodeSteps);
}

}  // namespace sitcalc::edit
