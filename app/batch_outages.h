#pragma once
// Outage screening in a batch run:
//
//   --outages all|NAME[,NAME...]   every branch in service, or the branches
//                                  named, each taken out alone (N-1)
//   --band LO:HI                   the voltage band of the screening in
//                                  percent of nominal (default 90:110)
//
// The section "KONTROLA VYPADKU PRVKU (N-1)" follows the results in the
// report; with --csv DIR also outages.csv. The base case's outputs and the
// exit status stay as without the screening.

#include <string>

#include "app/batch_outage_options.h"
#include "app/batch_report.h"
#include "calc/outages.h"
#include "model/network.h"

namespace sitcalc {

// Parses --outages or --band at argv[i] (moving i over its value). Returns
// 1 when it was one of them, 0 for another option, -1 on a bad value with
// the reason in error.
int ParseOutageOption(int argc, char** argv, int& i, OutageOptions& o, std::string& error);

// False (with the reason) when the options do not go together.
bool CheckOutageOptions(const OutageOptions& o, std::string& error);

extern const char* const kOutageUsage;
extern const char* const kOutageHelp;

// Screens the network of a batch run whose base case computed (base_status
// 0, as ComputeBatch returns it) into the report and, with a CSV directory,
// outages.csv; when it did not, the report and standard error say why
// nothing is screened. Returns
// kExitComputed, kExitUsage (a name that is no branch) or kExitCannotWrite.
int RunBatchOutages(Network& net, const OutageOptions& o, const std::string& csv_dir,
                    int base_status, BatchReport& report);

}  // namespace sitcalc
