// The preselection form on the headless console: scripted keys in, the
// selection block and the screen out.
#include "edit/selection_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/test_network_builder.h"
#include "report/selection.h"
#include "test_support/ended.h"
#include "ui/fields.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using term::HeadlessConsole;

TEST(NextPreselectionField, MovesAsTheFormIsLaidOut) {
  constexpr int kPrevRow = ui::kExitPrevRow, kNextRow = ui::kExitNextRow;
  constexpr int kPrev = ui::kExitPrevField, kNext = ui::kExitNextField;
  constexpr int kFinish = ui::kExitFinish;
  const struct {
    int from, exit, to;  // fields numbered 1..18 as on the form, 0 = end
  } cases[] = {
      {1, kNext, 2},      {17, kNext, 18},    {18, kNext, 0},      {1, kPrev, 18},
      {2, kPrev, 1},      {1, kNextRow, 4},   {4, kNextRow, 7},    {10, kNextRow, 13},
      {11, kNextRow, 14}, {12, kNextRow, 15}, {13, kNextRow, 16},  {15, kNextRow, 16},
      {16, kNextRow, 17}, {17, kNextRow, 18}, {18, kNextRow, 1},   {4, kPrevRow, 1},
      {15, kPrevRow, 12}, {1, kPrevRow, 18},  {2, kPrevRow, 13},   {3, kPrevRow, 14},
      {16, kPrevRow, 15}, {17, kPrevRow, 16}, {18, kPrevRow, 17},  {9, kFinish, 0},
      {9, ui::kExitNone, 10}, {2, ui::kExitF4, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextPreselectionField(c.from - 1, c.exit) + 1, c.to)
        << "from F" << c.from << " exit " << c.exit;
}

using testing::Ended;

// Nodes U1, U2 (110 kV, area 1), XU1 (22 kV, area 2), OFF (isolated);
// lines V12, VOFF (switched off); transformer T1; no three-winding ones.
class PreselectionTest : public ::testing::Test {
 protected:
  PreselectionTest() : ui(con) {
    ui.set_exit_handler(testing::ThrowEnded);
    testing::NetworkBuilder b;
    const int u1 = b.Node("U1", 110, 1), u2 = b.Node("U2", 110, 1);
    const int x = b.Node("XU1", 22, 2);
    const int off = b.Node("OFF", 110, 1);
    b.TypedLine("V12", u1, u2, 1, 1);
    b.TypedLine("VOFF", u2, off, 1, 1, 0);
    b.Trafo("T1", u2, x, 1, 'T');
    net = b.take();
    net->node(off).state = kNodeIsolated;
    ui.state().restart_row = 2;
    channel = std::make_unique<ReportChannel>(*net, &ui);
    channel->Init();
    // The form sessions below start with switched-off elements hidden, so
    // that the form's clearing of their flags shows.
    channel->print_switched_off() = false;
  }

  void Run(const std::string& script) {
    con.PushScript(script);
    PreselectionForm(ui, *net, *channel);
    EXPECT_EQ(con.pending(), 0u) << "keys left over";
  }

  std::string Flags(const uint8_t* f, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + f[i]);
    return s;
  }
  std::string Nodes() const { return Flags(net->selection.node.data(), net->c.NUZ); }
  std::string Lines() const { return Flags(net->selection.line.data(), net->c.NVED); }
  std::string Trafos() const { return Flags(net->selection.trafo2.data(), net->c.NT2); }

  HeadlessConsole con;
  ui::Screen ui;
  std::unique_ptr<Network> net;
  std::unique_ptr<ReportChannel> channel;
};

TEST_F(PreselectionTest, ShowsTheFormWithTheCurrentValues) {
  net->selection.level_filter[1] = 22;
  net->selection.band[5] = 110;
  Run("{Esc}{Enter}");
  EXPECT_EQ(con.Text(1, 4, 33), "PREDVOLBA PRVKU S TISKEM VYSLEDKU");
  EXPECT_EQ(con.Text(1, 45, 24), "UZLY    VEDENI     TRAFA");
  EXPECT_EQ(con.Trimmed(3), "MASKOU (?=KAZDY ZNAK, *=VSE, MEZERA=NIC)   ******    ******    ******");
  EXPECT_EQ(con.Trimmed(5), "                     NAPETOVA UROVEN (KV)     000       022       000");
  EXPECT_EQ(con.Trimmed(7).substr(24), "POZADOVANA OBLAST     000       000       000");
  EXPECT_EQ(con.Trimmed(9).substr(24), "MINIMALNI MEZ (%)     000       000       000");
  EXPECT_EQ(con.Trimmed(11).substr(24), "MAXIMALNI MEZ (%)     000       000       110");
  EXPECT_EQ(con.Trimmed(13).substr(42), "POCET RADKU NA STRANCE : 66");
  EXPECT_EQ(con.Trimmed(15).substr(44), "POCET ZNAKU NA RADCE :132");
  EXPECT_EQ(con.Trimmed(17), " tisk vypnutych prvku Ne/Ano [NA] : N");
  // Esc on the first field: the rules still run, with all masks.
  EXPECT_EQ(Nodes(), "1110");
  EXPECT_EQ(Lines(), "10");
  EXPECT_EQ(Trafos(), "1");
}

TEST_F(PreselectionTest, MasksBandsAndPageSettingsAreTaken) {
  // Node mask U?, line mask blank, transformer mask kept; node band 95-105
  // (Down from the node mask to its column); NRS 50, NZR 150.
  Run("{Ctrl+Y}U?{Enter}{Ctrl+Y}{Enter}{Left}{Left}{Down}{Down}{Down}"
      "{Ctrl+Y}95{Down}{Ctrl+Y}105{Down}{Ctrl+Y}50{Down}{Ctrl+Y}150{Enter}{Enter}{Enter}");
  EXPECT_EQ(net->selection.mask[kSelNodes].view(), "U?    ");
  EXPECT_TRUE(net->selection.mask[kSelLines].blank());
  EXPECT_EQ(net->selection.band[0], 95);
  EXPECT_EQ(net->selection.band[1], 105);
  EXPECT_EQ(net->c.NRS, 50);
  EXPECT_EQ(net->c.NZR, 150);
  EXPECT_EQ(Nodes(), "1100");
  EXPECT_EQ(Lines(), "00");
  EXPECT_EQ(Trafos(), "1");
  EXPECT_EQ(con.Text(9, 46, 3), " 95");
}

TEST_F(PreselectionTest, FilterBesideAStarMaskBlanksTheMask) {
  // Down twice to the node area filter, 2, Esc.
  Run("{Down}{Down}{Ctrl+Y}2{Esc}{Enter}");
  EXPECT_TRUE(net->selection.mask[kSelNodes].blank());
  EXPECT_EQ(con.Text(3, 43, 6), "      ");
  EXPECT_EQ(net->selection.area_filter[kSelNodes], 2);
  EXPECT_EQ(Nodes(), "0010");
  // A mask typed with a leading star reads as all.
  Run("*x{Esc}{Enter}");
  EXPECT_EQ(net->selection.mask[kSelNodes].view(), "******");
  EXPECT_EQ(con.Text(3, 43, 6), "******");
}

TEST_F(PreselectionTest, FilterCanBeSwitchedOffAgain) {
  net->selection.area_filter[kSelNodes] = 2;
  net->selection.mask[kSelNodes].clear();
  Run("{Down}{Down}{Ctrl+Y}0{Esc}{Enter}");
  EXPECT_EQ(net->selection.area_filter[kSelNodes], 0);
  EXPECT_EQ(Nodes(), "0000");
}

TEST_F(PreselectionTest, OutOfRangeValueIsRefused) {
  // Band 50 refused ("hodnota mimo meze"), Enter, then 90.
  Run("{Down}{Down}{Down}{Ctrl+Y}50{Enter}{Enter}{Ctrl+Y}90{Esc}{Enter}");
  EXPECT_EQ(net->selection.band[0], 90);
}

TEST_F(PreselectionTest, SwitchFieldFromTheFirstFieldPrintsSwitchedOff) {
  // Left from the first mask goes to the switch; 'a' answers and ends the form.
  Run("{Left}a{Enter}");
  EXPECT_TRUE(channel->print_switched_off());
  EXPECT_EQ(con.Trimmed(17), " tisk vypnutych prvku Ne/Ano [NA] : A");
  EXPECT_EQ(Nodes(), "1111");
  EXPECT_EQ(Lines(), "11");
  // And back: the switch shows A, Enter on it ends the form.
  Run("{Left}n{Enter}");
  EXPECT_FALSE(channel->print_switched_off());
  EXPECT_EQ(Nodes(), "1110");
}

TEST_F(PreselectionTest, MaskThatFindsNothingIsReportedAndBlanked) {
  con.PushScript("{Ctrl+Y}ZZ{Esc}");
  // The message waits for Enter; the finishing question comes after it.
  con.PushScript("{Enter}{Enter}");
  PreselectionForm(ui, *net, *channel);
  EXPECT_TRUE(net->selection.mask[kSelNodes].blank());
  EXPECT_EQ(Nodes(), "0000");
  EXPECT_EQ(Lines(), "10");
}

TEST_F(PreselectionTest, NotFoundMessageIsShown) {
  con.PushScript("{Ctrl+Y}ZZ{Esc}");
  EXPECT_THROW(PreselectionForm(ui, *net, *channel), Ended);  // keys run out at the message
  EXPECT_EQ(con.Trimmed(24).substr(0, 40), "NENALEZEN VYSKYT MASKY. POKRACUJTE ENTER");
}

TEST_F(PreselectionTest, RepeatAddsToTheFlagsSetSoFar) {
  Run("{Ctrl+Y}U1{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Esc}o"
      "{Ctrl+Y}U2{Esc}{Enter}");
  EXPECT_EQ(Nodes(), "1110");  // U1 and XU1, then U2
  EXPECT_EQ(net->selection.mask[kSelNodes].trimmed(), "U2");
}

TEST_F(PreselectionTest, DetailedSelectionSetsAndClearsFlags) {
  // Blank masks select nothing; then 'd': in the node list mark U2 and XU1,
  // in the line list switch to the manual view and back, unmark nothing and
  // mark V12; Esc in the transformer list.
  Run("{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{Ctrl+Y}{Esc}d"
      "{Right}{Ins}{Ins}{Enter}"
      "{F3}{F3}{Ins}{Enter}"
      "{Esc}");
  EXPECT_EQ(Nodes(), "0110");
  EXPECT_EQ(Lines(), "10");
  EXPECT_EQ(Trafos(), "0");
}

TEST_F(PreselectionTest, DetailedListTitleShowsTheView) {
  con.PushScript("{Esc}d{Enter}{F3}");
  EXPECT_THROW(PreselectionForm(ui, *net, *channel), Ended);
  int row = -1, col = -1;
  const std::string title = "VYBER VEDENI S TISKEM VYSLEDKU; FK3=manualne/vsechny vypnute";
  ASSERT_TRUE(con.Find(title, &row, &col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, (80 - static_cast<int>(title.size())) / 2);
  const int f = col + static_cast<int>(title.find("FK3"));
  EXPECT_EQ(con.Text(row, f, 3), "FK3");
  // The manual view word is in scheme 9, the rest of the title in scheme 3.
  EXPECT_EQ(con.Attr(row, f + 4), ui.SchemeAttr(9));
  EXPECT_EQ(con.Attr(row, f + 13), ui.SchemeAttr(3));
  // The line VOFF is drawn out of service (red) in both views.
  ASSERT_TRUE(con.Find("VOFF_____", &row, &col));
  EXPECT_EQ(con.Attr(row, col), ui.SchemeAttr(9));
}

// Each number is edited where the form shows it: the labels in front stay
// whole and the new value stands in the value's place.
TEST_F(PreselectionTest, EveryFieldIsEditedWhereItsValueIsShown) {
  struct Case {
    int field;  // 0-based, reached with Enter from the first one
    int row, col;
    const char* typed;
  } cases[] = {
      {3, 5, 46, "110"},  {4, 5, 56, "22"},  {5, 5, 66, "110"}, {6, 7, 46, "1"},
      {8, 7, 66, "1"},    {9, 9, 46, "95"},  {13, 11, 56, "105"}, {14, 11, 66, "105"},
      {15, 13, 66, "50"}, {16, 15, 66, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Run("{Esc}{Enter}");  // the form as it stands before the field is edited
    const std::string before = con.Text(c.row);
    std::string script;
    for (int i = 0; i < c.field; ++i) script += "{Enter}";
    Run(script + "{Ctrl+Y}" + c.typed + "{Esc}{Enter}");
    EXPECT_EQ(con.Text(c.row, 0, c.col), before.substr(0, static_cast<std::size_t>(c.col)));
    const std::string value = con.Text(c.row, c.col, 3);
    EXPECT_EQ(value.substr(value.find_first_not_of(' ')), c.typed);
    EXPECT_EQ(con.Text(c.row, c.col + 3, 80 - c.col - 3), before.substr(static_cast<std::size_t>(c.col) + 3));
  }
  EXPECT_EQ(net->c.NRS, 50);
  EXPECT_EQ(net->c.NZR, 100);
}

// A terminal always reports a mouse (the pointer is not drawn): after the
// question at the end of the form the keys still go to the field shown.
TEST_F(PreselectionTest, KeysGoToTheFieldsWithAMousePresent) {
  ui.UseMouse(true);
  ASSERT_TRUE(ui.mouse().present);
  // Up, Up to NZR: 120; Enter on the question ends the form; Enter ends it.
  Run("{Up}{Up}120{Enter}{Enter}{Enter}");
  EXPECT_EQ(net->c.NZR, 120);
  EXPECT_EQ(con.Trimmed(15).substr(44), "POCET ZNAKU NA RADCE :120");
}

}  // namespace
}  // namespace sitcalc::edit
