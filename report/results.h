#pragma once
// The results report: branch tables (lines, two- and three-winding
// transformers), the node table, the node/branch overview and the balances,
// one pass over the current variant at its computed voltages.
//
// Report selectors: 'V' branch tables and their total losses, 'Z' node
// table, 'U' all tables and the balances, 'B' balances only (the pass still
// walks every branch and node), 'P' the overview.

#include "calc/flows.h"
#include "model/network.h"
#include "report/balance.h"
#include "report/report_target.h"

namespace sitcalc {

// Working storage of one report pass; the caller keeps it (no allocation).
struct ResultsWork {
  FlowTable flows;
  BalanceSums sums;
};

// The report selector of a menu code "TC", "TP", "TU", "TB", "TV", or 0.
char ReportSelector(std::string_view menu_code);

// Runs the report. Without a successful computation of the current network
// (net.c.results_valid clear) it writes nothing but the message missing
// (severity 1, screen and report) and returns false.
bool ResultsReport(Network& net, char selector, ReportTarget& out, ResultsWork& work,
                   std::string_view missing);

// The report from flows already in work.flows (ComputeAllFlows).
void WriteResults(const Network& net, char selector, ReportTarget& out, ResultsWork& work);

// The message when results are asked for before a successful computation,
// for the user of the program, and for a batch run whose computation failed.
inline constexpr std::string_view kNoResultsText =
    "VYSLEDKY NEJSOU K DISPOZICI, NEJPRVE PROVEDTE USPESNY VYPOCET";
inline constexpr std::string_view kNotPrintedText = "VYSLEDKY SE NETISKNOU, VYPOCET SKONCIL CHYBOU";

}  // namespace sitcalc
