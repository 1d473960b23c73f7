#include "calc/outcome.h"

namespace sitcalc {

std::string_view OutcomeWord(ComputeOutcome outcome) {
  switch (outcome) {
    case ComputeOutcome::Computed: return "ok";
    case ComputeOutcome::DataError: return "data_error";
    case ComputeOutcome::NotConverged: return "not_converged";
    case ComputeOutcome::OutOfBand: return "out_of_band";
    case ComputeOutcome::ArithmeticFailure: return "arithmetic_failure";
    case ComputeOutcome::StoppedByUser: return "stopped_by_user";
  }
  return "data_error";
}

std::string_view StageWord(ComputeStage stage) {
  switch (stage) {
    case ComputeStage::Check: return "check";
    case ComputeStage::Matrix: return "matrix";
    case ComputeStage::Ordering: return "ordering";
    case ComputeStage::LoadFlow: return "load_flow";
  }
  return "check";
}

}  // namespace sitcalc
