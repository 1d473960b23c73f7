#include "calc/connectivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/branch_record.h"
#include "model/message.h"
#include "model/recording_sink.h"
#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

using testing::NetworkBuilder;
using testing::RecordingSink;

// Answers every question with a fixed letter and records what happened.
class ScriptedDialog : public CheckDialog {
 public:
  explicit ScriptedDialog(char answer) : answer_(answer) {}
  std::vector<std::string> questions;
  int headings = 0, pauses = 0;
  int ShowHeading(Network&) override { return ++headings; }
  char Ask(Network&, std::string_view q, std::string_view answers) override {
    questions.emplace_back(q);
    EXPECT_EQ(answers, "NA");
    return answer_;
  }
  void Pause(Network&) override { ++pauses; }

 private:
  char answer_;
};

// A 110 kV supply node REF with lines to A and B, 22 kV behind a
// transformer: REF - A - B, A = T = LV.
struct Grid {
  NetworkBuilder nb;
  RecordingSink sink;
  // Numbers handed out by the builder. Nodes count from 1 in the order they are added, so REF, A,
  // B, LV are 1 to 4 and the first fictitious node is 5, or 6 when a test adds T6.
  int ref, a, b, lv, type, ttype;
  // Adds nodes and type data but no branch. The tests add those, and the order matters: line(1) is
  // the first line added, while two-winding and three-winding transformers are each counted
  // separately.
  Grid() {
    ref = nb.Node("REF", 110);
    a = nb.Node("A", 110);
    b = nb.Node("B", 110);
    lv = nb.Node("LV", 22);
    nb.Supply(ref, 1.02f);
    nb.Reference("REF");
    type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
    ttype = nb.NameplateType("T40", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
    // The network keeps a pointer into this very object, so a Grid must stay where it was built; a
    // copy would still report to the first one's sink.
    nb.net().sink = &sink;
  }
  Network& net() { return nb.net(); }
  Node& node(int i) { return net().node(i); }
};

// Keeps the order of the lines, so a comparison with the result checks the sequence of messages as
// well as their text.
std::vector<std::string> Changes(const RecordingSink& s) {
  std::vector<std::string> out;
  for (const std::string& l : s.report) out.push_back(l);
  return out;
}

TEST(CheckConnectivity, NothingToDoShowsNoHeading) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10);
  g.nb.Trafo("TA", g.a, g.lv, g.ttype, 't');
  ScriptedDialog dialog('A');
  CheckConnectivity(g.net(), 1, &dialog);
  EXPECT_EQ(g.net().c.error, 0);
  // No branch has an open end, so no fictitious node is added and the count is that of the four
  // real nodes.
  EXPECT_EQ(g.net().c.NNODES, 4);
  EXPECT_EQ(g.net().c.ref_node, g.ref);
  EXPECT_EQ(dialog.headings, 0);
  EXPECT_EQ(dialog.pauses, 0);
  EXPECT_TRUE(dialog.questions.empty());
  EXPECT_TRUE(g.sink.screen.empty());
}

TEST(CheckConnectivity, UnreachableNodesAreIsolatedAndTheirBranchesSwitchedOff) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  // The last argument is the switching state, one bit per end: 1 is the from end, 2 the to end, 3
  // both, 0 off. With AB off, TB joins only B and LV, and neither reaches REF.
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10, 0);  // off by the user
  g.nb.Trafo("TB", g.b, g.lv, g.ttype, 't');
  ScriptedDialog dialog('N');
  CheckConnectivity(g.net(), 1, &dialog);
  EXPECT_EQ(g.node(g.b).state, kNodeIsolated);
  EXPECT_EQ(g.node(g.b).auto_isolated, 1);
  EXPECT_EQ(g.node(g.lv).state, kNodeIsolated);
  EXPECT_EQ(g.net().trafo2(1).STAV, 0);
  // The state before the check switched the branch off is parked here, 3 in this case. A value
  // other than 0 marks a branch the check may switch on again; 0 on a branch that is off means the
  // user did it.
  EXPECT_EQ(g.net().trafo2(1).saved_state, 3);
  EXPECT_EQ(g.net().line(2).saved_state, 0);  // the user's switching stays
  // The adjacent literals join, so each expected line starts with three blanks.
  const std::vector<std::string> want = {" " "  IZOLOVAN UZEL    : B",
                                         " " "  IZOLOVAN UZEL    : LV",
                                         " " "  VYPNUTO TRAFO    : TB"};
  EXPECT_EQ(Changes(g.sink), want);
  EXPECT_EQ(g.sink.log, want);
  EXPECT_EQ(dialog.headings, 1);
  EXPECT_EQ(dialog.pauses, 1);
  EXPECT_EQ(g.net().c.error, 0);

  // Switching the line back on: the next check reconnects what it isolated
  // and switches the transformer back on.
  g.net().line(2).STAV = 3;
  // Only the report is emptied. The log, the screen and the dialogue's counters keep adding up
  // over both runs, so they are not compared again below.
  g.sink.report.clear();
  CheckConnectivity(g.net(), 1, &dialog);
  EXPECT_EQ(g.node(g.b).state, kNodeConnected);
  EXPECT_EQ(g.node(g.b).auto_isolated, 0);
  EXPECT_EQ(g.node(g.lv).state, kNodeConnected);
  EXPECT_EQ(g.net().trafo2(1).STAV, 3);
  EXPECT_EQ(g.net().trafo2(1).saved_state, 0);
  const std::vector<std::string> back = {" " "  PRIPOJEN UZEL    : B",
                                         " " "  PRIPOJEN UZEL    : LV",
                                         " " "  ZAPNUTO TRAFO    : TB"};
  EXPECT_EQ(Changes(g.sink), back);
}

TEST(CheckConnectivity, BranchSwitchedOffByTheCheckStillCountsForReachability) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10);
  // As an earlier check left it: B isolated by the check, AB switched off.
  g.node(g.b).state = kNodeIsolated;
  // This flag separates the check's own isolation from the user's. With 0 the node would count as
  // isolated by hand and, with no dialogue to ask, would stay isolated.
  g.node(g.b).auto_isolated = 1;
  g.net().line(2).STAV = 0;
  // Reachability has to go by this saved 3 and not by STAV 0. Otherwise B could never return: AB
  // is off because B is isolated, and B is isolated because AB is off.
  g.net().line(2).saved_state = 3;
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.node(g.b).state, kNodeConnected);
  EXPECT_EQ(g.net().line(2).STAV, 3);
  EXPECT_EQ(g.net().line(2).saved_state, 0);
}

// One way of answering the question about node A, with the states expected afterwards for A, for B
// and for both lines.
struct ManualCase {
  const char* what;
  char answer;  // 0: no dialogue (preset answer)
  int16_t state;
  int line_stav;
  int16_t state_b;
};

const ManualCase kManualCases[] = {
    {"no dialogue takes N", 0, kNodeIsolated, 0, kNodeIsolated},
    {"answer N", 'N', kNodeIsolated, 0, kNodeIsolated},
    {"answer A", 'A', kNodeConnected, 3, kNodeConnected},
};

TEST(CheckConnectivity, ManuallyIsolatedNodeIsAskedAbout) {
  for (const ManualCase& c : kManualCases) {
    SCOPED_TRACE(c.what);
    Grid g;
    g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
    g.nb.TypedLine("AB", g.a, g.b, g.type, 10);
    g.node(g.a).state = kNodeIsolated;  // isolated by the user
    g.node(g.a).auto_isolated = 0;
    ScriptedDialog dialog(c.answer);
    CheckConnectivity(g.net(), 1, c.answer ? &dialog : nullptr);
    EXPECT_EQ(g.node(g.a).state, c.state);
    // B hangs on A only: it stays in the network only when A does.
    EXPECT_EQ(g.node(g.b).state, c.state_b);
    EXPECT_EQ(g.net().line(1).STAV, c.line_stav);
    EXPECT_EQ(g.net().line(2).STAV, c.line_stav);
    if (c.answer) {
      ASSERT_EQ(dialog.questions.size(), 1u);
      EXPECT_EQ(dialog.questions[0], "PRIPOJIT MANUALNE ISOLOVANY UZEL A        ");
    } else {
      // No heading drawn and nothing asked: only the check's messages.
      for (const std::string& line : g.sink.screen)
        EXPECT_EQ(line.find("PRIPOJIT MANUALNE"), std::string::npos) << line;
    }
  }
}

TEST(CheckConnectivity, AnsweredNLeavesTheBranchesOffOnTheNextCheckToo) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10);
  // Gives B a path that avoids A, so B stays connected and only the two lines touching A are
  // switched off.
  g.nb.TypedLine("RB", g.ref, g.b, g.type, 10);
  g.node(g.a).state = kNodeIsolated;
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().line(1).STAV, 0);
  EXPECT_EQ(g.net().line(1).saved_state, 3);
  g.sink.report.clear();
  // Nothing changed: the lines at the isolated node stay off, no flip-flop.
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().line(1).STAV, 0);
  EXPECT_EQ(g.net().line(2).STAV, 0);
  // The saved 3 on both lines would let A be reached again, but A is still the user's isolated
  // node, so nothing may be switched back or reported.
  EXPECT_TRUE(g.sink.report.empty());
}

TEST(CheckConnectivity, OpenEndsGetFictitiousNodesOnTheirLevel) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10, 1);  // open at B
  g.nb.Trafo("TA", g.a, g.lv, g.ttype, 't', 0, 1.0f, 1);  // open at LV
  // The area the fictitious nodes are to carry, read back from node 5 below.
  g.net().c.NOBL = 2;
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().c.error, 0);
  EXPECT_EQ(g.net().c.n_fict, 2);
  EXPECT_EQ(g.net().c.n_fict_lines, 1);
  EXPECT_EQ(g.net().c.n_fict_trafo2, 1);
  // Four real nodes and two fictitious ones. The open line end gets node 5 at 110 kV, the open
  // transformer end node 6 at 22 kV.
  EXPECT_EQ(g.net().c.NNODES, 6);
  EXPECT_FLOAT_EQ(g.net().UJMEN(5), 110.0f);
  EXPECT_FLOAT_EQ(g.net().UJMEN(6), 22.0f);
  EXPECT_EQ(g.node(5).area, 2);
  EXPECT_EQ(g.node(5).state, kNodeConnected);
  // A branch open at its far end does not reach that node. B and LV are isolated even though AB
  // and TA remain live from A.
  EXPECT_EQ(g.node(g.b).state, kNodeIsolated);
  EXPECT_EQ(g.node(g.lv).state, kNodeIsolated);
  EXPECT_EQ(g.net().line(2).STAV, 1);  // its live end is connected: stays on
  BranchRecord rec;
  FillLineRecord(g.net(), 2, kFillValues, rec);
  // The branch record points the open end at the fictitious node 5 in place of B, which is node 3.
  EXPECT_EQ(rec.end_node[1], 5);
}

// More open ends than the classic fictitious slots: the node table grows
// and each end gets its node, numbered after the network's nodes.
TEST(CheckConnectivity, EveryOpenEndGetsAFictitiousNode) {
  Grid g;
  for (int i = 0; i < 8; ++i) g.nb.TypedLine("AB", g.a, g.b, g.type, 10, 1);
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  ScriptedDialog dialog('N');
  CheckConnectivity(g.net(), 1, &dialog);
  EXPECT_EQ(g.net().c.error, 0);
  EXPECT_EQ(g.net().c.n_fict, 8);
  EXPECT_EQ(g.net().c.NNODES, g.net().c.NUZ + 8);
  ASSERT_GE(g.net().node_slots(), g.net().c.NNODES);
  for (int i = g.net().c.NUZ + 1; i <= g.net().c.NNODES; ++i)
    EXPECT_EQ(g.node(i).state, kNodeConnected) << i;
  for (const std::string& line : g.sink.report)
    EXPECT_EQ(line.find("NELZE DOPLNIT"), std::string::npos) << line;
}

TEST(CheckConnectivity, ThreeWindingTransformerLosesItsIsolatedTertiary) {
  Grid g;
  int t6 = g.nb.Node("T6", 6);
  NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  // The nodes are given in winding order, and STAV has one bit per winding: 1 for A, 2 for LV, 4
  // for T6, hence 7 when all are on.
  g.nb.Trafo3("T3", g.a, g.lv, t6, g.nb.OwnTrafo3(p));
  g.node(t6).state = kNodeIsolated;  // the user's
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 3);
  // Dropping one winding, 7 to 3, saves nothing here, so the transformer counts as switched this
  // way from now on and its tertiary becomes an open end.
  EXPECT_EQ(g.net().trafo3(1).saved_state, 0);
  ASSERT_FALSE(g.sink.report.empty());
  EXPECT_EQ(g.sink.report.back(), "   PREPNUTO 3V.TRAFO : T3");
  // The next check gives the tertiary a fictitious node and changes nothing.
  g.sink.report.clear();
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().c.n_fict_trafo3, 1);
  // Five real nodes plus the fictitious one at the tertiary.
  EXPECT_EQ(g.net().c.NNODES, 6);
  EXPECT_EQ(g.net().trafo3(1).STAV, 3);
  EXPECT_TRUE(g.sink.report.empty());
}

TEST(CheckConnectivity, ThreeWindingTransformerComesBackWhenItsNodesDo) {
  Grid g;
  int t6 = g.nb.Node("T6", 6);
  NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10, 0);  // the user cuts A off
  g.nb.Trafo3("T3", g.a, g.lv, t6, g.nb.OwnTrafo3(p));
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 0);
  // With RA off, all three nodes lie beyond the cut, so the transformer goes off entirely and its
  // 7 is saved for the way back.
  EXPECT_EQ(g.net().trafo3(1).saved_state, 7);
  EXPECT_EQ(g.node(t6).state, kNodeIsolated);
  g.net().line(1).STAV = 3;
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 7);
  EXPECT_EQ(g.net().trafo3(1).saved_state, 0);
  EXPECT_EQ(g.node(t6).state, kNodeConnected);
}

TEST(CheckConnectivity, PartlyRestoredThreeWindingTransformerIsRestoredWhole) {
  Grid g;
  int t6 = g.nb.Node("T6", 6);
  NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10, 0);
  g.nb.Trafo3("T3", g.a, g.lv, t6, g.nb.OwnTrafo3(p));
  g.node(t6).state = kNodeIsolated;  // the user's
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 0);
  EXPECT_EQ(g.net().trafo3(1).saved_state, 7);
  // A back: the tertiary node stays isolated (answer N), so only two windings.
  g.net().line(1).STAV = 3;
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 3);
  // The saved 7 stays while only 3 is restored; it records that the tertiary is still owed. It is
  // cleared once STAV is 7 again.
  EXPECT_EQ(g.net().trafo3(1).saved_state, 7);
  EXPECT_EQ(g.node(g.lv).state, kNodeConnected);
  // The user connects the tertiary node: the transformer is whole again,
  // and a further check changes nothing.
  g.node(t6).state = kNodeConnected;
  g.sink.report.clear();
  CheckConnectivity(g.net(), 1);
  EXPECT_EQ(g.net().trafo3(1).STAV, 7);
  EXPECT_EQ(g.net().trafo3(1).saved_state, 0);
  const std::vector<std::string> want = {"   ZAPNUTO 3V.TRAFO : T3"};
  EXPECT_EQ(g.sink.report, want);
  g.sink.report.clear();
  CheckConnectivity(g.net(), 1);
  EXPECT_TRUE(g.sink.report.empty());
}

struct ErrorCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture and must reach everything
  // through the Grid.
  void (*setup)(Grid&);
  const char* message;
};

const ErrorCase kErrorCases[] = {
    {"no reference node", [](Grid& g) { g.nb.Reference("NOWHERE"); },
     " !! CHYBA: VZTAZNY UZEL NENI ZADAN/ISOLOVAN NOWHERE"},
    {"isolated reference node", [](Grid& g) { g.node(g.ref).state = kNodeIsolated; },
     " !! CHYBA: VZTAZNY UZEL NENI ZADAN/ISOLOVAN REF"},
    {"reference node without supply", [](Grid& g) { g.node(g.ref).supply = 0; },
     " !! CHYBA: VZTAZNY UZEL NENI NAPAJECI REF"},
    {"too many lines", [](Grid& g) { g.net().c.NVED = 31; },
     " !! CHYBA: PREKROCEN POCET VEDENI :  31   MAX=  30"},
    {"transformer data without an equivalent",
     [](Grid& g) { g.net().trafo2_type(g.ttype).SN = 0; },
     " !! CHYBA: NEPRIPUSTNE PARAMETRY TRAFA TA"},
};

TEST(CheckConnectivity, ErrorsSetTheErrorFlag) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.what);
    Grid g;
    g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
    g.nb.Trafo("TA", g.a, g.lv, g.ttype, 't');
    g.nb.TypedLine("AB", g.a, g.b, g.type, 10);
    // Runs after the branches are added, so the fault is put into a finished network and later
    // building steps cannot overwrite it.
    c.setup(g);
    CheckConnectivity(g.net(), 1);
    EXPECT_EQ(g.net().c.error, 1);
    const std::vector<std::string> want = {c.message};
    // The whole report is compared: an error must give exactly one line, with no other message
    // around it.
    EXPECT_EQ(g.sink.report, want);
  }
}

TEST(CheckConnectivity, WithoutShowOnlyTheFlagsAreRaised) {
  Grid g;
  g.nb.TypedLine("RA", g.ref, g.a, g.type, 10);
  g.nb.TypedLine("AB", g.a, g.b, g.type, 10, 0);
  g.node(g.ref).supply = 0;
  CheckConnectivity(g.net(), 0);
  EXPECT_EQ(g.net().c.error, 1);
  // The missing supply raises the error, yet B is still isolated. Show 0 silences the messages,
  // not the changes.
  EXPECT_EQ(g.node(g.b).state, kNodeIsolated);
  EXPECT_TRUE(g.sink.screen.empty());
  EXPECT_TRUE(g.sink.report.empty());
}

TEST(CheckConnectivity, FictitiousNodeMessagesOnlyWithFullProtocol) {
  for (int ntm : {0, 2, 3, 5}) {
    SCOPED_TRACE(ntm);
    Grid g;
    g.net().c.NTM = static_cast<int16_t>(ntm);
    g.nb.TypedLine("AB", g.a, g.b, g.type, 10, 1);  // A and B cut off from REF
    g.nb.TypedLine("RX", g.ref, g.lv, g.type, 10);
    CheckConnectivity(g.net(), 1);
    EXPECT_EQ(g.node(5).state, kNodeIsolated);
    bool shown = false;
    // Comparison binds tighter than the assignment, so this collects whether some line matched.
    // The 1 in the text counts fictitious nodes; the same node has number 5 in the network.
    for (const std::string& l : g.sink.report) shown |= l == "   IZOLOVAN VOLNY UZEL   1";
    // The message needs NTM of 3 or more: absent for 0 and 2, present for 3 and 5.
    EXPECT_EQ(shown, ntm >= 3);
  }
}

}  // namespace
}  // namespace sitcalc
