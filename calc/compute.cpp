#include "calc/compute.h"

#include "calc/admittance.h"
#include "model/branch_record.h"

namespace sitcalc {

namespace {

// The check, the matrix and the ordering report their failures through the
// error flag: it is read here, once, for them. A check the matrix follows
// collects the branches in service for it (count -1 when it did not).
ComputeOutcome Checked(Network& net, ComputeObserver& observer, BranchesInService* in_service,
                       CheckWork& work) {
  CheckConnectivity(net, observer.ShowsCheck() ? 1 : 0, observer.CheckQuestions(), in_service,
                    &work);
  return net.c.error ? ComputeOutcome::DataError : ComputeOutcome::Computed;
}

ComputeOutcome Built(Network& net, LoadFlowWork& work, int collected) {
  const bool built = collected >= 0 ? AssembleCollectedBranches(net, work.branches, collected)
                                    : BuildAdmittanceMatrix(net, work.branches);
  return built && !net.c.error ? ComputeOutcome::Computed : ComputeOutcome::DataError;
}

// A structure ordered without its load flow gets its load-flow store and
// elimination program at once (the load flow prepares them itself), so
// that a later load flow of it allocates nothing.
ComputeOutcome Ordered(Network& net, LoadFlowWork& work, bool load_flow_follows) {
  if (!OrderElimination(net, work.ordering) || net.c.error) return ComputeOutcome::DataError;
  if (!load_flow_follows) PrepareLoadFlow(net, work);
  return ComputeOutcome::Computed;
}

}  // namespace

ComputeOutcome ComputeNetwork(Network& net, LoadFlowWork& work, unsigned stages,
                              ComputeObserver* observer) {
  ComputeObserver silent;
  ComputeObserver& watch = observer != nullptr ? *observer : silent;
  if (net.c.error) return ComputeOutcome::DataError;
  ComputeOutcome outcome = ComputeOutcome::Computed;
  // The branches the check leaves in service go straight to the matrix;
  // once they are collected over the kept ones, those describe no matrix.
  BranchesInService in_service{work.branches.branch};
  const bool collect = (stages & kCheckStage) && (stages & kMatrixStage);
  if (stages & kCheckStage) outcome = Checked(net, watch, collect ? &in_service : nullptr, work.check);
  if (in_service.count >= 0) work.branches.count = -1;
  if (outcome == ComputeOutcome::Computed && (stages & kMatrixStage))
    outcome = Built(net, work, in_service.count);
  if (outcome == ComputeOutcome::Computed && (stages & kOrderStage))
    outcome = Ordered(net, work, (stages & kLoadFlowStage) != 0);
  if (outcome == ComputeOutcome::Computed && (stages & kLoadFlowStage))
    outcome = RunLoadFlow(net, work, watch.Protocol(), watch.PageControl());
  return outcome;
}

}  // namespace sitcalc
