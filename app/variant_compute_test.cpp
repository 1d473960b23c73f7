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
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_test_support.h"
#include "app/batch_compute.h"
#include "app/session.h"
#include "calc/lf_full_network.h"
#include "calc/params.h"
#include "test_support/headless_program.h"
#include "test_support/scratch_dir.h"
#include "ui/menu_file.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/variant_file.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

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
    computed = testing::EndOf(ComputeBatch(*net, *work));
    messages = sink.Messages();
  }
};

std::unique_ptr<Computation> Read(const std::string& base, const std::string& types) {
  auto r = std::make_unique<Computation>();
  SetComputationDefaults(*r->net);  // as a batch run starts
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
// capacity exceeded) is left out. A network beyond the classic file's
// tables is saved in the wide file.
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

TEST(VariantCompute, EveryNetworkComputesAgainFromEverySavePoint) {
  const testing::ScratchDir scratch("sitcalc_variant_compute_");
  const std::string dir = scratch.str();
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
}

// The results of two computations, bit for bit.
void ExpectSameBits(const Computation& want, const Computation& got) {
  ASSERT_EQ(got.computed, want.computed);
  EXPECT_EQ(got.messages, want.messages);
  const Network& a = *want.net;
  const Network& b = *got.net;
  ASSERT_EQ(a.c.NNODES, b.c.NNODES);
  int differing = 0;
  for (int i = 1; i <= a.c.NNODES; ++i)
    differing += a.node(i).U != b.node(i).U || a.node(i).angle != b.node(i).angle;
  EXPECT_EQ(differing, 0);
  for (int d = 0; d < a.c.n_delivery; ++d) {
    EXPECT_EQ(b.deliveries[static_cast<std::size_t>(d)].PDOD, a.deliveries[static_cast<std::size_t>(d)].PDOD);
    EXPECT_EQ(b.deliveries[static_cast<std::size_t>(d)].QDOD, a.deliveries[static_cast<std::size_t>(d)].QDOD);
  }
  for (int s = 1; s <= a.c.NAP; ++s) EXPECT_EQ(b.supply(s).source_state, a.supply(s).source_state);
}

// The wide file written for the network as it is now, loaded back (as a
// batch run reads it) and computed, computes as the classic file of the same
// network does: bit for bit the same results and messages.
void ExpectWideComputesAsClassic(const Computation& at, const std::string& dir) {
  const std::string classic = dir + "/classic.var", wide = dir + "/wide.var";
  std::string error;
  ASSERT_EQ(SaveVariantFile(*at.net, classic, &error), VariantStatus::kOk) << error;
  const std::vector<unsigned char> bytes = EncodeWideVariant(*at.net);
  std::ofstream(wide, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto from_classic = Loaded(classic);
  auto from_wide = Loaded(wide);
  ASSERT_NE(from_wide->computed, 1) << "the wide file does not read";
  ASSERT_NE(from_classic->computed, 1) << "the classic file does not read";
  from_classic->Compute();
  from_wide->Compute();
  ExpectSameBits(*from_classic, *from_wide);
}

// Every network of the test data that fits the classic file, as read and as
// computed: its wide file computes as its classic file does.
TEST(VariantCompute, TheWideFileComputesAsTheClassicOneBitForBit) {
  const testing::ScratchDir scratch("sitcalc_variant_compute_");
  const std::string dir = scratch.str();
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(SITCALC_TESTDATA)) {
    if (!e.is_regular_file() || !IsDataFile(e.path())) continue;
    auto original = Read(e.path().string(), TypeTableFor(e.path()));
    std::string why;
    if (original->computed == 1 || !FitsVariantFile(*original->net, why)) continue;
    SCOPED_TRACE(e.path().string());
    {
      SCOPED_TRACE("as read");
      ExpectWideComputesAsClassic(*original, dir);
    }
    original->Compute();
    if (original->computed == 1) continue;
    SCOPED_TRACE("as computed");
    ExpectWideComputesAsClassic(*original, dir);
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

// The network at full capacity has a supply node whose reactive limits a
// check from the flat start would trip: the variant must start as the
// network did.
TEST(VariantCompute, TheFullCapacityNetworkComputesAgain) {
  const testing::ScratchDir scratch("sitcalc_variant_compute_");
  const std::string dir = scratch.str();
  Computation original;
  original.net = testing::FullCapacityNetwork();
  original.net->sink = &original.sink;
  Tried tried;
  TrySavePoints(original, dir, tried);
  EXPECT_EQ(tried.converged, 1);
}

// ---- saved with "DB" in the interactive program ----------------------------------

struct DbCase {
  const char* name;
  const char* network;
  const char* compute_keys;  // answers after "VZ"
  int computed;              // how the network computes
};

class VariantFromDb : public ::testing::TestWithParam<DbCase>, public testing::HeadlessProgram {
 protected:
  VariantFromDb() : HeadlessProgram(false, "sitcalc_variant_compute_") {}

  void SetUp() override {
    // The change log is kept beside the base data: read a copy.
    const fs::path base = fs::path(SITCALC_TESTDATA) / GetParam().network;
    fs::copy_file(base, dir / base.filename());
    fs::copy_file(TypeTableFor(base), dir / "VNTYPY.TAB");
    Start(ChoosingFiles(dir / base.filename()));
  }
  void Dispatch(const char* code, const std::string& keys) {
    con.PushPause(1);  // the load flow's look for Esc finds nothing
    con.PushScript(keys);
    HeadlessProgram::Dispatch(code);
    EXPECT_EQ(con.starved(), 0) << code << "\n" << con.Dump();
  }
};

// Saved before computing, and after the computation with what the program
// set for the next one (after a good one, after a failed one whether the
// user goes on or not): each file computes as the network did.
TEST_P(VariantFromDb, EverySavePointComputesAsTheNetworkDid) {
  const DbCase& k = GetParam();
  const fs::path base = dir / fs::path(k.network).filename();
  auto original = Read(base.string(), (dir / "VNTYPY.TAB").string());
  original->Compute();
  ASSERT_EQ(original->computed, k.computed);

  Dispatch("DV", "{Enter}");  // "KONEC VSTUPU ZAKLADNICH  DAT"
  ASSERT_EQ(session->net().c.error, 0) << con.Dump();
  const std::string before = (dir / "BEFORE.VAR").string(), after = (dir / "AFTER.VAR").string();
  // Each save waits for Enter under its "ZAPSANO" line.
  Dispatch("DB", before + "{Enter}{Enter}");
  Dispatch("VZ", k.compute_keys);
  Dispatch("DB", "{Ctrl+Y}" + after + "{Enter}{Enter}");
  ASSERT_TRUE(fs::exists(after)) << con.Dump();
  for (const std::string& saved : {before, after}) {
    SCOPED_TRACE(saved);
    auto again = Loaded(saved);
    ASSERT_NE(again->computed, 1) << "the variant does not read";
    again->Compute();
    ExpectSameComputation(*original, *again);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, VariantFromDb,
    ::testing::Values(DbCase{"converged", "capacity/PLNA.DAT", "{Enter}", 0},
                      DbCase{"failed_and_left", "NEKONV.DAT", "{Enter}N", 2},
                      DbCase{"failed_and_continued", "NEKONV.DAT", "{Enter}A", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sitcalc
