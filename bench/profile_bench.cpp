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
#include "report/profile_run.h"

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
    std::string error;
    const std::string in(dir);
    if (!run.WriteCsv({in + "/profile.csv", in + "/profile_nodes.csv", in + "/profile_branches.csv"},
                      error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const long before = bench::AllocationCount();
    for (std::size_t k = 0; k < run.size(); ++k) run.Step(k);
    step_allocations = bench::AllocationCount() - before;
    if (!run.Finish(error)) {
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

}  // namespace
}  // namespace sitcalc
