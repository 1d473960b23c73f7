// The outage screening (N-1) of the full-capacity network: every branch out
// once, each computed alone on a copy. Every global operator new of this
// binary is counted; a screening that allocates ends with an error.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/allocation_count.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/outages.h"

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
  state.counters["outages"] = list->count;
  state.counters["not_ok"] = not_ok;
  state.counters["per_outage"] =
      benchmark::Counter(static_cast<double>(list->count), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutageScreeningFullCapacity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sitcalc
