#include "edit/node_edit.h"

#include <gtest/gtest.h>

#include "edit/element_test_support.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;


// The tests rely on this network starting with two levels, 22 and 110 kV, one supply node (TRNOVA)
// and OLSINY22 as its last node.
std::unique_ptr<edit_testing::TestNet> Radial() { return ReadNet("RADIAL22.DAT"); }

// The load status is dropped, so a name that is not in the network quietly gives a form for a new
// node; tests that need the difference look at is_new.
NodeForm Form(const Network& net, std::string_view name) {
  NodeForm f;
  LoadNodeForm(net, N(name), f);
  return f;
}

TEST(NodeEdit, ExistingNodeChangedStoredAndLogged) {
  auto t = Radial();
  Network& net = **t;
  net.c.check_request = net.c.order_request = net.c.config_request = 0;
  NodeForm f = Form(net, "LIPA22");
  EXPECT_FALSE(f.is_new);
  EXPECT_FLOAT_EQ(f.PODB, 6.2f);
  EXPECT_FLOAT_EQ(f.UJMEN, 22.0f);
  f.PODB = 10.0f;
  f.QKOMP = 2.4f;
  t->sink.Clear();
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kCorrection));
  const int i = FindName(net, ElementKind::Node, "LIPA22");
  EXPECT_FLOAT_EQ(net.node(i).PODB, 10.0f);
  EXPECT_FLOAT_EQ(net.node(i).QKOMP, 2.4f);  // compensation keeps its decimals
  EXPECT_TRUE(net.c.check_request && net.c.order_request && net.c.config_request);
  ASSERT_EQ(t->sink.log.size(), 5u);
  EXPECT_NE(t->sink.log[0].find("* OPRAVEN UZEL : LIPA22"), std::string::npos);
  EXPECT_NE(t->sink.log[2].find("   22.0  0.000    0.0    0.0   10.0    2.5    2.4"),
            std::string::npos)
      << t->sink.log[2];
  // The screen shows the title line, as for the other corrections.
  EXPECT_EQ(t->sink.screen, std::vector<std::string>{"* OPRAVEN UZEL : LIPA22"});
}

// The change is stored just as in correction mode; the mode decides whether it is logged.
TEST(NodeEdit, EntryModeStoresWithoutLog) {
  auto t = Radial();
  NodeForm f = Form(**t, "DUBI22");
  f.QODB = 7.0f;
  t->sink.Clear();
  ASSERT_TRUE(ApplyNode(**t, f, EditMode::kEntry));
  EXPECT_TRUE(t->sink.log.empty());
  EXPECT_FLOAT_EQ((*t)->node(FindName(**t, ElementKind::Node, "DUBI22")).QODB, 7.0f);
}

struct LevelCase {
  const char* node;
  float ujmen;
  // Counted from the two levels the network starts with.
  int levels_after;
  // The voltage read back through the node's level, which can differ from the one entered: 22.05
  // gives 22.0.
  float node_level_kv;
};

TEST(NodeEdit, VoltageLevelChosenSharedOrNew) {
  const LevelCase cases[] = {
      {"LIPA22", 22.05f, 2, 22.0f},   // within 0.1 kV: the existing level
      {"LIPA22", 110.05f, 2, 110.0f}, // another existing level
      {"LIPA22", 35.0f, 3, 35.0f},    // 22 kV still used by others: a new level
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.ujmen);
    // A fresh network for each case, as a level added by one would change the count expected by
    // the next.
    auto t = Radial();
    NodeForm f = Form(**t, c.node);
    f.UJMEN = c.ujmen;
    ASSERT_TRUE(ApplyNode(**t, f, EditMode::kEntry));
    EXPECT_EQ((*t)->c.n_levels, c.levels_after);
    EXPECT_FLOAT_EQ((*t)->UJMEN(FindName(**t, ElementKind::Node, c.node)), c.node_level_kv);
  }
}

// The first move adds 35 kV as a third level because the others still need 22 kV, the next three
// share it, and after the fifth the count is back at 2.
TEST(NodeEdit, LevelNoLongerUsedIsFreed) {
  auto t = Radial();
  Network& net = **t;
  const char* kNodes22[] = {"BOR22", "LIPA22", "DUBI22", "HAJEK22", "OLSINY22"};
  for (const char* name : kNodes22) {
    NodeForm f = Form(net, name);
    f.UJMEN = 35.0f;
    ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  }
  // The last 22 kV node moved the level itself; no third level was left.
  EXPECT_EQ(net.c.n_levels, 2);
  for (const char* name : kNodes22) EXPECT_FLOAT_EQ(net.UJMEN(FindName(net, ElementKind::Node, name)), 35.0f);
  EXPECT_FLOAT_EQ(net.UJMEN(FindName(net, ElementKind::Node, "TRNOVA")), 110.0f);
}

// Beyond the classic five levels the level table grows: a sixth level is
// taken like any other.
TEST(NodeEdit, ASixthLevelGrowsTheLevelTable) {
  auto t = Radial();
  Network& net = **t;
  const std::pair<const char*, float> moves[] = {
      {"LIPA22", 35.0f}, {"DUBI22", 10.0f}, {"HAJEK22", 6.0f}};
  for (auto [name, kv] : moves) {
    NodeForm f = Form(net, name);
    f.UJMEN = kv;
    ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  }
  ASSERT_EQ(net.c.n_levels, 5);
  NodeForm f = Form(net, "OLSINY22");
  f.UJMEN = 0.4f;
  f.PODB = 1.5f;
  Verdict v = CheckNode(net, f);
  EXPECT_TRUE(v.warnings.empty());
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  const int i = FindName(net, ElementKind::Node, "OLSINY22");
  EXPECT_FLOAT_EQ(net.UJMEN(i), 0.4f);
  EXPECT_FLOAT_EQ(net.node(i).PODB, 1.5f);
  EXPECT_EQ(net.c.n_levels, 6);
}

TEST(NodeEdit, ANewNodeOfASixthLevelIsAdded) {
  auto t = Radial();
  Network& net = **t;
  const std::pair<const char*, float> moves[] = {
      {"LIPA22", 35.0f}, {"DUBI22", 10.0f}, {"HAJEK22", 6.0f}};
  for (auto [name, kv] : moves) {
    NodeForm f = Form(net, name);
    f.UJMEN = kv;
    ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  }
  ASSERT_EQ(net.c.n_levels, 5);
  const int nodes = net.c.NUZ;
  NodeForm f = Form(net, "NOVY");
  ASSERT_TRUE(f.is_new);
  f.UJMEN = 0.4f;
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kCorrection));
  EXPECT_EQ(net.c.NUZ, nodes + 1);
  EXPECT_FLOAT_EQ(net.UJMEN(FindName(net, ElementKind::Node, "NOVY")), 0.4f);
  EXPECT_EQ(net.c.n_levels, 6);
}

TEST(NodeEdit, NewNodeTakesThePreviousNodesSettings) {
  auto t = Radial();
  Network& net = **t;
  // OLSINY22 has to be the last node in the table, since the new node takes its settings from
  // there; below it is node(before).
  NodeForm prev = Form(net, "OLSINY22");
  prev.KPU = 1.5f;
  prev.S3MAX = 250;
  prev.OBL = 2;
  ASSERT_TRUE(ApplyNode(net, prev, EditMode::kEntry));
  const int before = net.c.NUZ;
  NodeForm f;
  // UJMEN, KPU, S3MAX and OBL come from the previous node, while the load PODB starts at zero.
  ASSERT_EQ(LoadNodeForm(net, N("NOVY22"), f), NodeStart::kNew);
  EXPECT_FLOAT_EQ(f.UJMEN, 22.0f);
  EXPECT_FLOAT_EQ(f.KPU, 1.5f);
  EXPECT_EQ(f.S3MAX, 250);
  EXPECT_EQ(f.OBL, 2);
  EXPECT_FLOAT_EQ(f.PODB, 0.0f);
  t->sink.Clear();
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kCorrection));
  EXPECT_EQ(net.c.NUZ, before + 1);
  const Node& n = net.node(before + 1);
  EXPECT_EQ(n.state, kNodeConnected);
  EXPECT_EQ(n.level, net.node(before).level);           // shared entries
  EXPECT_EQ(n.load_char, net.node(before).load_char);
  EXPECT_EQ(n.short_rating, net.node(before).short_rating);
  // Equal values lead to the entry OLSINY22 already has, not to a second one.
  EXPECT_EQ(net.c.n_load_chars, 1);
  EXPECT_NE(t->sink.log[0].find("* DOPLNEN UZEL : NOVY22"), std::string::npos);
}

// With no previous node to copy from, the form starts at 110 kV and area 1, and storing it creates
// level 1.
TEST(NodeEdit, FirstNodeOfAnEmptyNetwork) {
  auto net = std::make_unique<Network>();
  net->Reset();
  NodeForm f;
  ASSERT_EQ(LoadNodeForm(*net, N("PRVNI"), f), NodeStart::kNew);
  EXPECT_FLOAT_EQ(f.UJMEN, 110.0f);
  EXPECT_EQ(f.OBL, 1);
  ASSERT_TRUE(ApplyNode(*net, f, EditMode::kEntry));
  EXPECT_EQ(net->c.NUZ, 1);
  EXPECT_EQ(net->c.n_levels, 1);
  EXPECT_FLOAT_EQ(net->UJMEN(1), 110.0f);
}

// Nodes beyond the classic forty are added: the tables grow.
TEST(NodeEdit, FortyFirstNodeAndMoreAreAdded) {
  auto net = std::make_unique<Network>();
  net->Reset();
  for (int i = 1; i <= kMaxNodes + 20; ++i) {
    NodeForm f;
    ASSERT_EQ(LoadNodeForm(*net, N("U" + std::to_string(i)), f), NodeStart::kNew) << i;
    ASSERT_TRUE(ApplyNode(*net, f, EditMode::kEntry)) << i;
  }
  EXPECT_EQ(net->c.NUZ, kMaxNodes + 20);
  EXPECT_EQ(FindName(*net, ElementKind::Node, "U60"), 60);
  EXPECT_EQ(NodeLimitMessage(), "! PREKROCEN POCET UZLU :16777216");
  NodeForm f;
  EXPECT_EQ(LoadNodeForm(*net, N("U7"), f), NodeStart::kExisting);
}

TEST(NodeEdit, EzadMakesAndUnmakesASupplyNode) {
  auto t = Radial();
  Network& net = **t;
  ASSERT_EQ(net.c.NAP, 1);
  NodeForm f = Form(net, "HAJEK22");
  EXPECT_FALSE(f.supply());
  // A nonzero EZAD makes the supply node and opens the reactive limits to -9999 and 9999; QMAX is
  // then narrowed to 5.
  SetNodeEZAD(f, 1.03f);
  EXPECT_TRUE(f.supply());
  EXPECT_FLOAT_EQ(f.QMIN, -9999.0f);
  EXPECT_FLOAT_EQ(f.QMAX, 9999.0f);
  f.QMAX = 5.0f;
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  const int i = FindName(net, ElementKind::Node, "HAJEK22");
  ASSERT_EQ(net.c.NAP, 2);
  // Any record number above 0 will do; the checks below read the record through the node's own
  // link.
  ASSERT_GT(net.node(i).supply, 0);
  EXPECT_FLOAT_EQ(net.supply(net.node(i).supply).EZAD, 1.03f);
  EXPECT_EQ(net.supply(net.node(i).supply).QMAX, 5);
  // The node's voltage U is set to the new EZAD as well.
  EXPECT_DOUBLE_EQ(net.node(i).U, 1.03f);

  // The reference node's supply record comes first; dropping it frees the
  // first record and the remaining one moves up.
  NodeForm g = Form(net, "HAJEK22");
  SetNodeEZAD(g, 0.0f);
  ASSERT_TRUE(ApplyNode(net, g, EditMode::kEntry));
  EXPECT_EQ(net.c.NAP, 1);
  EXPECT_EQ(net.node(i).supply, 0);
  const int ref = FindName(net, ElementKind::Node, "TRNOVA");
  // Link and record are checked together: TRNOVA must point to record 1, and that record must hold
  // its own 1.02.
  ASSERT_EQ(net.node(ref).supply, 1);
  EXPECT_FLOAT_EQ(net.supply(1).EZAD, 1.02f);
}

TEST(NodeEdit, ChangingASharedValueChangesThisNodeOnly) {
  auto t = Radial();
  Network& net = **t;
  // Both nodes get the pair 1.5 and 2.0, which takes one shared entry.
  for (const char* name : {"LIPA22", "DUBI22"}) {
    NodeForm f = Form(net, name);
    f.KPU = 1.5f;
    f.KQU = 2.0f;
    ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  }
  ASSERT_EQ(net.c.n_load_chars, 1);
  NodeForm f = Form(net, "LIPA22");
  f.KPU = 1.0f;
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  // Writing into the shared entry would have changed DUBI22 too, so LIPA22 gets a second one.
  EXPECT_EQ(net.c.n_load_chars, 2);
  EXPECT_FLOAT_EQ(Form(net, "DUBI22").KPU, 1.5f);
  EXPECT_FLOAT_EQ(Form(net, "LIPA22").KPU, 1.0f);
  // Back to the network-wide exponents: no entry of its own any more.
  f = Form(net, "LIPA22");
  // Both exponents must be put back, as KQU is still 2.0 from the first step.
  f.KPU = net.c.RKP;
  f.KQU = net.c.RKQ;
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  EXPECT_EQ(net.c.n_load_chars, 1);
  // Link 0 stands for the network-wide exponents, so the entry that LIPA22 alone used is dropped.
  EXPECT_EQ(net.node(FindName(net, ElementKind::Node, "LIPA22")).load_char, 0);
}

TEST(NodeEdit, IsolatingThroughTheStateChoice) {
  auto t = Radial();
  Network& net = **t;
  NodeForm f = Form(net, "OLSINY22");
  // The form uses its own constant for the choice; ApplyNode turns it into the kNodeIsolated
  // checked below.
  f.state = kNodeIsolatedChoice;
  net.c.check_request = 0;
  ASSERT_TRUE(ApplyNode(net, f, EditMode::kEntry));
  EXPECT_EQ(net.node(FindName(net, ElementKind::Node, "OLSINY22")).state, kNodeIsolated);
  EXPECT_TRUE(net.c.check_request);
}

}  // namespace
}  // namespace sitcalc::edit
