// The outage screening against what a user gets by hand: the branch written
// switched off in the data file ('-' after the record letter), the file
// read and computed alone from its own start, and the figures read off the
// computed network and its flow table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "calc/outage_test_support.h"
#include "calc/outages.h"
#include "model/base_data.h"
#include "calc/flows.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

// Runs ScreenOutages over reference networks and holds its results against networks computed one
// at a time. ReadAndCompute supplies the base and the single-outage networks, SwitchedOffInData
// makes the data text for the latter, ReadOff condenses a base and a variant into a ByHand, and
// ExpectedOutcome translates its outcome for the comparison. The base has to be in its computed
// state first, since isolated nodes and lost power are differences against it. Two further tests
// cover stopping a screening through a progress object and a base case that does not compute.
std::string TestData(const std::string& name) { return std::string(SITCALC_TESTDATA) + "/" + name; }

std::unique_ptr<Network> ReadAndCompute(const std::string& path, ComputeOutcome& outcome) {
  auto net = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = path;
  src.type_path = TestData("VNTYPY.TAB");
  ReadBaseData(*net, src);
  auto work = std::make_unique<LoadFlowWork>();
  outcome = net->c.error ? ComputeOutcome::DataError : ComputeNetwork(*net, *work).outcome;
  return net;
}

// The data text with the record of the branch named switched off.
std::string SwitchedOffInData(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line, out;
  // Names are compared at the full field width of nine, so VL1 is padded to "VL1" plus six blanks
  // and cannot match a record of VL10.
  const std::string padded = (name + "         ").substr(0, 9);
  while (std::getline(in, line)) {
    const bool branch = !line.empty() && std::string("VTtkK").find(line[0]) != std::string::npos;
    // Column 0 holds the record letter, column 1 the switch mark and columns 2 to 10 the name. The
    // length test comes before compare, which would throw on a line shorter than two characters.
    // The loop does not stop at the first match, so further records under the same name are marked
    // too.
    if (branch && line.size() > 11 && line.compare(2, 9, padded) == 0) line[1] = '-';
    out += line + "\n";
  }
  return out;
}

// What the user reads off a network computed alone.
struct ByHand {
  ComputeOutcome outcome = ComputeOutcome::Computed;
  int isolated = 0;
  double lost_p = 0, lost_q = 0, lost_gen_p = 0;
  // The start values lie outside plausible per-unit voltages, so the first connected node replaces
  // both. In the same way a max_loading of -1 lets a branch loaded at 0 become the maximum.
  double min_u = 9, max_u = 0;
  std::string min_node, max_node;
  double max_loading = -1;
  std::string max_branch;
  int overloaded = 0, out_of_band = 0;
};

// Exactly 100 is not an overload. The strict comparison keeps the first of equally loaded
// branches, so the order of the calls in ReadOff decides ties.
void TakeLoading(ByHand& h, const Name9& name, double loading) {
  if (loading > 100.0) ++h.overloaded;
  if (loading > h.max_loading) h.max_loading = loading, h.max_branch = std::string(name.trimmed());
}

ByHand ReadOff(const Network& base, Network& alone, ComputeOutcome outcome) {
  ByHand h;
  h.outcome = outcome;
  for (int i = 1; i <= base.c.NUZ; ++i) {
    const Node& b = base.node(i);
    const Node& a = alone.node(i);
    const bool was_in = b.state == kNodeConnected, is_in = a.state == kNodeConnected;
    if (was_in && !is_in) {
      ++h.isolated;
      h.lost_p += b.PODB;
      h.lost_q += b.QODB;
      if (b.delivery != 0) h.lost_gen_p += base.deliveries[b.delivery - 1].PDOD;
    }
    if (!is_in || outcome != ComputeOutcome::Computed) continue;
    if (a.U < h.min_u) h.min_u = a.U, h.min_node = std::string(a.name.trimmed());
    if (a.U > h.max_u) h.max_u = a.U, h.max_node = std::string(a.name.trimmed());
    if (a.U < 0.9 || a.U > 1.1) ++h.out_of_band;
  }
  if (outcome != ComputeOutcome::Computed) return h;
  auto flows = std::make_unique<FlowTable>();
  ComputeAllFlows(alone, *flows);
  for (int k = 0; k < flows->n_lines; ++k)
    if (flows->line[k].in_service && flows->line_in[k].imax[0] != 0)
      TakeLoading(h, flows->line_in[k].name, flows->line[k].loading);
  for (int k = 0; k < flows->n_trafo2; ++k)
    if (flows->trafo2[k].in_service && flows->trafo2_in[k].imax[0] != 0)
      TakeLoading(h, flows->trafo2_in[k].name, flows->trafo2[k].loading);
  for (int k = 0; k < flows->n_trafo3; ++k) {
    if (!flows->trafo3[k].in_service) continue;
    double most = -1;
    for (int t = 0; t < 3; ++t)
      if (flows->trafo3_in[k].imax[t] != 0) most = std::max(most, flows->trafo3[k].t[t].loading);
    if (most >= 0) TakeLoading(h, flows->trafo3_in[k].name, most);
  }
  return h;
}

void ExpectSameResult(const OutageResult& a, const OutageResult& b, int k) {
  SCOPED_TRACE("outage " + std::to_string(k));
  testing::ExpectSameOutage(a, b);
}

struct HonestyCase {
  const char* file;
  int branches;               // every branch in service of the file
  int islanding;              // outages of them that cut nodes off
  const char* not_by_data;    // a line whose line load the data drops with it ("" none)
};

class OutageHonesty : public ::testing::TestWithParam<HonestyCase> {};

TEST_P(OutageHonesty, EveryOutageEqualsTheBranchSwitchedOffInTheDataAndComputedAlone) {
  const HonestyCase& c = GetParam();
  ComputeOutcome base_outcome;
  auto base = ReadAndCompute(TestData(c.file), base_outcome);
  ASSERT_EQ(base_outcome, ComputeOutcome::Computed);
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*base, *list);
  ASSERT_EQ(list->count, c.branches);
  auto work = std::make_unique<OutageWork>();
  const ScreeningOutcome how = ScreenOutages(*base, *list, VoltageBand{}, *work);
  ASSERT_EQ(how.end, ScreeningEnd::Screened);
  ASSERT_EQ(work->count, c.branches);
  // On several threads, to the last bit the same.
  auto threaded = std::make_unique<OutageWork>();
  ASSERT_EQ(ScreenOutages(*base, *list, VoltageBand{}, *threaded, nullptr, 4).end,
            ScreeningEnd::Screened);
  ASSERT_EQ(threaded->count, c.branches);
  for (int k = 0; k < work->count; ++k) ExpectSameResult(threaded->result[k], work->result[k], k);

  const std::string text = FileText(TestData(c.file));
  std::string file_name = c.file;
  std::replace(file_name.begin(), file_name.end(), '/', '_');
  const testing::ScratchDir dir("sitcalc_outage_");
  const std::string variant = (dir / ("outage_" + file_name)).string();
  int islanding = 0;
  for (int k = 0; k < work->count; ++k) {
    const OutageResult& r = work->result[k];
    const std::string name(BranchElementName(*base, r.element.kind, r.element.index).trimmed());
    if (name == c.not_by_data) continue;
    SCOPED_TRACE(std::string(c.file) + " without " + name);
    std::ofstream(variant, std::ios::binary) << SwitchedOffInData(text, name);
    ComputeOutcome alone_outcome;
    auto alone = ReadAndCompute(variant, alone_outcome);
    const ByHand h = ReadOff(*base, *alone, alone_outcome);

    EXPECT_EQ(r.outcome, h.outcome);
    EXPECT_EQ(OutageIslanded(r), h.outcome == ComputeOutcome::Computed && h.isolated > 0);
    EXPECT_EQ(r.isolated_nodes, h.isolated);
    EXPECT_NEAR(r.lost_p, h.lost_p, 1e-4);
    EXPECT_NEAR(r.lost_q, h.lost_q, 1e-4);
    EXPECT_NEAR(r.lost_gen_p, h.lost_gen_p, 1e-4);
    islanding += r.isolated_nodes > 0;
    ASSERT_EQ(r.computed, h.outcome == ComputeOutcome::Computed);
    if (!r.computed) continue;
    EXPECT_NEAR(r.min_u, h.min_u, 1e-4);
    EXPECT_EQ(std::string(base->node(r.min_u_node).name.trimmed()), h.min_node);
    EXPECT_NEAR(r.max_u, h.max_u, 1e-4);
    EXPECT_EQ(std::string(base->node(r.max_u_node).name.trimmed()), h.max_node);
    ASSERT_GT(r.max_loading_branch.index, 0);
    EXPECT_NEAR(r.max_loading, h.max_loading, 0.05);
    EXPECT_EQ(std::string(BranchElementName(*base, r.max_loading_branch.kind,
                                            r.max_loading_branch.index).trimmed()),
              h.max_branch);
    EXPECT_EQ(r.overloaded, h.overloaded);
    EXPECT_EQ(r.out_of_band, h.out_of_band);
  }
  EXPECT_EQ(islanding, c.islanding);
}

// RADIAL22 is radial: every outage cuts nodes off. TROJVIN has two
// three-winding transformers. OKRUH110 is meshed; its line VL1 carries a
// line load, which the reader puts onto the end nodes of a line in service
// and drops for a line written switched off, so that line is no case for
// the data file. In the full-capacity network PLNA the supply E1 switches
// between its limits when VH1-H2 or VH6-H7 is out and computed alone from
// its own start.
INSTANTIATE_TEST_SUITE_P(ReferenceNetworks, OutageHonesty,
                         ::testing::Values(HonestyCase{"RADIAL22.DAT", 6, 6, ""},
                                           HonestyCase{"TROJVIN.DAT", 5, 2, ""},
                                           HonestyCase{"OKRUH110.DAT", 8, 1, "VL1"},
                                           HonestyCase{"capacity/PLNA.DAT", 50, 14, ""}));

}  // namespace
}  // namespace sitcalc

namespace sitcalc {
namespace {

// Stops before outage stop_at.
struct StopAt : OutageProgress {
  int stop_at;
  int asked = 0;
  explicit StopAt(int k) : stop_at(k) {}
  // Outage numbers start at 1, so a stop_at of 0 never matches and the screening runs to its end.
  // The expected total of 8 ties this type to the branch count of OKRUH110.
  bool Next(int k, int n, const Name9&) override {
    EXPECT_EQ(n, 8);
    asked = k;
    return k != stop_at;
  }
};

// A computed network and its branches in service.
struct ScreeningInput {
  std::unique_ptr<Network> base;
  std::unique_ptr<OutageList> list = std::make_unique<OutageList>();
};
ScreeningInput ComputedWithItsBranches(const char* file) {
  ScreeningInput in;
  ComputeOutcome outcome;
  in.base = ReadAndCompute(TestData(file), outcome);
  EXPECT_EQ(outcome, ComputeOutcome::Computed) << file;
  ListBranchesInService(*in.base, *in.list);
  return in;
}

TEST(OutageScreening, AStopComesBetweenOutagesAndKeepsTheResultsSoFar) {
  const ScreeningInput in = ComputedWithItsBranches("OKRUH110.DAT");
  const Network* base = in.base.get();
  const OutageList* list = in.list.get();
  auto work = std::make_unique<OutageWork>();
  for (int stop : {1, 4, 0}) {
    StopAt progress(stop);
    const ScreeningOutcome how = ScreenOutages(*base, *list, VoltageBand{}, *work, &progress);
    EXPECT_EQ(how.end, stop == 0 ? ScreeningEnd::Screened : ScreeningEnd::Stopped) << stop;
    EXPECT_EQ(work->count, stop == 0 ? 8 : stop - 1) << stop;
    EXPECT_EQ(progress.asked, stop == 0 ? 8 : stop) << stop;
  }
}

// Stopped while several threads compute, the screening keeps the outages
// from the first on that finished, each as the sequential screening has it.
struct StopWhenAnyFinished : OutageProgress {
  bool Next(int k, int, const Name9&) override { return k == 1; }
};

TEST(OutageScreening, AStopOnSeveralThreadsKeepsTheFirstOutagesAsOneThreadHasThem) {
  const ScreeningInput in = ComputedWithItsBranches("capacity/PLNA.DAT");
  const Network* base = in.base.get();
  const OutageList* list = in.list.get();
  auto whole = std::make_unique<OutageWork>();
  ASSERT_EQ(ScreenOutages(*base, *list, VoltageBand{}, *whole).end, ScreeningEnd::Screened);
  auto work = std::make_unique<OutageWork>();
  StopWhenAnyFinished progress;
  const ScreeningOutcome how = ScreenOutages(*base, *list, VoltageBand{}, *work, &progress, 3);
  EXPECT_EQ(how.end, work->count < list->count ? ScreeningEnd::Stopped : ScreeningEnd::Screened);
  for (int k = 0; k < work->count; ++k) ExpectSameResult(work->result[k], whole->result[k], k);
}

// The outages are computed on copies of the base case: what they find is
// theirs, and reaches no recorder listening to the base network (a library
// caller keeps one there; the threads must not all write into it).
struct CountingRecorder : MessageRecorder {
  int records = 0;
  void Record(const MessageRecord&) override { ++records; }
};

TEST(OutageScreening, TheCopiesReportToNoRecorderOfTheBaseNetwork) {
  for (const char* file : {"RADIAL22.DAT", "OKRUH110.DAT", "capacity/PLNA.DAT"}) {
    SCOPED_TRACE(file);
    ScreeningInput in = ComputedWithItsBranches(file);
    CountingRecorder listening;
    in.base->recorder = &listening;
    auto work = std::make_unique<OutageWork>();
    ASSERT_EQ(ScreenOutages(*in.base, *in.list, VoltageBand{}, *work).end, ScreeningEnd::Screened);
    EXPECT_EQ(listening.records, 0);
    in.base->recorder = nullptr;
  }
}

// The list is filled even though the base failed, so the empty result comes from the refusal and
// not from a lack of branches. The reason is handed back in how.base.
TEST(OutageScreening, ABaseCaseThatDoesNotComputeGetsNoScreening) {
  ComputeOutcome outcome;
  auto base = ReadAndCompute(TestData("NEKONV.DAT"), outcome);
  ASSERT_NE(outcome, ComputeOutcome::Computed);
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(*base, *list);
  auto work = std::make_unique<OutageWork>();
  const ScreeningOutcome how = ScreenOutages(*base, *list, VoltageBand{}, *work);
  EXPECT_EQ(how.end, ScreeningEnd::BaseNotComputed);
  EXPECT_NE(how.base, ComputeOutcome::Computed);
  EXPECT_EQ(work->count, 0);
}

}  // namespace
}  // namespace sitcalc
