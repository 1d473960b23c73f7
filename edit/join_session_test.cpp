// Joining, splitting, the reference node and the relative changes reached
// through the corrections menu, as a user at the terminal reaches them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/connectivity.h"
#include "test_support/ended.h"
#include "ui/menu_file.h"
#include "edit/corrections.h"
#include "edit/join_test_support.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::BalanceOf;
using testing::RecordingSink;
using testing::Compute;
using testing::NodeNamed;
using testing::ReadJoinNetwork;

using testing::Ended;

// The check's questions take their preset answers without keys.
class PresetCheck : public CheckDialog {
 public:
  int ShowHeading(Network&) override { return 1; }
  char Ask(Network&, std::string_view, std::string_view answers) override { return answers[0]; }
  void Pause(Network&) override {}
};

class JoinSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(menus.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
    screen.set_exit_handler(testing::ThrowEnded);
    screen.Layout();
    net = ReadJoinNetwork("JOINNET.DAT", &sink);
    ASSERT_TRUE(Compute(*net));
    sink.Clear();
  }

  // The whole corrections dialogue on the keys of script; all must be used.
  void Run(const std::string& script) {
    con.PushScript(script);
    try {
      CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check);
    } catch (const Ended&) {
      ADD_FAILURE() << "the dialogue wanted more keys than " << script << "\n" << con.Dump();
    }
    EXPECT_EQ(con.pending(), 0u) << script;
    net->c.error = 0;  // as the work cycle does before computing
  }
  bool Logged(std::string_view text) const {
    for (const auto& l : sink.log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  int N(std::string_view name) { return NodeNamed(*net, name); }

  term::HeadlessConsole con;
  ui::Screen screen{con};
  ui::MenuFile menus;
  PresetCheck check;
  RecordingSink sink;
  std::unique_ptr<Network> net;
};

TEST_F(JoinSession, JoinRecomputeSplitRecompute) {
  const auto original = std::make_unique<Network>(*net);
  // S: head C, D joined to it, an empty name ends; a key after the group.
  Run("sC{Enter}D{Enter}{Enter}{Enter}k");
  EXPECT_TRUE(Logged("* SPOJENY UZLY : C          D"));
  EXPECT_EQ(net->node(N("D")).state, N("C"));
  ASSERT_TRUE(Compute(*net));
  RecordingSink other;
  auto merged = ReadJoinNetwork("MERGED.DAT", &other);
  ASSERT_TRUE(Compute(*merged));
  EXPECT_NEAR(net->node(N("B")).U, merged->node(NodeNamed(*merged, "B")).U, 2e-4);
  // R: count 1, the name, a key after the group.
  Run("r{Enter}C{Enter}{Enter}k");
  EXPECT_TRUE(Logged("* ROZPOJENY UZLY : C"));
  ASSERT_TRUE(Compute(*net));
  for (int i = 1; i <= net->c.NUZ; ++i) {
    EXPECT_NEAR(net->node(i).U, original->node(i).U, 2e-4) << net->node(i).name.str();
    EXPECT_NEAR(net->node(i).angle, original->node(i).angle, 2e-4) << net->node(i).name.str();
  }
}

TEST_F(JoinSession, ReferencePowersAndVoltagesFromTheMenu) {
  const BalanceSums before = BalanceOf(*net);
  Run("1{Enter}G{Enter}{Enter}k");
  EXPECT_EQ(net->c.ref_name.trimmed(), "G");
  // P: area 0, KPZ 1.2 (KQZ follows), A; N: area 2, KUZ 1.01, A.
  Run("p{Enter}{Ctrl+Y}1.2{Enter}{Enter}A{Enter}k");
  Run("n{Ctrl+Y}2{Enter}{Ctrl+Y}1.01{Enter}A{Enter}k");
  ASSERT_TRUE(Compute(*net));
  const BalanceSums after = BalanceOf(*net);
  EXPECT_NEAR(after.sum_podb, 1.2 * before.sum_podb, 1e-3);
  EXPECT_NEAR(after.sum_qodb, 1.2 * before.sum_qodb, 1e-3);
  EXPECT_NEAR(net->node(N("G")).U, 1.01 * 1.01, 1e-5);
  EXPECT_NEAR(net->node(N("G")).angle, 0.0, 1e-9);
  EXPECT_TRUE(Logged("* ZMENEN VZTAZNY UZEL : G"));
  EXPECT_TRUE(Logged("* OPRAVENY VYKONY VE VSECH UZLECH.   KPZ,KQZ=  1.200  1.200"));
  EXPECT_TRUE(Logged("* OPRAVENA NAPETI NAPAJECICH UZLU V OBLASTI : 2.   KUZ=  1.010"));
}

}  // namespace
}  // namespace sitcalc::edit
