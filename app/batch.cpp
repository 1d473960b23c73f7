#include "app/batch.h"
#include "app/batch_compute.h"
#include "app/batch_diagnosis.h"
#include "app/batch_report.h"

#include "app/batch_outages.h"
#include "app/batch_matpower.h"
#include "app/batch_outputs.h"
#include "app/batch_profile.h"
#include "app/batch_targets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "calc/params.h"
#include "model/base_data.h"
#include "model/line_reader.h"
#include "model/message.h"
#include "model/network.h"
#include "model/temporary_files.h"
#include "model/type_table.h"
#include "model/variant_file.h"

namespace sitcalc {

namespace {

constexpr const char* kUsage =
    "usage: sitcalc --batch BASE [--types TABLE] [--report FILE|-] [--wide]\n"
    "               [--select U|P|Z|B|V] [--csv DIR] [--write-data FILE]\n"
    "               [--save-variant FILE] [--export-matpower CASE.m] [--dot FILE]\n";
constexpr const char* kUsageTail =
    "       sitcalc --import-matpower CASE.m --write-data NET.DAT [--types TABLE]\n"
    "       sitcalc --help | --version\n"
    "       sitcalc [NET.DAT]             (interactive program, NET.DAT read at start)\n";

constexpr const char* kHelp =
    "Reads the network BASE (a formatted base-data file or a variant file)\n"
    "with the type table TABLE (default: VNTYPY.TAB next to BASE, then in the\n"
    "working directory). Messages go to standard error, report lines to\n"
    "standard output.\n"
    "\n"
    "When the load flow fails (no convergence, a voltage out of band, an\n"
    "arithmetic failure) a diagnosis \"ROZBOR NEUSPESNEHO VYPOCTU\" follows on\n"
    "standard error and in the report: the worst nodes of the last iteration,\n"
    "the share of the load the network can carry with the limit that sets it\n"
    "and its weak point (or why no share holds), whether another start or\n"
    "iteration limit computes it, and the suspect data. With --csv DIR it is\n"
    "also written to DIR/diagnosis.csv. The network itself is left as it was\n"
    "read.\n"
    "\n"
    "Exit status: 0 computed; 3 records were left out (warnings); 1 the data\n"
    "had errors; 2 no convergence; 64 bad command line; 65 a case to import is\n"
    "malformed or does not fit; 66 an input file is missing or unreadable; 73 an\n"
    "output file cannot be written.\n"
    "\n"
    "--export-matpower CASE.m writes the computed network as a MATPOWER case,\n"
    "--dot FILE as a Graphviz graph (dot -Tsvg FILE > net.svg draws it).\n"
    "--import-matpower CASE.m converts a MATPOWER case into the base-data file\n"
    "given by --write-data.\n";

// Screen lines to standard error, report lines to the batch report.
class BatchSink : public MessageSink {
 public:
  explicit BatchSink(BatchReport& report) : report_(report) {}
  void ScreenLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  void ReportLine(std::string_view line) override { report_.Line(line); }
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }

 private:
  BatchReport& report_;
};

void PrintUsage(std::FILE* to) {
  std::fputs(kUsage, to);
  std::fputs(kSelectionUsage, to);
  std::fputs(kOutageUsage, to);
  std::fputs(kProfileUsage, to);
  std::fputs(kUsageTail, to);
}

bool IsFlag(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

// The messages on standard error are written in one piece at the end of
// the run (the program asks nothing on the way), unless the report goes to
// standard output and both reach one place (a terminal, one file): then
// each line goes out when written, so that they keep their order there.
void HoldStandardError(bool report_shares_it) {
  static char held[1 << 16];
  if (!report_shares_it) std::setvbuf(stderr, held, _IOFBF, sizeof held);
}

// A batch run is short and its heap small: it is taken in one step and
// not handed back to the system piece by piece on the way (each growth and
// each trim is a system call, and a trimmed page is faulted in again).
void HoldTheHeapForTheRun() {
#ifdef __GLIBC__
  mallopt(M_TOP_PAD, 512 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// The status of a run whose standard output must reach its file: status,
// or kExitCannotWrite when what was written there did not (a full disk, a
// closed descriptor).
int WithStandardOutputWritten(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fputs("sitcalc: standard output could not be written\n", stderr);
  return kExitCannotWrite;
}

// ---- the steps of a run -------------------------------------------------------------

// Why ReadableFile refused a path, for the message.
std::string WhyUnreadable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::strerror(errno);
  std::fclose(f);
  return "unreadable";
}

// Whether a branch of the formatted base-data file names a type: found by
// reading it once without a type table, quietly, into a scratch model.
bool NamesATypeOfTheTable(const std::string& base) {
  auto scratch = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = base;
  return ReadBaseData(*scratch, src).refers_to_types;
}

int ReadNetwork(Network& net, const BatchOptions& o, const std::string& types) {
  BaseDataSources src;
  src.base_path = o.base;
  src.type_path = types;
  src.show_summary = true;
  net.c.VERSE = 1;
  BaseDataOutcome r = ReadBaseData(net, src);
  if (r.error) return kExitDataErrors;
  if (r.worst_severity >= 2) return kExitWarnings;
  return kExitComputed;
}

}  // namespace

int CheckInputs(const BatchOptions& o, const std::string& types) {
  if (!ReadableFile(o.base)) {
    std::fprintf(stderr, "sitcalc: cannot read %s: %s\n", o.base.c_str(), WhyUnreadable(o.base).c_str());
    return kExitNoInput;
  }
  if (IsVariantFile(o.base)) return kExitComputed;  // carries its own type tables
  // A network none of whose branches names a type is read without a table
  // (the reader says so).
  if (types.empty() && !NamesATypeOfTheTable(o.base)) return kExitComputed;
  if (types.empty()) {
    std::fprintf(stderr, "sitcalc: NEEXISTUJE TYPOVA TABULKA VNTYPY.TAB (next to %s or here)\n",
                 o.base.c_str());
    return kExitNoInput;
  }
  if (!ReadableFile(types)) {
    std::fprintf(stderr, "sitcalc: cannot read %s: %s\n", types.c_str(), WhyUnreadable(types).c_str());
    return kExitNoInput;
  }
  return kExitComputed;
}

const char* NetworkArgument(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') return nullptr;
  return argv[1];
}

// The interactive program takes no arguments but the network to open, so
// any other argument is the batch command line (and a wrong one is reported
// there instead of starting the screen).
bool IsBatchCommandLine(int argc, char** argv) { return argc > 1 && NetworkArgument(argc, argv) == nullptr; }

bool ParseBatchArguments(int argc, char** argv, BatchOptions& o, std::string& error) {
  bool batch = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    o.options_given.emplace_back(a);
    auto value = [&](std::string& out) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (IsFlag(a, "--help")) {
      o.help = true;
    } else if (IsFlag(a, "--version")) {
      o.version = true;
    } else if (IsFlag(a, "--batch")) {
      if (batch) {
        error = "--batch given twice";
        return false;
      }
      if (!value(o.base)) return false;
      batch = true;
    } else if (IsFlag(a, "--types")) {
      if (!value(o.types)) return false;
    } else if (IsFlag(a, "--report")) {
      if (!value(o.report)) return false;
    } else if (IsFlag(a, "--wide")) {
      o.wide = true;
    } else if (IsFlag(a, "--select")) {
      if (!value(v)) return false;
      if (v.size() != 1 || std::strchr("UPZBV", v[0]) == nullptr) {
        error = "--select takes one of U, P, Z, B, V";
        return false;
      }
      o.select = v[0];
    } else if (IsFlag(a, "--csv")) {
      if (!value(o.csv_dir)) return false;
    } else if (IsFlag(a, "--write-data")) {
      if (!value(o.write_data)) return false;
    } else if (IsFlag(a, "--save-variant")) {
      if (!value(o.save_variant)) return false;
    } else if (const int r = ParseOutageOption(argc, argv, i, o.outages, error); r != 0) {
      if (r < 0) return false;
    } else if (IsFlag(a, "--export-matpower")) {
      if (!value(o.export_matpower)) return false;
    } else if (IsFlag(a, "--dot")) {
      if (!value(o.dot)) return false;
    } else if (IsFlag(a, "--import-matpower")) {
      if (!value(o.import_matpower)) return false;
    } else if (IsFlag(a, "--profile")) {
      if (!value(o.profile)) return false;
    } else if (const int r = ParseSelectionOption(argc, argv, i, o.selection, error); r != 0) {
      if (r < 0) return false;
    } else {
      error = std::string("unknown argument: ") + a;
      return false;
    }
  }
  if (!o.import_matpower.empty()) return ImportArgumentsFit(o, batch, error);
  if (!batch && !o.help && !o.version) {
    error = "--batch BASE is missing";
    return false;
  }
  if (!o.export_matpower.empty() && !ExportNameFits(o.export_matpower, error)) return false;
  return CheckOutageOptions(o.outages, !o.profile.empty(), error);
}

std::string FindTypeTable(const BatchOptions& o) {
  if (!o.types.empty()) return o.types;
  return TypeTableFor(o.base);
}

int RunBatch(int argc, char** argv) {
  HoldTheHeapForTheRun();
  RemoveTemporariesOnSignals();
  BatchOptions opts;
  std::string error;
  if (!ParseBatchArguments(argc, argv, opts, error)) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (opts.help) {
    PrintUsage(stdout);
    std::fputs("\n", stdout);
    std::fputs(kHelp, stdout);
    std::fputs("\n", stdout);
    std::fputs(kSelectionHelp, stdout);
    std::fputs("\n", stdout);
    std::fputs(kOutageHelp, stdout);
    std::fputs("\n", stdout);
    std::fputs(kProfileHelp, stdout);
    return WithStandardOutputWritten(kExitComputed);
  }
  if (opts.version) {
    std::puts("sitcalc V2.40");
    return WithStandardOutputWritten(kExitComputed);
  }
  const RunOutputs outputs(opts);
  if (!opts.import_matpower.empty()) {
    if (int rc = CheckImportTargets(opts, outputs, TypeTableForImport(opts)); rc != kExitComputed)
      return rc;
    return RunMatpowerImport(opts);
  }
  const std::string types = FindTypeTable(opts);
  if (int rc = CheckInputs(opts, types); rc != kExitComputed) return rc;
  if (int rc = CheckOutputTargets(opts, outputs, types); rc != kExitComputed) return rc;
  LoadProfile profile;
  if (!opts.profile.empty())
    if (int rc = LoadBatchProfile(opts.profile, profile); rc != kExitComputed) return rc;

  auto net = std::make_unique<Network>();
  SetComputationDefaults(*net);  // as the program starts; a 'P' record overrides them
  BatchReport report(*net);
  if (!report.Open(opts, outputs)) return kExitCannotWrite;
  HoldStandardError(report.SharesStandardError());
  BatchSink sink(report);
  net->sink = &sink;
  int rc = ReadNetwork(*net, opts, types);
  // A network whose data had errors is never written, whatever else fails.
  bool data_errors = rc == kExitDataErrors;
  // What the options name in the network is checked before any output is touched.
  auto outages = std::make_unique<OutageList>();
  if (!data_errors) {
    if (!opts.profile.empty())
      if (int bad = CheckBatchProfile(opts.profile, profile, *net); bad != kExitComputed) return bad;
    if (opts.outages.given)
      if (int bad = ResolveBatchOutages(*net, opts.outages, *outages); bad != kExitComputed)
        return bad;
  }
  report.KeepDevice();
  // The data's NRS decides whether the report's pages break.
  report.channel().SetPageControl();
  if (!data_errors) {
    auto work = std::make_unique<LoadFlowWork>();
    const ComputeResult result = ComputeBatch(*net, *work);
    // The data or the structure stopped it: nothing of the load flow is
    // written. A load flow that ran and failed is diagnosed, and its
    // results are written with the result fields empty.
    const bool load_flow_ran = !result.stopped_before_load_flow();
    if (!load_flow_ran) rc = kExitDataErrors, data_errors = true;
    if (load_flow_ran && !result.computed()) {
      rc = kExitNotConverged;
      if (!DiagnoseBatchFailure(*net, *work, result, outputs[RunOutput::kDiagnosisCsv]))
        rc = kExitCannotWrite;
    }
    if (const std::string& nodes = outputs[RunOutput::kNodesCsv];
        !nodes.empty() && load_flow_ran && !WriteNodesCsv(*net, nodes, result.computed()))
      rc = kExitCannotWrite;
    ApplyBatchSelection(*net, opts.selection);
    report.Printouts(opts);
    if (load_flow_ran) {
      const int written = report.Results(opts, outputs, result.computed());
      if (written != kExitComputed) rc = written;
    }
    // The steps are screened for the whole list: --part shares their blocks.
    const auto step_outages = std::make_unique<OutageList>(*outages);
    if (opts.outages.given) {
      const int screened = RunBatchOutages(*net, opts.outages, *outages,
                                           outputs[RunOutput::kOutagesCsv], result, report);
      if (screened != kExitComputed) rc = screened;
    }
    if (const int other = WriteOtherToolFiles(*net, outputs, result.computed());
        other != kExitComputed)
      rc = other;
    if (!opts.profile.empty()) {
      const int profiled = RunBatchProfile(*net, profile, opts.outages, *step_outages, outputs,
                                            result, report);
      if (profiled != kExitComputed) rc = profiled;
    }
  }
  // The files are written from the network as the run leaves it (after the
  // computation, so that a variant file holds the checked network with its
  // matrix and order).
  if (!data_errors) {
    int out = WriteBatchOutputs(*net, outputs);
    if (out != kExitComputed) rc = out;
  }
  if (const int closed = report.Close(); closed != kExitComputed) rc = closed;
  return WithStandardOutputWritten(rc);
}

}  // namespace sitcalc
