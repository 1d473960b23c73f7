#include "app/batch_diagnosis.h"

#include <memory>

#include "app/batch_compute.h"
#include "model/message.h"
#include "report/diagnosis.h"

namespace sitcalc {

bool DiagnoseBatchFailure(Network& net, const LoadFlowWork& failed, ComputeOutcome outcome,
                          const std::string& csv) {
  if (!DiagnosableFailure(outcome)) return true;
  auto scratch = std::make_unique<DiagnosisScratch>();
  DiagnosisResult result;
  DiagnoseComputation(net, failed, outcome, *scratch, result);
  ShowDiagnosis(net, result, kToScreen | kToReport);
  if (csv.empty()) return true;
  return WriteCsvFile(csv, DiagnosisCsv(net, result));
}

}  // namespace sitcalc
