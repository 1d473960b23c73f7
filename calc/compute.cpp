#include "calc/compute.h"

#include "calc/admittance.h"

namespace sitcalc {

namespace {

// The check, the matrix and the ordering report their failures through the
// error flag: it is read here, once, for them.
ComputeOutcome Checked(Network& net, ComputeObserver& observer) {
  CheckConnectivity(net, observer.ShowsCheck() ? 1 : 0, observer.CheckQuestions());
  return net.c.error ? ComputeOutcome::DataError : ComputeOutcome::Computed;
}

ComputeOutcome Built(Network& net, LoadFlowWork& work) {
  return BuildAdmittanceMatrix(net, work.branches) && !net.c.error ? ComputeOutcome::Computed
                                                    : ComputeOutcome::DataError;
}

ComputeOutcome Ordered(Network& net, LoadFlowWork& work) {
  return OrderElimination(net, work.ordering) && !net.c.error ? ComputeOutcome::Computed
                                               : ComputeOutcome::DataError;
}

}  // namespace

ComputeOutcome ComputeNetwork(Network& net, LoadFlowWork& work, unsigned stages,
                              ComputeObserver* observer) {
  ComputeObserver silent;
  ComputeObserver& watch = observer != nullptr ? *observer : silent;
  if (net.c.error) return ComputeOutcome::DataError;
  ComputeOutcome outcome = ComputeOutcome::Computed;
  if (stages & kCheckStage) outcome = Checked(net, watch);
  if (outcome == ComputeOutcome::Computed && (stages & kMatrixStage)) outcome = Built(net, work);
  if (outcome == ComputeOutcome::Computed && (stages & kOrderStage)) outcome = Ordered(net, work);
  if (outcome == ComputeOutcome::Computed && (stages & kLoadFlowStage))
    outcome = RunLoadFlow(net, work, watch.Protocol(), watch.PageControl());
  return outcome;
}

}  // namespace sitcalc
