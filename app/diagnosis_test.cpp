// The diagnosis of a failed computation, checked against what the user
// gets by hand: scaling the loads with the correction "P" and computing
// from the supply voltages. Two networks that do not compute: a 22 kV
// radial feeder loaded beyond what it carries (PRETIZ22) and a 110 kV mesh
// whose generator runs out of reactive power (OKRUHQ).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "calc/params.h"
#include "edit/scaling.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "report/diagnosis.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;

struct Failed {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  ReaderSink sink;
  ComputeOutcome outcome = ComputeOutcome::Computed;
};

std::unique_ptr<Failed> ReadAndCompute(const std::string& file) {
  auto f = std::make_unique<Failed>();
  SetComputationDefaults(*f->net);
  f->net->sink = &f->sink;
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/" + file;
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  f->net->c.VERSE = 1;
  EXPECT_FALSE(ReadBaseData(*f->net, src).error) << file;
  f->outcome = ComputeNetwork(*f->net, *f->work);
  return f;
}

// By hand: "DO" clears the error flag, "P" scales every area by k, the
// parameters start from the supply voltages, "VZ" computes the load flow.
struct ByHand {
  std::unique_ptr<Network> net;
  ComputeOutcome outcome;
};
ByHand ScaleAndCompute(const Network& original, double k) {
  ByHand h{std::make_unique<Network>(original), ComputeOutcome::DataError};
  Network& n = *h.net;
  n.sink = nullptr;
  n.c.error = 0;
  n.c.numeric_reported = 0;
  EXPECT_TRUE(ScalePowers(n, 0, static_cast<float>(k), static_cast<float>(k)));
  n.c.start_mode = 'N';
  auto work = std::make_unique<LoadFlowWork>();
  h.outcome = ComputeNetwork(n, *work, kLoadFlowStage);
  return h;
}

int LowestVoltageNode(const Network& n) {
  int low = 0;
  for (int i = 1; i <= n.c.NUZ; ++i)
    if (NodeInComputation(n, i) && (low == 0 || n.node(i).U < n.node(low).U)) low = i;
  return low;
}

struct HonestyCase {
  const char* file;
  ComputeOutcome outcome;
  double loadability_from, loadability_to;
  const char* weak_node;
  const char* weak_branch;
};

class Honesty : public ::testing::TestWithParam<HonestyCase> {};

TEST_P(Honesty, LoadabilityAndWeakPointAreWhatScalingByHandGives) {
  const HonestyCase& c = GetParam();
  auto f = ReadAndCompute(c.file);
  ASSERT_EQ(f->outcome, c.outcome);
  auto snapshot = std::make_unique<Network>();
  std::memcpy(static_cast<void*>(snapshot.get()), f->net.get(), sizeof(Network));

  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f->net, *f->work, f->outcome, *scratch, *d);
  EXPECT_EQ(std::memcmp(snapshot.get(), f->net.get(), sizeof(Network)), 0)
      << "the user's network changed";

  const double k = d->found.loadability;
  EXPECT_GE(k, c.loadability_from);
  EXPECT_LE(k, c.loadability_to);
  EXPECT_FALSE(d->found.flat_start_computes);
  EXPECT_LE(d->found.bisection_runs, kBisectionRuns);
  // At k the network computes by hand, with the same weak node; 1 % more
  // and it does not.
  const ByHand at = ScaleAndCompute(*f->net, k);
  ASSERT_EQ(at.outcome, ComputeOutcome::Computed);
  EXPECT_EQ(LowestVoltageNode(*at.net), d->found.weak_node);
  EXPECT_NEAR(at.net->node(d->found.weak_node).U, d->found.weak_u, 1e-6);
  EXPECT_EQ(f->net->node(d->found.weak_node).name.trimmed(), c.weak_node);
  EXPECT_NE(ScaleAndCompute(*f->net, k + 0.01).outcome, ComputeOutcome::Computed);
  ASSERT_TRUE(d->branch.found);
  EXPECT_EQ(d->branch.name.trimmed(), c.weak_branch);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, Honesty,
    ::testing::Values(HonestyCase{"PRETIZ22.DAT", ComputeOutcome::OutOfBand, 0.59, 0.61, "KONEC22", "VL1"},
                      HonestyCase{"OKRUHQ.DAT", ComputeOutcome::OutOfBand, 0.66, 0.68, "DUBEN", "VJ2"}),
    [](const auto& info) {
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

// The text names the worst node of the last iterate, the loadability and
// the weak point; the reactive shortfall shows as the generator at QMAX.
TEST(DiagnosisText, NamesTheWorstNodeTheLoadabilityAndTheSuspects) {
  auto f = ReadAndCompute("OKRUHQ.DAT");
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f->net, *f->work, f->outcome, *scratch, *d);
  struct Lines : DiagnosisLines {
    std::vector<std::string> all;
    void Line(std::string_view l) override { all.emplace_back(l); }
  } text;
  WriteDiagnosis(*f->net, *d, text);
  auto has = [&](const std::string& s) {
    for (const auto& l : text.all)
      if (l == s) return true;
    return false;
  };
  std::string dump;
  for (const auto& l : text.all) dump += l + "\n";
  EXPECT_TRUE(has("ROZBOR NEUSPESNEHO VYPOCTU")) << dump;
  EXPECT_TRUE(has("SIT JE RESITELNA DO  67 % ZADANEHO ZATIZENI")) << dump;
  EXPECT_TRUE(has("NAPAJECI UZEL BUKOV  NA MEZI QMAX =    20")) << dump;
  EXPECT_EQ(f->net->node(d->found.worst_node).name.trimmed(), "BUKOV");
  EXPECT_EQ(d->found.n_largest_mismatch, kDiagnosisListed);
  EXPECT_EQ(d->found.n_lowest_voltage, kDiagnosisListed);
  for (const auto& l : text.all) EXPECT_LE(l.size(), 79u) << l;
}

// A network that computes, but not within the iteration limit it was
// given: the full load from the nominal voltage converges, and the
// diagnosis says so with the limit that works.
TEST(DiagnosisText, AnIterationLimitTooLowIsTheStartsFaultNotTheNetworks) {
  auto f = std::make_unique<Failed>();
  SetComputationDefaults(*f->net);
  f->net->sink = &f->sink;
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/RADIAL22.DAT";
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ASSERT_FALSE(ReadBaseData(*f->net, src).error);
  f->net->c.NIMX = 2;
  f->outcome = ComputeNetwork(*f->net, *f->work);
  ASSERT_EQ(f->outcome, ComputeOutcome::NotConverged);
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f->net, *f->work, f->outcome, *scratch, *d);
  EXPECT_TRUE(d->found.flat_start_computes);
  EXPECT_EQ(d->found.suggested_start, 'J');
  EXPECT_GT(d->found.suggested_nimx, 2);
  EXPECT_EQ(d->found.loadability, 1.0);
  // The suggestion holds: from the nominal voltage with that limit it computes.
  Network& again = *f->net;
  again.c.error = 0;
  again.c.start_mode = 'J';
  again.c.NIMX = static_cast<int16_t>(d->found.suggested_nimx);
  auto work = std::make_unique<LoadFlowWork>();
  EXPECT_EQ(ComputeNetwork(again, *work, kLoadFlowStage), ComputeOutcome::Computed);
}

// Figures outside what real equipment has are listed; the data stay.
TEST(SuspectData, ElementsOutsideTheRangeOfRealEquipmentAreListed) {
  auto f = ReadAndCompute("RADIAL22.DAT");
  ASSERT_EQ(f->outcome, ComputeOutcome::Computed);
  Network& n = *f->net;
  auto line = [&](const char* name) {
    for (int k = 1; k <= n.c.NVED; ++k)
      if (n.line(k).name.trimmed() == name) return k;
    return 0;
  };
  // V22-3 has its own parameters: 0.95 + j1.12 ohm over 3 km.
  LineOwn& own = n.line_own_rec(-n.line(line("V22-3")).type);
  own.z.re = 30.0f;  // 10 ohm/km
  own.IMAX = 0;
  n.line(line("V22-2")).DELKA = 60.0f;  // next to 6.5 km
  n.trafo2(2).NODB = 11;
  struct Row {
    SuspectKind kind;
    const char* name;
  } want[] = {{SuspectKind::LineResistance, "V22-3"},
              {SuspectKind::NoCurrentLimit, "V22-3"},
              {SuspectKind::LongLine, "V22-2"},
              {SuspectKind::TapAtLimit, "TR2"}};
  FailureDiagnosis d;
  FindSuspectData(n, nullptr, d);
  for (const Row& r : want) {
    bool found = false;
    for (int k = 0; k < d.n_suspects; ++k)
      found = found || (d.suspects[k].kind == r.kind && d.suspects[k].name.trimmed() == r.name);
    EXPECT_TRUE(found) << r.name << " kind " << static_cast<int>(r.kind);
  }
  EXPECT_EQ(d.n_suspects, 4);
  EXPECT_FLOAT_EQ(own.z.re, 30.0f);
}

// The batch run: the diagnosis on standard error and diagnosis.csv, the
// exit status that of the failure.
TEST(BatchDiagnosis, StandardErrorAndCsvCarryTheDiagnosisAndTheStatusStays) {
  const std::string dir = ::testing::TempDir() + "sitcalc_diagnosis_batch";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string cmd = std::string(SITCALC_BIN_DIR) + "/sitcalc --batch " + SITCALC_TESTDATA +
                          "/PRETIZ22.DAT --types " + SITCALC_TESTDATA + "/VNTYPY.TAB --csv " +
                          dir + " --report " + dir + "/report.txt 2>" + dir + "/stderr.txt";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const std::string err = slurp(dir + "/stderr.txt"), report = slurp(dir + "/report.txt");
  for (const std::string* text : {&err, &report}) {
    EXPECT_NE(text->find("ROZBOR NEUSPESNEHO VYPOCTU"), std::string::npos) << *text;
    EXPECT_NE(text->find("SIT JE RESITELNA DO  60 % ZADANEHO ZATIZENI"), std::string::npos)
        << *text;
    EXPECT_NE(text->find("SLABE MISTO: UZEL KONEC22"), std::string::npos) << *text;
  }
  const std::string csv = slurp(dir + "/diagnosis.csv");
  const std::string header =
      "outcome,iterations,worst_node,worst_dp,worst_dq,loadability,weak_node,weak_u_pu,"
      "weak_branch,weak_loading_pct\n";
  ASSERT_EQ(csv.rfind(header, 0), 0u) << csv;
  EXPECT_EQ(csv.substr(header.size(), 22), "out_of_band,3,KONEC22,") << csv;
  EXPECT_NE(csv.find(",0.60546875,KONEC22,0.85"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",VL1,"), std::string::npos) << csv;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sitcalc
