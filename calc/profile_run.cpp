#include "calc/profile_run.h"

#include <algorithm>

#include "calc/parallel_cases.h"

namespace sitcalc {

// Where one thread computes its blocks.
struct ProfileRun::Area {
  ProfileWork work;
  FlowTable flows;
};

namespace {

// The sink told, on the calling thread, of the steps finished: those of
// the rounds before and of the blocks of this round finished so far.
class StepWatch : public CaseWatch {
 public:
  StepWatch(ProfileStepSink& sink, std::size_t before, std::size_t steps)
      : sink_(sink), before_(before), steps_(steps) {}
  bool Going(int finished) override {
    sink_.Finished(std::min(steps_, before_ + static_cast<std::size_t>(finished) * kStepsPerBlock));
    return true;
  }

 private:
  ProfileStepSink& sink_;
  std::size_t before_, steps_;
};

}  // namespace

ProfileRun::ProfileRun(const Network& base, const LoadProfile& profile, int jobs)
    : base_(base),
      profile_(profile),
      threads_(static_cast<int>(std::clamp<std::size_t>(BlockCount(profile.size()), 1,
                                                        static_cast<std::size_t>(std::max(jobs, 1))))),
      rows_(std::make_unique<BranchRows>()),
      totals_(std::make_unique<ProfileTotals>()),
      summaries_(profile.size()),
      band_(ScreeningBand(base)) {
  for (int a = 0; a < threads_; ++a) {
    auto area = std::make_unique<Area>();
    StartProfile(base, area->work);
    // The branches and their names, as every step has them.
    area->work.net = base;
    area->work.net.DetachMessages();
    ComputeAllFlows(area->work.net, area->flows);
    areas_.push_back(std::move(area));
  }
  ListBranchRows(areas_[0]->flows, *rows_);
  totals_->Reserve(rows_->count, base.network_node_slots());
  const int slots = threads_ == 1 ? 1 : 2 * threads_;
  for (int s = 0; s < slots; ++s) {
    slots_.push_back(std::make_unique<ProfileTotals>());
    slots_.back()->Reserve(rows_->count, base.network_node_slots());
  }
}

ProfileRun::~ProfileRun() = default;

const FlowTable& ProfileRun::flows() const { return areas_[0]->flows; }

void ProfileRun::ComputeBlock(Area& area, std::size_t block, int slot, ProfileStepSink* sink) {
  ProfileWork& w = area.work;
  ProfileTotals& totals = *slots_[static_cast<std::size_t>(slot)];
  totals.Clear();
  StartBlock(base_, w);
  const StepRange steps = BlockSteps(block, size());
  for (std::size_t k = steps.first; k < steps.end; ++k) {
    const ComputeResult result = ComputeProfileStep(base_, profile_.steps[k], w);
    StepSummary& s = summaries_[k];
    MeasureStep(w.net, result, *rows_, band_, static_cast<int>(k), area.flows, s, totals);
    if (sink != nullptr) sink->Computed(slot, w.net, area.flows, *rows_, label(k), s);
  }
}

void ProfileRun::Run(ProfileStepSink* sink) {
  totals_->Clear();
  const int slots = static_cast<int>(slots_.size());
  if (sink != nullptr) sink->Prepare(*this, slots);
  const std::size_t blocks = BlockCount(size());
  for (std::size_t first = 0; first < blocks; first += static_cast<std::size_t>(slots)) {
    const int round = static_cast<int>(std::min<std::size_t>(slots, blocks - first));
    const auto compute = [&](int area, int j) {
      ComputeBlock(*areas_[static_cast<std::size_t>(area)], first + static_cast<std::size_t>(j), j, sink);
    };
    if (sink == nullptr) {
      ComputeCases(round, threads_, compute);
    } else {
      StepWatch watch(*sink, BlockSteps(first, size()).first, size());
      ComputeCases(round, threads_, compute, &watch);
    }
    for (int j = 0; j < round; ++j) {
      totals_->Add(*slots_[static_cast<std::size_t>(j)]);
      if (sink != nullptr) sink->Complete(j);
    }
  }
  if (sink != nullptr) sink->Finished(size());
}

}  // namespace sitcalc
