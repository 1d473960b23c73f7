// The outage screening (N-1) of the full-capacity network: every branch out
// once, each computed alone on a copy. Every global operator new of this
// binary is counted; a screening that allocates ends with an error. Then the
// screening of case1354pegase (testdata/large) on one thread and on every
// core the process may use (threads are made for each screening: those
// runs are not counted for allocations).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "bench/large_case.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/outages.h"
#include "calc/parallel_cases.h"
#include "model/base_data.h"

namespace sitcalc {
namespace {

void BM_OutageScreeningFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto lf = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(*net, *lf).outcome != ComputeOutcome::Computed) {
    state.SkipWithError("the base case does not compute");
    return;
  }
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*net, *list);
  auto work = std::make_unique<OutageWork>();
  int not_ok = 0;
  for (auto _ : state) {
    const long before = bench::AllocationCount();
    const ScreeningOutcome how = ScreenOutages(*net, *list, VoltageBand{}, *work);
    const long made = bench::AllocationCount() - before;
    if (made != 0) {
      state.SkipWithError("the screening allocated");
      break;
    }
    if (how.end != ScreeningEnd::Screened) {
      state.SkipWithError("the screening did not run through");
      break;
    }
    not_ok = 0;
    for (int k = 0; k < work->count; ++k) {
      const OutageResult& r = work->result[k];
      not_ok += r.outcome != ComputeOutcome::Computed || OutageIslanded(r);
    }
  }
  int iterations = 0;
  for (int k = 0; k < work->count; ++k) iterations += work->result[k].iterations;
  state.counters["outages"] = list->count;
  state.counters["not_ok"] = not_ok;
  state.counters["iterations_per_outage"] = static_cast<double>(iterations) / list->count;
  state.counters["per_outage"] =
      benchmark::Counter(static_cast<double>(list->count), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutageScreeningFullCapacity)->Unit(benchmark::kMicrosecond);

// N-1 of a large case on jobs threads (0: every core the process may use).
void BM_OutageScreeningLarge(benchmark::State& state, const char* name, int jobs) {
  auto net = std::make_unique<Network>();
  auto lf = std::make_unique<LoadFlowWork>();
  if (!bench::ReadComputedLargeCase(*net, *lf, name)) {
    state.SkipWithError("the case does not read or compute");
    return;
  }
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*net, *list);
  auto work = std::make_unique<OutageWork>();
  const int threads = ThreadsFor(jobs);
  for (auto _ : state) {
    if (ScreenOutages(*net, *list, VoltageBand{}, *work, nullptr, threads).end != ScreeningEnd::Screened) {
      state.SkipWithError("the screening did not run through");
      break;
    }
  }
  int iterations = 0, not_ok = 0;
  for (int k = 0; k < work->count; ++k) {
    iterations += work->result[k].iterations;
    not_ok += work->result[k].outcome != ComputeOutcome::Computed || OutageIslanded(work->result[k]);
  }
  state.counters["threads"] = threads;
  state.counters["outages"] = list->count;
  state.counters["not_ok"] = not_ok;
  state.counters["iterations_per_outage"] = static_cast<double>(iterations) / list->count;
  state.counters["per_outage"] = benchmark::Counter(
      list->count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_OutageScreeningLarge, case1354pegase_1thread, "case1354pegase", 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OutageScreeningLarge, case1354pegase_allcores, "case1354pegase", 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first 50 outages of case1354pegase on one thread: a screening once to
// size the work for the case, then screenings that must allocate nothing.
void BM_OutageScreeningLargeSized(benchmark::State& state, const char* name) {
  auto net = std::make_unique<Network>();
  auto lf = std::make_unique<LoadFlowWork>();
  if (!bench::ReadComputedLargeCase(*net, *lf, name)) {
    state.SkipWithError("the case does not read or compute");
    return;
  }
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*net, *list);
  list->count = std::min(list->count, 50);
  auto work = std::make_unique<OutageWork>();
  ScreenOutages(*net, *list, VoltageBand{}, *work);
  for (auto _ : state) {
    const long before = bench::AllocationCount();
    const ScreeningOutcome how = ScreenOutages(*net, *list, VoltageBand{}, *work);
    if (bench::AllocationCount() != before) {
      state.SkipWithError("the screening allocated");
      break;
    }
    if (how.end != ScreeningEnd::Screened) {
      state.SkipWithError("the screening did not run through");
      break;
    }
  }
  state.counters["outages"] = list->count;
  state.counters["per_outage"] = benchmark::Counter(
      list->count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_OutageScreeningLargeSized, case1354pegase, "case1354pegase")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sitcalc
