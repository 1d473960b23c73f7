// A year of hours through the full-capacity network: 8,760 steps, each
// scaled from the base values and computed from the previous step's
// voltages, with profile.csv, profile_nodes.csv and profile_branches.csv
// written. Every global operator new of this binary is counted: a step that
// allocates ends the benchmark with an error.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/profile.h"
#include "calc/profile_run.h"
#include "model/base_data.h"
#include "report/profile_csv.h"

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

void BM_ProfileYearFullCapacity(benchmark::State& state) {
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
  for (auto _ : state) {
    ProfileRun run(*base, profile);
    ProfileCsv csv;
    std::string error;
    const std::string in(dir);
    if (!csv.Open({in + "/profile.csv", in + "/profile_nodes.csv", in + "/profile_branches.csv"},
                  error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const long before = bench::AllocationCount();
    for (std::size_t k = 0; k < run.size(); ++k) {
      run.Step(k);
      csv.Step(run, k);
    }
    step_allocations = bench::AllocationCount() - before;
    if (!csv.Commit(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    failed = run.failed_steps();
    if (step_allocations != 0) {
      state.SkipWithError("the steps allocated");
      break;
    }
  }
  state.counters["steps"] = kHoursOfYear;
  state.counters["failed_steps"] = failed;
  state.counters["steps_per_s"] =
      benchmark::Counter(kHoursOfYear, benchmark::Counter::kIsIterationInvariantRate);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProfileYearFullCapacity)->Unit(benchmark::kMillisecond)->UseRealTime();

// A week of hours through case1354pegase (testdata/large), the steps
// computed and measured without CSV files.
void BM_ProfileWeekLarge(benchmark::State& state) {
  auto base = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/large/case1354pegase.DAT";
  src.without_types = true;
  auto lf = std::make_unique<LoadFlowWork>();
  if (ReadBaseData(*base, src).error || ComputeNetwork(*base, *lf).outcome != ComputeOutcome::Computed) {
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
    ProfileRun run(*base, profile);
    iterations = 0;
    for (std::size_t k = 0; k < run.size(); ++k) {
      run.Step(k);
      iterations += run.summary(k).iterations;
    }
    failed = run.failed_steps();
  }
  state.counters["steps"] = kHoursOfWeek;
  state.counters["failed_steps"] = failed;
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / kHoursOfWeek;
  state.counters["per_step"] = benchmark::Counter(
      kHoursOfWeek, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProfileWeekLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sitcalc
