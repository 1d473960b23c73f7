// A variant file saved at any point of the work - before the computation,
// after a good or after a failed one - computes again as the network it was
// saved from: the same outcome, the same messages and the same results
// within the convergence tolerance. Every network of testdata/ that reads
// without errors is tried, and the network at full capacity built in code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/app/batch_compute.h"
#include "calc/lf_full_network.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/variant_file.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing_support::ReaderSink;

struct Computation {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  ReaderSink sink;
  int computed = -1;
  std::vector<std::string> messages;  // the computation's error and state messages

  Computation() { net->sink = &sink; }
  void Compute() {
    sink.Clear();
    computed = ComputeBatch(*net, *work);
    messages = sink.Messages();
  }
};

std::unique_ptr<Computation> Read(const std::string& base, const std::string& types) {
  auto r = std::make_unique<Computation>();
  BaseDataSources src;
  src.base_path = base;
  src.type_path = types;
  r->net->c.VERSE = 1;
  if (ReadBaseData(*r->net, src).error) r->computed = 1;
  return r;
}

std::unique_ptr<Computation> Loaded(const std::string& variant) {
  // A variant carries its own type tables: no table is given.
  return Read(variant, variant + ".no_type_table");
}

void ExpectSameComputation(const Computation& want, const Computation& got) {
  ASSERT_EQ(got.computed, want.computed);
  EXPECT_EQ(got.messages, want.messages);
  if (want.computed != 0) return;
  const Network& a = *want.net;
  const Network& b = *got.net;
  ASSERT_EQ(a.c.NNODES, b.c.NNODES);
  for (int i = 1; i <= a.c.NNODES; ++i) {
    EXPECT_NEAR(b.node(i).U, a.node(i).U, 1e-5) << "node " << i;
    EXPECT_NEAR(b.node(i).angle, a.node(i).angle, 1e-5) << "node " << i;
  }
  for (int d = 1; d <= a.c.n_delivery; ++d) {
    EXPECT_NEAR(b.deliveries[d - 1].PDOD, a.deliveries[d - 1].PDOD, 2 * a.c.EDP) << "delivery " << d;
    EXPECT_NEAR(b.deliveries[d - 1].QDOD, a.deliveries[d - 1].QDOD, 2 * a.c.EDQ) << "delivery " << d;
  }
  for (int s = 1; s <= a.c.NAP; ++s)
    EXPECT_EQ(b.supply(s).source_state, a.supply(s).source_state) << "supply " << s;
}

bool HoldsASupplyAtALimit(const Network& net) {
  for (int s = 1; s <= net.c.NAP; ++s)
    if (net.supply(s).source_state == 1 || net.supply(s).source_state == -1) return true;
  return false;
}

struct Tried {
  int converged = 0, failed = 0, at_limit = 0;
};

// Saves the network before and after its computation, loads each file and
// computes it again. A network the chain refuses before the load flow (a
// capacity exceeded) is left out.
void TrySavePoints(Computation& original, const std::string& dir, Tried& tried) {
  const std::string before = dir + "/before.var", after = dir + "/after.var";
  std::string error;
  ASSERT_EQ(SaveVariantFile(*original.net, before, &error), VariantStatus::kOk) << error;
  original.Compute();
  if (original.computed == 1) return;  // refused before the load flow: nothing to compare
  ASSERT_EQ(SaveVariantFile(*original.net, after, &error), VariantStatus::kOk) << error;
  ++(original.computed == 0 ? tried.converged : tried.failed);
  if (HoldsASupplyAtALimit(*original.net)) ++tried.at_limit;
  for (const std::string& saved : {before, after}) {
    SCOPED_TRACE(saved == before ? "saved before computing" : "saved after computing");
    auto again = Loaded(saved);
    ASSERT_NE(again->computed, 1) << "the variant does not read";
    again->Compute();
    ExpectSameComputation(original, *again);
  }
}

bool IsDataFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".DAT";
}

std::string TypeTableFor(const fs::path& base) {
  const fs::path beside = base.parent_path() / "VNTYPY.TAB";
  return fs::exists(beside) ? beside.string() : testing_support::TestData("VNTYPY.TAB");
}

std::string TempDir() {
  char tmpl[] = "/tmp/sitcalc_variant_compute_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

TEST(VariantCompute, EveryNetworkComputesAgainFromEverySavePoint) {
  const std::string dir = TempDir();
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(SITCALC_TESTDATA))
    if (e.is_regular_file() && IsDataFile(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  Tried tried;
  for (const fs::path& base : files) {
    auto original = Read(base.string(), TypeTableFor(base));
    if (original->computed == 1) continue;  // data errors: nothing to compute
    SCOPED_TRACE(base.string());
    TrySavePoints(*original, dir, tried);
  }
  // The table holds both outcomes and a supply node held at its limit.
  EXPECT_GE(tried.converged, 20);
  EXPECT_GE(tried.failed, 1);
  EXPECT_GE(tried.at_limit, 1);
  fs::remove_all(dir);
}

// The network at full capacity has a supply node whose reactive limits a
// check from the flat start would trip: the variant must start as the
// network did.
TEST(VariantCompute, TheFullCapacityNetworkComputesAgain) {
  const std::string dir = TempDir();
  Computation original;
  original.net = testing::FullCapacityNetwork();
  original.net->sink = &original.sink;
  Tried tried;
  TrySavePoints(original, dir, tried);
  EXPECT_EQ(tried.converged, 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sitcalc
