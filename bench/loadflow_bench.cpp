// Load flow speed from a flat start, and a check that the computation
// allocates nothing: every global operator new of this binary is counted and
// a benchmark that sees one during the load flow ends with an error.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "model/base_data.h"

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

// Runs fn between two counts of the allocations; reports them as an error.
template <typename Fn>
bool WithoutAllocation(benchmark::State& state, const char* what, Fn fn) {
  const long before = g_allocations.load();
  const bool ok = fn();
  const long made = g_allocations.load() - before;
  if (made != 0) {
    static char msg[96];
    std::snprintf(msg, sizeof msg, "%s allocated %ld times", what, made);
    state.SkipWithError(msg);
    return false;
  }
  if (!ok) {
    state.SkipWithError(what);
    return false;
  }
  return true;
}

void BM_LoadFlowFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto work = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(*net, *work, kMatrixStage | kOrderStage) != ComputeOutcome::Computed) {
    state.SkipWithError("matrix or ordering failed");
    return;
  }
  int iterations = 0;
  for (auto _ : state) {
    const bool ok = WithoutAllocation(state, "load flow", [&] {
      return ComputeNetwork(*net, *work, kLoadFlowStage) == ComputeOutcome::Computed;
    });
    if (!ok) break;
    iterations = work->iter;
  }
  state.counters["nr_iterations"] = iterations;
}
BENCHMARK(BM_LoadFlowFullCapacity);

void BM_MatrixOrderingLoadFlowFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto work = std::make_unique<LoadFlowWork>();
  for (auto _ : state) {
    const bool ok = WithoutAllocation(state, "matrix, ordering and load flow", [&] {
      return ComputeNetwork(*net, *work, kMatrixStage | kOrderStage | kLoadFlowStage) ==
             ComputeOutcome::Computed;
    });
    if (!ok) break;
  }
}
BENCHMARK(BM_MatrixOrderingLoadFlowFullCapacity);

// The largest example network: reading (which may allocate: file I/O), then
// check, matrix, ordering and load flow, which must not.
void BM_ReadCheckAndComputeLargestExample(benchmark::State& state) {
  auto net = std::make_unique<Network>();
  auto work = std::make_unique<LoadFlowWork>();
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/ODPOJ.DAT";
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  for (auto _ : state) {
    net->Reset();
    net->c.error = 0;
    ReadBaseData(*net, src);
    if (net->c.error) {
      state.SkipWithError("ODPOJ.DAT did not read");
      break;
    }
    const bool ok = WithoutAllocation(state, "check, matrix, ordering and load flow", [&] {
      return ComputeNetwork(*net, *work) == ComputeOutcome::Computed;
    });
    if (!ok) break;
  }
}
BENCHMARK(BM_ReadCheckAndComputeLargestExample);

}  // namespace
}  // namespace sitcalc
