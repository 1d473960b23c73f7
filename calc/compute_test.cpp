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
    EXPECT_EQ(ComputeNetwork(*net, *work, kAllStages, &observer).outcome, c.outcome);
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
  EXPECT_EQ(ComputeNetwork(*net, *work, kAllStages, &observer).outcome, ComputeOutcome::DataError);
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_EQ(observer.console.started, 0);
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
  ASSERT_EQ(ComputeNetwork(*split, *work, kCheckStage).outcome, ComputeOutcome::Computed);
  EXPECT_GT(split->c.NNODES, 0);
  EXPECT_EQ(split->c.NEQ, 0) << "no ordering yet";
  ASSERT_EQ(ComputeNetwork(*split, *work, kMatrixStage | kOrderStage).outcome, ComputeOutcome::Computed);
  EXPECT_GT(split->c.NEQ, 0);
  EXPECT_FALSE(split->c.results_valid);
  ASSERT_EQ(ComputeNetwork(*split, *work, kLoadFlowStage).outcome, ComputeOutcome::Computed);
  ASSERT_EQ(ComputeNetwork(*whole, *work).outcome, ComputeOutcome::Computed);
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
    ASSERT_EQ(ComputeNetwork(*net, *work, kAllStages, observer).outcome, ComputeOutcome::Computed);
    EXPECT_EQ(watching.check.headings == 1, c.shown);
    EXPECT_EQ(sink.screen.empty(), !c.shown);
    EXPECT_EQ(watching.console.evaluations.empty(), !c.shown);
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
  ASSERT_EQ(ComputeNetwork(*first, *work).outcome, ComputeOutcome::Computed);
  auto copy = std::make_unique<Network>();
  for (int run = 0; run < 2000; ++run) {
    *copy = *original;
    ASSERT_EQ(ComputeNetwork(*copy, *work).outcome, ComputeOutcome::Computed) << run;
    for (int i = 1; i <= first->c.NNODES; ++i) {
      ASSERT_EQ(copy->node(i).U, first->node(i).U) << run << " " << i;
      ASSERT_EQ(copy->node(i).angle, first->node(i).angle) << run << " " << i;
    }
  }
  for (int i = 1; i <= kMaxCompNodes; ++i) EXPECT_EQ(original->node(i).U, pristine->node(i).U);
}

}  // namespace
}  // namespace sitcalc

namespace sitcalc {
namespace {

// The result says how the computation ended, whichever stage ended it:
// its outcome and stage, the load flow's iterations and worst node (none
// when it did not run), and the messages as records, each with its stage,
// severity, code and the element it names, its line as the sink shows it.
TEST(ComputeNetwork, TheResultNamesTheStageThatEndedIt) {
  struct Case {
    const char* name;
    unsigned before;  // stages run first (then change)
    void (*change)(Network&);
    unsigned stages;
    ComputeOutcome outcome;
    ComputeStage stage;
    bool iterated;
    MessageCode code;  // of the last error message (General: none expected)
    ElementKind kind;
    int element;
  } cases[] = {
      {"computed", 0, [](Network&) {}, kAllStages, ComputeOutcome::Computed,
       ComputeStage::LoadFlow, true, MessageCode::General, ElementKind::Node, 0},
      {"check: a line of no type", 0, [](Network& n) { n.line(1).type = 99; }, kAllStages,
       ComputeOutcome::DataError, ComputeStage::Check, false, MessageCode::UnusableBranch,
       ElementKind::Line, 1},
      {"check: the reference is no supply", 0,
       [](Network& n) { n.supply(n.node(1).supply).EZAD = 0; }, kAllStages,
       ComputeOutcome::DataError, ComputeStage::Check, false, MessageCode::ReferenceNode,
       ElementKind::Node, 1},
      {"matrix: a line to no node", kCheckStage, [](Network& n) { n.line(1).to = 0; },
       kMatrixStage | kOrderStage | kLoadFlowStage, ComputeOutcome::DataError,
       ComputeStage::Matrix, false, MessageCode::UnusableBranch, ElementKind::Line, 1},
      {"ordering: the error flag set", kCheckStage | kMatrixStage,
       [](Network& n) { n.c.error = 1; }, kOrderStage | kLoadFlowStage,
       ComputeOutcome::DataError, ComputeStage::Ordering, false, MessageCode::General,
       ElementKind::Node, 0},
      {"load flow: the reference is no supply", kCheckStage | kMatrixStage | kOrderStage,
       [](Network& n) { n.supply(n.node(1).supply).EZAD = 0; }, kLoadFlowStage,
       ComputeOutcome::DataError, ComputeStage::LoadFlow, false, MessageCode::ReferenceNode,
       ElementKind::Node, 1},
      {"load flow: the iteration limit", 0,
       [](Network& n) { n.c.NIMX = 1, n.c.start_mode = 'J'; }, kAllStages,
       ComputeOutcome::NotConverged, ComputeStage::LoadFlow, true, MessageCode::General,
       ElementKind::Node, 0},
      {"load flow: the voltage band", 0, [](Network& n) { n.c.EPSU = 0.0f; }, kAllStages,
       ComputeOutcome::OutOfBand, ComputeStage::LoadFlow, true, MessageCode::NodeOutOfBand,
       ElementKind::Node, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    auto net = Read("OKRUH110.DAT", &sink);
    auto work = std::make_unique<LoadFlowWork>();
    if (c.before != 0) {
      ASSERT_TRUE(ComputeNetwork(*net, *work, c.before).computed());
    }
    c.change(*net);
    sink.Clear();
    const ComputeResult r = ComputeNetwork(*net, *work, c.stages);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(r.computed(), c.outcome == ComputeOutcome::Computed);
    EXPECT_EQ(r.stopped_before_load_flow(), c.stage != ComputeStage::LoadFlow);
    EXPECT_EQ(r.iterations > 0, c.iterated);
    EXPECT_EQ(r.iterations, c.iterated ? work->iter : 0);
    EXPECT_EQ(r.worst_node, c.iterated ? WorstMismatchNode(*work) : 0);
    if (c.iterated && r.worst_node > 0) {
      EXPECT_EQ(r.worst_dp, work->iterate[r.worst_node - 1].dp);
      EXPECT_EQ(r.worst_dq, work->iterate[r.worst_node - 1].dq);
    }
    EXPECT_EQ(r.messages_left_out, 0);
    // Each message's line is the one the sink got, when it was shown; the
    // silent check only notes its findings.
    std::size_t shown = 0;
    for (const ComputeMessage& m : r.messages) {
      EXPECT_EQ(m.shown, m.stage != ComputeStage::Check);
      if (m.shown && shown < sink.screen.size()) {
        EXPECT_EQ(m.text(), sink.screen[shown++]);
      }
    }
    EXPECT_EQ(shown, sink.screen.size());
    const ComputeMessage* error = nullptr;
    for (const ComputeMessage& m : r.messages)
      if (m.severity == 3 && error == nullptr) error = &m;
    if (c.code == MessageCode::General) {
      EXPECT_EQ(error, nullptr) << error->text();
      continue;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->stage, c.stage);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->element_kind, c.kind);
    EXPECT_EQ(error->element, c.element);
    EXPECT_EQ(error->text().substr(0, 10), "!! CHYBA: ");
  }
}

}  // namespace
}  // namespace sitcalc

namespace sitcalc {
namespace {

// The result keeps the first messages of a computation in its working
// store and counts those that came after them.
TEST(ComputeNetwork, TheResultKeepsTheFirstMessagesAndCountsTheRest) {
  auto net = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = testing_support::TestData("large/case118.DAT");
  src.without_types = true;
  ReadBaseData(*net, src);
  ASSERT_EQ(net->c.error, 0);
  const int lines = net->c.NVED;
  ASSERT_GT(lines, kMessagesKept);
  for (int k = 1; k <= lines; ++k) net->line(k).type = 1 << 20;  // no such record
  auto work = std::make_unique<LoadFlowWork>();
  const ComputeResult r = ComputeNetwork(*net, *work);
  EXPECT_EQ(r.outcome, ComputeOutcome::DataError);
  EXPECT_EQ(r.stage, ComputeStage::Check);
  ASSERT_EQ(static_cast<int>(r.messages.size()), kMessagesKept);
  EXPECT_EQ(r.messages_left_out, lines - kMessagesKept);
  for (int k = 0; k < kMessagesKept; ++k) {
    EXPECT_EQ(r.messages[k].code, MessageCode::UnusableBranch);
    EXPECT_EQ(r.messages[k].element_kind, ElementKind::Line);
    EXPECT_EQ(r.messages[k].element, k + 1);
  }
}

}  // namespace
}  // namespace sitcalc
