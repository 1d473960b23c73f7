// The connectivity check and a walk over all branch working records on the
// reference network with open ends, isolated nodes and a three-winding
// transformer. Both must run without a single heap allocation; a replaced
// global operator new counts them and the benchmark ends with an error when
// there is one.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "calc/connectivity.h"
#include "model/base_data.h"
#include "model/branch_record.h"
#include "model/message.h"

namespace sitcalc {
namespace {

// Takes every message line and keeps nothing.
class DiscardSink : public MessageSink {
 public:
  void ScreenLine(std::string_view) override {}
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return true; }
};

std::unique_ptr<Network> ReadOdpoj(DiscardSink& sink) {
  auto net = std::make_unique<Network>();
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/ODPOJ.DAT";
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ReadBaseData(*net, src);
  return net;
}

void BM_CheckConnectivity(benchmark::State& state) {
  DiscardSink sink;
  auto read = ReadOdpoj(sink);
  auto work = std::make_unique<Network>();
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    *work = *read;  // as read: every isolation and fictitious node still to do
    state.ResumeTiming();
    const long before = bench::AllocationCount();
    CheckConnectivity(*work, 1);
    allocations += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(work->c.NNODES);
  }
  if (allocations != 0) state.SkipWithError("the connectivity check allocated memory");
  if (work->c.NNODES != 14) state.SkipWithError("unexpected result of the check");
}
BENCHMARK(BM_CheckConnectivity);

void BM_FillAllBranches(benchmark::State& state) {
  DiscardSink sink;
  auto net = ReadOdpoj(sink);
  CheckConnectivity(*net, 1);
  BranchRecord rec;
  long allocations = 0;
  for (auto _ : state) {
    const long before = bench::AllocationCount();
    const int n = SubBranchCount(*net);
    for (int i = 1; i <= n; ++i) {
      FillBranch(*net, i, kFillValues, rec);
      benchmark::DoNotOptimize(rec.g);
    }
    allocations += bench::AllocationCount() - before;
  }
  if (allocations != 0) state.SkipWithError("filling the branch records allocated memory");
}
BENCHMARK(BM_FillAllBranches);

}  // namespace
}  // namespace sitcalc
