#include "calc/compute.h"

#include <algorithm>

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

// Keeps the messages of one computation in the working store, each with
// the stage that gave it; a recorder installed before (a computation inside
// another one's) gets them too.
class StageRecorder : public MessageRecorder {
 public:
  StageRecorder(Network& net, ComputeMessages& store)
      : net_(net), store_(store), outer_(net.recorder) {
    store_.count = store_.left_out = 0;
    net_.recorder = this;
  }
  ~StageRecorder() override { net_.recorder = outer_; }
  StageRecorder(const StageRecorder&) = delete;
  StageRecorder& operator=(const StageRecorder&) = delete;

  void Record(const MessageRecord& m) override {
    if (outer_ != nullptr) outer_->Record(m);
    if (store_.count == kMessagesKept) {
      ++store_.left_out;
      return;
    }
    ComputeMessage& k = store_.kept[store_.count++];
    k.stage = stage;
    k.severity = static_cast<int8_t>(m.severity);
    k.code = m.subject.code;
    k.shown = m.kind != 0;
    k.element_kind = m.subject.kind;
    k.element = m.subject.index;
    k.length = static_cast<uint8_t>(std::min(m.line.size(), sizeof k.line));
    std::copy_n(m.line.data(), k.length, k.line);
  }

  ComputeStage stage = ComputeStage::Check;

 private:
  Network& net_;
  ComputeMessages& store_;
  MessageRecorder* outer_;
};

ComputeStage FirstStage(unsigned stages) {
  if (stages & kCheckStage) return ComputeStage::Check;
  if (stages & kMatrixStage) return ComputeStage::Matrix;
  if (stages & kOrderStage) return ComputeStage::Ordering;
  return stages & kLoadFlowStage ? ComputeStage::LoadFlow : ComputeStage::Check;
}

// The iterations and the largest mismatch of the load flow's last
// evaluation (none when it stopped before its first).
void TakeLastEvaluation(const LoadFlowWork& work, ComputeResult& r) {
  r.iterations = work.iter;
  if (r.iterations == 0) return;
  r.worst_node = WorstMismatchNode(work);
  if (r.worst_node >= 1 && r.worst_node <= work.iterate.size()) {
    r.worst_dp = work.iterate[r.worst_node - 1].dp;
    r.worst_dq = work.iterate[r.worst_node - 1].dq;
  }
}

}  // namespace

ComputeResult ComputeNetwork(Network& net, LoadFlowWork& work, unsigned stages,
                             ComputeObserver* observer) {
  ComputeObserver silent;
  ComputeObserver& watch = observer != nullptr ? *observer : silent;
  StageRecorder recorder(net, work.messages);
  ComputeResult r;
  r.stage = recorder.stage = FirstStage(stages);
  if (net.c.error) r.outcome = ComputeOutcome::DataError;
  // Runs one stage when it is asked for and everything before it finished.
  const auto run = [&](unsigned bit, ComputeStage stage, auto&& compute) {
    if (r.outcome != ComputeOutcome::Computed || (stages & bit) == 0) return;
    r.stage = recorder.stage = stage;
    r.outcome = compute();
  };
  // The branches the check leaves in service go straight to the matrix;
  // once they are collected over the kept ones, those describe no matrix.
  BranchesInService in_service{work.branches.branch};
  const bool collect = (stages & kCheckStage) && (stages & kMatrixStage);
  run(kCheckStage, ComputeStage::Check,
      [&] { return Checked(net, watch, collect ? &in_service : nullptr, work.check); });
  if (in_service.count >= 0) work.branches.count = -1;
  run(kMatrixStage, ComputeStage::Matrix, [&] { return Built(net, work, in_service.count); });
  run(kOrderStage, ComputeStage::Ordering,
      [&] { return Ordered(net, work, (stages & kLoadFlowStage) != 0); });
  bool load_flow_ran = false;
  run(kLoadFlowStage, ComputeStage::LoadFlow, [&] {
    load_flow_ran = true;
    work.iter = 0;  // a load flow refused at its start iterates none
    return RunLoadFlow(net, work, watch.Protocol());
  });
  if (load_flow_ran) TakeLastEvaluation(work, r);
  r.messages = {work.messages.kept, static_cast<std::size_t>(work.messages.count)};
  r.messages_left_out = work.messages.left_out;
  return r;
}

}  // namespace sitcalc
