// A year of hours through the full-capacity network: 8,760 steps, each
// scaled from the base values and computed in days (calc/profile.h), on
// one thread and on every core (state.range(0): threads, 0 every core),
// with profile.csv, profile_nodes.csv and profile_branches.csv
// written. Every global operator new of this binary is counted: on one
// thread a step that allocates ends the benchmark with an error; on every
// core the count (the threads each round starts) is shown.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "bench/large_case.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/parallel_cases.h"
#include "calc/profile.h"
#include "calc/profile_run.h"
#include "model/base_data.h"
#include "calc/outages.h"
#include "report/profile_csv.h"
#include "report/profile_outages_csv.h"

namespace sitcalc {
namespace {

constexpr int kHoursOfYear = 8760;

// A year in hours: a seasonal swing, a daily one, the second area a little
// out of step with the first, the supply voltages raised by day.
LoadProfile YearOfHours() {
  LoadProfile p;
  for (int h = 0; h < kHoursOfYear; ++h) {
    const double day = h / 24, hour = h % 24;
    const double season = 0.04 * std::cos(2 * M_PI * day / 365);
    const double daily = 0.03 * std::sin(M_PI * (hour - 6) / 12);
    StepFactors f;
    f.p = static_cast<float>(0.975 + season + daily);
    f.q = f.p;
    f.area_p[1] = static_cast<float>(0.975 + season - daily);
    f.u = static_cast<float>(1.0 + 0.005 * std::sin(M_PI * hour / 12));
    p.labels.push_back(std::to_string(h));
    p.steps.push_back(f);
  }
  return p;
}

// The CSV files, and the allocations from the first step to the last (the
// buffers sized before; on several threads each round starts its threads).
class CountedSteps : public ProfileStepSink {
 public:
  explicit CountedSteps(ProfileCsv& csv) : csv_(csv) {}
  void Prepare(const ProfileRun& run, int slots) override {
    csv_.Prepare(run, slots);
    before_ = bench::AllocationCount();
  }
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override {
    csv_.Computed(slot, net, flows, rows, label, s);
  }
  void Complete(int slot) override {
    csv_.Complete(slot);
    after_ = bench::AllocationCount();
  }
  long allocations() const { return after_ - before_; }

 private:
  ProfileCsv& csv_;
  long before_ = 0, after_ = 0;
};

void BM_ProfileYearFullCapacity(benchmark::State& state) {
  const int jobs = ThreadsFor(static_cast<int>(state.range(0)));
  auto base = testing::FullCapacityNetwork();
  auto lf = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(*base, *lf).outcome != ComputeOutcome::Computed) {
    state.SkipWithError("the base case does not compute");
    return;
  }
  const LoadProfile profile = YearOfHours();
  char dir_template[] = "/tmp/sitcalc-profile-bench-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  int failed = 0;
  long step_allocations = 0;
  long iterations = 0;
  for (auto _ : state) {
    ProfileRun run(*base, profile, jobs);
    ProfileCsv csv;
    std::string error;
    const std::string in(dir);
    if (!csv.Open({in + "/profile.csv", in + "/profile_nodes.csv", in + "/profile_branches.csv"},
                  error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    CountedSteps counted(csv);
    run.Run(&counted);
    step_allocations = counted.allocations();
    if (!csv.Commit(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    failed = run.failed_steps();
    iterations = 0;
    for (const StepSummary& s : run.summaries()) iterations += s.iterations;
    if (jobs == 1 && step_allocations != 0) {
      state.SkipWithError("the steps allocated");
      break;
    }
  }
  state.counters["steps"] = kHoursOfYear;
  state.counters["failed_steps"] = failed;
  state.counters["steps_per_s"] =
      benchmark::Counter(kHoursOfYear, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / kHoursOfYear;
  state.counters["allocations"] = static_cast<double>(step_allocations);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProfileYearFullCapacity)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// N-1 of every hour of a day through the full-capacity network: the first
// 24 hours of the year, every branch in service taken out at each, with
// profile.csv and profile_outages.csv written (one day: one thread).
void BM_ProfileDayOutagesFullCapacity(benchmark::State& state) {
  auto base = testing::FullCapacityNetwork();
  auto lf = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(*base, *lf).outcome != ComputeOutcome::Computed) {
    state.SkipWithError("the base case does not compute");
    return;
  }
  LoadProfile profile = YearOfHours();
  profile.labels.resize(24);
  profile.steps.resize(24);
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*base, *list);
  char dir_template[] = "/tmp/sitcalc-profile-bench-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string in(dir);
  for (auto _ : state) {
    ProfileRun run(*base, profile, 1);
    ProfileCsv csv;
    std::string error;
    if (!csv.Open({in + "/profile.csv", in + "/profile_nodes.csv", in + "/profile_branches.csv"},
                  error, true)) {
      state.SkipWithError(error.c_str());
      break;
    }
    ProfileOutagesCsv screening(*list, ScreeningBand(*base), csv);
    if (!screening.Open(in + "/profile_outages.csv", error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    run.Run(&screening);
    if (!screening.Commit(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["outages"] = list->count;
  state.counters["cases_per_s"] =
      benchmark::Counter(24.0 * list->count, benchmark::Counter::kIsIterationInvariantRate);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProfileDayOutagesFullCapacity)->Unit(benchmark::kMillisecond)->UseRealTime();

// A week of hours through case1354pegase (testdata/large), the steps
// computed and measured without CSV files, on one thread and on every
// core (state.range(0): threads, 0 every core).
void BM_ProfileWeekLarge(benchmark::State& state) {
  const int jobs = ThreadsFor(static_cast<int>(state.range(0)));
  auto base = std::make_unique<Network>();
  auto lf = std::make_unique<LoadFlowWork>();
  if (!bench::ReadComputedLargeCase(*base, *lf, "case1354pegase")) {
    state.SkipWithError("the case does not read or compute");
    return;
  }
  LoadProfile profile = YearOfHours();
  constexpr int kHoursOfWeek = 168;
  profile.labels.resize(kHoursOfWeek);
  profile.steps.resize(kHoursOfWeek);
  for (StepFactors& f : profile.steps) f.area_p[1] = NAN;  // one area
  int failed = 0;
  long iterations = 0;
  for (auto _ : state) {
    ProfileRun run(*base, profile, jobs);
    run.Run(nullptr);
    iterations = 0;
    for (const StepSummary& s : run.summaries()) iterations += s.iterations;
    failed = run.failed_steps();
  }
  state.counters["steps"] = kHoursOfWeek;
  state.counters["failed_steps"] = failed;
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / kHoursOfWeek;
  state.counters["per_step"] = benchmark::Counter(
      kHoursOfWeek, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProfileWeekLarge)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sitcalc
