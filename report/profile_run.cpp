#include "report/profile_run.h"

#include "report/profile_report.h"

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

bool ProfileRun::WriteCsv(const ProfileCsvFiles& files, std::string& error) {
  csv_ = std::make_unique<ProfileCsv>();
  if (csv_->Open(files, error)) return true;
  csv_.reset();
  return false;
}

void ProfileRun::Step(std::size_t k) {
  const ComputeResult result = ComputeProfileStep(base_, profile_.steps[k], *work_);
  StepSummary& s = summaries_[k];
  MeasureStep(work_->net, result, *rows_, band_, static_cast<int>(k), *flows_, s, *totals_);
  if (csv_) csv_->Step(work_->net, *flows_, *rows_, profile_.labels[k], s);
}

bool ProfileRun::Finish(std::string& error) { return !csv_ || csv_->Commit(error); }

void ProfileRun::Report(ReportTarget& out) const {
  ProfileReport(base_, profile_, summaries_, *totals_, *flows_, *rows_, out);
}

}  // namespace sitcalc
