#pragma once
// The report and branches.csv of a batch run. The report goes through the
// same channel as in the program, so a batch report file is what the
// program writes to a report file: message lines of kind 2, the results
// tables and the balances.

#include <memory>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "app/batch_targets.h"
#include "model/network.h"
#include "report/channel.h"
#include "report/results.h"

namespace sitcalc {

class BatchReport {
 public:
  explicit BatchReport(Network& net);
  ~BatchReport();

  // Opens the report file of the run's outputs: "-" standard output, else
  // the file (replaced only when the report is complete). A file that cannot be opened is reported on
  // standard error and the report goes to standard output instead; the
  // run then ends with status 73. false (with the reason on standard
  // error) when standard output cannot be written either: the report has
  // no device.
  bool Open(const BatchOptions& o, const RunOutputs& out);
  // True when the report goes to standard output and standard error reaches
  // the same place (its lines then go out one by one, in order with the
  // messages; otherwise the report is written whole at its end).
  bool SharesStandardError() const { return shares_stderr_; }
  // A message line for the report (already in its printed form).
  void Line(std::string_view line);
  // A variant file carries the report device of the program that saved it
  // (the screen, after "DB"); the run keeps the device it opened.
  void KeepDevice();
  // The input-data and type-table printouts that o.selection asks for.
  void Printouts(const BatchOptions& o);
  // The results report of o.select (or the note that nothing was computed)
  // and branches.csv when the run's outputs hold it. Returns 0 or
  // kExitCannotWrite.
  int Results(const BatchOptions& o, const RunOutputs& out, bool computed);
  // Completes the report file. Returns 0 or kExitCannotWrite.
  int Close();

  ReportChannel& channel() { return channel_; }
  const FlowTable& flows() const { return work_->flows; }

 private:
  Network& net_;
  ReportChannel channel_;
  std::unique_ptr<ResultsWork> work_;
  bool failed_ = false;
  bool shares_stderr_ = false;
  int16_t unit_ = 0;       // the device Open chose
  FixedText<60> name_;
};

// Writes branches.csv as path (its folder created when missing); flows
// of branches not computed are empty. False with the reason in error.
bool WriteBranchesCsv(const FlowTable& flows, const std::string& path, std::string& error);

}  // namespace sitcalc
