#pragma once
// A profile run: its blocks of steps (calc/profile.h) computed on one or
// more threads, each step measured; what is done with each step's rows
// (report/profile_csv.h writes them) is the sink's, the report section at
// the end is report/profile_report.h's. Everything a step needs is made
// when the run is made, so the steps themselves allocate nothing.
//
// The blocks are computed in rounds: each round hands a number of
// consecutive blocks to the threads, each block to one slot of the round,
// and when all of them are done, gives the slots to the sink and adds
// their totals in the order of the steps. What a run gives therefore does
// not depend on the number of threads, and a round holds no more than
// twice as many blocks as there are threads.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "calc/flows.h"
#include "calc/profile.h"
#include "calc/profile_results.h"
#include "model/network.h"

namespace sitcalc {

class ProfileRun;

// What the steps of a run go to.
class ProfileStepSink {
 public:
  virtual ~ProfileStepSink() = default;
  // Before the first step, on the calling thread: the run and the number
  // of slots its rounds have.
  virtual void Prepare(const ProfileRun& run, int slots) {
    (void)run;
    (void)slots;
  }
  // A step of the block in slot just computed, on the thread computing the
  // block (one thread per slot at a time; the steps of a block in order):
  // net holds its result, flows its branch flows (when it computed).
  virtual void Computed(int slot, const Network& net, const FlowTable& flows,
                        const BranchRows& rows, std::string_view label, const StepSummary& s) = 0;
  // On the calling thread, the slots of a round in order once all of them
  // are done: the steps of slot are complete.
  virtual void Complete(int slot) { (void)slot; }
  // On the calling thread, now and then: steps finished so far.
  virtual void Finished(std::size_t steps) { (void)steps; }
};

class ProfileRun {
 public:
  // base: checked, built and ordered (and usually computed); it and
  // profile must outlive the run and are never written to. jobs: the
  // threads the run computes on (1: on the calling thread, in step order).
  ProfileRun(const Network& base, const LoadProfile& profile, int jobs = 1);
  ~ProfileRun();

  // Computes every step, handing each to sink (may be null).
  void Run(ProfileStepSink* sink);
  std::size_t size() const { return profile_.size(); }

  const Network& base() const { return base_; }
  const LoadProfile& profile() const { return profile_; }
  std::string_view label(std::size_t k) const { return profile_.labels[k]; }
  const StepSummary& summary(std::size_t k) const { return summaries_[k]; }
  const std::vector<StepSummary>& summaries() const { return summaries_; }
  const ProfileTotals& totals() const { return *totals_; }
  // The branches' flows as every step has their inputs (names, limits),
  // and their rows.
  const FlowTable& flows() const;
  const BranchRows& rows() const { return *rows_; }
  int failed_steps() const { return totals_->failed_steps; }

 private:
  struct Area;
  void ComputeBlock(Area& area, std::size_t block, int slot, ProfileStepSink* sink);

  const Network& base_;
  const LoadProfile& profile_;
  int threads_;
  std::vector<std::unique_ptr<Area>> areas_;           // one per thread
  std::vector<std::unique_ptr<ProfileTotals>> slots_;  // the totals of each slot of a round
  std::unique_ptr<BranchRows> rows_;
  std::unique_ptr<ProfileTotals> totals_;
  std::vector<StepSummary> summaries_;
  VoltageBand band_;
};

}  // namespace sitcalc
