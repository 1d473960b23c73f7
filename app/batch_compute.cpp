#include "app/batch_compute.h"

#include <cstdio>
#include <filesystem>

#include "report/nodes_csv.h"
#include "model/atomic_file.h"
#include "model/message.h"

namespace sitcalc {

namespace {

void ErrLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

void BatchLoadFlowConsole::Begin(std::string_view title) { ErrLine(title); }

void BatchLoadFlowConsole::ProtocolLine(std::string_view line, bool) { ErrLine(line); }

bool BatchLoadFlowConsole::ContinueIterating() {
  ErrLine(" pokracovat v iteracich Ano/Ne N");
  return false;
}

void BatchLoadFlowConsole::IntermediateLine(std::string_view line) {
  if (net_.sink != nullptr) {
    char buf[160];
    // At most 159 characters fit behind the leading blank, so a longer line is cut.
    const std::size_t n = line.size() < sizeof buf - 1 ? line.size() : sizeof buf - 1;
    buf[0] = ' ';
    for (std::size_t i = 0; i < n; ++i) buf[i + 1] = line[i];
    net_.sink->ReportLine(std::string_view(buf, n + 1));
  }
}

ComputeResult ComputeBatch(Network& net, LoadFlowWork& work) {
  BatchObserver observer(net);
  return ComputeNetwork(net, work, kAllStages, &observer);
}

bool WriteCsvFile(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string error;
  if (!WriteFileAtomically(path, bytes, error, Durability::kRegenerable)) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool WriteNodesCsv(const Network& net, const std::string& path, bool computed) {
  return WriteCsvFile(path, NodesCsv(net, computed));
}

}  // namespace sitcalc
