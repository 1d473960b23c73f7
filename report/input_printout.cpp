#include "report/input_printout.h"

#include <cmath>

#include <cstring>
#include <string_view>

#include "model/branch_record.h"
#include "model/format.h"

namespace sitcalc {

namespace {

constexpr int kMaxRestarts = 1000;  // a pager that keeps asking cannot hang us

bool NodeIsolated(const Node& n) { return n.state == kNodeIsolated || n.auto_isolated; }

// Current limit as an integer of width 5, blank when there is none.
struct ImaxText {
  // Five characters for the column plus the terminator.
  char text[6];
  explicit ImaxText(int imax) {
    if (imax == 0) {
      std::memcpy(text, "     ", 5);
    } else {
      FormatInt(text, 5, imax);
    }
    text[5] = '\0';
  }
  // The view points into this object, so it must live until Format has used it; the callers keep
  // it in a named local.
  std::string_view view() const { return {text, 5}; }
};

// The values of one node as the node table prints them.
struct NodeValues {
  float ujmen = 0, pdod = 0, qdod = 0, podb = 0, qodb = 0, kp = 0, kq = 0;
  float ezad = 0;
  float qkomp = 0, qmin = 0, qmax = 0;
  bool supply = false;
  float gkomp = 0;
};

NodeValues ValuesOf(const Network& net, int i) {
  const Node& n = net.node(i);
  NodeValues v;
  v.ujmen = net.UJMEN(i);
  const LoadExponents ex = NodeLoadExponents(net, i);
  v.kp = static_cast<float>(ex.kp);
  v.kq = static_cast<float>(ex.kq);
  if (n.delivery > 0 && n.delivery <= Slots(net.deliveries)) {
    v.pdod = net.deliveries[n.delivery - 1].PDOD;
    v.qdod = net.deliveries[n.delivery - 1].QDOD;
  }
  v.podb = n.PODB;
  v.qodb = n.QODB;
  v.qkomp = n.QKOMP;
  v.gkomp = n.GKOMP;
  if (n.supply > 0 && n.supply <= Slots(net.supplies)) {
    const Supply& s = net.supplies[n.supply - 1];
    v.supply = true;
    v.ezad = s.EZAD;
    v.qmin = s.QMIN;
    v.qmax = s.QMAX;
  }
  return v;
}

// The node columns after the name and area: UJMEN, EZAD, PDOD, QDOD, PODB,
// QODB, QKOMP, QMIN, KP, KQ; a supply node shows its reactive limits.
// QKOMP and QMIN in their 6 columns: a whole value as an integer, as it
// always was, a fractional one with two decimals (one from 1000 on).
struct SixColumns {
  std::string edit;
  FmtArg arg;
  explicit SixColumns(float v)
      : edit(v == std::trunc(v) ? "I6" : std::fabs(v) < 1000 ? "F6.2" : "F6.1"),
        arg(v == std::trunc(v) ? FmtArg(static_cast<long long>(v)) : FmtArg(v)) {}
};

FormattedLines NodeColumns(std::string_view lead, const NodeValues& v) {
  const SixColumns qkomp(v.qkomp), qmin(v.qmin);
  if (v.supply) {
    return Format("(A,F6.1,F6.3,4F7.1," + qkomp.edit + "," + qmin.edit + ",2F4.1)",
                  {lead, v.ujmen, v.ezad, v.pdod, v.qmax, v.podb, v.qodb, qkomp.arg, qmin.arg,
                   v.kp, v.kq});
  }
  return Format("(A,F6.1,6X,4F7.1," + qkomp.edit + ",6X,2F4.1)",
                {lead, v.ujmen, v.pdod, v.qdod, v.podb, v.qodb, qkomp.arg, v.kp, v.kq});
}

class InputPass {
 public:
  InputPass(Network& net, ReportTarget& out) : net_(net), out_(out) {}

  void Run() {
    // Away from the screen there is nothing to search for, so paging is switched on once and the
    // tables print from their first element.
    if (!out_.IsScreen()) out_.Paging() = true;
    Repeat(&InputPass::NodeTable);
    // Must follow the node pass directly above, which leaves the sums in node_sums_.
    if (!out_.IsScreen()) NodeTotals();
    Repeat(&InputPass::LineTable);
    if (!out_.IsScreen() && net_.c.NVED > 0) LengthTotals();
    if (CountTrafo2(true) > 0) {
      // Trafo2Table reads this flag to choose its group, so it has to be set before Repeat. A
      // group without members gets no table at all.
      impedance_ = true;
      Repeat(&InputPass::Trafo2Table);
    }
    if (CountTrafo2(false) > 0) {
      impedance_ = false;
      Repeat(&InputPass::Trafo2Table);
    }
    if (net_.c.NT3 > 0) Repeat(&InputPass::Trafo3Table);
  }

 private:
  using Pass = bool (InputPass::*)();

  void Repeat(Pass pass) {
    // A search does not carry over from one table to the next. Within a table it survives
    // restarts, since it is cleared only before the loop.
    searching_ = false;
    for (int i = 0; i < kMaxRestarts; ++i)
      if ((this->*pass)()) return;
  }

  // True when the table has to start again (the user named an element).
  bool Header(int mode, char table) {
    const int r = out_.TableHeader(mode, 'D', table, out_.Paging(), width_);
    if (r == 1) searching_ = true;
    if (r == 2) ended_ = true;
    return r == 1;
  }
  // Starts a table; false when it is to be restarted.
  bool Begin(char table, const Name9& first) {
    net_.c.line_counter = 0;
    width_ = 1;
    ended_ = false;
    if (!searching_) out_.LastName() = first;
    return !Header(1, table);
  }
  void CheckSearch(const Name9& name) {
    if (out_.IsScreen() && !out_.Paging() && name == out_.LastName()) {
      out_.Paging() = true;
      searching_ = false;
    }
  }
  bool Printing() const { return out_.Paging() && !ended_; }
  // The header call after an element: a page break only while more of the
  // table follows, so a table never ends on a page of bare headings.
  static int ElementMode(int k, bool more) { return more ? k : 0; }
  int LastJoinedInto(int i) const {
    int last = 0;
    for (int j = 1; j <= net_.c.NUZ && j <= net_.network_node_slots(); ++j)
      if (net_.node(j).state == i) last = j;
    return last;
  }
  void Write(const FormattedLines& f) { WriteLines(out_, width_, f); }
  void WriteDirect(const FormattedLines& f) { WriteLinesWhole(out_, f); }

  int CountTrafo2(bool impedance) const {
    int n = 0;
    for (int i = 1; i <= net_.c.NT2 && i <= Slots(net_.trafo2s); ++i)
      if ((net_.trafo2(i).letter == 'T') == impedance) ++n;
    return n;
  }

  // ---- nodes ----------------------------------------------------------------
  bool NodeTable() {
    const int n = net_.c.NUZ;
    // A restarted pass goes through all nodes again, so without this reset they would be counted
    // twice.
    for (auto& s : node_sums_) s = 0;
    if (!Begin('U', n > 0 ? net_.node(1).name : Name9())) return false;
    for (int i = 1; i <= n && i <= kMaxNodes; ++i) {
      const Node& node = net_.node(i);
      CheckSearch(node.name);
      const NodeValues v = ValuesOf(net_, i);
      if (Printing()) PrintNode(i, v);
      // Adds the node whether or not its row was printed, so a search or an early end does not
      // change the totals.
      if (node.state == kNodeConnected) AddToTotals(v);
      // The whole node list is scanned only for nodes that belong to a group. The result also
      // tells the next call whether more rows follow.
      const int last_joined = node.group != 0 ? LastJoinedInto(i) : 0;
      if (Header(ElementMode(i, i < n || last_joined > 0), 'U')) return false;
      for (int j = 1; j <= last_joined; ++j) {
        if (net_.node(j).state != i) continue;
        if (Printing()) PrintJoined(j);
        if (Header(ElementMode(i, i < n || j < last_joined), 'U')) return false;
      }
    }
    return !Header(-1, 'U');
  }

  void PrintNode(int i, const NodeValues& v) {
    const Node& node = net_.node(i);
    char lead[14];
    lead[0] = NodeIsolated(node) ? '-' : ' ';
    std::memcpy(lead + 1, node.name.c, 9);
    lead[10] = ' ';
    lead[11] = AreaChar(node.area);
    lead[12] = ' ';
    Write(NodeColumns({lead, 13}, v));
    PrintShuntConductance(v);
    PrintFurtherSources(i);
  }

  // A shunt conductance on a line of its own below the node.
  void PrintShuntConductance(const NodeValues& v) {
    if (v.gkomp == 0.0f) return;
    const std::string_view unit(&net_.c.JEDV, 1);
    Write(Format("(A,'GKOMP =',F10.3,1X,A,'W')", {"   +         ", v.gkomp, unit}));
  }

  // Each further source of the node below it (the node's row shows the
  // sums): its EZAD, PDOD, QDOD (a holding source's upper limit) and QMIN
  // in the node's columns.
  void PrintFurtherSources(int i) {
    const Node& node = net_.node(i);
    const bool node_holds = node.supply > 0 && HoldsVoltage(net_.supply(node.supply));
    constexpr std::string_view lead = "   + ZDROJ   ";
    for (int k = 0; k < ClampCount(net_.c.n_sources, net_.sources); ++k) {
      const Source& s = net_.sources[static_cast<std::size_t>(k)];
      if (s.node != i) continue;
      if (s.holds && node_holds)
        Write(Format("(A,6X,F6.3,2F7.1,20X,I6)", {lead, net_.supply(node.supply).EZAD, s.PDOD,
                                                 s.QMAX, static_cast<int>(s.QMIN)}));
      else
        Write(Format("(A,12X,2F7.1)", {lead, s.PDOD, s.QDOD}));
    }
  }

  // A node joined into the one above: indented, without marker and area, its
  // columns where the head's are.
  void PrintJoined(int j) {
    char lead[14];
    std::memset(lead, ' ', 13);
    std::memcpy(lead + 2, net_.node(j).name.c, 9);
    const NodeValues v = ValuesOf(net_, j);
    Write(NodeColumns({lead, 13}, v));
    PrintShuntConductance(v);
    PrintFurtherSources(j);
  }

  void AddToTotals(const NodeValues& v) {
    node_sums_[0] += v.pdod;
    node_sums_[1] += v.qdod;
    node_sums_[2] += v.podb;
    node_sums_[3] += v.qodb;
    node_sums_[4] += v.qkomp;
  }

  void NodeTotals() {
    const std::string_view filler = net_.c.heading_filler.view();
    // Line one holds the sums of PDOD, PODB and QKOMP, line two those of QDOD and QODB. The second
    // line starts 7 columns further right (21X against 14X), the width of one F7.1 column, so each
    // sum stands under its own column although it is printed 14 wide.
    WriteDirect(Format("(A,/,A,14X,2F14.1,I13,/,A,21X,2F14.1)",
                       {"", filler, node_sums_[0], node_sums_[2],
                        static_cast<long long>(node_sums_[4]), filler, node_sums_[1],
                        node_sums_[3]}));
  }

  // ---- lines -----------------------------------------------------------------
  bool LineTable() {
    const int n = net_.c.NVED;
    // Cleared on each start for the same reason as the node sums: a restart walks every line
    // again.
    for (auto& s : length_sums_) s = 0;
    if (!Begin('V', n > 0 ? net_.line(1).name : Name9())) return false;
    for (int k = 1; k <= n && k <= kMaxLines; ++k) {
      BranchRecord rec;
      FillLineRecord(net_, k, kFillShow, rec);
      CheckSearch(rec.name);
      const int type = net_.line(k).type;
      // Lengths are summed by type, printed or not. A type number outside the table is left out,
      // since it would index past the array.
      if (type > 0 && type <= kMaxLineTypes) length_sums_[type - 1] += rec.DELKA;
      if (Printing()) PrintLine(rec);
      if (Header(ElementMode(k, k < n && k < kMaxLines), 'V')) return false;
    }
    return !Header(-1, 'V');
  }

  void PrintLine(const BranchRecord& rec) {
    const char a1 = AreaChar(rec.end_area[0]), a2 = AreaChar(rec.end_area[1]);
    const ImaxText imax(rec.IMAX);
    // A narrow target gets two rows per line, with the type and the end node on the second; a wide
    // one gets everything in one row, with both nodes and the type before the numbers.
    if (!out_.Wide()) {
      Write(Format("(A,A,2X,A,1X,A,1X,F8.3,2F7.2,F7.1,A,/,2X,A,1X,A,1X,A,1X)",
                   {Letter(rec.state_mark), rec.name, rec.printed_end_name[0], Letter(a1),
                    rec.DELKA, rec.z.re, rec.z.im, rec.B, imax.view(), rec.type_name,
                    rec.printed_end_name[1], Letter(a2)}));
    } else {
      Write(Format("(A,A,1X,A,1X,A,1X,A,1X,A,1X,A,1X,F8.3,2F7.2,F7.1,A)",
                   {Letter(rec.state_mark), rec.name, rec.printed_end_name[0], Letter(a1),
                    rec.printed_end_name[1], Letter(a2), rec.type_name, rec.DELKA, rec.z.re,
                    rec.z.im, rec.B, imax.view()}));
    }
  }

  void LengthTotals() {
    const std::string_view filler = net_.c.heading_filler.view();
    WriteDirect(Format("(A,/,A,/,1X,A,/,' TYP   ',A,'  DELKA(KM)',/,A)",
                       {"", "", "PRETISK SUMARNI DELKY TYPOVYCH VODICU", filler, ""}));
    for (int t = 1; t <= net_.c.n_line_types && t <= Slots(net_.line_types); ++t) {
      if (length_sums_[t - 1] > 0)
        WriteDirect(Format("(1X,A,F10.3)", {net_.line_type(t).name, length_sums_[t - 1]}));
    }
  }

  // ---- two-winding transformers ----------------------------------------------
  bool Trafo2Table() {
    const char table = impedance_ ? 'T' : 't';
    int first = 0;
    for (int k = 1; k <= net_.c.NT2 && k <= Slots(net_.trafo2s) && first == 0; ++k)
      if ((net_.trafo2(k).letter == 'T') == impedance_) first = k;
    if (!Begin(table, first > 0 ? net_.trafo2(first).name : Name9())) return false;
    int printed = 0;
    for (int k = 1; k <= net_.c.NT2 && k <= Slots(net_.trafo2s); ++k) {
      if ((net_.trafo2(k).letter == 'T') != impedance_) continue;
      BranchRecord rec;
      FillTransformerRecord(net_, k, kFillShow, rec);
      CheckSearch(rec.name);
      if (Printing()) {
        if (impedance_) PrintImpedanceTrafo(rec);
        else PrintNameplateTrafo(rec);
      }
      ++printed;
      if (Header(ElementMode(printed, printed < CountTrafo2(impedance_)), table)) return false;
    }
    return !Header(-1, table);
  }

  void PrintImpedanceTrafo(const BranchRecord& rec) {
    const BranchNameplate& p = rec.plate;
    const char a1 = AreaChar(rec.end_area[0]), a2 = AreaChar(rec.end_area[1]);
    const ImaxText imax(rec.IMAX);
    if (!out_.Wide()) {
      // The 37X on the second row skips the number columns of the first (21 + 7 + 5 + 4), so the
      // second zap letter stands right under the first.
      Write(Format("(A,A,2X,A,1X,A,1X,3F7.1,F7.3,A,4X,A,/,2X,A,1X,A,1X,A,1X,37X,A)",
                   {Letter(rec.state_mark), rec.name, rec.printed_end_name[0], Letter(a1),
                    rec.z.re, rec.z.im, p.P0, p.PREVOD, imax.view(), Letter(p.zap[0]),
                    rec.type_name, rec.printed_end_name[1], Letter(a2), Letter(p.zap[1])}));
    } else {
      Write(Format("(A,A,1X,A,1X,A,1X,A,1X,A,1X,A,1X,3F7.1,F7.3,A,2X,A,'/',A)",
                   {Letter(rec.state_mark), rec.name, rec.printed_end_name[0], Letter(a1),
                    rec.printed_end_name[1], Letter(a2), rec.type_name, rec.z.re, rec.z.im,
                    p.P0, p.PREVOD, imax.view(), Letter(p.zap[0]), Letter(p.zap[1])}));
    }
  }

  // Line 2 starts its end node right after the type name, in the column of
  // the start node on line 1, so both lines keep the heading's columns.
  void PrintNameplateTrafo(const BranchRecord& rec) {
    const BranchNameplate& p = rec.plate;
    const char a1 = AreaChar(rec.end_area[0]), a2 = AreaChar(rec.end_area[1]);
    // Both rows have a 23-character lead and put the zap letter in column 79. In between, 7X and
    // 14X leave gaps so that UN and IN of the second end fall under those of the first, EOD under
    // NODB and I0 under P0.
    Write(Format("(A,A,1X,A,1X,A,1X,2F7.1,F7.2,F7.1,2I7,F7.1,6X,A,/,"
                 "2X,A,A,1X,A,1X,7X,F7.1,14X,I7,2F7.2,6X,A)",
                 {Letter(rec.state_mark), rec.name, rec.printed_end_name[0], Letter(a1),
                  p.SN[0], p.UN[0], p.Ek[0], p.Pk[0], p.IN[0], p.NODB, p.P0, Letter(p.zap[0]),
                  rec.type_name, rec.printed_end_name[1], Letter(a2), p.UN[1], p.IN[1], p.EOD,
                  p.I0, Letter(p.zap[1])}));
  }

  // ---- three-winding transformers ---------------------------------------------
  bool Trafo3Table() {
    if (!Begin('3', net_.trafo3(1).name)) return false;
    for (int k = 1; k <= net_.c.NT3 && k <= Slots(net_.trafo3s); ++k) {
      CheckSearch(net_.trafo3(k).name);
      for (int w = 1; w <= 3; ++w) {
        BranchRecord rec;
        rec.winding = static_cast<int16_t>(w);
        rec.subbranch = static_cast<int16_t>(w);
        FillThreeWindingRecord(net_, k, kFillShow, rec);
        if (Printing()) PrintWinding(rec, w);
      }
      if (Header(ElementMode(k, k < net_.c.NT3 && k < Slots(net_.trafo3s)), '3')) return false;
    }
    return !Header(-1, '3');
  }

  void PrintWinding(const BranchRecord& rec, int w) {
    const BranchNameplate& p = rec.plate;
    const int i = w - 1;
    char lead[12];
    std::memset(lead, ' ', 11);
    // Row 1 carries the state mark and transformer name, row 2 the type name one column further
    // right, and row 3 stays blank.
    if (w == 1) {
      lead[0] = rec.state_mark;
      std::memcpy(lead + 1, rec.name.c, 9);
    } else if (w == 2) {
      std::memcpy(lead + 2, rec.type_name.c, 9);
    }
    // Each record describes one winding, whose node and area are at index 0, whereas the nameplate
    // values are indexed by winding.
    const char area = AreaChar(rec.end_area[0]);
    const std::string_view head{lead, 11};
    // T79 moves to column 79 however many fields came before, so the zap letters line up although
    // the rows differ in length. Each format must match the argument list of its own branch below:
    // NODB and P0 for winding 1, EOD and I0 for winding 2, neither for winding 3.
    const char* tail = w == 1 ? "(A,A,1X,A,1X,2F7.1,F7.2,F7.1,I7,I7,F7.1,T79,A)"
                      : w == 2 ? "(A,A,1X,A,1X,2F7.1,F7.2,F7.1,I7,2F7.2,T79,A)"
                               : "(A,A,1X,A,1X,2F7.1,F7.2,F7.1,I7,T79,A)";
    if (w == 1) {
      Write(Format(tail, {head, rec.printed_end_name[0], Letter(area), p.SN[i], p.UN[i], p.Ek[i],
                          p.Pk[i], p.IN[i], p.NODB, p.P0, Letter(p.zap[i])}));
    } else if (w == 2) {
      Write(Format(tail, {head, rec.printed_end_name[0], Letter(area), p.SN[i], p.UN[i], p.Ek[i],
                          p.Pk[i], p.IN[i], p.EOD, p.I0, Letter(p.zap[i])}));
    } else {
      Write(Format(tail, {head, rec.printed_end_name[0], Letter(area), p.SN[i], p.UN[i], p.Ek[i],
                          p.Pk[i], p.IN[i], Letter(p.zap[i])}));
    }
  }

  Network& net_;
  ReportTarget& out_;
  int width_ = 1;
  bool searching_ = false;
  bool ended_ = false;
  bool impedance_ = true;
  // In order: PDOD, QDOD, PODB, QODB, QKOMP.
  double node_sums_[5] = {0, 0, 0, 0, 0};
  // Indexed by line type number minus 1.
  double length_sums_[kMaxLineTypes] = {};
};

}  // namespace

// The network is not const because starting a table resets its line counter.
void InputPrintout(Network& net, ReportTarget& out) { InputPass(net, out).Run(); }

}  // namespace sitcalc
