#include "app/batch_diagnosis.h"

#include <memory>

#include "app/batch_compute.h"
#include "model/message.h"
#include "report/diagnosis.h"

namespace sitcalc {

bool DiagnoseBatchFailure(Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                          const std::string& csv) {
  if (!DiagnosableFailure(result)) return true;
  auto scratch = std::make_unique<DiagnosisScratch>();
  DiagnosisResult found;
  DiagnoseComputation(net, failed, result, *scratch, found);
  ShowDiagnosis(net, found, kToScreen | kToReport);
  if (csv.empty()) return true;
  return WriteCsvFile(csv, DiagnosisCsv(net, found));
}

}  // namespace sitcalc
