#include "app/batch_diagnosis.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "model/atomic_file.h"
#include "model/message.h"
#include "report/diagnosis.h"

namespace sitcalc {

bool DiagnoseBatchFailure(Network& net, const LoadFlowWork& failed, ComputeOutcome outcome,
                          const std::string& csv_dir) {
  if (!DiagnosableFailure(outcome)) return true;
  auto scratch = std::make_unique<DiagnosisScratch>();
  DiagnosisResult result;
  DiagnoseComputation(net, failed, outcome, *scratch, result);
  ShowDiagnosis(net, result, kToScreen | kToReport);
  if (csv_dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(csv_dir, ec);
  const std::string path = (std::filesystem::path(csv_dir) / "diagnosis.csv").string();
  std::string error;
  if (!WriteFileAtomically(path, DiagnosisCsv(net, result), error, Durability::kRegenerable)) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace sitcalc
