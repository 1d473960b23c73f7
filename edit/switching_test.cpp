// Switching and isolation on the model: the states each operation leaves,
// the log lines, and the switched network computed against the same network
// whose data file has the element switched off.

#include "edit/switching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_test_support.h"
#include "model/data_writer.h"
#include "test_support/scratch_dir.h"

#include <filesystem>
#include <unistd.h>

namespace sitcalc::edit {
namespace {

using testing::Compute;
using testing::ReadNetwork;
using testing::RecordingSink;

// A missing name is reported but does not stop the test, so a wrong name in a test shows up here
// first and then as follow-up failures.
BranchRef Branch(const Network& net, const char* name) {
  BranchRef b = FindBranch(net, name);
  EXPECT_TRUE(b) << name;
  return b;
}

int NodeNo(const Network& net, const char* name) {
  int k = FindName(net, ElementKind::Node, name);
  EXPECT_GT(k, 0) << name;
  return k;
}

// True only when the three requests are all raised, so one forgotten request is enough to fail a
// test that expects a change.
bool AllRequests(const Network& net) {
  return net.c.check_request && net.c.order_request && net.c.config_request;
}

// ---- branch states --------------------------------------------------------------

struct BranchCase {
  const char* file;
  const char* name;
  // Both fields are set by hand, so a case does not depend on the state in the data file.
  int stav_before, saved_before;  // set before the change
  int code;
  int stav_after, saved_after;
  const char* log;  // "" when refused
};

// The cases cover both ends of each range: a line takes 0 to 3 and refuses 4 and -1, a
// three-winding transformer takes 5 and 7 and refuses 8. Refused cases repeat the starting values
// as the expected ones.
const BranchCase kBranchCases[] = {
    {"OKRUH110.DAT", "VT1", 3, 0, 0, 0, 0, "VEDENI VT1. OPRAVENO ZAPOJENI"},
    {"OKRUH110.DAT", "VT1", 3, 0, 1, 1, 0, "VEDENI VT1. OPRAVENO ZAPOJENI"},
    {"OKRUH110.DAT", "VT1", 0, 0, 3, 3, 0, "VEDENI VT1. OPRAVENO ZAPOJENI"},
    // Off together with its node: only the saved state changes.
    {"OKRUH110.DAT", "VT1", 0, 1, 2, 0, 2, "VEDENI VT1. OPRAVENO ZAPOJENI"},
    {"OKRUH110.DAT", "VT1", 3, 0, 4, 3, 0, ""},
    {"OKRUH110.DAT", "VT1", 3, 0, -1, 3, 0, ""},
    {"ODPOJ.DAT", "TKZ", 3, 0, 2, 2, 0, "2-VIN.TRAFO TKZ. OPRAVENO ZAPOJENI"},
    {"ODPOJ.DAT", "T3KR", 3, 0, 5, 5, 0, "3-VIN.TRAFO T3KR. OPRAVENO ZAPOJENI"},
    {"ODPOJ.DAT", "T3KR", 3, 0, 7, 7, 0, "3-VIN.TRAFO T3KR. OPRAVENO ZAPOJENI"},
    {"ODPOJ.DAT", "T3KR", 3, 0, 8, 3, 0, ""},
};

TEST(SwitchingStates, ChosenStateGoesToStavOrToTheSavedState) {
  for (const BranchCase& c : kBranchCases) {
    SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(c.code));
    RecordingSink sink;
    // Read afresh for each case, so that one case cannot influence the next.
    auto net = ReadNetwork(c.file, &sink);
    const BranchRef b = Branch(*net, c.name);
    BranchStav(*net, b) = static_cast<int8_t>(c.stav_before);
    BranchSaved(*net, b) = static_cast<int8_t>(c.saved_before);
    // Cleared after reading, so that a raised request can only come from the call under test.
    net->c.check_request = net->c.order_request = net->c.config_request = 0;
    sink.Clear();
    const bool done = SetBranchState(*net, b, c.code);
    // An empty log text marks a refused case, so the table needs no separate column for the
    // result.
    EXPECT_EQ(done, c.log[0] != '\0');
    EXPECT_EQ(BranchStav(*net, b), c.stav_after);
    EXPECT_EQ(BranchSaved(*net, b), c.saved_after);
    EXPECT_EQ(AllRequests(*net), done);
    if (done) {
      ASSERT_EQ(sink.log.size(), 1u);
      // The change log line carries one leading blank that the screen line below does not have.
      EXPECT_EQ(sink.log[0], std::string(" ") + c.log);
      ASSERT_EQ(sink.report.size(), 1u);
      ASSERT_EQ(sink.screen.size(), 1u);
      EXPECT_EQ(sink.screen[0], c.log);
    } else {
      EXPECT_TRUE(sink.log.empty());
    }
  }
}

TEST(SwitchingStates, LinesAreFoundBeforeTransformers) {
  RecordingSink sink;
  auto net = ReadNetwork("ODPOJ.DAT", &sink);
  // Give the transformer TKZ the name of the line VNK1.
  net->trafo2(FindName(*net, ElementKind::Trafo2, "TKZ")).name.set("VNK1");
  const BranchRef b = FindBranch(*net, "VNK1");
  EXPECT_EQ(b.kind, ElementKind::Line);
  EXPECT_EQ(b.index, FindName(*net, ElementKind::Line, "VNK1"));
  EXPECT_FALSE(FindBranch(*net, "NIKDO"));
  // After the renaming no branch is called TKZ any more, which shows that the lookup reads the
  // current names.
  EXPECT_EQ(FindBranch(*net, "TKZ").index, 0);
  EXPECT_EQ(FindBranch(*net, "T3KR").kind, ElementKind::Trafo3);
}

TEST(SwitchingStates, PresentStateIsTheSavedOneWhileSaved) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  const BranchRef b = Branch(*net, "VL1");
  BranchStav(*net, b) = 0;
  BranchSaved(*net, b) = 2;
  EXPECT_EQ(PresentBranchState(*net, b), 2);
  BranchSaved(*net, b) = 0;
  // With the saved state back at 0 the same call falls through to STAV, here 0 as well.
  EXPECT_EQ(PresentBranchState(*net, b), 0);
}

TEST(SwitchingStates, AreaEntryNames) {
  const struct {
    const char* name;
    int area;
  } cases[] = {{"OBL#1    ", 1}, {"OBL#9", 9}, {"OBL# 3   ", 3}, {"OBL#0    ", 0}, {"OBL#10   ", 10},
               {"OBL#35   ", 35}, {"OBL#36   ", 0},
               {"OBL#     ", 0}, {"OBL#2X   ", 0}, {"OBLAST   ", 0}, {"SOKOLOV  ", 0}};
  for (const auto& c : cases) EXPECT_EQ(AreaOfEntryName(c.name), c.area) << c.name;
}

// ---- isolating and connecting nodes ---------------------------------------------

TEST(NodeIsolation, BranchesAreSwitchedOffWithTheirStatesSaved) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Network& n = *net;
  // LOKET: VL1 (CHODOV-LOKET) on at its start only, VL2 (SOKOLOV-LOKET) off,
  // VH1 (LOKET-HORNI) fully on.
  BranchStav(n, Branch(n, "VL1")) = kEnd1;
  BranchStav(n, Branch(n, "VL2")) = 0;
  const int loket = NodeNo(n, "LOKET");
  // Set beforehand so that the check below can see it being cleared by the isolation.
  n.node(loket).auto_isolated = 1;
  sink.Clear();
  IsolateNode(n, loket);
  EXPECT_EQ(n.node(loket).state, kNodeIsolated);
  EXPECT_EQ(n.node(loket).auto_isolated, 0);
  EXPECT_TRUE(AllRequests(n));
  const struct {
    const char* name;
    // Three outcomes at LOKET: partly on saves 1, off and fully on both save 0. VC1 has no end
    // there and must keep its 3.
    int stav, saved;
  } after[] = {{"VL1", 0, 1}, {"VL2", 0, 0}, {"VH1", 0, 0}, {"VC1", 3, 0}};
  for (const auto& a : after) {
    EXPECT_EQ(BranchStav(n, Branch(n, a.name)), a.stav) << a.name;
    EXPECT_EQ(BranchSaved(n, Branch(n, a.name)), a.saved) << a.name;
  }
  // Log lines in the (1X,A) form of the change log.
  EXPECT_EQ(sink.log, (std::vector<std::string>{" * ISOLOVAN UZEL  : LOKET", "   VYPNUTO VEDENI : VL1",
                                                "   VYPNUTO VEDENI : VL2", "   VYPNUTO VEDENI : VH1"}));
  // The heading goes to the screen only, which is why it is missing from the log compared above.
  // It is the second screen line, after the one for the node.
  EXPECT_EQ(sink.screen.at(1), "  VYPNUTY VETVE  :");

  // Switching VL1 meanwhile changes only its saved state.
  SetBranchState(n, Branch(n, "VL1"), 2);
  // STAV must remain 0 here: writing the choice there would switch the line on at an isolated
  // node.
  EXPECT_EQ(BranchStav(n, Branch(n, "VL1")), 0);
  EXPECT_EQ(BranchSaved(n, Branch(n, "VL1")), 2);

  // Connected again with every branch: VL1 takes the state chosen meanwhile,
  // VL2 (off before) and VH1 come back fully on.
  sink.Clear();
  // Without callbacks nothing is asked and each branch at the node is switched on.
  ConnectNode(n, loket, nullptr, nullptr);
  EXPECT_EQ(n.node(loket).state, kNodeConnected);
  const struct {
    const char* name;
    int stav;
  } on[] = {{"VL1", 2}, {"VL2", 3}, {"VH1", 3}};
  for (const auto& a : on) {
    EXPECT_EQ(BranchStav(n, Branch(n, a.name)), a.stav) << a.name;
    // The saved field has to be empty again, otherwise the next SetBranchState would write there
    // instead of into STAV.
    EXPECT_EQ(BranchSaved(n, Branch(n, a.name)), 0) << a.name;
  }
  EXPECT_EQ(sink.log.front(), " * PRIPOJEN UZEL  : LOKET");
  EXPECT_EQ(sink.log.back(), "   ZAPNUTO VEDENI : VH1");
}

TEST(NodeIsolation, ConnectingAsksForEachBranchUnlessAllWereWanted) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Network& n = *net;
  BranchStav(n, Branch(n, "VL1")) = kEnd1;
  const int loket = NodeNo(n, "LOKET");
  IsolateNode(n, loket);
  std::vector<std::string> asked;
  ConnectNode(
      n, loket, [] { return false; },
      [&](BranchRef b) {
        asked.emplace_back(BranchName(n, b).trimmed());
        // The name has just been added, so the size is the number of the current question. The
        // second one, for VL2, is answered with no.
        return asked.size() != 2;  // not VL2
      });
  // The questions must come in table order, and the refusal of VL2 must not keep VH1 from being
  // asked.
  EXPECT_EQ(asked, (std::vector<std::string>{"VL1", "VL2", "VH1"}));
  // VL1 was on at one end before the isolation and gets that state back, not the full one.
  EXPECT_EQ(BranchStav(n, Branch(n, "VL1")), kEnd1);
  EXPECT_EQ(BranchStav(n, Branch(n, "VL2")), 0);
  EXPECT_EQ(BranchStav(n, Branch(n, "VH1")), 3);
}

TEST(NodeIsolation, ReferenceNodeIsMarkedInTheLog) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  sink.Clear();
  IsolateNode(*net, NodeNo(*net, "SOKOLOV"));
  // The name is padded to nine characters, so two blanks after SOKOLOV and the three in front of
  // the mark make five.
  EXPECT_EQ(sink.log.at(0), " * ISOLOVAN UZEL  : SOKOLOV     ! VZTAZNY UZEL !");
}

TEST(NodeIsolation, ThreeWindingTransformerWithOnlyItsTertiaryAtTheNode) {
  RecordingSink sink;
  auto net = ReadNetwork("TROJVIN.DAT", &sink);
  Network& n = *net;
  const BranchRef t = Branch(n, "T3OPA");
  sink.Clear();
  IsolateNode(n, NodeNo(n, "OPAVA6"));
  EXPECT_EQ(BranchStav(n, t), 0);
  // The transformer was fully on, so nothing is saved, and connecting must find the full state 7
  // without help from the saved field.
  EXPECT_EQ(BranchSaved(n, t), 0);
  int lines = 0;
  for (const std::string& l : sink.log) lines += l.find("VYPNUTO 3V.TRAFO : T3OPA") != std::string::npos;
  // The transformer must be logged once, although three windings are tested for it.
  EXPECT_EQ(lines, 1);
  ConnectNode(n, NodeNo(n, "OPAVA6"), nullptr, nullptr);
  EXPECT_EQ(BranchStav(n, t), 7);
}

TEST(NodeIsolation, BranchesAtNodesJoinedIntoTheNodeCount) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Network& n = *net;
  // HORNI joined into LOKET: VH1 then has both ends at LOKET in the model's
  // eyes; isolating LOKET switches it off.
  n.node(NodeNo(n, "HORNI")).state = static_cast<int32_t>(NodeNo(n, "LOKET"));
  EXPECT_TRUE(BranchAtNode(n, Branch(n, "VH1"), NodeNo(n, "LOKET")));
  EXPECT_FALSE(BranchAtNode(n, Branch(n, "VH1"), NodeNo(n, "HORNI")));
}

// ---- areas -------------------------------------------------------------------------

TEST(AreaIsolation, NodesChangeBranchesAndJoinedNodesDoNot) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Network& n = *net;
  const int loket = NodeNo(n, "LOKET"), horni = NodeNo(n, "HORNI");
  n.node(horni).state = static_cast<int32_t>(loket);  // joined: keeps its state
  sink.Clear();
  IsolateArea(n, 3);
  EXPECT_EQ(n.node(loket).state, kNodeIsolated);
  EXPECT_EQ(n.node(horni).state, loket);
  EXPECT_EQ(n.area(3).connected, 0);
  EXPECT_EQ(BranchStav(n, Branch(n, "VL1")), 3);
  EXPECT_TRUE(AllRequests(n));
  EXPECT_EQ(sink.log, (std::vector<std::string>{" * ISOLOVANA OBLAST :  3"}));
  sink.Clear();
  ConnectArea(n, 3);
  EXPECT_EQ(n.node(loket).state, kNodeConnected);
  EXPECT_EQ(n.area(3).connected, 1);
  EXPECT_EQ(sink.log, (std::vector<std::string>{" * PRIPNUTA OBLAST  :  3"}));
  sink.Clear();
  IsolateArea(n, 1);
  EXPECT_EQ(sink.log, (std::vector<std::string>{" * ISOLOVANA OBLAST :  1     ! IZOLOVAN VZTAZNY UZEL"}));
}

// ---- the switched network computed ------------------------------------------------

// A change made with the operations, and the data file that has it already.
struct ComputedCase {
  const char* base;
  const char* switched_file;
  // Applied to the network from the base file after its first computation, while the switched file
  // is computed from scratch.
  std::function<void(Network&)> change;
};

// ASSERT_TRUE returns only from this function, so a failure is recorded as fatal but the calling
// test runs on.
void Expect(bool ok, const char* what) { ASSERT_TRUE(ok) << what; }

// Compares nodes, deliveries and branch states by table number, so both networks must list their
// elements in the same order.
void CompareComputed(Network& a, Network& b) {
  // Checked first, since the loop below uses the same index in both networks.
  ASSERT_EQ(a.c.NNODES, b.c.NNODES);
  for (int i = 1; i <= a.c.NNODES; ++i) {
    SCOPED_TRACE(std::string(a.node(i).name.view()) + " #" + std::to_string(i));
    EXPECT_EQ(NodeInComputation(a, i), NodeInComputation(b, i));
    // Voltages and angles are compared only for nodes that take part; for the others it is enough
    // that both networks leave them out.
    if (!NodeInComputation(a, i)) continue;
    EXPECT_NEAR(a.node(i).U * a.UJMEN(i), b.node(i).U * b.UJMEN(i), 0.005);
    // The factor 57.2958 is 180/pi and turns radians into degrees, so the tolerance is 0.005
    // degrees.
    EXPECT_NEAR(a.node(i).angle * 57.2958, b.node(i).angle * 57.2958, 0.005);
  }
  for (int s = 1; s <= a.c.n_delivery; ++s) {
    EXPECT_NEAR(a.delivery(s).PDOD, b.delivery(s).PDOD, 0.01);
    EXPECT_NEAR(a.delivery(s).QDOD, b.delivery(s).QDOD, 0.01);
  }
  // Branch states are compared exactly, which also catches a difference too small to show in the
  // voltages.
  for (int i = 1; i <= a.c.NVED; ++i) EXPECT_EQ(a.line(i).STAV, b.line(i).STAV) << i;
  for (int i = 1; i <= a.c.NT2; ++i) EXPECT_EQ(a.trafo2(i).STAV, b.trafo2(i).STAV) << i;
  for (int i = 1; i <= a.c.NT3; ++i) EXPECT_EQ(a.trafo3(i).STAV, b.trafo3(i).STAV) << i;
}

// Covers a line off, a line on at one end, a line switched on, a transformer with two of its three
// windings, an isolated node and an isolated area. The change and the file in a row must describe
// the same network.
const ComputedCase kComputed[] = {
    {"OKRUH110.DAT", "edit/OKRUH110_VT1_OFF.DAT",
     [](Network& n) { SetBranchState(n, FindBranch(n, "VT1"), 0); }},
    {"OKRUH110.DAT", "edit/OKRUH110_VL2_POC.DAT",
     [](Network& n) { SetBranchState(n, FindBranch(n, "VL2"), kEnd1); }},
    {"ODPOJ.DAT", "edit/ODPOJ_VHB_ON.DAT",
     [](Network& n) { SetBranchState(n, FindBranch(n, "VHB"), kBranchOn); }},
    {"TROJVIN.DAT", "edit/TROJVIN_T3OPA_PS.DAT",
     [](Network& n) { SetBranchState(n, FindBranch(n, "T3OPA"), kEnd1 | kEnd2); }},
    {"OKRUH110.DAT", "edit/OKRUH110_HORNI_OFF.DAT",
     [](Network& n) { IsolateNode(n, FindName(n, ElementKind::Node, "HORNI")); }},
    {"OKRUH110.DAT", "edit/OKRUH110_AREA3_OFF.DAT", [](Network& n) { IsolateArea(n, 3); }},
};

TEST(SwitchedNetworkComputed, AgreesWithTheDataFileThatHasTheChange) {
  for (const ComputedCase& c : kComputed) {
    SCOPED_TRACE(c.switched_file);
    RecordingSink sink_a, sink_b;
    auto a = ReadNetwork(c.base, &sink_a);
    Expect(Compute(*a), "base network");
    double before[kMaxCompNodes];
    // Kept before the change for the check on movement below. Nodes count from 1 and the array
    // from 0, hence i - 1.
    for (int i = 1; i <= a->c.NUZ; ++i) before[i - 1] = a->node(i).U * a->UJMEN(i);
    // As the work cycle leaves it after a computation: the next one starts
    // from these voltages.
    a->c.start_mode = 'P';
    a->c.NIMN = 3;
    a->c.PJAK = 0;
    c.change(*a);
    EXPECT_TRUE(AllRequests(*a));
    Expect(Compute(*a), "switched network");
    double moved = 0;
    for (int i = 1; i <= a->c.NUZ; ++i)
      if (NodeInComputation(*a, i)) moved = std::max(moved, std::fabs(a->node(i).U * a->UJMEN(i) - before[i - 1]));
    // Guards the comparison: if the change had no effect, two equal results would prove nothing
    // about switching. Nodes that dropped out are left aside, so the movement must show at one
    // that is still computed.
    EXPECT_GT(moved, 0.01) << "the change left every voltage as it was";
    auto b = ReadNetwork(c.switched_file, &sink_b);
    Expect(Compute(*b), "data file");
    // One result was reached from the earlier voltages and the other from the file's own start, so
    // they agree within tolerances, not bit for bit.
    CompareComputed(*a, *b);
  }
}

TEST(SwitchedNetworkComputed, WrittenDataReadBackWithTheLineOff) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Expect(Compute(*net), "first");
  SetBranchState(*net, FindBranch(*net, "VT1"), 0);
  SetBranchState(*net, FindBranch(*net, "VL2"), kEnd2);
  Expect(Compute(*net), "switched");
  const testing::ScratchDir dir("sitcalc_edit_");
  const std::string path = (dir / "SWITCHED.DAT").string();
  std::string error;
  ASSERT_TRUE(WriteDataFile(*net, path, &error)) << error;
  auto back = std::make_unique<Network>();
  back->sink = &sink;
  BaseDataSources src;
  src.base_path = path;
  src.type_path = testing::TestData("VNTYPY.TAB");
  EXPECT_FALSE(ReadBaseData(*back, src).error);
  EXPECT_EQ(BranchStav(*back, FindBranch(*back, "VT1")), 0);
  EXPECT_EQ(BranchStav(*back, FindBranch(*back, "VL2")), kEnd2);
  Expect(Compute(*back), "read back");
  CompareComputed(*net, *back);
}

TEST(SwitchedNetworkComputed, SwitchingBackGivesTheFirstResultAgain) {
  RecordingSink sink_a, sink_b;
  auto a = ReadNetwork("OKRUH110.DAT", &sink_a);
  // The second network is computed once and never switched, and serves as the result to return to.
  auto b = ReadNetwork("OKRUH110.DAT", &sink_b);
  Expect(Compute(*a), "first");
  Expect(Compute(*b), "reference");
  a->c.start_mode = 'P';
  const int loket = FindName(*a, ElementKind::Node, "LOKET");
  IsolateNode(*a, loket);
  Expect(Compute(*a), "isolated");
  // IsolateNode changed LOKET alone, so it is the computation that isolated HORNI, which was cut
  // off with it.
  EXPECT_EQ(a->node(FindName(*a, ElementKind::Node, "HORNI")).state, kNodeIsolated);
  ConnectNode(*a, loket, nullptr, nullptr);
  // Nothing here reconnects HORNI by hand. The comparison passes only if the computation takes it
  // back in by itself.
  Expect(Compute(*a), "connected again");
  CompareComputed(*a, *b);
}

TEST(SwitchedNetworkComputed, EveryNodeIsolatedBlocksTheComputation) {
  RecordingSink sink;
  auto net = ReadNetwork("OKRUH110.DAT", &sink);
  Expect(Compute(*net), "first");
  // Isolating the three areas takes the reference node out too, which is what the expected message
  // reports.
  for (int k = 1; k <= 3; ++k) IsolateArea(*net, k);
  sink.Clear();
  EXPECT_FALSE(Compute(*net));
  // The failure must be visible in the network's error field as well as in the return value.
  EXPECT_EQ(net->c.error, 1);
  EXPECT_TRUE(sink.ScreenHas("VZTAZNY UZEL NENI ZADAN/ISOLOVAN"));
}

TEST(SwitchedNetworkComputed, ReferenceNodeLeftAloneStillComputes) {
  RecordingSink sink;
  auto net = ReadNetwork("RADIAL22.DAT", &sink);
  Expect(Compute(*net), "first");
  const int ref = ReferenceNode(*net);
  // Stops here if no node was found, because 0 is not a valid node number for the loops below.
  ASSERT_GT(ref, 0);
  // Switch off every branch at the reference node.
  for (int i = 1; i <= net->c.NVED; ++i)
    if (BranchAtNode(*net, {ElementKind::Line, i}, ref)) SetBranchState(*net, {ElementKind::Line, i}, 0);
  // Transformers need their own loop, as one left on would still connect the reference node to the
  // rest.
  for (int i = 1; i <= net->c.NT2; ++i)
    if (BranchAtNode(*net, {ElementKind::Trafo2, i}, ref)) SetBranchState(*net, {ElementKind::Trafo2, i}, 0);
  net->c.start_mode = 'P';
  EXPECT_TRUE(Compute(*net));
  // The reference node is expected to be the one node still connected; the computation has to
  // isolate the others, since the test switched branches and no nodes.
  for (int i = 1; i <= net->c.NUZ; ++i)
    EXPECT_EQ(net->node(i).state == kNodeConnected, i == ref) << net->node(i).name.view();
}

}  // namespace
}  // namespace sitcalc::edit
