#pragma once
// Outage screening in a batch run:
//
//   --outages all|NAME[,NAME...]   every branch in service, or the branches
//                                  named, each taken out alone (N-1)
//   --band LO:HI                   the voltage band of the screening in
//                                  percent of nominal (default 90:110)
//   --jobs N                       threads (default: the cores the run may
//                                  use); the same results for every N
//   --part K/N                     only the K-th of N shares of the list
//                                  (calc/parallel_cases.h ShareOf)
//
// --jobs and --part hold for the steps of --profile as well
// (app/batch_profile.h).
//
// The section "KONTROLA VYPADKU PRVKU (N-1)" follows the results in the
// report; with --csv DIR also outages.csv. The base case's outputs and the
// exit status stay as without the screening.

#include <string>

#include "app/batch_outage_options.h"
#include "app/batch_report.h"
#include "calc/compute.h"
#include "calc/outages.h"
#include "model/network.h"

namespace sitcalc {

// Parses --outages, --band, --jobs or --part at argv[i] (moving i over its
// value). Returns 1 when it was one of them, 0 for another option, -1 on a bad value with
// the reason in error.
int ParseOutageOption(int argc, char** argv, int& i, OutageOptions& o, std::string& error);

// False (with the reason) when the options do not go together (profile:
// whether --profile is given).
bool CheckOutageOptions(const OutageOptions& o, bool profile, std::string& error);

extern const char* const kOutageUsage;
extern const char* const kOutageHelp;

// The branches --outages names, looked up in the network just read (before
// anything is computed or written): kExitComputed, or kExitUsage with the
// name that is no line or transformer on standard error. A branch named
// twice is screened once. "all" is listed when the screening starts: the
// branches in service after the check.
int ResolveBatchOutages(const Network& net, const OutageOptions& o, OutageList& list);

// The outages a screening of net takes: for "all" the branches in service
// now, else list as ResolveBatchOutages left it.
void ListBatchOutages(const Network& net, const OutageOptions& o, OutageList& list);

// Screens the outages of list (as ResolveBatchOutages left it) on the
// network of a batch run whose base case computed (base: how its
// computation ended) into the report and, with csv, outages.csv
// there; when it did not, the report and standard error say why nothing is
// screened. Returns kExitComputed or kExitCannotWrite.
int RunBatchOutages(Network& net, const OutageOptions& o, OutageList& list,
                    const std::string& csv, const ComputeResult& base, BatchReport& report);

}  // namespace sitcalc
