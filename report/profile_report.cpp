#include "report/profile_report.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "model/format.h"

namespace sitcalc {

namespace {

// One line assembled field by field at fixed widths.
class Line {
 public:
  Line& Text(int w, std::string_view s) {
    for (int i = 0; i < w; ++i) Put(i < static_cast<int>(s.size()) ? s[i] : ' ');
    return *this;
  }
  Line& Blank(int w) { return Text(w, {}); }
  Line& Int(int w, long long v) {
    char b[24];
    FormatInt(b, w, v);
    return Text(w, {b, static_cast<std::size_t>(w)});
  }
  Line& Fixed(int w, int d, double v) {
    char b[40];
    FormatFixed(b, w, d, v);
    return Text(w, {b, static_cast<std::size_t>(w)});
  }
  std::string_view view() const { return {buf_, static_cast<std::size_t>(n_)}; }

 private:
  void Put(char c) {
    if (n_ < static_cast<int>(sizeof buf_)) buf_[n_++] = c;
  }
  char buf_[160];
  int n_ = 0;
};

// Shared by the step, branch and node tables; the headings are spaced for it, so a change here
// means respacing them.
constexpr int kLabelWidth = 12;

std::string_view NodeName(const Network& net, int i) { return i > 0 ? net.node(i).name.view() : ""; }

// The power unit's letter for the headings: MW or kW.
const char* PowerUnit(const Network& net) { return net.c.JEDV == 'K' ? "KW" : "MW"; }

void Heading(ReportTarget& out, std::string_view text) { out.BlockLine(text, true); }

void Title(const LoadProfile& profile, const ProfileTotals& t, ReportTarget& out) {
  // An empty line sets the section apart on printer and file; the screen skips it.
  Heading(out, "");
  Heading(out, " PRUBEH ZATIZENI");
  char text[120];
  std::snprintf(text, sizeof text, " POCET KROKU:%6zu   SPOCTENO:%6d   NESPOCTENO:%6d", profile.size(),
                t.computed_steps, t.failed_steps);
  out.BlockLine(text, false);
}

void StepLines(const Network& net, const LoadProfile& profile, const std::vector<StepSummary>& steps,
               const FlowTable& flows, const BranchRows& rows, ReportTarget& out) {
  out.BlockLine("", false);
  char head[120];
  std::snprintf(head, sizeof head,
                " KROK         VYSLEDEK        UMIN UZEL      ZATIZ%% VETEV        ZTRATY %s", PowerUnit(net));
  Heading(out, head);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const StepSummary& s = steps[k];
    Line line;
    // The outcome's word whole, should it be longer than its column
    // ("arithmetic_failure", a step that did not compute: nothing follows).
    const std::string_view outcome = OutcomeWord(s.outcome);
    line.Blank(1).Text(kLabelWidth, profile.labels[k]).Blank(1);
    line.Text(std::max(13, static_cast<int>(outcome.size())), outcome);
    if (s.computed) {
      line.Fixed(7, 3, s.min_u).Blank(1).Text(9, NodeName(net, s.min_u_node));
      if (s.max_loading_row >= 0)
        line.Fixed(7, 1, s.max_loading).Blank(1).Text(9, RowInput(flows, rows.row[s.max_loading_row]).name.view());
      else
        line.Blank(17);
      line.Fixed(10, 3, s.losses_p);
    }
    out.BlockLine(line.view(), false);
  }
}

void BranchLines(const FlowTable& flows, const BranchRows& rows, const LoadProfile& profile,
                 const ProfileTotals& t, ReportTarget& out) {
  out.BlockLine("", false);
  Heading(out, " VETEV     VINUTI  MAX.ZATIZ%  V KROKU       KROKU NAD 100 %");
  for (int k = 0; k < rows.count; ++k) {
    const BranchRow& r = rows.row[k];
    // Leaves out branches without a limit and those with no step recorded. The second test also
    // guards the label lookup below against a negative index.
    if (!RowHasLimit(flows, r) || t.max_loading_step[k] < 0) continue;
    Line line;
    line.Blank(1).Text(9, RowInput(flows, r).name.view()).Int(7, r.winding);
    line.Fixed(12, 1, t.max_loading[k]).Blank(2);
    line.Text(kLabelWidth, profile.labels[t.max_loading_step[k]]).Int(17, t.steps_over[k]);
    out.BlockLine(line.view(), false);
  }
}

void NodeLines(const Network& net, const LoadProfile& profile, const ProfileTotals& t,
               ReportTarget& out) {
  out.BlockLine("", false);
  Heading(out, " UZEL           UMIN   V KROKU");
  const int n = net.c.NUZ < net.network_node_slots() ? net.c.NUZ : net.network_node_slots();
  for (int i = 1; i <= n; ++i) {
    if (t.min_u_step[i - 1] < 0) continue;
    Line line;
    line.Blank(1).Text(9, net.node(i).name.view()).Fixed(9, 4, t.min_u[i - 1]).Blank(3);
    line.Text(kLabelWidth, profile.labels[t.min_u_step[i - 1]]);
    out.BlockLine(line.view(), false);
  }
}

}  // namespace

void ProfileReport(const Network& net, const LoadProfile& profile,
                   const std::vector<StepSummary>& steps, const ProfileTotals& totals,
                   const FlowTable& flows, const BranchRows& rows, ReportTarget& out) {
  out.BeginBlock();
  Title(profile, totals, out);
  StepLines(net, profile, steps, flows, rows, out);
  // With no step computed there are no extremes to show, so the section ends after the step lines.
  if (totals.computed_steps == 0) return;
  BranchLines(flows, rows, profile, totals, out);
  NodeLines(net, profile, totals, out);
}

}  // namespace sitcalc
