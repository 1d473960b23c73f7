// The one entry that computes a network: its outcomes, its stages, its
// observer, and many runs on copies of one network.

#include "calc/compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "calc/lf_test_support.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"

namespace sitcalc {
namespace {

using testing::RecordingSink;

std::unique_ptr<Network> Read(const char* name, MessageSink* sink) {
  auto net = std::make_unique<Network>();
  net->sink = sink;
  BaseDataSources src;
  src.base_path = testing_support::TestData(name);
  src.type_path = testing_support::TestData("VNTYPY.TAB");
  ReadBaseData(*net, src);
  EXPECT_EQ(net->c.error, 0) << name;
  return net;
}

// An observer with a console: the check shown, the load flow's protocol
// recorded, Esc at the poll the script names.
class Watching : public ComputeObserver {
 public:
  // The check's dialogue: counts the headings, takes the preset answers.
  struct Check : CheckDialog {
    int headings = 0;
    int ShowHeading(Network&) override { return ++headings; }
    char Ask(Network&, std::string_view, std::string_view answers) override { return answers[0]; }
    void Pause(Network&) override {}
  };
  testing::ScriptedConsole console;
  Check check;
  bool ShowsCheck() const override { return true; }
  CheckDialog* CheckQuestions() override { return &check; }
  LoadFlowConsole* Protocol() override { return &console; }
};

TEST(ComputeNetwork, EachWayOfEndingHasItsOutcome) {
  struct Case {
    const char* name;
    void (*change)(Network&);
    int esc_at;  // poll of the load flow at which Esc comes (0: never)
    ComputeOutcome outcome;
  } cases[] = {
      {"computed", [](Network&) {}, 0, ComputeOutcome::Computed},
      {"error flag set before", [](Network& n) { n.c.error = 1; }, 0, ComputeOutcome::DataError},
      {"no reference node", [](Network& n) { n.c.ref_name.set("NIKDE"); }, 0,
       ComputeOutcome::DataError},
      {"iteration limit", [](Network& n) { n.c.NIMX = 1, n.c.start_mode = 'J'; }, 0,
       ComputeOutcome::NotConverged},
      {"voltage band", [](Network& n) { n.c.EPSU = 0.0f; }, 0, ComputeOutcome::OutOfBand},
      {"non-finite start", [](Network& n) { n.c.start_mode = 'P', n.node(2).U = std::nan(""); }, 0,
       ComputeOutcome::ArithmeticFailure},
      {"esc", [](Network& n) { n.c.start_mode = 'J'; }, 1, ComputeOutcome::StoppedByUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    auto net = Read("OKRUH110.DAT", &sink);
    c.change(*net);
    auto work = std::make_unique<LoadFlowWork>();
    Watching observer;
    observer.console.esc_at = c.esc_at;
    EXPECT_EQ(ComputeNetwork(*net, *work, kAllStages, &observer), c.outcome);
    const bool computed = c.outcome == ComputeOutcome::Computed;
    EXPECT_EQ(net->c.results_valid != 0, computed);
    EXPECT_EQ(net->c.error == 0, computed);
  }
}

// A flag set before the computation stops it before any stage shows a line.
TEST(ComputeNetwork, ASetErrorFlagRunsNoStage) {
  RecordingSink sink;
  auto net = Read("ODPOJ.DAT", &sink);
  sink.Clear();
  net->c.error = 1;
  auto work = std::make_unique<LoadFlowWork>();
  Watching observer;
  EXPECT_EQ(ComputeNetwork(*net, *work, kAllStages, &observer), ComputeOutcome::DataError);
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_TRUE(observer.console.title.empty());
  EXPECT_EQ(net->c.NEQ, 0);
}

// The stages asked for, and no others: the preparation alone leaves the
// results invalid; the load flow after it gives what one run of every
// stage gives.
TEST(ComputeNetwork, RunsOnlyTheStagesAskedFor) {
  RecordingSink sink;
  auto split = Read("OKRUH110.DAT", &sink);
  auto whole = std::make_unique<Network>(*split);
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*split, *work, kCheckStage), ComputeOutcome::Computed);
  EXPECT_GT(split->c.NNODES, 0);
  EXPECT_EQ(split->c.NEQ, 0) << "no ordering yet";
  ASSERT_EQ(ComputeNetwork(*split, *work, kMatrixStage | kOrderStage), ComputeOutcome::Computed);
  EXPECT_GT(split->c.NEQ, 0);
  EXPECT_FALSE(split->c.results_valid);
  ASSERT_EQ(ComputeNetwork(*split, *work, kLoadFlowStage), ComputeOutcome::Computed);
  ASSERT_EQ(ComputeNetwork(*whole, *work), ComputeOutcome::Computed);
  EXPECT_TRUE(split->c.results_valid);
  for (int i = 1; i <= whole->c.NNODES; ++i) {
    EXPECT_EQ(split->node(i).U, whole->node(i).U) << i;
    EXPECT_EQ(split->node(i).angle, whole->node(i).angle) << i;
  }
}

// Without an observer nothing is shown; an observer that shows the check
// gets its heading drawn and its messages on the screen channel.
TEST(ComputeNetwork, TheSilentObserverShowsNothing) {
  struct Case {
    bool shown;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    RecordingSink sink;
    sink.report_is_screen = true;
    auto net = Read("ODPOJ.DAT", &sink);
    sink.Clear();
    auto work = std::make_unique<LoadFlowWork>();
    Watching watching;
    ComputeObserver* observer = c.shown ? &watching : nullptr;
    ASSERT_EQ(ComputeNetwork(*net, *work, kAllStages, observer), ComputeOutcome::Computed);
    EXPECT_EQ(watching.check.headings == 1, c.shown);
    EXPECT_EQ(sink.screen.empty(), !c.shown);
    EXPECT_EQ(watching.console.lines.empty(), !c.shown);
  }
}

// Outage screening and scenario runs compute copies of one network one
// after the other with one work: every copy gets the same result, and the
// original stays as it was read.
TEST(ComputeNetwork, ComputesThousandsOfCopiesOfOneNetworkAlike) {
  RecordingSink sink;
  auto original = Read("ODPOJ.DAT", &sink);
  const auto pristine = std::make_unique<Network>(*original);
  auto first = std::make_unique<Network>(*original);
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*first, *work), ComputeOutcome::Computed);
  auto copy = std::make_unique<Network>();
  for (int run = 0; run < 2000; ++run) {
    *copy = *original;
    ASSERT_EQ(ComputeNetwork(*copy, *work), ComputeOutcome::Computed) << run;
    for (int i = 1; i <= first->c.NNODES; ++i) {
      ASSERT_EQ(copy->node(i).U, first->node(i).U) << run << " " << i;
      ASSERT_EQ(copy->node(i).angle, first->node(i).angle) << run << " " << i;
    }
  }
  for (int i = 1; i <= kMaxCompNodes; ++i) EXPECT_EQ(original->node(i).U, pristine->node(i).U);
}

}  // namespace
}  // namespace sitcalc
