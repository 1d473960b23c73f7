#include "report/results.h"

#include <cmath>
#include <string_view>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

// Two letters change on the way: "TC" becomes 'U' and "TU" becomes 'Z', so a menu letter must not
// be used as a selector. Characters after the second are ignored; a short or unknown code gives 0.
char ReportSelector(std::string_view code) {
  if (code.size() < 2 || code[0] != 'T') return 0;
  switch (code[1]) {
    case 'C': return 'U';
    case 'P': return 'P';
    case 'U': return 'Z';
    case 'B': return 'B';
    case 'V': return 'V';
    default: return 0;
  }
}

namespace {

constexpr int kMaxRestarts = 1000;  // a pager that keeps asking cannot hang us

// Overload colour on the screen: the current columns of a line.
constexpr int kCurrentFirst = 51, kCurrentLast = 55;

class ReportPass {
 public:
  ReportPass(const Network& net, char selector, ReportTarget& out, ResultsWork& work)
      : net_(net), sel_(selector), out_(out), flows_(work.flows), sums_(work.sums) {}

  void Run() {
    if (!out_.IsScreen()) out_.Paging() = true;
    switch (sel_) {
      case 'V':
        Repeat(&ReportPass::BranchTables);
        break;
      case 'Z':
        Repeat(&ReportPass::NodeTable);
        break;
      case 'U':
      case 'B':
        Repeat(&ReportPass::BranchTables);
        if (!left_) Repeat(&ReportPass::NodeTable);
        if (!left_) WriteBalance(net_, sums_, out_);
        break;
      case 'P':
        Repeat(&ReportPass::Overview);
        break;
      default:
        break;
    }
  }

 private:
  using Pass = bool (ReportPass::*)();

  // Runs a pass again while the pager asks for a restart.
  void Repeat(Pass pass) {
    searching_ = false;
    for (int i = 0; i < kMaxRestarts && !left_; ++i)
      if ((this->*pass)()) return;
  }

  bool Silent() const { return sel_ == 'B'; }

  // The header call after element k of n: a page break only while another
  // element follows, so a table never ends on a page of bare headings.
  static int ElementMode(int k, int n) { return k < n ? k : 0; }

  // TableHeader unless the pass prints nothing; true when the table stops:
  // a restart (result 1, or any result other than 0 when restart_on_esc),
  // or Esc at the pager, which leaves the whole report (the pager reports
  // it as 2 with the paging switched off; 2 with the paging on is Enter at
  // the end of a table).
  bool Header(int mode, char table, bool restart_on_esc) {
    if (Silent()) return false;
    const int r = out_.TableHeader(mode, 'V', table, out_.Paging(), width_);
    if (r == 1) searching_ = true;
    if (r == 2 && out_.IsScreen() && !out_.Paging()) left_ = true;
    return r == 1 || left_ || (restart_on_esc && r == 2);
  }

  // With no search pending, the first element becomes the name to look for, so CheckSearch matches
  // at once. A pending search keeps the user's name, and as the flag stays set until a match, a
  // name not among the lines is still looked for among the transformers.
  void StartSearch(const Name9& first) {
    if (!searching_) out_.LastName() = first;
  }
  // Has to run before the print test of the same element, so that the named element itself is
  // printed.
  void CheckSearch(const Name9& name) {
    if (out_.IsScreen() && !out_.Paging() && name == out_.LastName()) {
      out_.Paging() = true;
      searching_ = false;
    }
  }

  void Write(const FormattedLines& f) { WriteLines(out_, width_, f); }

  // Node rows end in the reactive-limit marker, which lies beyond the last
  // heading column: cutting them at the heading width would drop it, so a
  // row is kept whole up to its last non-blank character.
  void WriteWithMarker(const FormattedLines& f) {
    for (std::string_view line : f) {
      // A blank line gives npos and counts as length 0. Narrow node rows have their last number
      // end in column 71 and the marker in column 75, so at a heading width of 71 a row with MAX
      // is written 75 wide.
      const std::size_t last = line.find_last_not_of(' ');
      const int used = last == std::string_view::npos ? 0 : static_cast<int>(last + 1);
      out_.WriteLine(std::max(width_, used), line);
    }
  }

  // ---- branches -------------------------------------------------------------
  bool BranchTables() {
    sums_.ClearBranchSums();
    const char last = flows_.n_trafo3 > 0 ? '3' : flows_.n_trafo2 > 0 ? 'T' : 'V';
    if (!BranchKindTable(flows_.line_in.data(), flows_.line.data(), flows_.n_lines, 'V', last)) return false;
    if (!BranchKindTable(flows_.trafo2_in.data(), flows_.trafo2.data(), flows_.n_trafo2, 'T', last)) return false;
    if (!BranchKindTable(flows_.trafo3_in.data(), flows_.trafo3.data(), flows_.n_trafo3, '3', last)) return false;
    if (!Silent() && !out_.IsScreen()) WriteTotalLosses();
    return true;
  }

  // The screen shows the total losses on the last page of the last branch
  // table, before its pager prompt (the file gets them after the tables);
  // the header call first breaks the page when the two lines would not fit.
  // False when the report has to start again.
  bool TotalLossesOnScreen(char table) {
    if (Silent() || !out_.IsScreen() || !out_.Paging()) return true;
    if (Header(1, table, false)) return false;
    WriteTotalLosses();
    return true;
  }

  // One table; false when the report has to start again. last: the kind of
  // the last table of the branch tables.
  bool BranchKindTable(const BranchInput* in, const BranchResult* res, int n, char table, char last) {
    if (n == 0) return true;
    width_ = 1;
    out_.StartTable();
    if (Header(1, table, true)) return false;
    StartSearch(in[0].name);
    for (int k = 0; k < n; ++k) {
      CheckSearch(in[k].name);
      const bool print = out_.Paging() && in[k].selected && !Silent();
      if (!in[k].in_service) {
        if (print && out_.PrintSwitchedOff()) SwitchedOffLine(in[k]);
      } else {
        AddBranch(sums_, in[k], res[k]);
        if (print && LimitFlag(in[k], res[k])) PrintBranch(in[k], res[k]);
      }
      if (Header(ElementMode(k + 1, n), table, false)) return false;
    }
    if (table == last && !TotalLossesOnScreen(table)) return false;
    return !Header(-1, table, false);
  }

  // Loadings inside the band of their kind are not listed.
  bool LimitFlag(const BranchInput& in, const BranchResult& r) const {
    // The limits themselves count as outside: with a band of 80 to 100, loadings of 80 and 100 are
    // listed and 90 is not. Three-winding transformers are listed whatever their loading.
    int lo, hi;
    if (in.kind == BranchKind::Line) {
      lo = net_.selection.band[2];
      hi = net_.selection.band[3];
    } else if (in.kind == BranchKind::Trafo2) {
      lo = net_.selection.band[4];
      hi = net_.selection.band[5];
    } else {
      return true;
    }
    return r.loading <= lo || r.loading >= hi;
  }

  void SwitchedOffLine(const BranchInput& in) {
    Write(Format(kLayout<"('-',A9,'VYPNUTO')">, {in.name}));
  }

  // Losses and no-load texts: two decimals in MW, one in kW.
  std::string_view PowerText(char (&buf)[7], double v) const {
    // The returned view points into the caller's buffer, which must live until Format has used it.
    // 0.0601 becomes 0.06 in an MW network, 12.34 becomes 12.3 in a kW one.
    FormatFixed(buf, 6, net_.c.JEDV == 'K' ? 1 : 2, v);
    buf[6] = 0;
    return {buf, 6};
  }
  // Zero prints as blanks, 43.2 as 43. A value that is not finite or reaches 1e9 is replaced by a
  // number too long for four columns, so asterisks appear and llround gets nothing it cannot
  // represent.
  static std::string_view LoadingText(char (&buf)[5], double loading) {
    if (loading == 0) {
      std::fill(buf, buf + 4, ' ');
    } else {
      FormatInt(buf, 4, std::isfinite(loading) && std::fabs(loading) < 1e9 ? std::llround(loading) : 1000000000LL);
    }
    buf[4] = 0;
    return {buf, 4};
  }

  // Three-winding transformers leave first and so keep a row per winding on wide targets too. In
  // the narrow pair of rows, the column after the current shows a line's losses and then its
  // charging, but a transformer's no-load figure and then its losses.
  void PrintBranch(const BranchInput& in, const BranchResult& r) {
    if (in.kind == BranchKind::Trafo3) return PrintTrafo3(in, r);
    if (out_.Wide()) return PrintBranchWide(in, r);
    char losses[7], p0[7], loading[5];
    const bool line = in.kind == BranchKind::Line;
    const TerminalResult& a = r.t[0];
    const TerminalResult& b = r.t[1];
    const char area1 = AreaChar(in.terminal_area[0]);
    const char area2 = AreaChar(in.terminal_area[1]);
    const char marker = ' ';
    // The fields before the current take 50 columns in both rows of the pair, which puts it in
    // columns 51 to 55. A changed width here needs kCurrentFirst and kCurrentLast changed as well.
    Write(Format(kLayout<"(A1,A9,1X,A9,1X,A1,1X,F6.1,I5,2F8.1,I5,A6,A4)">,
                 {Letter(marker), in.name, in.terminal_name[0], Letter(area1), a.u_kv, a.angle_deg,
                  a.p, a.q, a.current_a, line ? PowerText(losses, r.losses) : PowerText(p0, in.noload),
                  LoadingText(loading, r.loading)}));
    // Acts on the line written last, so it must come before the second row is written.
    HighlightOverload(r, a.current_a, in.imax[0]);
    if (line) {
      Write(Format(kLayout<"(7X,A4,A9,1X,A1,1X,F6.1,I5,2F8.1,I5,F6.1)">,
                   {net_.c.heading_filler, in.terminal_name[1], Letter(area2), b.u_kv, b.angle_deg,
                    b.p, b.q, b.current_a, r.charging}));
    } else {
      Write(Format(kLayout<"(7X,A4,A9,1X,A1,1X,F6.1,I5,2F8.1,I5,A6)">,
                   {net_.c.heading_filler, in.terminal_name[1], Letter(area2), b.u_kv, b.angle_deg,
                    b.p, b.q, b.current_a, PowerText(losses, r.losses)}));
    }
    HighlightOverload(r, b.current_a, in.imax[0]);
  }

  void PrintBranchWide(const BranchInput& in, const BranchResult& r) {
    char loading[5];
    const bool line = in.kind == BranchKind::Line;
    const TerminalResult& a = r.t[0];
    const TerminalResult& b = r.t[1];
    const char area1 = AreaChar(in.terminal_area[0]);
    const char area2 = AreaChar(in.terminal_area[1]);
    const char marker = ' ';
    Write(Format(kLayout<"(A1,A9,1X,A9,1X,A1,1X,2F8.1,I6,3X,A9,1X,A1,1X,2F8.1,I6,2F7.2,A4)">,
                 {Letter(marker), in.name, in.terminal_name[0], Letter(area1), a.p, a.q, a.current_a,
                  in.terminal_name[1], Letter(area2), b.p, b.q, b.current_a, r.losses,
                  line ? r.charging : in.noload, LoadingText(loading, r.loading)}));
  }

  // One line per winding; the blank after the name keeps the columns under
  // the same headings as the two-winding table.
  void PrintTrafo3(const BranchInput& in, const BranchResult& r) {
    for (int w = 0; w < in.n_terminals; ++w) {
      char text[7], loading[5];
      std::string_view extra = "      ";
      // The last winding is tested before the second, so three windings read blank, no-load,
      // losses from top to bottom. The six blanks hold the columns in place.
      if (w == in.n_terminals - 1) extra = PowerText(text, r.losses);
      else if (w == 1) extra = PowerText(text, in.noload);
      const TerminalResult& t = r.t[w];
      const char marker = ' ';
      const char area = AreaChar(in.terminal_area[w]);
      const Name9 blank;
      Write(Format(kLayout<"(A1,A9,1X,A9,1X,A1,1X,F6.1,I5,2F8.1,I5,A6,A4)">,
                   {Letter(marker), w == 0 ? in.name : blank, in.terminal_name[w], Letter(area), t.u_kv,
                    t.angle_deg, t.p, t.q, t.current_a, extra, LoadingText(loading, t.loading)}));
      if (out_.IsScreen() && t.loading > 100.0) out_.HighlightLastLine(kCurrentFirst, kCurrentLast);
    }
  }

  void HighlightOverload(const BranchResult& r, double current, int imax) {
    // Both tests are strict and both must hold: at 105 % loading and a limit of 100, an end
    // carrying 105 is marked and one carrying 99 is not.
    if (out_.IsScreen() && r.loading > 100.0 && current > imax)
      out_.HighlightLastLine(kCurrentFirst, kCurrentLast);
  }

  void WriteTotalLosses() {
    out_.WriteLine(0, "");
    const FormattedLines f = Format(kLayout<"(' CELKOVE ZTRATY VE VETVICH : ',F9.3,1X,A,'W')">,
                                    {sums_.branch_losses, Letter(net_.c.JEDV)});
    WriteLinesWhole(out_, f);
  }

  // ---- nodes ----------------------------------------------------------------
  struct NodeTexts {
    char ezad[9];
    char marker[4];
  };

  NodeTexts Texts(int i, const NodeValues& v, double u) const {
    NodeTexts t;
    std::fill(t.ezad, t.ezad + 8, ' ');
    std::fill(t.marker, t.marker + 3, ' ');
    t.ezad[8] = t.marker[3] = 0;
    const Node& n = net_.node(i);
    if (n.supply <= 0 || n.supply > Slots(net_.supplies)) return t;
    const Supply& s = net_.supply(n.supply);
    FormatFixed(t.ezad, 8, 3, s.EZAD);
    // A held voltage equals EZAD up to the single precision it is kept in.
    constexpr double kTol = 1e-6;
    if (s.EZAD > u + kTol || (HasUpperLimit(s) && s.QMAX < v.QDOD)) std::copy_n("MAX", 3, t.marker);
    else if (s.EZAD < u - kTol || (HasLowerLimit(s) && s.QMIN > v.QDOD)) std::copy_n("MIN", 3, t.marker);
    return t;
  }

  bool NodeTable() {
    sums_.ClearNodeSums();
    width_ = 1;
    if (net_.c.NUZ <= 0) return true;
    out_.StartTable();
    if (Header(1, 'U', true)) return false;
    StartSearch(net_.node(1).name);
    has_joined_ = false;
    // Found once per table, so ListNode can skip its scan for joined nodes when there are none.
    for (int i = 1; i <= net_.c.NUZ; ++i) has_joined_ = has_joined_ || net_.node(i).state > 0;
    for (int i = 1; i <= net_.c.NUZ; ++i) {
      const Node& n = net_.node(i);
      CheckSearch(n.name);
      const NodeValues v = NodeValuesAt(net_, i, n.U);
      // A positive state is the number of the node this one is joined into. Such a node is neither
      // summed nor listed here but appears under its head; an isolated node can be listed but is
      // not summed.
      const bool joined = n.state > 0;
      const bool off = n.state == kNodeIsolated;
      if ((sel_ == 'U' || sel_ == 'B') && !joined && !off) AddNode(sums_, n.area, v);
      if (!Silent() && !joined) ListNode(i, v, off);
      if (Header(ElementMode(i, net_.c.NUZ), 'U', false)) return false;
    }
    return !Header(-1, 'U', false);
  }

  // True at or beyond the limits, which is when a node gets listed: with limits 95 and 105, a
  // voltage of 1.012 gives false and 0.94 gives true.
  bool NodeInBand(const Node& n) const {
    const double pct = 100.0 * n.U;
    return pct <= net_.selection.band[0] || pct >= net_.selection.band[1];
  }

  void ListNode(int i, const NodeValues& v, bool off) {
    const Node& n = net_.node(i);
    // The selection is indexed from 0, nodes from 1. Switched-off nodes are dealt with before the
    // voltage band, which does not apply to them.
    if (!out_.Paging() || !net_.selection.node[i - 1]) return;
    if (off) {
      if (out_.PrintSwitchedOff()) SwitchedOffNode(i, v);
      return;
    }
    if (!NodeInBand(n)) return;
    NodeInService(i, v);
    if (!has_joined_) return;
    for (int j = 1; j <= net_.c.NUZ; ++j)
      if (net_.node(j).state == i) JoinedNodeRows(j, n.U);
  }

  void NodeInService(int i, const NodeValues& v) {
    const Node& n = net_.node(i);
    const NodeTexts t = Texts(i, v, n.U);
    const char area = AreaChar(n.area);
    const double ujmen = net_.UJMEN(i);
    const double deg = n.angle * kDegreesPerRadian;
    if (out_.Wide()) {
      WriteWithMarker(Format(kLayout<"(1X,A9,1X,A1,1X,F8.1,2X,A8,F10.3,7F10.2,1X,A3)">,
                   {n.name, Letter(area), ujmen, t.ezad, n.U, n.U * ujmen, deg, v.PDOD, v.QDOD,
                    v.PODB, v.QODB, v.QKOMP, t.marker}));
      return;
    }
    WriteWithMarker(
        Format(kLayout<"(1X,A9,1X,A1,1X,F8.1,2F10.3,2F10.1,/,9X,A4,A8,F10.3,10X,3F10.1,1X,A3)">,
               {n.name, Letter(area), ujmen, n.U * ujmen, deg, v.PDOD, v.PODB, net_.c.heading_filler,
                t.ezad, n.U, v.QDOD, v.QODB, v.QKOMP, t.marker}));
  }

  // The 30 or 20 blanks stand in for the voltage and angle columns, so the powers line up with
  // those of nodes in service. No marker is printed, so plain Write is enough.
  void SwitchedOffNode(int i, const NodeValues& v) {
    const Node& n = net_.node(i);
    const NodeTexts t = Texts(i, v, n.U);
    const char area = AreaChar(n.area);
    const double ujmen = net_.UJMEN(i);
    if (out_.Wide()) {
      Write(Format(kLayout<"('-',A9,1X,A1,1X,F8.1,2X,A8,30X,5F10.2)">,
                   {n.name, Letter(area), ujmen, t.ezad, v.PDOD, v.QDOD, v.PODB, v.QODB, v.QKOMP}));
      return;
    }
    Write(Format(kLayout<"('-',A9,1X,A1,1X,F8.1,20X,2F10.1,/,9X,A4,A8,20X,3F10.1)">,
                 {n.name, Letter(area), ujmen, v.PDOD, v.PODB, net_.c.heading_filler, t.ezad, v.QDOD,
                  v.QODB, v.QKOMP}));
  }

  // A node joined into the listed one: its own loads at the head's voltage,
  // indented under the head, the numbers in the head's columns.
  void JoinedNodeRows(int j, double u) {
    // Leaving out the area letter and its blank makes up for the two extra columns of indent, so
    // the rated voltage still ends in column 21.
    const Node& n = net_.node(j);
    const NodeValues v = NodeValuesAt(net_, j, u);
    const NodeTexts t = Texts(j, v, u);
    const double ujmen = net_.UJMEN(j);
    if (out_.Wide()) {
      Write(Format(kLayout<"(3X,A9,1X,F8.1,2X,A8,30X,5F10.2)">,
                   {n.name, ujmen, t.ezad, v.PDOD, v.QDOD, v.PODB, v.QODB, v.QKOMP}));
      return;
    }
    Write(Format(kLayout<"(3X,A9,1X,F8.1,20X,2F10.1,/,9X,A4,A8,20X,3F10.1)">,
                 {n.name, ujmen, v.PDOD, v.PODB, net_.c.heading_filler, t.ezad, v.QDOD, v.QODB,
                  v.QKOMP}));
  }

  // ---- overview -------------------------------------------------------------
  bool Overview() {
    width_ = 1;
    if (net_.c.NUZ <= 0) return true;
    out_.StartTable();
    if (Header(1, 'P', true)) return false;
    StartSearch(net_.node(1).name);
    for (int i = 1; i <= net_.c.NUZ; ++i) {
      const Node& n = net_.node(i);
      CheckSearch(n.name);
      if (n.state == kNodeConnected && out_.Paging() && net_.selection.node[i - 1]) OverviewNode(i);
      if (Header(ElementMode(i, net_.c.NUZ), 'P', false)) return false;
    }
    return !Header(-1, 'P', false);
  }

  void OverviewNode(int i) {
    const Node& n = net_.node(i);
    const NodeValues v = NodeValuesAt(net_, i, n.U);
    NodeTexts t = Texts(i, v, n.U);
    if (n.supply > 0 && n.supply <= Slots(net_.supplies))
      FormatFixed(t.ezad, 8, 1, net_.supply(n.supply).EZAD * net_.UJMEN(i));
    const char area = AreaChar(n.area);
    WriteWithMarker(Format(kLayout<"(1X,A9,1X,A1,1X,7X,A4,A8,4F8.1,A3)">,
                 {n.name, Letter(area), net_.c.heading_filler, t.ezad, n.U * net_.UJMEN(i),
                  n.angle * kDegreesPerRadian, v.PDOD - v.PODB, v.QDOD - v.QODB + v.QKOMP, t.marker}));
    OverviewBranches(i, flows_.line_in.data(), flows_.line.data(), flows_.n_lines);
    OverviewBranches(i, flows_.trafo2_in.data(), flows_.trafo2.data(), flows_.n_trafo2);
    OverviewBranches(i, flows_.trafo3_in.data(), flows_.trafo3.data(), flows_.n_trafo3);
    out_.WriteLine(0, "");
  }

  // Every section of an in-service branch that ends in node i, with the
  // power flowing from i into it and the far end's voltage.
  void OverviewBranches(int i, const BranchInput* in, const BranchResult* res, int n) {
    // Row m names the two terminals that section m joins. A node at the third winding is the b end
    // of sections 1 and 2, so its far terminals are 0 and 1. A branch must not have more than
    // three sections.
    static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < n; ++k) {
      if (!res[k].in_service) continue;
      for (int m = 0; m < in[k].n_sections; ++m) {
        const PiBranch& s = in[k].section[m];
        const SectionFlow& f = res[k].section[m];
        if (s.a == i) OverviewBranchLine(in[k], res[k], kEnds[m][1], f.p1, f.q1);
        if (s.b == i) OverviewBranchLine(in[k], res[k], kEnds[m][0], f.p2, f.q2);
      }
    }
  }

  void OverviewBranchLine(const BranchInput& in, const BranchResult& r, int far, double p, double q) {
    const char area = AreaChar(in.terminal_area[far]);
    Write(Format(kLayout<"(3X,A9,1X,A9,1X,A1,1X,7X,4F8.1)">,
                 {in.name, in.terminal_name[far], Letter(area), r.t[far].u_kv, r.t[far].angle_deg, p,
                  q}));
  }

  const Network& net_;
  const char sel_;
  ReportTarget& out_;
  FlowTable& flows_;
  BalanceSums& sums_;
  int width_ = 1;
  bool searching_ = false;  // the user named an element; print from there
  bool left_ = false;       // the user left the report with Esc at the pager
  bool has_joined_ = false;  // some node of the table is joined into another
};

}  // namespace

bool ResultsReport(Network& net, char selector, ReportTarget& out, ResultsWork& work,
                   std::string_view missing) {
  if (!net.c.results_valid) {
    ShowMessage(net, 1, kToScreen | kToReport, missing);
    return false;
  }
  ComputeAllFlows(net, work.flows);
  WriteResults(net, selector, out, work);
  return true;
}

void WriteResults(const Network& net, char selector, ReportTarget& out, ResultsWork& work) {
  ReportPass(net, selector, out, work).Run();
}

}  // namespace sitcalc
