#pragma once
// The batch command line: reads a network without touching the terminal,
// messages of the screen to standard error, report lines to standard output.
//
//   sitcalc --batch BASE [--types TABLE] [--report FILE|-] [--wide]
//           [--select U|P|Z|B|V] [--csv DIR] [--write-data FILE]
//           [--save-variant FILE] [selection and printout options, see
//           app/batch_selection.h] [--outages all|NAME,... [--band LO:HI],
//           see app/batch_outages.h] [--export-matpower CASE.m] [--dot FILE]
//           [--profile STEPS.csv, see app/batch_profile.h]
//   sitcalc --import-matpower CASE.m --write-data NET.DAT [--types TABLE]
//   sitcalc --help | --version

#include <string>
#include <vector>

#include "app/batch_outage_options.h"
#include "app/batch_selection.h"

namespace sitcalc {

// Exit status of a batch run.
inline constexpr int kExitComputed = 0;
inline constexpr int kExitDataErrors = 1;     // severity 3: nothing computed
inline constexpr int kExitNotConverged = 2;
inline constexpr int kExitWarnings = 3;       // severity 2: records left out
inline constexpr int kExitUsage = 64;
inline constexpr int kExitBadInput = 65;      // a case to import is malformed or too large
inline constexpr int kExitNoInput = 66;
inline constexpr int kExitCannotWrite = 73;

struct BatchOptions {
  bool help = false;
  bool version = false;
  std::string base;          // base-data or variant file
  std::string types;         // type table; empty: looked up next to base, then here
  std::string report = "-";  // report file, "-" standard output
  bool wide = false;
  char select = 'U';         // results report selector
  std::string csv_dir;
  std::string write_data;
  std::string save_variant;
  BatchSelection selection;  // what the report prints
  OutageOptions outages;     // outage screening (N-1)
  std::string export_matpower;  // MATPOWER case of the computed network
  std::string dot;              // Graphviz picture of the computed network
  std::string import_matpower;  // MATPOWER case to convert into write_data
  std::string profile;       // steps of a load profile
  std::vector<std::string> options_given;  // every option of the command line, in order
};

// The network the interactive program is to open: the one argument when it
// is all there is and is not an option ("sitcalc NET.DAT"), else nullptr.
const char* NetworkArgument(int argc, char** argv);

// True when the command line is not the interactive program (which takes no
// arguments, or the one network to open): batch use, help, the version or a
// mistake to report.
bool IsBatchCommandLine(int argc, char** argv);

// The checks of a run's inputs before anything is read: the base file
// readable, and unless it is a variant file a readable type table (types;
// empty when none was found). Says what is wrong on standard error and
// returns the exit status, kExitComputed when all is well.
int CheckInputs(const BatchOptions& opts, const std::string& types);

// Fills `opts` from the arguments; on a bad command line returns false with
// the reason in `error`.
bool ParseBatchArguments(int argc, char** argv, BatchOptions& opts, std::string& error);

// The type table to use: the one given, else VNTYPY.TAB (any letter case)
// next to the base file, else in the working directory; empty when none.
std::string FindTypeTable(const BatchOptions& opts);

// Runs the batch program; returns the exit status.
int RunBatch(int argc, char** argv);

}  // namespace sitcalc
