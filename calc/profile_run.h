#pragma once
// A profile run step by step: each step computed on a copy of the base
// network (calc/profile.h), measured, and written to the CSV files as it
// comes; the report section at the end. Everything a step needs is made
// when the run is made, so the steps themselves allocate nothing.

#include <memory>
#include <string>
#include <vector>

#include "calc/profile.h"
#include "calc/profile_results.h"
#include "model/network.h"
#include "report/profile_csv.h"
#include "report/report_target.h"

namespace sitcalc {

class ProfileRun {
 public:
  // base: checked, built and ordered (and usually computed); it and
  // profile must outlive the run and are never written to.
  ProfileRun(const Network& base, const LoadProfile& profile);

  // Writes the CSV files as the steps come. False with the reason.
  bool WriteCsv(const ProfileCsvFiles& files, std::string& error);

  // Computes step k (from 0; steps in their order) and records it.
  void Step(std::size_t k);
  std::size_t size() const { return profile_.size(); }

  // Completes the CSV files (when asked for). False with the reason.
  bool Finish(std::string& error);
  // The report section.
  void Report(ReportTarget& out) const;

  const StepSummary& summary(std::size_t k) const { return summaries_[k]; }
  const ProfileTotals& totals() const { return *totals_; }
  // The network as step k left it (the last step computed).
  const Network& network() const { return work_->net; }
  int failed_steps() const { return totals_->failed_steps; }

 private:
  const Network& base_;
  const LoadProfile& profile_;
  std::unique_ptr<ProfileWork> work_;
  std::unique_ptr<FlowTable> flows_;
  std::unique_ptr<BranchRows> rows_;
  std::unique_ptr<ProfileTotals> totals_;
  std::unique_ptr<ProfileCsv> csv_;
  std::vector<StepSummary> summaries_;
  VoltageBand band_;
};

}  // namespace sitcalc
