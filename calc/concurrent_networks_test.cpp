// Two networks read from memory, computed and screened for outages on two
// threads at once give what each gives alone: nothing of one computation
// is shared with another (built under ThreadSanitizer by `make tsan`).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calc/compute.h"
#include "calc/outage_test_support.h"
#include "calc/outages.h"
#include "model/base_data.h"
#include "model/line_reader.h"
#include "model/read_test_support.h"
#include "model/variant_file.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;
using testing_support::TestData;

struct Input {
  std::string name, base_text, type_text;
};

Input Held(const std::string& file) {
  Input in;
  in.name = file;
  EXPECT_TRUE(ReadWholeFile(TestData(file), in.base_text)) << file;
  EXPECT_TRUE(ReadWholeFile(TestData("VNTYPY.TAB"), in.type_text));
  return in;
}

// What a read, its computation and its screening leave.
struct Done {
  std::vector<std::string> screen, report;
  std::vector<unsigned char> computed;  // the whole model after the computation
  bool results_valid = false;
  ScreeningEnd end = ScreeningEnd::BaseNotComputed;
  std::vector<OutageResult> outages;
};

// From the texts in memory, or from the files they came from.
enum class From { kMemory, kFiles };

Done ReadComputeScreen(const Input& in, From from) {
  Done done;
  auto net = std::make_unique<Network>();
  ReaderSink sink;
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = TestData(in.name);
  src.type_path = TestData("VNTYPY.TAB");
  if (from == From::kMemory) {
    src.base_text = in.base_text;
    src.type_text = in.type_text;
  }
  src.show_summary = true;
  ReadBaseData(*net, src);
  auto work = std::make_unique<LoadFlowWork>();
  ComputeNetwork(*net, *work);
  done.results_valid = net->c.results_valid != 0;
  done.computed = EncodeWideVariant(*net);
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*net, *list);
  auto screening = std::make_unique<OutageWork>();
  done.end = ScreenOutages(*net, *list, ScreeningBand(*net), *screening).end;
  done.outages.assign(screening->result.begin(), screening->result.begin() + screening->count);
  net->sink = nullptr;
  done.screen = sink.screen;
  done.report = sink.report;
  return done;
}

void ExpectSameWork(const Done& alone, const Done& together) {
  EXPECT_EQ(alone.screen, together.screen);
  EXPECT_EQ(alone.report, together.report);
  EXPECT_TRUE(alone.computed == together.computed) << "the computed models differ";
  EXPECT_EQ(alone.results_valid, together.results_valid);
  EXPECT_EQ(alone.end, together.end);
  ASSERT_EQ(alone.outages.size(), together.outages.size());
  for (std::size_t k = 0; k < alone.outages.size(); ++k) {
    SCOPED_TRACE(k);
    testing::ExpectSameOutage(alone.outages[k], together.outages[k]);
  }
}

// Each network alone, then both at once, a few rounds so that the two runs
// overlap in every stage.
void ExpectTogetherAsAlone(const Input (&inputs)[2], From from) {
  const Done alone[2] = {ReadComputeScreen(inputs[0], from), ReadComputeScreen(inputs[1], from)};
  for (const Done& d : alone) {
    ASSERT_TRUE(d.results_valid);
    ASSERT_EQ(d.end, ScreeningEnd::Screened);
    ASSERT_FALSE(d.outages.empty());
  }
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    Done together[2];
    std::thread other([&] { together[1] = ReadComputeScreen(inputs[1], from); });
    together[0] = ReadComputeScreen(inputs[0], from);
    other.join();
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE(inputs[n].name);
      ExpectSameWork(alone[n], together[n]);
    }
  }
}

// Read from memory (as a program that holds its networks does) and from
// the files (each read holds its own copy of what it reads).
TEST(ConcurrentNetworks, TwoThreadsComputeAndScreenAsOneThreadDoes) {
  const Input inputs[2] = {Held("capacity/PLNA.DAT"), Held("OKRUH110.DAT")};
  {
    SCOPED_TRACE("from memory");
    ExpectTogetherAsAlone(inputs, From::kMemory);
  }
  SCOPED_TRACE("from the files");
  ExpectTogetherAsAlone(inputs, From::kFiles);
}

}  // namespace
}  // namespace sitcalc
