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
#include "model/same_network_bits.h"
#include "report/diagnosis.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

using testing_support::ReaderSink;

struct Failed {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  ReaderSink sink;
  ComputeOutcome outcome = ComputeOutcome::Computed;
  ComputeResult result;  // outcome is its outcome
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
  f->result = ComputeNetwork(*f->net, *f->work);
  f->outcome = f->result.outcome;
  return f;
}

// By hand: "DO" clears the error flag, "P" scales every area by k, the
// parameters start from the supply voltages with a new Jacobian in every
// iteration, NIMN 3 and iterations continued to 40, "VZ" computes the load
// flow. With epsu the band is set to it.
struct ByHand {
  std::unique_ptr<Network> net;
  ComputeOutcome outcome;
};
ByHand ScaleAndCompute(const Network& original, double k, float epsu = -1) {
  ByHand h{std::make_unique<Network>(original), ComputeOutcome::DataError};
  Network& n = *h.net;
  n.sink = nullptr;
  n.c.error = 0;
  n.c.numeric_reported = 0;
  EXPECT_TRUE(edit::ScalePowers(n, 0, static_cast<float>(k), static_cast<float>(k)));
  n.c.start_mode = 'N';
  n.c.PJAK = 1;
  n.c.NIMN = 3;
  n.c.NIMX = 40;
  if (epsu >= 0) n.c.EPSU = epsu;
  auto work = std::make_unique<LoadFlowWork>();
  h.outcome = ComputeNetwork(n, *work, kLoadFlowStage).outcome;
  return h;
}

std::unique_ptr<DiagnosisResult> Diagnose(const Failed& f) {
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f.net, *f.work, f.result, *scratch, *d);
  return d;
}

struct Lines : DiagnosisLines {
  std::vector<std::string> all;
  void Line(std::string_view l) override { all.emplace_back(l); }
  bool Has(const std::string& s) const {
    for (const auto& l : all)
      if (l == s) return true;
    return false;
  }
  std::string Dump() const {
    std::string dump;
    for (const auto& l : all) dump += l + "\n";
    return dump;
  }
};

Lines TextOf(const Network& net, const DiagnosisResult& d) {
  Lines text;
  WriteDiagnosis(net, d, text);
  for (const auto& l : text.all) EXPECT_LE(l.size(), 79u) << l;
  return text;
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
  // Past the band the network has a solution up to solvable_to (the
  // continuation of MATPOWER finds the nose of the PV curve at 105-109 %).
  double solvable_from, solvable_to;
};

class Honesty : public ::testing::TestWithParam<HonestyCase> {};

TEST_P(Honesty, LoadabilityAndWeakPointAreWhatScalingByHandGives) {
  const HonestyCase& c = GetParam();
  auto f = ReadAndCompute(c.file);
  ASSERT_EQ(f->outcome, c.outcome);
  auto snapshot = std::make_unique<Network>(*f->net);

  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f->net, *f->work, f->result, *scratch, *d);
  EXPECT_TRUE(testing::SameNetworkBits(*snapshot, *f->net)) << "the user's network changed";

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
  // The band set the figure: 1 % more leaves it. Lifted, the network still
  // has a solution far beyond, up to where the diagnosis says, and not 2 %
  // further.
  EXPECT_EQ(d->found.limit, LoadLimit::OutOfBand);
  EXPECT_EQ(ScaleAndCompute(*f->net, k + 0.01).outcome, ComputeOutcome::OutOfBand);
  const double s = d->found.solvable_to;
  EXPECT_GE(s, c.solvable_from);
  EXPECT_LE(s, c.solvable_to);
  EXPECT_FALSE(d->found.solvable_beyond);
  constexpr float kLifted = 10.0f;
  EXPECT_EQ(ScaleAndCompute(*f->net, s, kLifted).outcome, ComputeOutcome::Computed);
  EXPECT_NE(ScaleAndCompute(*f->net, s + 0.02, kLifted).outcome, ComputeOutcome::Computed);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, Honesty,
    ::testing::Values(HonestyCase{"PRETIZ22.DAT", ComputeOutcome::OutOfBand, 0.59, 0.61, "KONEC22",
                                  "VL1", 1.03, 1.06},
                      HonestyCase{"OKRUHQ.DAT", ComputeOutcome::OutOfBand, 0.66, 0.68, "DUBEN", "VJ2",
                                  1.03, 1.07}),
    [](const auto& info) {
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

// The text names the worst node of the last iterate, the loadability and
// the weak point; the reactive shortfall shows as the generator at QMAX.
TEST(DiagnosisText, NamesTheWorstNodeTheLoadabilityAndTheSuspects) {
  auto f = ReadAndCompute("OKRUHQ.DAT");
  auto d = Diagnose(*f);
  const Lines text = TextOf(*f->net, *d);
  EXPECT_TRUE(text.Has("ROZBOR NEUSPESNEHO VYPOCTU")) << text.Dump();
  EXPECT_TRUE(text.Has("SIT JE RESITELNA DO  67 % ZADANEHO ZATIZENI")) << text.Dump();
  EXPECT_TRUE(text.Has("MEZ: NAPETI MIMO PASMO 1 +- EPSU (0.850 AZ 1.150 PU)")) << text.Dump();
  EXPECT_TRUE(text.Has("MIMO PASMO MA SIT RESENI DO  105 % ZADANEHO ZATIZENI")) << text.Dump();
  EXPECT_TRUE(text.Has("NAPAJECI UZEL BUKOV  NA MEZI QMAX =    20")) << text.Dump();
  EXPECT_EQ(f->net->node(d->found.worst_node).name.trimmed(), "BUKOV");
  EXPECT_EQ(d->found.n_largest_mismatch, kDiagnosisListed);
  EXPECT_EQ(d->found.n_lowest_voltage, kDiagnosisListed);
}

// The figure is the network's, not the solver settings': after a computation
// the program itself changes NIMN, PJAK and the start, and the user may
// have any iteration limit; the diagnosis gives the same figure whatever
// was left there.
TEST(DiagnosisSettings, TheLoadabilityDoesNotDependOnTheSettingsTheNetworkWasLeftWith) {
  auto fresh = ReadAndCompute("OKRUHQ.DAT");
  auto base = Diagnose(*fresh);
  struct Left {
    const char* what;
    uint8_t pjak;
    int16_t nimn, nimx;
    char start;
  } cases[] = {
      {"after a computation (PJAK off, NIMN 3, previous results)", 0, 3, 12, 'P'},
      {"the Jacobian kept, nominal start", 0, 4, 12, 'J'},
      {"a low iteration limit", 1, 3, 4, 'N'},
      {"limits enforced from the start", 1, 0, 12, 'N'},
  };
  for (const Left& c : cases) {
    auto f = ReadAndCompute("OKRUHQ.DAT");
    f->net->c.error = 0;
    f->net->c.PJAK = c.pjak;
    f->net->c.NIMN = c.nimn;
    f->net->c.NIMX = c.nimx;
    f->net->c.start_mode = c.start;
    f->result = ComputeNetwork(*f->net, *f->work, kLoadFlowStage);
  f->outcome = f->result.outcome;
    ASSERT_TRUE(DiagnosableFailure(f->result)) << c.what;
    auto d = Diagnose(*f);
    EXPECT_EQ(d->found.loadability, base->found.loadability) << c.what;
    EXPECT_EQ(d->found.limit, base->found.limit) << c.what;
    EXPECT_EQ(d->found.weak_node, base->found.weak_node) << c.what;
    EXPECT_EQ(d->found.weak_u, base->found.weak_u) << c.what;
    EXPECT_EQ(d->found.solvable_to, base->found.solvable_to) << c.what;
  }
}

// When a larger load computes again above one that failed, no figure
// holds. What the diagnosis shows instead must be what computing by hand
// gives, whichever loads happen to fail: PREKOMP22 has so much compensation
// that its voltages leave the band upwards at light load and downwards at
// the full load; PLNA_VYP (the full-capacity network with VH1-H2 off) has
// supply nodes that change between voltage control and their limits.
class NotMonotone : public ::testing::TestWithParam<const char*> {};

TEST_P(NotMonotone, TheLoadsThatShowItComputeAndFailByHand) {
  auto f = ReadAndCompute(GetParam());
  if (f->outcome == ComputeOutcome::Computed) GTEST_SKIP() << "the full load computes";
  ASSERT_TRUE(DiagnosableFailure(f->result));
  auto d = Diagnose(*f);
  const FailureDiagnosis& x = d->found;
  const Lines text = TextOf(*f->net, *d);
  if (x.limit != LoadLimit::NotMonotone) {
    // A figure: it computes there and nowhere between it and twice it.
    ASSERT_GT(x.loadability, 0.0);
    EXPECT_EQ(ScaleAndCompute(*f->net, x.loadability).outcome, ComputeOutcome::Computed);
    for (double k = x.loadability + 0.01; k <= 2.0 * x.loadability; k += 0.05)
      EXPECT_NE(ScaleAndCompute(*f->net, k).outcome, ComputeOutcome::Computed) << k;
    return;
  }
  EXPECT_TRUE(text.Has("ZATIZITELNOST NELZE URCIT: VYSLEDEK NENI MONOTONNI V ZATIZENI"))
      << text.Dump();
  for (const auto& l : text.all) EXPECT_EQ(l.find("SIT JE RESITELNA DO"), std::string::npos) << l;
  EXPECT_LT(x.loadability, x.fails_at);
  EXPECT_LT(x.fails_at, x.computes_again_at);
  if (x.loadability > 0.0) {
    EXPECT_EQ(ScaleAndCompute(*f->net, x.loadability).outcome, ComputeOutcome::Computed);
  }
  const ByHand failed = ScaleAndCompute(*f->net, x.fails_at);
  EXPECT_EQ(failed.outcome, x.fails_with);
  const ByHand again = ScaleAndCompute(*f->net, x.computes_again_at);
  ASSERT_EQ(again.outcome, ComputeOutcome::Computed);
  // Each supply named changes its state between the loads shown.
  for (int k = 0; k < x.n_switched; ++k) {
    const SwitchedSupply& s = x.switched[k];
    EXPECT_TRUE(s.below != s.failed || s.failed != s.above);
    EXPECT_EQ(again.net->supply(again.net->node(s.node).supply).source_state, s.above);
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, NotMonotone,
                         ::testing::Values("PREKOMP22.DAT", "capacity/PLNA_VYP.DAT"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n = n.substr(n.rfind('/') + 1);
                           return n.substr(0, n.find('.'));
                         });

// The overcompensated feeder computes only between about 61 % and 81 % of
// its load: light load fails with voltages above the band, the full load
// below it, and the bisection from the full load down finds nothing.
TEST(NotMonotoneText, AFeederThatComputesOnlyAtMediumLoadGetsNoFigure) {
  auto f = ReadAndCompute("PREKOMP22.DAT");
  ASSERT_EQ(f->outcome, ComputeOutcome::OutOfBand);
  auto d = Diagnose(*f);
  ASSERT_EQ(d->found.limit, LoadLimit::NotMonotone);
  const Lines text = TextOf(*f->net, *d);
  EXPECT_TRUE(text.Has("NERESITELNA PRI   0.4 % (NAPETI MIMO PASMO)")) << text.Dump();
  EXPECT_TRUE(text.Has("ALE RESITELNA PRI  75.2 %")) << text.Dump();
  EXPECT_TRUE(text.Has("PRI   0.4 % NAPETI NAD PASMEM 1 +- EPSU")) << text.Dump();
  EXPECT_EQ(d->found.weak_node, 0);
  EXPECT_FALSE(d->branch.found);
  const std::string csv = DiagnosisCsv(*f->net, *d);
  EXPECT_NE(csv.find("\nout_of_band,3,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,,,,,not_monotone,,0.00390625,0.751953125,\n"), std::string::npos) << csv;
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
  f->result = ComputeNetwork(*f->net, *f->work);
  f->outcome = f->result.outcome;
  ASSERT_EQ(f->outcome, ComputeOutcome::NotConverged);
  auto scratch = std::make_unique<DiagnosisScratch>();
  auto d = std::make_unique<DiagnosisResult>();
  DiagnoseComputation(*f->net, *f->work, f->result, *scratch, *d);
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
  EXPECT_EQ(ComputeNetwork(again, *work, kLoadFlowStage).outcome, ComputeOutcome::Computed);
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

// A figure that prints inside the range of real lines is not listed as
// outside it: R = 0.01 and X = 0.6 ohm/km held in single precision lie a
// hair outside 0.01 and 0.6 as doubles. Just outside, they are listed.
TEST(SuspectData, AValuePrintedAtTheLimitOfTheRangeIsInsideIt) {
  struct Case {
    float r, x;  // ohm over the 3 km of V22-3
    bool r_listed, x_listed;
  } cases[] = {
      {0.03f, 1.8f, false, false},     // 0.010 and 0.600 ohm/km
      {0.027f, 1.803f, true, true},    // 0.009 and 0.601 ohm/km
      {6.0f, 0.15f, false, false},     // 2.000 and 0.050 ohm/km
      {6.003f, 0.147f, true, true},    // 2.001 and 0.049 ohm/km
  };
  for (const Case& c : cases) {
    auto f = ReadAndCompute("RADIAL22.DAT");
    Network& n = *f->net;
    int k = 1;
    while (k <= n.c.NVED && n.line(k).name.trimmed() != "V22-3") ++k;
    ASSERT_LE(k, n.c.NVED);
    ASSERT_FLOAT_EQ(n.line(k).DELKA, 3.0f);
    LineOwn& own = n.line_own_rec(-n.line(k).type);
    own.z.re = c.r;
    own.z.im = c.x;
    FailureDiagnosis d;
    FindSuspectData(n, nullptr, d);
    bool r = false, x = false;
    for (int i = 0; i < d.n_suspects; ++i) {
      r = r || d.suspects[i].kind == SuspectKind::LineResistance;
      x = x || d.suspects[i].kind == SuspectKind::LineReactance;
    }
    EXPECT_EQ(r, c.r_listed) << "R " << c.r;
    EXPECT_EQ(x, c.x_listed) << "X " << c.x;
  }
}

// The batch run: the diagnosis on standard error and diagnosis.csv, the
// exit status that of the failure.
TEST(BatchDiagnosis, StandardErrorAndCsvCarryTheDiagnosisAndTheStatusStays) {
  const testing::ScratchDir scratch("sitcalc_diagnosis_batch_");
  const std::string dir = scratch.str();
  const std::string cmd = std::string(SITCALC_BIN_DIR) + "/sitcalc --batch " + SITCALC_TESTDATA +
                          "/PRETIZ22.DAT --types " + SITCALC_TESTDATA + "/VNTYPY.TAB --csv " +
                          dir + " --report " + dir + "/report.txt 2>" + dir + "/stderr.txt";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  const std::string err = FileText(dir + "/stderr.txt"), report = FileText(dir + "/report.txt");
  for (const std::string* text : {&err, &report}) {
    EXPECT_NE(text->find("ROZBOR NEUSPESNEHO VYPOCTU"), std::string::npos) << *text;
    EXPECT_NE(text->find("SIT JE RESITELNA DO  60 % ZADANEHO ZATIZENI"), std::string::npos)
        << *text;
    EXPECT_NE(text->find("SLABE MISTO: UZEL KONEC22"), std::string::npos) << *text;
    EXPECT_NE(text->find("MEZ: NAPETI MIMO PASMO 1 +- EPSU (0.850 AZ 1.150 PU)"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("MIMO PASMO MA SIT RESENI DO  104 % ZADANEHO ZATIZENI"),
              std::string::npos)
        << *text;
  }
  const std::string csv = FileText(dir + "/diagnosis.csv");
  const std::string header =
      "outcome,iterations,worst_node,worst_dp,worst_dq,loadability,weak_node,weak_u_pu,"
      "weak_branch,weak_loading_pct,limit,solvable_to,fails_at,computes_again_at,"
      "switching_supplies\n";
  ASSERT_EQ(csv.rfind(header, 0), 0u) << csv;
  EXPECT_EQ(csv.substr(header.size(), 22), "out_of_band,3,KONEC22,") << csv;
  EXPECT_NE(csv.find(",0.60546875,KONEC22,0.85"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",VL1,157.8434016,out_of_band,1.04921875,,,\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace sitcalc
