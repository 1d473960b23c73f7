#include "app/batch_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "model/atomic_file.h"
#include "report/branches_csv.h"
#include "report/channel_target.h"
#include "report/end_blocks.h"
#include "report/input_printout.h"

namespace sitcalc {

namespace {
constexpr const char* kStandardOutput = "/dev/stdout";

// True when descriptors a and b write into one file, pipe or terminal.
bool SameDestination(int a, int b) {
  struct stat x {}, y {};
  return fstat(a, &x) == 0 && fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
}  // namespace

// Every member of the results work has its own initial value: zeroing the
// whole block before them (as value-initialisation does) would add nothing.
BatchReport::BatchReport(Network& net)
    : net_(net), channel_(net, nullptr), work_(std::make_unique_for_overwrite<ResultsWork>()) {
  channel_.Init();
}

BatchReport::~BatchReport() { channel_.Close(); }

bool BatchReport::Open(const BatchOptions& o, const RunOutputs& out) {
  const std::string& file = out[RunOutput::kReport];
  std::string error;
  channel_.set_wide(o.wide);
  if (file != "-") {
    if (channel_.UseFile(file, FileMode::kReplace, error)) return true;
    // The report file name is kept in a field of 60 characters.
    if (file.size() > 60) error += " (" + file + ": more than 60 characters)";
    std::fprintf(stderr, "sitcalc: %s; the report goes to standard output\n", error.c_str());
    failed_ = true;
  }
  // Standard output is written through the descriptor the run was given
  // (a file, a pipe or a socket), so a redirected file is never truncated
  // behind the shell's back.
  if (!channel_.UseDescriptor(STDOUT_FILENO, kStandardOutput, error)) {
    std::fprintf(stderr, "sitcalc: standard output: %s\n", error.c_str());
    return false;
  }
  shares_stderr_ = SameDestination(STDOUT_FILENO, STDERR_FILENO);
  if (!shares_stderr_) channel_.HoldLines();
  channel_.set_wide(o.wide);
  channel_.print_switched_off() = o.selection.print_switched_off;
  unit_ = net_.c.output_unit;
  name_ = net_.c.report_file;
  return true;
}

void BatchReport::KeepDevice() {
  if (net_.c.output_unit == unit_ && net_.c.report_file == name_) return;
  net_.c.output_unit = unit_;
  net_.c.report_file = name_;
  channel_.SetPageControl();
}

void BatchReport::Printouts(const BatchOptions& o) {
  ChannelTarget target(channel_, nullptr);
  if (o.selection.print_input) InputPrintout(net_, target);
  if (o.selection.print_types) TypeTablePrintout(net_, target, 0);
}

void BatchReport::Line(std::string_view line) {
  // The summary of a variant just loaded follows the load at once.
  KeepDevice();
  channel_.WriteLine(static_cast<int>(line.size()), line);
}

int BatchReport::Results(const BatchOptions& o, const RunOutputs& out, bool computed) {
  ChannelTarget target(channel_, nullptr);
  if (computed) {
    ResultsReport(net_, o.select, target, *work_, kNotPrintedText);
  } else {
    // Says so in the report and on standard error.
    net_.c.results_valid = 0;
    ResultsReport(net_, o.select, target, *work_, kNotPrintedText);
    ComputeAllFlows(net_, work_->flows);
    for (BranchResult& r : work_->flows.line) r = BranchResult{};
    for (BranchResult& r : work_->flows.trafo2) r = BranchResult{};
    for (BranchResult& r : work_->flows.trafo3) r = BranchResult{};
  }
  const std::string& csv = out[RunOutput::kBranchesCsv];
  if (csv.empty()) return 0;
  std::string error;
  if (WriteBranchesCsv(work_->flows, csv, error)) return 0;
  std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
  return kExitCannotWrite;
}

int BatchReport::Close() {
  // A batch run ends its report as the program does at "VK".
  if (!channel_.is_screen()) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    WriteEndOfVariant(net_, channel_, now);
    WriteEndOfProgram(channel_);
  }
  channel_.EndOfReport();
  channel_.Close();
  const bool bad = channel_.write_failed();
  if (bad) std::fprintf(stderr, "sitcalc: the report could not be written completely\n");
  return failed_ || bad ? kExitCannotWrite : 0;
}

bool WriteBranchesCsv(const FlowTable& flows, const std::string& path, std::string& error) {
  if (!CreateParentFolders(path, error)) return false;
  return WriteFileAtomically(path, BranchesCsv(flows), error, Durability::kRegenerable);
}

}  // namespace sitcalc
