// Load flow speed from a flat start and of a re-solve, and a check that the
// computation allocates nothing: every global operator new of this binary is
// counted and a benchmark that sees one during the computation ends with an
// error.
//
// With SITCALC_BENCH_NETWORK=NET.DAT in the environment (a base-data or
// variant file; SITCALC_BENCH_TYPES=TABLE, by default VNTYPY.TAB beside it)
// the same two measurements run on that network too: BM_LoadFlowNetwork and
// BM_RecomputeNetwork (a network that names no type reads without a table
// when there is none beside it: testdata/large/*.DAT).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "bench/large_case.h"
#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "model/base_data.h"

namespace sitcalc {
namespace {

// Runs fn between two counts of the allocations; reports them as an error.
template <typename Fn>
bool WithoutAllocation(benchmark::State& state, const char* what, Fn fn) {
  const long before = bench::AllocationCount();
  const bool ok = fn();
  const long made = bench::AllocationCount() - before;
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

// The load flow alone, from the network's start voltages (a start from the
// previous results is turned into one from the supply voltages).
void LoadFlowFromStart(benchmark::State& state, Network& net) {
  if (net.c.start_mode == 'P') net.c.start_mode = 'N';
  auto work = std::make_unique<LoadFlowWork>();
  if (ComputeNetwork(net, *work, kCheckStage | kMatrixStage | kOrderStage).outcome !=
      ComputeOutcome::Computed) {
    state.SkipWithError("check, matrix or ordering failed");
    return;
  }
  int iterations = 0;
  for (auto _ : state) {
    const bool ok = WithoutAllocation(state, "load flow", [&] {
      return ComputeNetwork(net, *work, kLoadFlowStage).outcome == ComputeOutcome::Computed;
    });
    if (!ok) break;
    iterations = work->iter;
  }
  state.counters["nr_iterations"] = iterations;
}

// Switches line k off (on = false) or on again, as a correction does.
void SwitchLine(Network& net, int k, bool on) { net.line(k).STAV = on ? kBranchOn : 0; }

// Computes the whole network (check, matrix, ordering, load flow) from the
// voltages it has.
bool ComputeFromPrevious(Network& net, LoadFlowWork& work) {
  net.c.start_mode = 'P';
  return ComputeNetwork(net, work).outcome == ComputeOutcome::Computed;
}

// The first line in service whose switching off leaves a network that
// computes, 0 when there is none.
int SwitchableLine(const Network& net) {
  auto trial = std::make_unique<Network>();
  auto work = std::make_unique<LoadFlowWork>();
  for (int k = 1; k <= net.c.NVED; ++k) {
    if (net.line(k).STAV != kBranchOn) continue;
    *trial = net;
    SwitchLine(*trial, k, false);
    if (ComputeFromPrevious(*trial, *work)) return k;
  }
  return 0;
}

// The first computation of a re-solve benchmark: from the voltages as read,
// or when they do not compute (a large case from a flat profile leaves the
// band that way), from the flat start.
bool ComputeFirst(Network& net, LoadFlowWork& work) {
  if (ComputeFromPrevious(net, work)) return true;
  net.c.error = 0;
  net.c.start_mode = 'N';
  return ComputeNetwork(net, work).outcome == ComputeOutcome::Computed;
}

// The re-solve: each iteration switches one line off (the next one on
// again) and computes the network again from the previous voltages; the
// ordering and the parameters of everything unchanged are taken as kept.
void RecomputeAfterSwitching(benchmark::State& state, Network& net) {
  auto work = std::make_unique<LoadFlowWork>();
  if (!ComputeFirst(net, *work)) {
    state.SkipWithError("the network does not compute");
    return;
  }
  const int k = SwitchableLine(net);
  if (k == 0) {
    state.SkipWithError("no line can be switched off");
    return;
  }
  state.SetLabel(std::string("line ") + net.line(k).name.str());
  bool on = false;
  int iterations = 0;
  for (auto _ : state) {
    SwitchLine(net, k, on);
    const bool ok = WithoutAllocation(state, "re-solve", [&] { return ComputeFromPrevious(net, *work); });
    if (!ok) break;
    iterations += work->iter;
    on = !on;
  }
  state.counters["nr_iterations"] =
      benchmark::Counter(iterations, benchmark::Counter::kAvgIterations);
}

void BM_LoadFlowFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  LoadFlowFromStart(state, *net);
}
BENCHMARK(BM_LoadFlowFullCapacity);

void BM_RecomputeFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  RecomputeAfterSwitching(state, *net);
}
BENCHMARK(BM_RecomputeFullCapacity);

void BM_MatrixOrderingLoadFlowFullCapacity(benchmark::State& state) {
  auto net = testing::FullCapacityNetwork();
  auto work = std::make_unique<LoadFlowWork>();
  for (auto _ : state) {
    const bool ok = WithoutAllocation(state, "matrix, ordering and load flow", [&] {
      return ComputeNetwork(*net, *work, kMatrixStage | kOrderStage | kLoadFlowStage).outcome ==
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
      return ComputeNetwork(*net, *work).outcome == ComputeOutcome::Computed;
    });
    if (!ok) break;
  }
}
BENCHMARK(BM_ReadCheckAndComputeLargestExample);

// ---- the large MATPOWER cases of testdata/large ------------------------------------------

// The load flow of a large case from a flat start (every node at the
// reference node's set voltage), to the case's tolerances, with the
// supplies' reactive limits as the case gives them (the program's
// computation) or with none (PNAP Z: what MATPOWER's newtonpf solves, the
// figure to compare with it).
void LoadFlowLarge(benchmark::State& state, const char* name, bool limits) {
  auto net = std::make_unique<Network>();
  if (!bench::ReadLargeCase(*net, name)) {
    state.SkipWithError("the case did not read");
    return;
  }
  net->c.start_mode = 'N';
  if (!limits) net->c.qlimit_mode = 'Z';
  state.SetLabel(limits ? "reactive limits enforced" : "no reactive limits, as newtonpf");
  LoadFlowFromStart(state, *net);
}
void BM_LoadFlowLarge(benchmark::State& state, const char* name) { LoadFlowLarge(state, name, true); }
void BM_LoadFlowLargeNoQLimits(benchmark::State& state, const char* name) {
  LoadFlowLarge(state, name, false);
}
#define LARGE_CASE(bm, name) BENCHMARK_CAPTURE(bm, name, #name)->Unit(benchmark::kMicrosecond)
LARGE_CASE(BM_LoadFlowLarge, case118);
LARGE_CASE(BM_LoadFlowLarge, case1354pegase);
LARGE_CASE(BM_LoadFlowLarge, case2869pegase);
LARGE_CASE(BM_LoadFlowLarge, case9241pegase);
LARGE_CASE(BM_LoadFlowLargeNoQLimits, case118);
LARGE_CASE(BM_LoadFlowLargeNoQLimits, case1354pegase);
LARGE_CASE(BM_LoadFlowLargeNoQLimits, case2869pegase);
LARGE_CASE(BM_LoadFlowLargeNoQLimits, case9241pegase);
#undef LARGE_CASE

// A large case computed again and again as it stands, every stage (check,
// matrix, ordering, load flow), as the Python module's compute() computes
// it: bench/compute_large.py measures that call on the same case.
void BM_ComputeLarge(benchmark::State& state, const char* name) {
  auto net = std::make_unique<Network>();
  auto work = std::make_unique<LoadFlowWork>();
  if (!bench::ReadLargeCase(*net, name)) {
    state.SkipWithError("the case did not read");
    return;
  }
  int iterations = 0;
  for (auto _ : state) {
    const ComputeResult r = ComputeNetwork(*net, *work);
    if (!r.computed()) {
      state.SkipWithError("the case did not compute");
      break;
    }
    iterations = r.iterations;
  }
  state.counters["nr_iterations"] = iterations;
}
BENCHMARK_CAPTURE(BM_ComputeLarge, case1354pegase, "case1354pegase");

// Reading the largest case's file, its check, matrix and ordering: what
// comes before its first load flow.
void BM_ReadCheckOrderLarge(benchmark::State& state, const char* name) {
  auto net = std::make_unique<Network>();
  auto work = std::make_unique<LoadFlowWork>();
  for (auto _ : state) {
    if (!bench::ReadLargeCase(*net, name) ||
        ComputeNetwork(*net, *work, kCheckStage | kMatrixStage | kOrderStage).outcome !=
            ComputeOutcome::Computed) {
      state.SkipWithError("the case did not read, check or order");
      break;
    }
  }
}
BENCHMARK_CAPTURE(BM_ReadCheckOrderLarge, case9241pegase, "case9241pegase")
    ->Unit(benchmark::kMillisecond);

// ---- a network of one's own ------------------------------------------------------------

// The network named by SITCALC_BENCH_NETWORK, read once; nullptr (with the
// reason on stderr) when it is not given or does not read.
const Network* NetworkFromEnvironment() {
  static std::unique_ptr<Network> net = [] {
    std::unique_ptr<Network> n;
    const char* path = std::getenv("SITCALC_BENCH_NETWORK");
    if (path == nullptr || *path == '\0') return n;
    BaseDataSources src;
    src.base_path = path;
    const char* types = std::getenv("SITCALC_BENCH_TYPES");
    src.type_path = types != nullptr && *types != '\0'
                        ? std::string(types)
                        : (std::filesystem::path(path).parent_path() / "VNTYPY.TAB").string();
    src.without_types = (types == nullptr || *types == '\0') && !std::filesystem::exists(src.type_path);
    n = std::make_unique<Network>();
    n->Reset();
    n->c.error = 0;
    const BaseDataOutcome r = ReadBaseData(*n, src);
    if (r.error) {
      std::fprintf(stderr, "SITCALC_BENCH_NETWORK: %s (types %s) did not read\n", path,
                   src.type_path.c_str());
      n.reset();
    }
    return n;
  }();
  return net.get();
}

void BM_LoadFlowNetwork(benchmark::State& state) {
  auto net = std::make_unique<Network>(*NetworkFromEnvironment());
  LoadFlowFromStart(state, *net);
}

void BM_RecomputeNetwork(benchmark::State& state) {
  auto net = std::make_unique<Network>(*NetworkFromEnvironment());
  RecomputeAfterSwitching(state, *net);
}

const bool registered = [] {
  if (NetworkFromEnvironment() == nullptr) return false;
  benchmark::RegisterBenchmark("BM_LoadFlowNetwork", BM_LoadFlowNetwork);
  benchmark::RegisterBenchmark("BM_RecomputeNetwork", BM_RecomputeNetwork);
  return true;
}();

}  // namespace
}  // namespace sitcalc
