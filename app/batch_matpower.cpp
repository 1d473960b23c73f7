#include "app/batch_matpower.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/batch_compute.h"
#include "calc/compute.h"
#include "model/atomic_file.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/line_reader.h"
#include "model/matpower_case.h"
#include "model/matpower_import.h"
#include "model/message.h"
#include "model/type_table.h"
#include "report/dot_graph.h"
#include "report/matpower_export.h"

namespace sitcalc {

namespace {

// The messages of the reading-back to standard error; the lines it only
// shows (the input summary, the records read) are left out.
class ReadBackSink : public MessageSink {
 public:
  void ScreenLine(std::string_view line) override {
    // The marker in the text is all that tells an error from other lines, so an error worded
    // without it would be dropped here.
    if (line.find("CHYBA:") == std::string_view::npos) return;
    // Written by length because a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
};

// The data file's text of the converted network read back with the reader
// and checked as a batch run checks a network before it computes it
// (connectivity, element parameters, matrix, ordering), the messages on
// standard error; the text is read from memory under the name of the file
// it is to be written to. kExitBadInput when the run would stop there or
// leave a record out. The network refers to no type, so no type table
// takes part.
int CheckConvertedData(const std::string& case_file, const std::string& data_file,
                       const std::string& text) {
  auto net = std::make_unique<Network>();
  ReadBackSink sink;
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = data_file;
  src.base_text = text;
  src.without_types = true;
  const BaseDataOutcome read = ReadBaseData(*net, src);
  auto work = std::make_unique<LoadFlowWork>();
  BatchObserver observer(*net);
  if (!read.error && read.worst_severity < 2 &&
      ComputeNetwork(*net, *work, kCheckStage | kMatrixStage | kOrderStage, &observer).computed())
    return kExitComputed;
  std::fprintf(stderr,
               "sitcalc: %s: the converted case would not compute (branch k of the case is line "
               "Lk or transformer Tk)\n",
               case_file.c_str());
  return kExitBadInput;
}

// The type table the written file will be computed with, read on its own
// (its messages on standard error); true when there is none or it has no
// errors.
bool TypeTableUsable(const std::string& types) {
  if (types.empty()) return true;
  auto net = std::make_unique<Network>();
  ReadBackSink sink;
  net->sink = &sink;
  ReadLog log(*net);
  ReadTypeTable(*net, log, types);
  return net->c.error == 0;
}

// The case of --import-matpower read and converted into net.
int ConvertCase(const BatchOptions& o, Network& net) {
  const std::string& file = o.import_matpower;
  const std::string unreadable =
      !ReadableFile(file) ? file : !o.types.empty() && !ReadableFile(o.types) ? o.types : "";
  if (!unreadable.empty()) {
    std::fprintf(stderr, "sitcalc: cannot read %s\n", unreadable.c_str());
    return kExitNoInput;
  }
  MatpowerCase mpc;
  std::string why;
  switch (ReadMatpowerCaseFile(file, mpc, why)) {
    case MatpowerRead::kOk: break;
    case MatpowerRead::kCannotRead:
      std::fprintf(stderr, "sitcalc: cannot read %s\n", file.c_str());
      return kExitNoInput;
    case MatpowerRead::kSyntax:
      std::fprintf(stderr, "sitcalc: %s:%s\n", file.c_str(), why.c_str());
      return kExitBadInput;
  }
  if (!ConvertMatpowerCase(mpc, net, why)) {
    std::fprintf(stderr, "sitcalc: %s: %s\n", file.c_str(), why.c_str());
    return kExitBadInput;
  }
  return kExitComputed;
}

int WriteText(const char* option, const std::string& path, const std::string& text) {
  std::string error;
  if (WriteFileAtomically(path, text, error)) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s: %s\n", option, error.c_str());
  return kExitCannotWrite;
}

// The options a conversion takes; --help and --version go with anything.
bool TakenByImport(const std::string& option) {
  for (const char* taken : {"--import-matpower", "--write-data", "--types", "--help", "--version"})
    if (option == taken) return true;
  return false;
}

}  // namespace

std::string TypeTableForImport(const BatchOptions& o) {
  // The table is looked for beside the base file, so a copy of the options names the written file
  // as base.
  BatchOptions next_to = o;
  next_to.base = o.write_data;
  return FindTypeTable(next_to);
}

bool ImportArgumentsFit(const BatchOptions& o, bool batch, std::string& error) {
  if (batch) {
    error = "--import-matpower and --batch exclude each other";
    return false;
  }
  if (o.write_data.empty()) {
    error = "--import-matpower needs --write-data NET.DAT";
    return false;
  }
  for (const std::string& option : o.options_given) {
    if (TakenByImport(option)) continue;
    error = "--import-matpower takes only --write-data and --types, not " + option;
    return false;
  }
  return true;
}

bool ExportNameFits(const std::string& path, std::string& error) {
  const std::string name = std::filesystem::path(path).stem().string();
  if (IsMatlabFunctionName(name)) return true;
  error = "--export-matpower " + path + ": \"" + name +
          "\" cannot be a MATLAB function name (a letter, then letters, digits or _, and no "
          "keyword), by which MATPOWER calls the case";
  return false;
}

int RunMatpowerImport(const BatchOptions& o) {
  const std::string& file = o.import_matpower;
  auto net = std::make_unique<Network>();
  if (const int rc = ConvertCase(o, *net); rc != kExitComputed) return rc;
  net->c.output_file.set(o.write_data);
  std::string data, why;
  if (!FormatBaseDataChecked(*net, data, why)) {
    std::fprintf(stderr, "sitcalc: %s: the data file cannot hold the converted case (%s)\n",
                 file.c_str(), why.c_str());
    std::fprintf(stderr, "sitcalc: %s not written\n", o.write_data.c_str());
    return kExitBadInput;
  }
  const std::string types = TypeTableForImport(o);
  const bool types_usable = TypeTableUsable(types);
  if (const int rc = CheckConvertedData(file, o.write_data, data); rc != kExitComputed) {
    std::fprintf(stderr, "sitcalc: %s not written\n", o.write_data.c_str());
    return rc;
  }
  if (!WriteDataFile(*net, o.write_data, &why)) {
    std::fprintf(stderr, "sitcalc: %s\n", why.c_str());
    return kExitCannotWrite;
  }
  if (types_usable) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s does not read back with %s\n", o.write_data.c_str(),
               types.c_str());
  return kExitDataErrors;
}

int WriteOtherToolFiles(Network& net, const RunOutputs& out, bool computed) {
  const std::string& export_matpower = out[RunOutput::kExportMatpower];
  const std::string& dot = out[RunOutput::kDot];
  if (export_matpower.empty() && dot.empty()) return kExitComputed;
  if (!computed) {
    std::fprintf(stderr, "sitcalc: no computed network: --export-matpower and --dot not written\n");
    return kExitComputed;
  }
  int rc = kExitComputed;
  if (!export_matpower.empty() &&
      WriteText("--export-matpower", export_matpower,
                MatpowerCaseText(net, std::filesystem::path(export_matpower).stem().string())) != kExitComputed)
    rc = kExitCannotWrite;
  if (!dot.empty() && WriteText("--dot", dot, DotGraphText(net)) != kExitComputed)
    rc = kExitCannotWrite;
  return rc;
}

}  // namespace sitcalc
