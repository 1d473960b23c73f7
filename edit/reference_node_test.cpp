// A new reference node: only a connected supply node that holds its voltage
// qualifies; the network then computes with it as the slack.
#include "edit/reference_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/join.h"
#include "edit/join_test_support.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::RecordingSink;
using testing::Compute;
using testing::NodeNamed;
using testing::ReadJoinNetwork;

// One request: prepare alters a newly read network, then the node called name is asked for as the
// reference.
struct ReferenceCase {
  const char* what;
  const char* name;
  void (*prepare)(Network&);
  bool accepted;
};

void Nothing(Network&) {}
void IsolateG(Network& n) { n.node(FindName(n, ElementKind::Node, "G")).state = kNodeIsolated; }
void AutoIsolateG(Network& n) {
  Node& g = n.node(FindName(n, ElementKind::Node, "G"));
  g.state = kNodeIsolated;
  g.auto_isolated = 1;
}
// ASSERT_EQ in a helper returns from the helper only, so the calling test would run on after a
// failed join. The span points at the local g, which lives until the call is over.
void JoinGIntoE(Network& n) {
  const int g = FindName(n, ElementKind::Node, "G");
  ASSERT_EQ(JoinNodes(n, FindName(n, ElementKind::Node, "E"), std::span<const int>(&g, 1), true),
            JoinOutcome::kJoined);
}

// The first row is the one accepted. H carries a supply record and fails on its voltage alone,
// 0.005 against the limit of 0.01.
const ReferenceCase kCases[] = {
    {"a connected supply node", "G", Nothing, true},
    {"a node without a supply record", "A", Nothing, false},
    {"a supply node with EZAD 0.005", "H", Nothing, false},
    {"an isolated supply node", "G", IsolateG, false},
    {"a supply node the check isolated", "G", AutoIsolateG, false},
    {"a joined supply node", "G", JoinGIntoE, false},
};

TEST(ReferenceNode, OnlyAConnectedSupplyNodeQualifies) {
  for (const ReferenceCase& t : kCases) {
    SCOPED_TRACE(t.what);
    RecordingSink sink;
    // Read again for each case, because prepare and an accepted request both change the network.
    auto net = ReadJoinNetwork("JOINNET.DAT", &sink);
    t.prepare(*net);
    // Reading and joining may leave requests and messages behind; with both cleared, what is found
    // below comes from SetReferenceNode.
    net->c.check_request = net->c.order_request = net->c.config_request = 0;
    sink.Clear();
    const int k = NodeNamed(*net, t.name);
    EXPECT_EQ(SetReferenceNode(*net, k), t.accepted);
    ASSERT_FALSE(sink.screen.empty());
    EXPECT_EQ(sink.screen[0], "  ZADAN NOVY VZTAZNY UZEL : " + std::string(t.name));
    if (t.accepted) {
      EXPECT_EQ(net->c.ref_name.trimmed(), t.name);
      EXPECT_EQ(net->c.ref_node, k);
      EXPECT_EQ(net->c.check_request, 1);
      EXPECT_EQ(net->c.order_request, 1);
      EXPECT_EQ(net->c.config_request, 0);
      // Log and report lines carry one blank before the text given to ShowMessage; screen lines do
      // not.
      EXPECT_EQ(sink.log, std::vector<std::string>{" * ZMENEN VZTAZNY UZEL : " + std::string(t.name)});
      EXPECT_EQ(sink.report, sink.log);
    } else {
      // R is the reference node that the data file names, so it must survive a refusal.
      EXPECT_EQ(net->c.ref_name.trimmed(), "R");
      EXPECT_EQ(sink.screen.back(), "  UZEL JE ISOLOVAN/NENI NAPAJECI");
      EXPECT_EQ(net->c.check_request + net->c.order_request, 0);
      EXPECT_TRUE(sink.log.empty());
    }
  }
}

TEST(ReferenceNode, TheNetworkComputesWithTheNewSlack) {
  RecordingSink sink;
  auto net = ReadJoinNetwork("JOINNET.DAT", &sink);
  ASSERT_TRUE(Compute(*net));
  // Both figures are taken now, while R is still the slack, because the second Compute overwrites
  // them.
  const double r_p = net->delivery(net->node(NodeNamed(*net, "R")).delivery).PDOD;
  const double g_angle = net->node(NodeNamed(*net, "G")).angle;
  Name9 name;
  name.set("G");
  term::HeadlessConsole con;
  ui::Screen screen(con);
  NewReferenceNodeCorrection(screen, *net, name);
  ASSERT_EQ(net->c.ref_name.trimmed(), "G");
  ASSERT_TRUE(Compute(*net));
  // G now takes the balance and its angle is the zero; R keeps the
  // generation it had as the slack as its set value, so the same state
  // comes out, turned by G's former angle.
  const Node& g = net->node(NodeNamed(*net, "G"));
  const Node& r = net->node(NodeNamed(*net, "R"));
  // The voltages are the set EZAD values, 1.01 for G and 1.02 for R, and do not move when the
  // slack does.
  EXPECT_NEAR(g.angle, 0.0, 1e-9);
  EXPECT_NEAR(g.U, 1.01, 1e-6);
  EXPECT_NEAR(r.U, 1.02, 1e-6);
  EXPECT_NEAR(net->delivery(r.delivery).PDOD, r_p, 1e-4);
  // R stood at angle 0 before. Turning the whole state by minus G's old angle brings G to 0 and R
  // to that negative value.
  EXPECT_NEAR(r.angle, -g_angle, 1e-4);
  // 20 is G's set generation. As the slack it now gets its power from the balance, hence the wider
  // tolerance.
  EXPECT_NEAR(net->delivery(g.delivery).PDOD, 20.0, 0.02);
}

TEST(ReferenceNode, ANameThatIsNoNodeIsIgnored) {
  RecordingSink sink;
  auto net = ReadJoinNetwork("JOINNET.DAT", &sink);
  sink.Clear();
  // Number 0 fails the range test ahead of the first message, so not even the echo of the name
  // appears.
  EXPECT_FALSE(SetReferenceNode(*net, 0));
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_EQ(net->c.ref_name.trimmed(), "R");
}

}  // namespace
}  // namespace sitcalc::edit
