// Joining and splitting nodes: the joined network computes like the same
// network with the nodes merged in its data file, a split gives the
// original results back, refusals change nothing, and the dialogue.
#include "edit/join.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "edit/join_test_support.h"
#include "edit/node_edit.h"
#include "model/data_writer.h"
#include "test_support/scratch_dir.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::BalanceOf;
using testing::RecordingSink;
using testing::Compute;
using testing::NodeNamed;
using testing::ReadJoinNetwork;

constexpr double kVoltageTol = 2e-4;  // per unit and radians
constexpr double kPowerTol = 0.02;    // MW, Mvar

// The model data joining and splitting may touch, node by node: loads,
// states, the delivery and the reactances each node has (0 without an
// entry). with_deliveries false leaves out the supply nodes' deliveries,
// which the load flow sets.
void ExpectSameData(const Network& a, const Network& b, bool with_deliveries = true) {
  EXPECT_EQ(a.c.n_joined, b.c.n_joined);
  for (int i = 1; i <= a.c.NUZ; ++i) {
    const Node &x = a.node(i), &y = b.node(i);
    SCOPED_TRACE(std::string(x.name.trimmed()));
    EXPECT_EQ(x.state, y.state);
    EXPECT_EQ(x.group, y.group);
    EXPECT_NEAR(x.PODB, y.PODB, 1e-4);
    EXPECT_NEAR(x.QODB, y.QODB, 1e-4);
    EXPECT_EQ(x.QKOMP, y.QKOMP);
    auto delivery = [](const Network& n, const Node& k) {
      return k.delivery > 0 ? n.deliveries[k.delivery - 1] : Delivery{};
    };
    if (with_deliveries || x.supply == 0) {
      EXPECT_NEAR(delivery(a, x).PDOD, delivery(b, y).PDOD, 1e-4);
      EXPECT_NEAR(delivery(a, x).QDOD, delivery(b, y).QDOD, 1e-4);
    }
    auto imp = [](const Network& n, const Node& k) {
      return k.short_imp > 0 ? n.short_imps[k.short_imp - 1] : ShortImp{};
    };
    EXPECT_NEAR(imp(a, x).z1.im, imp(b, y).z1.im, 1e-3);
    EXPECT_NEAR(imp(a, x).z0.im, imp(b, y).z0.im, 1e-3);
    ASSERT_EQ(x.supply, y.supply);
    if (x.supply > 0) {
      EXPECT_EQ(a.supplies[x.supply - 1].QMIN, b.supplies[y.supply - 1].QMIN);
      EXPECT_EQ(a.supplies[x.supply - 1].QMAX, b.supplies[y.supply - 1].QMAX);
      EXPECT_EQ(a.supplies[x.supply - 1].EZAD, b.supplies[y.supply - 1].EZAD);
    }
  }
}

void ExpectSameVoltages(const Network& a, const Network& b, const std::vector<std::string>& skip = {}) {
  for (int i = 1; i <= a.c.NUZ; ++i) {
    const std::string name(a.node(i).name.trimmed());
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    const int j = FindName(b, ElementKind::Node, a.node(i).name.view());
    ASSERT_GT(j, 0) << name;
    EXPECT_NEAR(a.node(i).U, b.node(j).U, kVoltageTol) << name;
    EXPECT_NEAR(a.node(i).angle, b.node(j).angle, kVoltageTol) << name;
  }
}

void ExpectSameBalance(const BalanceSums& a, const BalanceSums& b) {
  EXPECT_NEAR(a.sum_pdod, b.sum_pdod, kPowerTol);
  EXPECT_NEAR(a.sum_qdod, b.sum_qdod, kPowerTol);
  EXPECT_NEAR(a.sum_podb, b.sum_podb, kPowerTol);
  EXPECT_NEAR(a.sum_qodb, b.sum_qodb, kPowerTol);
  EXPECT_NEAR(a.sum_qkomp, b.sum_qkomp, kPowerTol);
  EXPECT_NEAR(a.branch_losses, b.branch_losses, kPowerTol);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(a.area[k].load_p, b.area[k].load_p, kPowerTol) << "area " << k + 1;
    EXPECT_NEAR(a.area[k].exchange_p, b.area[k].exchange_p, kPowerTol) << "area " << k + 1;
  }
}

class JoinTest : public ::testing::Test {
 protected:
  JoinTest() : net(ReadJoinNetwork("JOINNET.DAT", &sink)) { sink.Clear(); }
  int N(std::string_view name) { return NodeNamed(*net, name); }
  JoinOutcome Join(std::string_view head, std::initializer_list<std::string_view> members,
                   bool take = false) {
    std::vector<int> m;
    for (std::string_view s : members) m.push_back(N(s));
    return JoinNodes(*net, N(head), m, take);
  }

  RecordingSink sink;
  std::unique_ptr<Network> net;
};

// ---- computation ---------------------------------------------------------------------

TEST_F(JoinTest, JoinedNetworkComputesLikeTheMergedDataFile) {
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  ASSERT_TRUE(Compute(*net));
  RecordingSink other;
  auto merged = ReadJoinNetwork("MERGED.DAT", &other);
  ASSERT_TRUE(Compute(*merged));
  ExpectSameVoltages(*merged, *net);
  ExpectSameBalance(BalanceOf(*merged), BalanceOf(*net));
  EXPECT_NEAR(net->node(N("R")).U, 1.02, 1e-6);
}

TEST_F(JoinTest, AJoinedNetworkWrittenAndReadBackComputesTheSame) {
  // The writer separates the group's figures again and the "S" records
  // join them on reading: the figures the join put into the head must be
  // the ones the writer takes out.
  ASSERT_EQ(Join("C", {"D", "B"}), JoinOutcome::kJoined);
  ASSERT_EQ(Join("R", {"G"}, true), JoinOutcome::kJoined);
  const testing::ScratchDir dir("sitcalc_join_");
  const std::string path = (dir / "JOINED.DAT").string();
  ASSERT_TRUE(WriteDataFile(*net, path));
  RecordingSink other;
  auto back = std::make_unique<Network>();
  back->sink = &other;
  BaseDataSources src;
  src.base_path = path;
  src.type_path = std::string(SITCALC_TESTDATA) + "/join/VNTYPY.TAB";
  EXPECT_FALSE(ReadBaseData(*back, src).error);
  ExpectSameData(*net, *back);
  ASSERT_TRUE(Compute(*net));
  ASSERT_TRUE(Compute(*back));
  ExpectSameVoltages(*net, *back);
  ExpectSameBalance(BalanceOf(*net), BalanceOf(*back));
}

TEST_F(JoinTest, JoinThenSplitGivesTheOriginalResults) {
  ASSERT_TRUE(Compute(*net));
  const auto original = std::make_unique<Network>(*net);
  const BalanceSums before = BalanceOf(*net);
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  ASSERT_TRUE(Compute(*net));
  EXPECT_GT(std::fabs(net->node(N("B")).U - original->node(N("B")).U), 1e-3);
  ASSERT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  ExpectSameData(*original, *net, false);
  ASSERT_TRUE(Compute(*net));
  ExpectSameVoltages(*original, *net);
  ExpectSameBalance(before, BalanceOf(*net));
}

// Groups whose inner branches become loops at the head, whose head gets a
// delivery or reactance entry only from its members, or whose members bring
// other parameters: each computes, and the split restores data and results.
TEST_F(JoinTest, EveryKindOfGroupSplitsBackToTheOriginal) {
  struct Case {
    const char* head;
    std::initializer_list<std::string_view> members;
    bool take_params;
  };
  const Case cases[] = {
      {"D", {"C"}, false},       // head without a delivery, member without reactances
      {"A", {"H"}, true},        // inner branch AH; H is a supply node without voltage
      {"C", {"E", "D"}, false},  // inner branches CE and DE, one of them via the group
      {"B", {"D"}, false},       // inner branch BD; both have reactances
      {"R", {"G"}, true},        // two supply nodes, the reference node heads
  };
  ASSERT_TRUE(Compute(*net));
  const auto original = std::make_unique<Network>(*net);
  const BalanceSums before = BalanceOf(*net);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    *net = *original;
    ASSERT_EQ(Join(c.head, c.members, c.take_params), JoinOutcome::kJoined);
    ASSERT_TRUE(Compute(*net));
    ASSERT_EQ(SplitNode(*net, N(c.head)), SplitOutcome::kSplit);
    ExpectSameData(*original, *net, false);
    ASSERT_TRUE(Compute(*net));
    ExpectSameVoltages(*original, *net);
    ExpectSameBalance(before, BalanceOf(*net));
  }
}

TEST_F(JoinTest, SplitNodesStartFromTheHeadsVoltage) {
  ASSERT_EQ(Join("C", {"D", "E"}), JoinOutcome::kJoined);
  ASSERT_TRUE(Compute(*net));
  const double u = net->node(N("C")).U, a = net->node(N("C")).angle;
  ASSERT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  for (const char* name : {"D", "E"}) {
    EXPECT_EQ(net->node(N(name)).state, kNodeConnected) << name;
    EXPECT_EQ(net->node(N(name)).U, u) << name;
    EXPECT_EQ(net->node(N(name)).angle, a) << name;
  }
}

// ---- data of the group ------------------------------------------------------------------

TEST_F(JoinTest, TheHeadCarriesTheSumsAndTheSplitTakesThemOut) {
  const auto original = std::make_unique<Network>(*net);
  ASSERT_EQ(Join("C", {"D", "B"}), JoinOutcome::kJoined);
  const Node& c = net->node(N("C"));
  EXPECT_FLOAT_EQ(c.PODB, 10 + 12 + 15);
  EXPECT_FLOAT_EQ(c.QODB, 4 + 6 + 5);
  EXPECT_EQ(c.QKOMP, 1 + 2);
  EXPECT_EQ(net->node(N("D")).state, N("C"));
  EXPECT_EQ(net->node(N("B")).state, N("C"));
  EXPECT_EQ(c.group, 1);
  EXPECT_EQ(net->c.n_joined, 1);
  // C had no short-circuit reactances: it gets an entry with the parallel
  // reactance of D (15, 30) and B (10, 20).
  ASSERT_GT(c.short_imp, 0);
  EXPECT_NEAR(net->short_imp(c.short_imp).z1.im, 6.0, 1e-4);
  EXPECT_NEAR(net->short_imp(c.short_imp).z0.im, 12.0, 1e-4);
  EXPECT_EQ(net->c.check_request + net->c.order_request + net->c.config_request, 3);

  net->c.check_request = net->c.order_request = net->c.config_request = 0;
  ASSERT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  EXPECT_EQ(net->c.check_request + net->c.order_request + net->c.config_request, 3);
  // The head keeps its new entry, emptied: no reactance left.
  EXPECT_EQ(net->short_imp(c.short_imp).z1.im, 0.0f);
  EXPECT_EQ(net->short_imp(c.short_imp).z0.im, 0.0f);
  EXPECT_FLOAT_EQ(c.PODB, 10);
  EXPECT_EQ(c.QKOMP, 0);
  EXPECT_EQ(c.group, 0);
  EXPECT_EQ(net->c.n_joined, 0);
  for (int i = 1; i <= net->c.NUZ; ++i) {
    EXPECT_EQ(net->node(i).PODB, original->node(i).PODB);
    EXPECT_EQ(net->node(i).state, original->node(i).state);
  }
}

TEST_F(JoinTest, ReactiveLimitsOfTwoSupplyNodesAdd) {
  // G and R both hold voltage; joined with their parameters taken over.
  const Supply gs = net->supply(net->node(N("G")).supply);
  const Supply rs = net->supply(net->node(N("R")).supply);
  ASSERT_EQ(Join("R", {"G"}, true), JoinOutcome::kJoined);
  const Supply& now = net->supply(net->node(N("R")).supply);
  EXPECT_EQ(now.QMIN, rs.QMIN + gs.QMIN);
  EXPECT_EQ(now.QMAX, rs.QMAX + gs.QMAX);
  // R gets G's generation in a new delivery record of its own.
  ASSERT_GT(net->node(N("R")).delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(net->node(N("R")).delivery).PDOD, 20);
  ASSERT_EQ(SplitNode(*net, N("R")), SplitOutcome::kSplit);
  EXPECT_EQ(net->supply(net->node(N("R")).supply).QMIN, rs.QMIN);
  EXPECT_EQ(net->supply(net->node(N("R")).supply).QMAX, rs.QMAX);
  EXPECT_FLOAT_EQ(net->delivery(net->node(N("R")).delivery).PDOD, 0);
}

TEST_F(JoinTest, SplittingOneGroupClosesUpTheOtherGroupNumbers) {
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  ASSERT_EQ(Join("A", {"E"}), JoinOutcome::kJoined);
  EXPECT_EQ(net->node(N("A")).group, 2);
  ASSERT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  EXPECT_EQ(net->node(N("A")).group, 1);
  EXPECT_EQ(net->c.n_joined, 1);
  EXPECT_EQ(net->node(N("E")).state, N("A"));
  ASSERT_EQ(Join("B", {"D"}), JoinOutcome::kJoined);
  EXPECT_EQ(net->node(N("B")).group, 2);
  // Another node joined into an existing group keeps its number.
  ASSERT_EQ(Join("A", {"H"}, true), JoinOutcome::kJoined);
  EXPECT_EQ(net->node(N("A")).group, 1);
  EXPECT_EQ(net->c.n_joined, 2);
}

// ---- editing a member of a group ---------------------------------------------------------

// Changes one node's form and stores it as the corrections dialogue does.
void EditNode(Network& net, std::string_view name, void (*change)(edit::NodeForm&)) {
  edit::NodeForm f;
  ASSERT_EQ(edit::LoadNodeForm(net, Name9(name), f), edit::NodeStart::kExisting) << name;
  change(f);
  ASSERT_TRUE(edit::ApplyNode(net, f, edit::EditMode::kCorrection)) << name;
}

// A member edited inside its group leaves the same data as the member
// edited first and joined afterwards, and the split gives every node the
// figures of its own form.
TEST_F(JoinTest, AnEditedMemberIsCarriedByItsHead) {
  struct Case {
    const char* what;
    const char* head;
    const char* member;
    bool take_params;
    void (*change)(edit::NodeForm&);
  };
  const Case cases[] = {
      {"loads and compensation", "C", "D", false,
       [](edit::NodeForm& f) { f.PODB = 25, f.QODB = 9, f.QKOMP = 4; }},
      {"reactances the head has only from the member", "C", "D", false,
       [](edit::NodeForm& f) { f.XN1 = 20, f.XN0 = 40; }},
      {"reactances of both nodes", "B", "D", false,
       [](edit::NodeForm& f) { f.XN1 = 30, f.RN0 = 2; }},
      {"the delivery the head has only from the member", "D", "C", false,
       [](edit::NodeForm& f) { f.PDOD = 40, f.QDOD = 15; }},
      {"a new delivery of the member", "C", "E", false,
       [](edit::NodeForm& f) { f.PDOD = 5, f.QDOD = 1; }},
      {"a new delivery where the head has none", "A", "E", false,
       [](edit::NodeForm& f) { f.PDOD = 5; }},
      {"a removed reactance", "B", "D", false,
       [](edit::NodeForm& f) { f.XN1 = 0, f.XN0 = 0; }},
      {"the reactive limits of a supply node", "R", "G", true,
       [](edit::NodeForm& f) { f.QMIN = -25, f.QMAX = 40, f.PDOD = 35; }},
  };
  const auto original = std::make_unique<Network>(*net);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *net = *original;
    ASSERT_EQ(Join(c.head, {c.member}, c.take_params), JoinOutcome::kJoined);
    EditNode(*net, c.member, c.change);

    const auto edited_first = std::make_unique<Network>(*original);
    EditNode(*edited_first, c.member, c.change);
    const auto edited_alone = std::make_unique<Network>(*edited_first);
    const int m[] = {N(c.member)};
    ASSERT_EQ(JoinNodes(*edited_first, N(c.head), m, c.take_params), JoinOutcome::kJoined);
    ExpectSameData(*edited_first, *net);

    ASSERT_EQ(SplitNode(*net, N(c.head)), SplitOutcome::kSplit);
    ExpectSameData(*edited_alone, *net);
  }
}

TEST_F(JoinTest, AMemberEditBeyondTheClassicDeliveryRecordsGrowsTheTable) {
  // Neither A nor E has a delivery; with the classic records nearly all in
  // use E gets one and A a second to carry it: the table grows.
  ASSERT_EQ(Join("A", {"E"}), JoinOutcome::kJoined);
  net->c.n_delivery = kMaxDelivery - 1;
  edit::NodeForm f;
  ASSERT_EQ(edit::LoadNodeForm(*net, Name9("E"), f), edit::NodeStart::kExisting);
  f.PDOD = 5;
  sink.Clear();
  EXPECT_TRUE(edit::ApplyNode(*net, f, edit::EditMode::kCorrection));
  EXPECT_FALSE(sink.ScreenHas("PREKROCEN"));
  ASSERT_NE(net->node(N("E")).delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(net->node(N("E")).delivery).PDOD, 5.0f);
}

TEST(JoinedMemberEdit, TheComputationAndTheSplitFollowTheMembersForm) {
  // CHODOV joined into TISOVA, then CHODOV's reactive load raised: the
  // group computes as if the load had been raised before the join, and
  // the split gives TISOVA its own load back.
  RecordingSink sink;
  auto net = testing::ReadNetwork("OKRUH110.DAT", &sink);
  const int tisova = NodeNamed(*net, "TISOVA"), chodov = NodeNamed(*net, "CHODOV");
  const float tisova_q = net->node(tisova).QODB;
  auto raise = [](edit::NodeForm& f) { f.QODB = 30; };
  auto reference = std::make_unique<Network>(*net);
  EditNode(*reference, "CHODOV", raise);
  const int m[] = {chodov};
  ASSERT_EQ(JoinNodes(*reference, tisova, m), JoinOutcome::kJoined);
  ASSERT_TRUE(Compute(*reference));

  ASSERT_EQ(JoinNodes(*net, tisova, m), JoinOutcome::kJoined);
  ASSERT_TRUE(Compute(*net));
  EditNode(*net, "CHODOV", raise);
  ASSERT_TRUE(Compute(*net));
  ExpectSameVoltages(*reference, *net);
  ExpectSameBalance(BalanceOf(*reference), BalanceOf(*net));

  ASSERT_EQ(SplitNode(*net, tisova), SplitOutcome::kSplit);
  EXPECT_FLOAT_EQ(net->node(tisova).QODB, tisova_q);
  EXPECT_FLOAT_EQ(net->node(chodov).QODB, 30);
}

// ---- refusals -------------------------------------------------------------------------

struct JoinRefusalCase {
  const char* what;
  const char* head;
  std::vector<const char*> members;  // "D" first joined into C where named "*D"
  bool join_d_first;
  JoinCheck check;
  const char* message;
};

const JoinRefusalCase kRefusals[] = {
    {"a node into itself", "C", {"C"}, false, JoinCheck::kJoined, "  NEXISTUJICI/SPOJENY UZEL"},
    {"a node named twice", "C", {"E", "E"}, false, JoinCheck::kRepeated,
     "  NEXISTUJICI/SPOJENY UZEL"},
    {"a node already joined", "E", {"D"}, true, JoinCheck::kJoined, "  NEXISTUJICI/SPOJENY UZEL"},
    {"a group head into another node", "E", {"C"}, true, JoinCheck::kJoined,
     "  NEXISTUJICI/SPOJENY UZEL"},
    {"into a joined node", "D", {"E"}, true, JoinCheck::kJoined, "  NEXISTUJICI/SPOJENY UZEL"},
    {"another voltage level", "A", {"F22"}, false, JoinCheck::kOtherLevel,
     "  NESTEJNE PARAMETRY SPOJOVANYCH UZLU"},
    {"another EZAD", "C", {"G"}, false, JoinCheck::kOtherParams,
     "  NESTEJNE PARAMETRY SPOJOVANYCH UZLU"},
};

TEST_F(JoinTest, RefusedJoinsChangeNothing) {
  for (const JoinRefusalCase& t : kRefusals) {
    SCOPED_TRACE(t.what);
    net = ReadJoinNetwork("JOINNET.DAT", &sink);
    if (t.join_d_first) {
      ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
    }
    net->c.check_request = net->c.order_request = net->c.config_request = 0;
    sink.Clear();
    const auto before = std::make_unique<Network>(*net);
    std::vector<int> m;
    for (const char* s : t.members) m.push_back(N(s));
    EXPECT_EQ(CheckJoinCandidate(*net, N(t.head), m.back(),
                                 std::span<const int>(m).first(m.size() - 1)),
              t.check);
    EXPECT_EQ(JoinNodes(*net, N(t.head), m), JoinOutcome::kRefused);
    ExpectSameData(*before, *net);
    EXPECT_EQ(net->c.check_request + net->c.order_request + net->c.config_request, 0);
    ASSERT_FALSE(sink.screen.empty());
    EXPECT_EQ(sink.screen.front(), t.message);
    EXPECT_TRUE(sink.log.empty());
  }
}

TEST_F(JoinTest, ParameterDifferencesShowBothNodesInATable) {
  EXPECT_EQ(Join("A", {"F22"}, true), JoinOutcome::kRefused);  // never across levels
  ASSERT_EQ(sink.screen.size(), 5u);
  EXPECT_EQ(sink.screen[1], "  UZEL        UJMEN    EZAD  KPU  KQU");
  EXPECT_EQ(sink.screen[2], "  A         110.000   0.000  0.0  0.0");
  EXPECT_EQ(sink.screen[3], "  F22        22.000   0.000  0.0  0.0");
  EXPECT_EQ(sink.screen[4], "  NEPRIPOJEN UZEL : F22 - NESTEJNA NAPETOVA HLADINA");
  EXPECT_EQ(CheckJoinCandidate(*net, N("C"), FindName(*net, ElementKind::Node, "X")),
            JoinCheck::kNotNode);
}

TEST_F(JoinTest, AJoinBeyondTheClassicDeliveryRecordsGrowsTheTable) {
  // A has no delivery record, C has one; with all ten classic records in
  // use A gets an eleventh to carry C's generation, as it would get a free
  // one otherwise.
  RecordingSink other;
  auto plain = ReadJoinNetwork("JOINNET.DAT", &other);
  const std::vector<int> c = {NodeNamed(*plain, "C")};
  ASSERT_EQ(JoinNodes(*plain, NodeNamed(*plain, "A"), c, false), JoinOutcome::kJoined);
  net->c.n_delivery = kMaxDelivery;
  EXPECT_EQ(Join("A", {"C"}), JoinOutcome::kJoined);
  EXPECT_EQ(net->c.n_delivery, kMaxDelivery + 1);
  EXPECT_EQ(net->node(N("A")).delivery, kMaxDelivery + 1);
  const Delivery& want = plain->delivery(plain->node(NodeNamed(*plain, "A")).delivery);
  EXPECT_FLOAT_EQ(net->delivery(net->node(N("A")).delivery).PDOD, want.PDOD);
  EXPECT_FLOAT_EQ(net->delivery(net->node(N("A")).delivery).QDOD, want.QDOD);
}

TEST_F(JoinTest, AJoinBeyondTheClassicShortCircuitRecordsGrowsTheTable) {
  net->c.n_short_imp = kMaxShortImp;
  EXPECT_EQ(Join("A", {"B"}), JoinOutcome::kJoined);
  EXPECT_EQ(net->node(N("B")).state, N("A"));
}

// ---- messages and log ------------------------------------------------------------------

TEST_F(JoinTest, JoiningListsInnerBranchesAndLogsTheNamesTwoPerLine) {
  ASSERT_EQ(Join("C", {"D", "E"}), JoinOutcome::kJoined);
  const std::vector<std::string> screen = {
      "  UZLY PROPOJENY VETVI : C          E          (CE)",
      "  UZLY PROPOJENY VETVI : D          E          (DE)",
      "  SPOJOVANY UZLY : C          D",
      "                   E",
  };
  EXPECT_EQ(sink.screen, screen);
  const std::vector<std::string> log = {
      " * SPOJENY UZLY : C          D",
      " *                E",
  };
  EXPECT_EQ(sink.log, log);
  EXPECT_EQ(sink.report, log);
}

TEST_F(JoinTest, SplitRefusalsAndLog) {
  EXPECT_EQ(SplitNode(*net, 0), SplitOutcome::kNotNode);
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_EQ(SplitNode(*net, N("C")), SplitOutcome::kNoneJoined);
  EXPECT_EQ(sink.screen, std::vector<std::string>{"  NEEXISTUJI ZADNE SPOJENE UZLY"});
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  net->c.check_request = 0;
  sink.Clear();
  const auto before = std::make_unique<Network>(*net);
  EXPECT_EQ(SplitNode(*net, N("D")), SplitOutcome::kNotHead);
  EXPECT_EQ(sink.screen,
            (std::vector<std::string>{"  ROZPOJOVAN UZEL : D", "UZEL NENI 1. SPOJENY UZEL"}));
  ExpectSameData(*before, *net);
  EXPECT_EQ(net->c.check_request, 0);
  sink.Clear();
  EXPECT_EQ(SplitNode(*net, N("C")), SplitOutcome::kSplit);
  EXPECT_EQ(sink.log, std::vector<std::string>{" * ROZPOJENY UZLY : C"});
}

// ---- dialogue ---------------------------------------------------------------------------

class JoinDialogueTest : public JoinTest {
 protected:
  JoinDialogueTest() : screen(con) {
    screen.set_exit_handler([](int status, std::string_view) { throw status; });
  }
  term::HeadlessConsole con;
  ui::Screen screen;
};

TEST_F(JoinDialogueTest, TypedNamesAreJoinedUntilAnEmptyName) {
  con.PushScript("C{Enter}D{Enter}X{Enter}F22{Enter}{Enter}");
  JoinNodesCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(net->node(N("D")).state, N("C"));
  EXPECT_EQ(net->node(N("F22")).state, kNodeConnected);
  EXPECT_TRUE(sink.ScreenHas("  NEXISTUJICI/SPOJENY UZEL"));
  EXPECT_TRUE(sink.ScreenHas("  NESTEJNE PARAMETRY SPOJOVANYCH UZLU"));
  EXPECT_EQ(sink.log, std::vector<std::string>{" * SPOJENY UZLY : C          D"});
  EXPECT_EQ(con.Text(0).substr(0, 17), "1.UZEL : C       ");
  EXPECT_EQ(con.Text(1).substr(0, 24), "K NEMU PRIPOJIT UZEL : D");
}

TEST_F(JoinDialogueTest, F4PicksTheNodeFromTheList) {
  // F4 in the untouched name field lists the nodes; Enter takes the one
  // under the cursor (R, A, B, C, D, ... in rows).
  con.PushScript("C{Enter}{F4}{Right}{Right}{Right}{Right}{Enter}{Enter}");
  JoinNodesCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(net->node(N("D")).state, N("C"));
}

TEST_F(JoinDialogueTest, OtherParametersAreTakenOnlyWhenTheUserAgrees) {
  // Enter takes the offered answer N: G stays; A joins G into C.
  con.PushScript("C{Enter}G{Enter}{Enter}{Enter}");
  JoinNodesCorrection(screen, *net);
  EXPECT_EQ(net->node(N("G")).state, kNodeConnected);
  EXPECT_TRUE(sink.log.empty());
  con.PushScript("C{Enter}G{Enter}A{Enter}");
  JoinNodesCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(net->node(N("G")).state, N("C"));
}

// A node the dialogue leaves out after the parameter table is named, with
// the reason, on one line under the table.
TEST_F(JoinDialogueTest, ANodeLeftOutAfterTheTableSaysWhy) {
  struct Case {
    const char* script;
    const char* node;
    const char* line;
  };
  const Case cases[] = {
      {"C{Enter}G{Enter}{Enter}{Enter}", "G",  // the preset N
       "  NEPRIPOJEN UZEL : G - PARAMETRY 1.UZLU NEPREVZATY"},
      {"C{Enter}G{Enter}N{Enter}", "G", "  NEPRIPOJEN UZEL : G - PARAMETRY 1.UZLU NEPREVZATY"},
      {"A{Enter}F22{Enter}{Enter}", "F22", "  NEPRIPOJEN UZEL : F22 - NESTEJNA NAPETOVA HLADINA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sink.Clear();
    con.PushScript(c.script);
    JoinNodesCorrection(screen, *net);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(net->node(N(c.node)).state, kNodeConnected);
    ASSERT_GE(sink.screen.size(), 5u);
    EXPECT_EQ(sink.screen[sink.screen.size() - 2].rfind("  " + std::string(c.node) + " ", 0), 0u);
    EXPECT_EQ(sink.screen.back(), c.line);
    EXPECT_TRUE(sink.log.empty());
  }
}

TEST_F(JoinDialogueTest, AJoinedHeadIsAskedForAgainAndAnEmptyHeadEnds) {
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  sink.Clear();
  con.PushScript("D{Enter}{Enter}");
  JoinNodesCorrection(screen, *net);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_TRUE(sink.ScreenHas("  NEXISTUJICI/SPOJENY UZEL"));
  EXPECT_TRUE(sink.log.empty());
}

TEST_F(JoinDialogueTest, SplitWorksOnTheCurrentElement) {
  ASSERT_EQ(Join("C", {"D"}), JoinOutcome::kJoined);
  Name9 name;
  name.set("D");
  con.PushScript("{Enter}");  // the refusal waits for a key
  SplitNodeCorrection(screen, *net, name);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(net->node(N("D")).state, N("C"));
  name.set("C");
  SplitNodeCorrection(screen, *net, name);
  EXPECT_EQ(net->node(N("D")).state, kNodeConnected);
}

}  // namespace
}  // namespace sitcalc::edit
