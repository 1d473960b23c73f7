// Computed results survive both file forms: every reference network and
// example is read and computed, saved as a variant file and as a formatted
// data file, read back and computed again, with the same results.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/batch_test_support.h"
#include "app/batch_compute.h"
#include "calc/loadflow.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/message.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing_support::NetworkFiles;

class NoKeys : public LoadFlowConsole {
 public:
  void Started(Network&) override {}
  void Evaluated(Network&, const LoadFlowWork&) override {}
  bool EscPressed() override { return false; }
  bool ContinueIterating() override { return false; }
};

struct Computed {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  testing::QuietSink sink;
  int computed = -1;
};

std::unique_ptr<Computed> ReadAndCompute(const std::string& base, const std::string& types) {
  auto r = std::make_unique<Computed>();
  r->net->sink = &r->sink;
  BaseDataSources src;
  src.base_path = base;
  src.type_path = types;
  r->net->c.VERSE = 1;
  ReadBaseData(*r->net, src);
  r->computed = testing::EndOf(ComputeBatch(*r->net, *r->work));
  return r;
}

void ExpectSameResults(const Network& a, const Network& b) {
  ASSERT_EQ(a.c.NNODES, b.c.NNODES);
  for (int i = 1; i <= a.c.NNODES; ++i) {
    EXPECT_NEAR(a.node(i).U, b.node(i).U, 1e-6) << "node " << i;
    EXPECT_NEAR(a.node(i).angle, b.node(i).angle, 1e-6) << "node " << i;
    EXPECT_EQ(a.node(i).state, b.node(i).state) << "node " << i;
  }
  for (int k = 1; k <= kMaxAreas; ++k) {
    EXPECT_NEAR(a.area(k).exchange_p, b.area(k).exchange_p, 1e-3) << "area " << k;
    EXPECT_NEAR(a.area(k).exchange_q, b.area(k).exchange_q, 1e-3) << "area " << k;
  }
}

std::string TypesFor(const std::string& base) { return base.substr(0, base.rfind('/')) + "/VNTYPY.TAB"; }

TEST(ResultsRoundTrip, VariantFileGivesTheSameLoadFlow) {
  const testing::ScratchDir scratch("sitcalc_results_");
  const std::string dir = scratch.str();
  const std::string saved = dir + "/v.var";
  int compared = 0;
  for (const std::string& base : NetworkFiles()) {
    SCOPED_TRACE(base);
    auto first = ReadAndCompute(base, TypesFor(base));
    if (first->computed != 0) continue;  // nothing converged to compare
    ++compared;
    std::string error;
    ASSERT_EQ(SaveVariantFile(*first->net, saved, &error), VariantStatus::kOk) << error;

    auto again = ReadAndCompute(saved, dir + "/no_type_table");
    EXPECT_EQ(again->computed, 0);
    ExpectSameResults(*first->net, *again->net);

    // Right after the load the stored matrix and order serve as they are.
    auto loaded = std::make_unique<Computed>();
    loaded->net->sink = &loaded->sink;
    ASSERT_EQ(LoadVariantFile(*loaded->net, saved), VariantStatus::kOk);
    FinishVariantLoad(*loaded->net);
    NoKeys keys;
    EXPECT_EQ(RunLoadFlow(*loaded->net, *loaded->work, &keys), ComputeOutcome::Computed);
    ExpectSameResults(*first->net, *loaded->net);
  }
  EXPECT_GE(compared, 4);
  unlink(saved.c_str());
}

// The reference networks and examples, and the networks whose values stand
// at the edge of what their fields hold (load characteristics read before
// the parameters among them), each with its type table.
std::vector<std::pair<std::string, std::string>> FormattedCases() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const std::string& base : NetworkFiles()) cases.emplace_back(base, TypesFor(base));
  const std::string types = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  for (const std::string& base :
       testing_support::DataFilesIn(std::string(SITCALC_TESTDATA) + "/writeback"))
    cases.emplace_back(base, types);
  return cases;
}

TEST(ResultsRoundTrip, FormattedFileGivesTheSameLoadFlow) {
  const testing::ScratchDir scratch("sitcalc_results_");
  const std::string dir = scratch.str();
  const std::string written = dir + "/net.dat";
  for (const auto& [base, types] : FormattedCases()) {
    SCOPED_TRACE(base);
    auto first = ReadAndCompute(base, types);
    // Written from the model as read, before the load flow changed the
    // delivery records of the supply nodes.
    auto model = std::make_unique<Network>();
    testing::QuietSink sink;
    model->sink = &sink;
    BaseDataSources src;
    src.base_path = base;
    src.type_path = types;
    ReadBaseData(*model, src);
    std::string error;
    ASSERT_TRUE(WriteDataFile(*model, written, &error)) << error;
    auto again = ReadAndCompute(written, types);
    EXPECT_EQ(again->computed, first->computed);
    if (first->computed == 0) ExpectSameResults(*first->net, *again->net);
  }
  unlink(written.c_str());
}

}  // namespace
}  // namespace sitcalc
