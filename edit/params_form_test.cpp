// The parameter form on the headless console.
#include "edit/params_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "calc/admittance.h"
#include "calc/matrix_test_support.h"
#include "calc/ordering.h"
#include "calc/params.h"
#include "model/test_network_builder.h"
#include "test_support/ended.h"
#include "test_support/scratch_dir.h"
#include "ui/fields.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using term::HeadlessConsole;

TEST(NextParameterField, MovesAsTheFormIsLaidOut) {
  constexpr int kPrevRow = ui::kExitPrevRow, kNextRow = ui::kExitNextRow;
  constexpr int kPrev = ui::kExitPrevField, kNext = ui::kExitNextField;
  // Fields: 0 EDP .. 6 NZR, 7 RKP, 8 RKQ, 9 first question .. 15 JEDV.
  const struct {
    int from, exit, to;  // -1 = end
  } cases[] = {
      {0, kNext, 1},     {8, kNext, 9},      {15, kNext, -1},    {0, kPrev, 15},
      {9, kPrev, 8},     {0, kNextRow, 7},   {6, kNextRow, 7},   {7, kNextRow, 9},
      {8, kNextRow, 9},  {9, kNextRow, 10},  {15, kNextRow, 0},  {3, kPrevRow, 15},
      {7, kPrevRow, 6},  {8, kPrevRow, 6},   {9, kPrevRow, 8},   {12, kPrevRow, 11},
      {4, ui::kExitFinish, -1}, {12, ui::kExitFinish, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextParameterField(c.from, c.exit), c.to) << c.from << " exit " << c.exit;
}

using testing::Ended;

class ParameterFormTest : public ::testing::Test {
 protected:
  ParameterFormTest() : ui(con), net(std::make_unique<Network>()) {
    ui.set_exit_handler(testing::ThrowEnded);
    SetComputationDefaults(*net);
    net->c.start_mode = 'N';
    net->c.qlimit_mode = 'O';
    channel = std::make_unique<ReportChannel>(*net, &ui);
    channel->Init();
  }
  void Run(const std::string& script) {
    con.PushScript(script);
    ParameterForm(ui, *net, *channel);
    EXPECT_EQ(con.pending(), 0u) << "keys left over";
  }

  HeadlessConsole con;
  ui::Screen ui;
  std::unique_ptr<Network> net;
  std::unique_ptr<ReportChannel> channel;
};

TEST_F(ParameterFormTest, ShowsTheParametersAndKeepsThemOnFinish) {
  Run("{Esc}");
  EXPECT_EQ(con.Trimmed(0), "  PLATNE PARAMETRY VYPOCTU :");
  EXPECT_EQ(con.Trimmed(2),
            "   EDP= 0.250  EDQ= 0.750  EPSU=0.30  NIMN= 4  NIMX= 8  NRS=66  NZR=132");
  EXPECT_EQ(con.Trimmed(4).substr(54), "RKP= 0.00    RKQ= 0.00");
  const char* questions[] = {
      " mezivysledky Uplne/Zkracene/Informacni/Ne [NIZUL] : I",
      " jakobian v kazde iteraci Ano/Ne [AN] : A",
      " pocatecni napeti Predesla/Jmenovita/Napajece [PJN] : N",
      " pretisk zmen v predeslych verzich Ano/Ne [AN] : N",
      " kontrolni pretisk vstupu Ano/Ne [AN] : N",
      " pevne meze dodavek jaloviny Obe/Dolni/Horni/Zadna [ODHZ] : O",
      " jednotka vykonu Mw/Kw [MK] : M",
  };
  for (int q = 0; q < 7; ++q) {
    SCOPED_TRACE(q);
    const std::string row = con.Trimmed(6 + 2 * q);
    EXPECT_EQ(row.substr(row.find_first_not_of(' ') - 1), questions[q]);
    EXPECT_EQ(row.size(), 76u);  // every answer in column 75
  }
  EXPECT_EQ(net->c.EDP, 0.25f);
  EXPECT_EQ(net->c.NTM, 1);
  EXPECT_EQ(net->c.PJAK, 1);
  EXPECT_EQ(net->c.JEDV, 'M');
}

TEST_F(ParameterFormTest, ValuesAndAnswersAreTaken) {
  // EDP 5, EDQ unchanged, EPSU 0.5, Down to RKP: -1.5, Down to the
  // questions: Z, N, P, A, A, H, K (each letter ends its field).
  Run("{Ctrl+Y}5{Enter}{Enter}{Ctrl+Y}.5{Down}{Ctrl+Y}-1.5{Down}znpaahk");
  EXPECT_EQ(net->c.EDP, 5.0f);
  EXPECT_EQ(con.Text(2, 7, 6), " 5.000");
  EXPECT_EQ(net->c.EDQ, 0.75f);
  EXPECT_EQ(net->c.EPSU, 0.5f);
  EXPECT_EQ(net->c.RKP, -1.5f);
  EXPECT_EQ(net->c.RKQ, 0.0f);
  EXPECT_EQ(net->c.NTM, 2);
  EXPECT_EQ(net->c.PJAK, 0);
  EXPECT_EQ(net->c.start_mode, 'P');
  EXPECT_EQ(net->c.log_on, 1);
  EXPECT_EQ(net->c.echo_input, 1);
  EXPECT_EQ(net->c.qlimit_mode, 'H');
  EXPECT_EQ(net->c.JEDV, 'K');
}

TEST_F(ParameterFormTest, OutOfRangeAndForeignLettersAreRefused) {
  // NIMX 20 refused, then 9; in the Jacobian question 'x' is ignored, Esc.
  Run("{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}20{Enter}{Enter}{Ctrl+Y}9{Down}{Down}{Down}x{Esc}");
  EXPECT_EQ(net->c.NIMX, 9);
  EXPECT_EQ(net->c.PJAK, 1);
}

TEST_F(ParameterFormTest, MatrixPrintCountAfterLetterL) {
  // Up from EDP to the last question, then Up to the first one: L, Esc;
  // the count 1 makes NTM 5.
  Run("{Up}{Up}{Up}{Up}{Up}{Up}{Up}l{Esc}{Ctrl+Y}1{Enter}");
  EXPECT_EQ(net->c.NTM, 5);
  EXPECT_TRUE(con.Find(" ITERACI S TISKEM MATICE :   1"));
  // The next time L is preset and the count is offered again.
  Run("{Esc}{Enter}");
  EXPECT_EQ(net->c.NTM, 5);
  EXPECT_EQ(con.Trimmed(6).back(), 'L');
}

TEST_F(ParameterFormTest, PageControlFollowsNrs) {
  std::string error;
  const testing::ScratchDir dir("sitcalc_params_form_");
  const std::string path = (dir / "report.txt").string();
  ASSERT_TRUE(channel->UseFile(path, FileMode::kNew, error)) << error;
  EXPECT_EQ(channel->page_control(), '\f');
  // NRS: the sixth field, 0 = no page breaks.
  Run("{Enter}{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}0{Esc}");
  EXPECT_EQ(net->c.NRS, 0);
  EXPECT_EQ(channel->page_control(), '\n');
  channel->Close();
}

TEST_F(ParameterFormTest, ChangedPowerUnitRebuildsTheAdmittances) {
  testing::NetworkBuilder b;
  const int a = b.Node("A", 22), c = b.Node("B", 22);
  b.OwnLine("L", a, c, 1.0f, 2.0f, 10.0f, 300);
  *net = b.net();
  SetComputationDefaults(*net);
  ASSERT_TRUE(BuildAdmittanceMatrix(*net));
  ASSERT_TRUE(OrderElimination(*net));
  net->c.results_valid = 1;
  const double mw = net->matrix.diag_g[0];
  ASSERT_NE(mw, 0.0);
  // Up to the last question (JEDV): K.
  Run("{Up}k");
  EXPECT_EQ(net->c.JEDV, 'K');
  EXPECT_NEAR(net->matrix.diag_g[0], 1000.0 * mw, 1e-9 * std::fabs(mw) * 1000.0);
  EXPECT_EQ(net->c.results_valid, 0);
  // An unchanged unit leaves the results alone.
  net->c.results_valid = 1;
  Run("{Esc}");
  EXPECT_EQ(net->c.results_valid, 1);
}

// A terminal always reports a mouse; the pointer is not drawn. After a
// question (which confines the pointer to its letters) the keys still go
// to the field the cursor is on.
TEST_F(ParameterFormTest, KeysGoToTheFieldsWithAMousePresent) {
  ui.UseMouse(true);
  ASSERT_TRUE(ui.mouse().present);
  // Up to the last question, Down back to EDP: 5 lands there; Esc in EDQ.
  Run("{Up}{Down}5{Enter}{Esc}");
  EXPECT_EQ(net->c.EDP, 5.0f);
  EXPECT_EQ(net->c.EDQ, 0.75f);
  EXPECT_EQ(con.Text(2, 7, 6), " 5.000");
}

TEST_F(ParameterFormTest, TheLimitsThemselvesAreTaken) {
  // EDP 10, EDQ 0.001, EPSU 0.5, then Down to RKP -10 and RKQ 10.
  Run("{Ctrl+Y}10{Enter}{Ctrl+Y}0.001{Enter}{Ctrl+Y}0.5{Down}{Ctrl+Y}-10{Enter}{Ctrl+Y}10{Esc}");
  EXPECT_EQ(net->c.EDP, 10.0f);
  EXPECT_EQ(net->c.EDQ, 0.001f);
  EXPECT_EQ(net->c.EPSU, 0.5f);
  EXPECT_EQ(net->c.RKP, -10.0f);
  EXPECT_EQ(net->c.RKQ, 10.0f);
  EXPECT_EQ(con.Text(2, 19, 6), " 0.001");
}

}  // namespace
}  // namespace sitcalc::edit
