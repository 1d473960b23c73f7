#include "app/batch_matpower.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "model/atomic_file.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/line_reader.h"
#include "model/matpower_case.h"
#include "model/matpower_import.h"
#include "model/message.h"
#include "report/dot_graph.h"
#include "report/matpower_export.h"

namespace sitcalc {

namespace {

// The messages of the reading-back to standard error; the lines it only
// shows (the input summary, the records read) are left out.
class ReadBackSink : public MessageSink {
 public:
  void ScreenLine(std::string_view line) override {
    if (line.find("CHYBA:") == std::string_view::npos) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
};

int ReadBack(const BatchOptions& o) {
  const std::string types = TypeTableForImport(o);
  if (types.empty()) return kExitComputed;
  auto net = std::make_unique<Network>();
  ReadBackSink sink;
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = o.write_data;
  src.type_path = types;
  const BaseDataOutcome r = ReadBaseData(*net, src);
  if (!r.error) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s does not read back with %s\n", o.write_data.c_str(),
               types.c_str());
  return kExitDataErrors;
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
  std::string text;
  if (!ReadableFile(file) || !ReadWholeFile(file, text)) {
    std::fprintf(stderr, "sitcalc: cannot read %s\n", file.c_str());
    return kExitNoInput;
  }
  if (!o.types.empty() && !ReadableFile(o.types)) {
    std::fprintf(stderr, "sitcalc: cannot read %s\n", o.types.c_str());
    return kExitNoInput;
  }
  MatpowerCase mpc;
  std::string why;
  if (!ParseMatpowerCase(text, mpc, why)) {
    std::fprintf(stderr, "sitcalc: %s:%s\n", file.c_str(), why.c_str());
    return kExitBadInput;
  }
  auto net = std::make_unique<Network>();
  if (!ConvertMatpowerCase(mpc, *net, why)) {
    std::fprintf(stderr, "sitcalc: %s: %s\n", file.c_str(), why.c_str());
    return kExitBadInput;
  }
  net->c.output_file.set(o.write_data);
  if (!WriteDataFile(*net, o.write_data, &why)) {
    std::fprintf(stderr, "sitcalc: %s\n", why.c_str());
    return kExitCannotWrite;
  }
  return ReadBack(o);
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
