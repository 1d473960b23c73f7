// The whole diagnosis of a failed computation of the network at full
// capacity (its loads raised until it no longer computes): the last
// iterate, the start check, the bisection, the weak branch and the data
// checks. Every global operator new of this binary is counted; a
// diagnosis that allocates ends the benchmark with an error.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/allocation_count.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "model/relative_changes.h"
#include "report/diagnosis.h"

namespace sitcalc {
namespace {

// Eight times the load of the network at full capacity does not compute.
constexpr float kOverload = 8.0f;

void BM_DiagnosisFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto work = std::make_unique<LoadFlowWork>();
  ScaleNodePowers(*net, 0, kOverload, kOverload);
  const ComputeResult outcome = ComputeNetwork(*net, *work);
  if (!DiagnosableFailure(outcome)) {
    state.SkipWithError("the overloaded network computed");
    return;
  }
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto result = std::make_unique<DiagnosisResult>();
  for (auto _ : state) {
    const long before = bench::AllocationCount();
    DiagnoseComputation(*net, *work, outcome, *scratch, *result);
    if (bench::AllocationCount() != before) {
      state.SkipWithError("the diagnosis allocated");
      break;
    }
  }
  const FailureDiagnosis& d = result->found;
  state.counters["load_flows"] = 1 + d.trials;
  state.counters["loadability_pct"] = 100.0 * d.loadability;
  state.counters["suspects"] = d.n_suspects;
}
BENCHMARK(BM_DiagnosisFullCapacity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sitcalc
