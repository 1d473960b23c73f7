#include "report/outages_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/format.h"
#include "report/branches_csv.h"

namespace sitcalc {

namespace {

constexpr int kMaxRestarts = 1000;  // a pager that keeps asking cannot hang us

// Not-ok outcomes by severity: the other failures, not converged, out of
// band, islanded; ok last.
int Severity(const OutageResult& r) {
  switch (r.outcome) {
    case ComputeOutcome::Computed: return OutageIslanded(r) ? 3 : 4;
    case ComputeOutcome::NotConverged: return 1;
    case ComputeOutcome::OutOfBand: return 2;
    default: return 0;
  }
}

// The groups of the report order: the outages that did not compute, the
// marked ones, the rest.
int Group(const OutageResult& r) { return !r.computed ? 0 : OutageMarked(r) ? 1 : 2; }

bool Worse(const OutageResult& a, const OutageResult& b) {
  if (Group(a) != Group(b)) return Group(a) < Group(b);
  if (Severity(a) != Severity(b)) return Severity(a) < Severity(b);
  if (!a.computed) return false;
  if (a.max_loading != b.max_loading) return a.max_loading > b.max_loading;
  return a.min_u < b.min_u;
}

// One line assembled field by field at fixed widths.
class Row {
 public:
  Row& Text(int w, std::string_view s) {
    // Cuts a longer text at w and pads a shorter one with blanks, so the next field starts in its
    // column whatever the length of this one.
    for (int i = 0; i < w; ++i) Put(i < static_cast<int>(s.size()) ? s[i] : ' ');
    return *this;
  }
  Row& Blank(int w) { return Text(w, {}); }
  Row& Int(int w, long long v) {
    // Read back for exactly w characters, so w must not exceed 24 here, nor 40 in Fixed.
    char b[24];
    FormatInt(b, w, v);
    return Text(w, {b, static_cast<std::size_t>(w)});
  }
  Row& Fixed(int w, int d, double v) {
    char b[40];
    FormatFixed(b, w, d, v);
    return Text(w, {b, static_cast<std::size_t>(w)});
  }
  // Points into this row's own buffer, so the row must outlive the view.
  std::string_view view() const { return {buf_, static_cast<std::size_t>(n_)}; }

 private:
  void Put(char c) {
    // Characters past the 160th are dropped without notice; a wider table needs a larger buffer.
    if (n_ < static_cast<int>(sizeof buf_)) buf_[n_++] = c;
  }
  char buf_[160];
  int n_ = 0;
};

// Nodes are numbered from 1; an index of 0 or less stands for no node and gives an empty name.
std::string_view NodeName(const Network& net, int i) { return i > 0 ? net.node(i).name.view() : ""; }

std::string_view BranchText(const Network& net, OutageElement e) {
  return e.index > 0 ? BranchElementName(net, e.kind, e.index).view() : "";
}

constexpr std::string_view kMark = "!";

// The columns of OutagesHeader (report/table_header.cpp): the wide form
// (printer and file with --wide) has them all, the narrow one (80 columns,
// the screen) the lost loads and deliveries, the lowest voltage, the most
// loaded branch and the counts, narrower.
Row OutageLine(const Network& net, const OutageResult& r, bool wide) {
  Row row;
  row.Text(1, OutageMarked(r) ? kMark : "").Text(9, BranchText(net, r.element)).Blank(1);
  // The outcome's word whole, should it be longer than its column
  // ("arithmetic_failure").
  const std::string_view outcome = OutageOutcomeWord(r);
  row.Text(6, OutageKindCode(r.element.kind)).Blank(1);
  row.Text(std::max(13, static_cast<int>(outcome.size())), outcome);
  if (wide)
    row.Int(3, r.iterations).Int(5, r.isolated_nodes).Fixed(9, 1, r.lost_p).Fixed(11, 1, r.lost_q)
        .Fixed(9, 1, r.lost_gen_p);
  else
    row.Fixed(6, 1, r.lost_p).Fixed(6, 1, r.lost_gen_p);
  if (!r.computed) return row;
  const int w = wide ? 7 : 6;
  row.Fixed(w, 3, r.min_u).Blank(1).Text(9, NodeName(net, r.min_u_node));
  if (wide) row.Fixed(7, 3, r.max_u).Blank(1).Text(9, NodeName(net, r.max_u_node));
  if (r.max_loading_branch.index > 0)
    row.Fixed(w, 1, r.max_loading).Blank(1).Text(9, BranchText(net, r.max_loading_branch));
  else
    row.Blank(w + 10);
  if (wide)
    row.Int(5, r.overloaded).Int(5, r.out_of_band);
  else
    row.Int(2, r.overloaded).Text(1, "/").Int(2, r.out_of_band);
  return row;
}

int Count(const OutageWork& w, bool (*which)(const OutageResult&)) {
  int n = 0;
  for (int k = 0; k < w.count; ++k) n += which(w.result[k]);
  return n;
}

bool NotOk(const OutageResult& r) { return r.outcome != ComputeOutcome::Computed || OutageIslanded(r); }

void WriteText(ReportTarget& out, const char* line, int n) {
  out.WriteLine(n, std::string_view(line, static_cast<std::size_t>(n)));
}

void SummaryLines(const OutageWork& w, VoltageBand band, ScreeningOutcome how, int listed,
                  ReportTarget& out) {
  char line[120];
  WriteText(out, line,
            std::snprintf(line, sizeof line,
                          " POCET VYPADKU:%4d   JINAK NEZ ok:%4d   PASMO NAPETI %.1f - %.1f %%",
                          w.count, Count(w, NotOk), band.lo * 100.0, band.hi * 100.0));
  WriteText(out, line,
            std::snprintf(line, sizeof line, " %s MIMO PASMO NEBO PRETIZENO:%4d%s", kMark.data(),
                          Count(w, OutageMarked),
                          out.Wide() ? "" : "   PR/MI = PRETIZENE VETVE / UZLY MIMO PASMO"));
  if (how.end != ScreeningEnd::Stopped) return;
  const std::string stopped = " " + ScreeningStoppedText(w.count, listed);
  out.WriteLine(static_cast<int>(stopped.size()), stopped);
}

// The table; false when the pager asks to start again at a named outage.
bool Table(const Network& net, const OutageWork& w, const std::vector<int>& order, bool& searching,
           VoltageBand band, ScreeningOutcome how, int listed, ReportTarget& out) {
  int width = 1;
  bool& paging = out.Paging();
  out.StartTable();
  const int first = out.TableHeader(1, 'N', 'V', paging, width);
  if (first == 1) {
    searching = true;
    return false;
  }
  if (!searching) out.LastName() = w.count > 0 ? BranchElementName(net, w.result[order[0]].element.kind,
                                                                    w.result[order[0]].element.index)
                                               : Name9();
  if (paging) SummaryLines(w, band, how, listed, out);
  const bool wide = out.Wide();
  for (int k = 0; k < w.count; ++k) {
    const OutageResult& r = w.result[order[k]];
    if (out.IsScreen() && !paging &&
        BranchElementName(net, r.element.kind, r.element.index) == out.LastName()) {
      paging = true;
      searching = false;
    }
    if (paging) {
      const Row row = OutageLine(net, r, wide);
      const int length = static_cast<int>(row.view().size());
      out.WriteLine(out.IsScreen() ? length : width, row.view());
      if (out.IsScreen() && OutageMarked(r)) out.HighlightLastLine(1, length);
    }
    if (out.TableHeader(k + 1 < w.count ? k + 1 : 0, 'N', 'V', paging, width) == 1) {
      searching = true;
      return false;
    }
  }
  if (out.TableHeader(-1, 'N', 'V', paging, width) == 1) {
    searching = true;
    return false;
  }
  return true;
}

}  // namespace

void WorstFirst(const OutageWork& work, std::vector<int>& order) {
  order.resize(work.count);
  // Insertion sort: stable, and a few dozen rows need nothing faster.
  for (int k = 0; k < work.count; ++k) {
    int j = k;
    while (j > 0 && Worse(work.result[k], work.result[order[j - 1]])) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = k;
  }
}

void OutageReport(const Network& net, const OutageWork& work, VoltageBand band, ScreeningOutcome how,
                  int listed, ReportTarget& out) {
  std::vector<int> order;
  WorstFirst(work, order);
  out.Paging() = true;
  bool searching = false;
  for (int i = 0; i < kMaxRestarts; ++i)
    if (Table(net, work, order, searching, band, how, listed, out)) break;
  out.Paging() = true;
}

void OutagesCsvRows(const Network& net, const OutageWork& work, CsvRows& row) {
  const auto name = [&](std::string_view text) { row.Text(WithoutTrailingBlanks(text)); };
  for (int k = 0; k < work.count; ++k) {
    const OutageResult& r = work.result[k];
    name(BranchText(net, r.element));
    row.Text(OutageKindCode(r.element.kind));
    row.Text(OutageOutcomeWord(r));
    row.Integer(r.iterations);
    row.Integer(r.isolated_nodes);
    row.Number(r.lost_p);
    row.Number(r.lost_q);
    if (r.computed) {
      row.Number(r.min_u);
      name(NodeName(net, r.min_u_node));
      row.Number(r.max_u);
      name(NodeName(net, r.max_u_node));
      if (r.max_loading_branch.index > 0) {
        row.Number(r.max_loading);
        name(BranchText(net, r.max_loading_branch));
      } else {
        row.Empty();
        row.Empty();
      }
      row.Integer(r.overloaded);
      row.Integer(r.out_of_band);
    } else {
      for (int f = 0; f < 8; ++f) row.Empty();
    }
    row.Number(r.lost_gen_p);
    row.EndRow();
  }
}

std::string OutagesCsv(const Network& net, const OutageWork& work) {
  std::string out = CsvHeader(kOutagesCsvColumns);
  CsvTextRows rows(out);
  OutagesCsvRows(net, work, rows);
  rows.Flush();
  return out;
}

std::string_view ComputeFailureReason(ComputeOutcome base) {
  switch (base) {
    case ComputeOutcome::DataError: return "CHYBA V DATECH";
    case ComputeOutcome::NotConverged: return "VYPOCET NEKONVERGUJE";
    case ComputeOutcome::OutOfBand: return "NAPETI MIMO MEZ";
    case ComputeOutcome::ArithmeticFailure: return "NUMERICKA CHYBA";
    case ComputeOutcome::StoppedByUser: return "VYPOCET PRERUSEN";
    // Computed is no failure; it shares the general text below with any value not listed.
    case ComputeOutcome::Computed: break;
  }
  return "VYPOCET SKONCIL CHYBOU";
}

std::string BaseNotComputedText(std::string_view why) {
  return "KONTROLA N-1 NEPROVEDENA, ZAKLADNI STAV SE NEVYPOCITA: " + std::string(why);
}

std::string ScreeningStoppedText(int done, int listed) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "KONTROLA N-1 PRERUSENA OBSLUHOU PO %d Z %d VYPADKU", done, listed);
  return buf;
}

}  // namespace sitcalc
