// The whole diagnosis of a failed computation of the network at full
// capacity (its loads raised until it no longer computes): the last
// iterate, the start check, the bisection, the weak branch and the data
// checks. Every global operator new of this binary is counted; a
// diagnosis that allocates ends the benchmark with an error.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "model/power_scaling.h"
#include "report/diagnosis.h"

// The replaced operators pair malloc with free; GCC cannot see that through
// the inlined deletes of this file.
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

// Eight times the load of the network at full capacity does not compute.
constexpr float kOverload = 8.0f;

void BM_DiagnosisFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto work = std::make_unique<LoadFlowWork>();
  ScaleNodePowers(*net, 0, kOverload, kOverload);
  const ComputeOutcome outcome = ComputeNetwork(*net, *work);
  if (!DiagnosableFailure(outcome)) {
    state.SkipWithError("the overloaded network computed");
    return;
  }
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto result = std::make_unique<DiagnosisResult>();
  for (auto _ : state) {
    const long before = g_allocations.load();
    DiagnoseComputation(*net, *work, outcome, *scratch, *result);
    if (g_allocations.load() != before) {
      state.SkipWithError("the diagnosis allocated");
      break;
    }
  }
  const FailureDiagnosis& d = result->found;
  state.counters["load_flows"] = 1 + d.bisection_runs;
  state.counters["loadability_pct"] = 100.0 * d.loadability;
  state.counters["suspects"] = d.n_suspects;
}
BENCHMARK(BM_DiagnosisFullCapacity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sitcalc
