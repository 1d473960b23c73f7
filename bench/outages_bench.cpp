// The outage screening (N-1) of the full-capacity network: every branch out
// once, each computed alone on a copy. Every global operator new of this
// binary is counted; a screening that allocates ends with an error.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "calc/outages.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sitcalc {
namespace {

void BM_OutageScreeningFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto lf = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(*net, *lf) != ComputeOutcome::Computed) {
    state.SkipWithError("the base case does not compute");
    return;
  }
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*net, *list);
  auto work = std::make_unique<OutageWork>();
  int not_ok = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    const ScreeningOutcome how = ScreenOutages(*net, *list, VoltageBand{}, *work);
    const long made = g_allocations.load() - before;
    if (made != 0) {
      state.SkipWithError("the screening allocated");
      break;
    }
    if (how.end != ScreeningEnd::Screened) {
      state.SkipWithError("the screening did not run through");
      break;
    }
    not_ok = 0;
    for (int k = 0; k < work->count; ++k) not_ok += work->result[k].outcome != OutageOutcome::Ok;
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
