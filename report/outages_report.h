#pragma once
// The outage screening (N-1) as the reports show it: the report section
// "KONTROLA VYPADKU PRVKU (N-1)" (worst first) and outages.csv (data order).
//
//   outage,kind,outcome,iterations,isolated_nodes,lost_p,lost_q,min_u_pu,
//   min_u_node,max_u_pu,max_u_node,max_loading_pct,max_loading_branch,
//   overloaded,out_of_band,lost_gen_p
//
// The section marks each outage that OutageMarked (calc/outages.h) names:
// '!' in the row's first column, on the screen the row in the overload
// colour.
//
// Powers in the network's unit; the voltage and loading fields are empty
// when nothing was computed; numbers with ten significant digits, RFC 4180
// quoting.

#include <string>
#include <string_view>
#include <vector>

#include "calc/outages.h"
#include "model/network.h"
#include "report/csv_rows.h"
#include "report/report_target.h"

namespace sitcalc {

// The results of work in report order: the outages that did not compute
// (the most severe first), then the marked ones, then the rest, each group
// by outcome (islanded before ok), then by highest loading, then by lowest
// voltage; data order among equals. Fills order[0..work.count-1] with
// result indices.
void WorstFirst(const OutageWork& work, std::vector<int>& order);

// The report section of a screening of net (names are taken from it).
void OutageReport(const Network& net, const OutageWork& work, VoltageBand band, ScreeningOutcome how,
                  int listed, ReportTarget& out);

inline constexpr CsvColumn kOutagesCsvColumns[] = {
    {"outage", CsvKind::kText},          {"kind", CsvKind::kText},
    {"outcome", CsvKind::kText},         {"iterations", CsvKind::kInteger},
    {"isolated_nodes", CsvKind::kInteger}, {"lost_p", CsvKind::kNumber},
    {"lost_q", CsvKind::kNumber},        {"min_u_pu", CsvKind::kNumber},
    {"min_u_node", CsvKind::kText},      {"max_u_pu", CsvKind::kNumber},
    {"max_u_node", CsvKind::kText},      {"max_loading_pct", CsvKind::kNumber},
    {"max_loading_branch", CsvKind::kText}, {"overloaded", CsvKind::kNumber},
    {"out_of_band", CsvKind::kNumber},   {"lost_gen_p", CsvKind::kNumber},
};

// outages.csv of a screening, one row per outage computed, in data order.
std::string OutagesCsv(const Network& net, const OutageWork& work);
// Its rows.
void OutagesCsvRows(const Network& net, const OutageWork& work, CsvRows& out);

// The message for a base case that does not compute (no screening), with
// the reason why.
std::string BaseNotComputedText(std::string_view why);
// The reason of a failed computation as that message gives it.
std::string_view ComputeFailureReason(ComputeOutcome base);
// The message for a screening stopped after done of listed outages.
std::string ScreeningStoppedText(int done, int listed);

}  // namespace sitcalc
