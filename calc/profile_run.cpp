#include "calc/profile_run.h"

namespace sitcalc {

ProfileRun::ProfileRun(const Network& base, const LoadProfile& profile)
    : base_(base),
      profile_(profile),
      work_(std::make_unique<ProfileWork>()),
      flows_(std::make_unique<FlowTable>()),
      rows_(std::make_unique<BranchRows>()),
      totals_(std::make_unique<ProfileTotals>()),
      summaries_(profile.size()),
      band_(ScreeningBand(base)) {
  StartProfile(base, *work_);
  // The branches and their names, as every step has them.
  work_->net = base;
  work_->net.sink = nullptr;
  ComputeAllFlows(work_->net, *flows_);
  ListBranchRows(*flows_, *rows_);
  totals_->Reserve(rows_->count, base.network_node_slots());
}

void ProfileRun::Step(std::size_t k) {
  const ComputeResult result = ComputeProfileStep(base_, profile_.steps[k], *work_);
  StepSummary& s = summaries_[k];
  MeasureStep(work_->net, result, *rows_, band_, static_cast<int>(k), *flows_, s, *totals_);
}

}  // namespace sitcalc
