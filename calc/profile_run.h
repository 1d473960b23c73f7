#pragma once
// A profile run step by step: each step computed on a copy of the base
// network (calc/profile.h) and measured; the caller writes each step out as
// it comes (report/profile_csv.h) and the report section at the end
// (report/profile_report.h). Everything a step needs is made when the run is
// made, so the steps themselves allocate nothing.

#include <memory>
#include <string_view>
#include <vector>

#include "calc/profile.h"
#include "calc/profile_results.h"
#include "model/network.h"

namespace sitcalc {

class ProfileRun {
 public:
  // base: checked, built and ordered (and usually computed); it and
  // profile must outlive the run and are never written to.
  ProfileRun(const Network& base, const LoadProfile& profile);

  // Computes step k (from 0; steps in their order) and records it.
  void Step(std::size_t k);
  std::size_t size() const { return profile_.size(); }

  const Network& base() const { return base_; }
  const LoadProfile& profile() const { return profile_; }
  std::string_view label(std::size_t k) const { return profile_.labels[k]; }
  const StepSummary& summary(std::size_t k) const { return summaries_[k]; }
  const std::vector<StepSummary>& summaries() const { return summaries_; }
  const ProfileTotals& totals() const { return *totals_; }
  // The branch flows of the step last computed, and the branches' rows.
  const FlowTable& flows() const { return *flows_; }
  const BranchRows& rows() const { return *rows_; }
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
  std::vector<StepSummary> summaries_;
  VoltageBand band_;
};

}  // namespace sitcalc
