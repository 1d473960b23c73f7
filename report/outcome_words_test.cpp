// One set of words for the outcomes of a computation: outages.csv,
// profile.csv and diagnosis.csv (and the report columns beside them) name
// each outcome the same way.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "calc/outcome.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "report/diagnosis.h"
#include "report/outages_report.h"
#include "report/profile_csv.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

struct Word {
  ComputeOutcome outcome;
  const char* word;
};
constexpr Word kWords[] = {
    {ComputeOutcome::Computed, "ok"},
    {ComputeOutcome::DataError, "data_error"},
    {ComputeOutcome::NotConverged, "not_converged"},
    {ComputeOutcome::OutOfBand, "out_of_band"},
    {ComputeOutcome::ArithmeticFailure, "arithmetic_failure"},
    {ComputeOutcome::StoppedByUser, "stopped_by_user"},
};

std::unique_ptr<Network> ReadNetwork() {
  auto net = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = testing_support::TestData("OKRUH110.DAT");
  src.type_path = testing_support::TestData("VNTYPY.TAB");
  ReadBaseData(*net, src);
  EXPECT_EQ(net->c.error, 0);
  return net;
}

// The field after the first `skip` commas of line.
std::string Field(const std::string& line, int skip) {
  std::size_t at = 0;
  for (int k = 0; k < skip; ++k) at = line.find(',', at) + 1;
  return line.substr(at, line.find(',', at) - at);
}

TEST(OutcomeWords, EachOutcomeHasOneWord) {
  for (const Word& w : kWords) EXPECT_EQ(OutcomeWord(w.outcome), w.word);
}

// An outage that does not compute is named by its outcome's word (data
// errors and arithmetic failures are told apart); one that computes is
// "ok", or "islanded" when it cut nodes off.
TEST(OutcomeWords, OutagesCsvUsesThem) {
  auto net = ReadNetwork();
  auto work = std::make_unique<OutageWork>();
  for (const Word& w : kWords) {
    OutageResult& r = work->result[work->count++];
    r.element = {ElementKind::Line, 1};
    r.outcome = w.outcome;
    r.computed = w.outcome == ComputeOutcome::Computed;
  }
  OutageResult& islanded = work->result[work->count++];
  islanded.element = {ElementKind::Line, 1};
  islanded.outcome = ComputeOutcome::Computed;
  islanded.computed = true;
  islanded.isolated_nodes = 1;
  std::istringstream csv(OutagesCsv(*net, *work));
  std::string line;
  std::getline(csv, line);  // the header
  for (const Word& w : kWords) {
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(Field(line, 2), w.word);
  }
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(Field(line, 2), "islanded");
}

TEST(OutcomeWords, ProfileCsvUsesThem) {
  auto net = ReadNetwork();
  const testing::ScratchDir scratch("sitcalc_outcome_words_");
  const std::string dir = scratch.str() + "/profile";
  ProfileCsvFiles files{dir + "/profile.csv", dir + "/profile_nodes.csv",
                        dir + "/profile_branches.csv"};
  auto csv = std::make_unique<ProfileCsv>();
  std::string error;
  ASSERT_TRUE(csv->Open(files, error)) << error;
  auto flows = std::make_unique<FlowTable>();
  auto rows = std::make_unique<BranchRows>();
  for (const Word& w : kWords) {
    if (w.outcome == ComputeOutcome::Computed) continue;  // its figures need a computation
    StepSummary s;
    s.outcome = w.outcome;
    csv->Step(*net, *flows, *rows, w.word, s);
  }
  ASSERT_TRUE(csv->Commit(error)) << error;
  std::ifstream in(files.steps);
  std::string line;
  std::getline(in, line);  // the header
  for (const Word& w : kWords) {
    if (w.outcome == ComputeOutcome::Computed) continue;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(Field(line, 0), w.word);
    EXPECT_EQ(Field(line, 1), w.word);
  }
}

// The diagnosis looks into the failures of a load flow that ran; its
// outcome and its limit are named with the same words.
TEST(OutcomeWords, DiagnosisCsvUsesThem) {
  auto net = ReadNetwork();
  const struct {
    ComputeOutcome outcome;
    LoadLimit limit;
  } cases[] = {
      {ComputeOutcome::NotConverged, LoadLimit::NotConverged},
      {ComputeOutcome::OutOfBand, LoadLimit::OutOfBand},
      {ComputeOutcome::ArithmeticFailure, LoadLimit::ArithmeticFailure},
  };
  for (const auto& c : cases) {
    DiagnosisResult d;
    d.found.outcome = c.outcome;
    d.found.limit = c.limit;
    std::istringstream csv(DiagnosisCsv(*net, d));
    std::string line;
    std::getline(csv, line);  // the header
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(Field(line, 0), OutcomeWord(c.outcome));
    EXPECT_EQ(Field(line, 10), OutcomeWord(c.outcome));
  }
}

}  // namespace
}  // namespace sitcalc
