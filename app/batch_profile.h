#pragma once
// --profile STEPS.csv of a batch run: the load profile through the network
// after the base case (see model/profile_file.h for the file, report/
// profile_csv.h for the CSV files it adds to --csv DIR).

#include <string>

#include "app/batch_outage_options.h"
#include "app/batch_report.h"
#include "app/batch_targets.h"
#include "calc/compute.h"
#include "calc/profile.h"
#include "model/network.h"

namespace sitcalc {

// A steps file that cannot be used: its line and column named.
inline constexpr int kExitBadProfile = 65;

extern const char* const kProfileUsage;
extern const char* const kProfileHelp;

// Reads the steps file before anything else of the run: kExitComputed, or
// kExitNoInput (unreadable) or kExitBadProfile with the reason on standard
// error.
int LoadBatchProfile(const std::string& path, LoadProfile& profile);

// After the network is read, before it is computed: a factor for an area
// the network does not have is a fault of the steps file.
int CheckBatchProfile(const std::string& path, const LoadProfile& profile, const Network& net);

// The progress bar's line for a terminal of the given width: steps done,
// steps per second and time left, with the bar (at most 30 columns)
// narrowed to what the width leaves and dropped when too little is left;
// never as wide as the terminal, so that it cannot wrap.
std::string ProgressLine(std::size_t done, std::size_t total, double seconds, int columns);

// The width of the terminal on fd: its window size, else $COLUMNS, else 80.
int TerminalColumns(int fd);

// Runs the profile on the network of a batch run (base: how its
// computation ended; nothing is computed when the data or the structure
// stopped it before the load flow), on the threads --jobs gives, only the
// share of --part, and writes the report section and the CSV files the
// run's outputs hold. A progress
// bar goes to standard error when it is a terminal. Returns kExitComputed
// when every step computed, kExitNotConverged when any did not,
// kExitCannotWrite when a CSV file could not be written. With --outages
// and --csv, every step that computed is screened for the outages of
// outages (as ResolveBatchOutages left it; all of them, whatever the
// part) into profile_outages.csv, its worst outage into profile.csv
// (report/profile_outages_csv.h).
int RunBatchProfile(const Network& net, const LoadProfile& profile, const OutageOptions& o,
                    OutageList& outages, const RunOutputs& out, const ComputeResult& base,
                    BatchReport& report);

}  // namespace sitcalc
