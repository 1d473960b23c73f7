#include "edit/params_form.h"

#include <string_view>

#include "calc/compute.h"
#include "calc/params.h"
#include "report/parameter_printout.h"
#include "model/format.h"
#include "ui/fields.h"

namespace sitcalc::edit {

namespace {

constexpr int kFirstQuestion = 9;
constexpr int kLastField = kParameterFields - 1;
constexpr int kRowValues = 2, kRowExponents = 4;
// Each text starts where its answer falls into column 75: the unit question is 30 characters long
// and starts at 45. A longer text needs a smaller column.
constexpr int kQuestionCol[kParameterQuestions] = {22, 35, 21, 26, 35, 15, 45};
int QuestionRow(int q) { return 6 + 2 * q; }
// These number answer_ and must keep the order of the shared letter and text tables.
constexpr int kIntermediate = 0, kJacobian = 1, kStart = 2, kLog = 3, kEcho = 4, kQLimits = 5,
              kUnit = 6;

// Position, width, decimals and label width of the numeric fields 0-8.
struct NumberField {
  // The label ends right before col: "EDP=" takes columns 3 to 6 and its value 7 to 12.
  int row, col, width, decimals, label;
};
// The order is that of the cases in EditField and of the form's field numbers.
constexpr NumberField kNumbers[kFirstQuestion] = {
    {kRowValues, 7, 6, 3, 4},     {kRowValues, 19, 6, 3, 4},    {kRowValues, 32, 4, 2, 5},
    {kRowValues, 43, 2, 0, 5},    {kRowValues, 52, 2, 0, 5},    {kRowValues, 60, 2, 0, 4},
    {kRowValues, 68, 3, 0, 4},    {kRowExponents, 58, 5, 2, 4}, {kRowExponents, 71, 5, 2, 4},
};

constexpr std::string_view kMatrixPrintText = " ITERACI S TISKEM MATICE : ";
constexpr int kMatrixCountWidth = 2;

int16_t Lo(ParameterLimits l) { return static_cast<int16_t>(l.lo); }
int16_t Hi(ParameterLimits l) { return static_cast<int16_t>(l.hi); }

// Show, Edit and Take are to be called in this order. Finishing early does not undo numbers
// already edited.
class Form {
 public:
  Form(ui::Screen& s, Network& net) : s_(s), c_(net.c), net_(net) {
    // Starting from the current settings lets a question the user never visits go through Take
    // with its present answer.
    for (int q = 0; q < kParameterQuestions; ++q) answer_[q] = ParameterAnswer(net, q);
  }

  void Show() {
    // The three lines share this buffer, so each is written out before the next is formatted.
    char buf[81];
    s_.ClearWindow(0);
    s_.WriteAt(0, 0, ParameterTitleLine(' ', buf));
    s_.WriteAt(kRowValues, 0, ParameterToleranceLine(net_, buf));
    s_.WriteAt(kRowExponents, 0, ParameterExponentLine(net_, buf));
    for (int q = 0; q < kParameterQuestions; ++q) {
      PlaceQuestion(q);
      ui::LetterField(s_, answer_[q], 0, kParameterAnswerLetters[q], kParameterQuestionText[q]);
    }
  }

  void Edit() {
    s_.field().confirm_out_of_range = false;
    for (int i = 0; i >= 0;) {
      EditField(i);
      // The exit code belongs to the field just edited and has to be read before another one runs.
      i = NextParameterField(i, s_.field().exit_code);
    }
  }

  // The answers into the control block.
  void Take() {
    // Kept because the next line overwrites NTM, and the old matrix count is to be offered again.
    const int16_t before = c_.NTM;
    c_.NTM = static_cast<int16_t>(IntermediateOutputValue(answer_[kIntermediate]));
    // Letter L stands for 4 and the count is added on top, so a count of 1 gives NTM 5.
    if (answer_[kIntermediate] == 'L') c_.NTM = static_cast<int16_t>(c_.NTM + MatrixPrintCount(before));
    c_.PJAK = answer_[kJacobian] == 'A';
    c_.echo_input = answer_[kEcho] == 'A';
    c_.log_on = answer_[kLog] == 'A';
    c_.start_mode = answer_[kStart];
    c_.qlimit_mode = answer_[kQLimits];
    c_.JEDV = answer_[kUnit];
  }

 private:
  void PlaceQuestion(int q) {
    ui::FieldSettings& f = s_.field();
    f.field_row = static_cast<int16_t>(QuestionRow(q));
    f.field_col = static_cast<int16_t>(kQuestionCol[q]);
  }

  void PlaceNumber(const NumberField& n) {
    ui::FieldSettings& f = s_.field();
    f.field_row = static_cast<int16_t>(n.row);
    f.field_col = static_cast<int16_t>(n.col);
    f.field_width = static_cast<int16_t>(n.width);
    f.field_decimals = static_cast<int16_t>(n.decimals);
  }

  void EditField(int i) {
    if (i >= kFirstQuestion) {
      const int q = i - kFirstQuestion;
      PlaceQuestion(q);
      ui::LetterField(s_, answer_[q], 1, kParameterAnswerLetters[q], kParameterQuestionText[q]);
      return;
    }
    const NumberField& n = kNumbers[i];
    PlaceNumber(n);
    switch (i) {
      case 0: ui::RealField(s_, n.label, c_.EDP, kLimitEDP.lo, kLimitEDP.hi); break;
      case 1: ui::RealField(s_, n.label, c_.EDQ, kLimitEDQ.lo, kLimitEDQ.hi); break;
      case 2: ui::RealField(s_, n.label, c_.EPSU, kLimitEPSU.lo, kLimitEPSU.hi); break;
      case 3: ui::IntegerField(s_, n.label, c_.NIMN, Lo(kLimitNIMN), Hi(kLimitNIMN)); break;
      case 4: ui::IntegerField(s_, n.label, c_.NIMX, Lo(kLimitNIMX), Hi(kLimitNIMX)); break;
      case 5: ui::IntegerField(s_, n.label, c_.NRS, Lo(kLimitNRS), Hi(kLimitNRS)); break;
      case 6: ui::IntegerField(s_, n.label, c_.NZR, Lo(kLimitNZR), Hi(kLimitNZR)); break;
      case 7: ui::RealField(s_, n.label, c_.RKP, kLimitRK.lo, kLimitRK.hi); break;
      // Only field 8 gets here, as the questions have returned above.
      default: ui::RealField(s_, n.label, c_.RKQ, kLimitRK.lo, kLimitRK.hi); break;
    }
  }

  // The count of iterations with the matrix printed, asked for over the
  // last question; the field starts with the count in force.
  int MatrixPrintCount(int16_t ntm) {
    const int row = QuestionRow(kUnit);
    const int col = static_cast<int>(kMatrixPrintText.size()) + 1;
    // Undoes the sum made in Take: NTM 5 offers 1, and a value below 4 offers 0.
    int16_t n = ntm >= 4 ? static_cast<int16_t>(ntm - 4) : 0;
    ui::FieldSettings& f = s_.field();
    // The unit question is wiped first; its answer is already held in answer_.
    s_.ClearRegion(0, row, 0, row, s_.state().right_col);
    s_.WriteAt(row, 0, kMatrixPrintText);
    char buf[kMatrixCountWidth];
    FormatInt(buf, kMatrixCountWidth, n);
    s_.WriteAt(row, col, std::string_view(buf, kMatrixCountWidth));
    f.field_row = static_cast<int16_t>(row);
    f.field_col = static_cast<int16_t>(col);
    f.field_width = kMatrixCountWidth;
    f.field_decimals = 0;
    // The label width is 0 because the text is already written; 99 is the most that two digits
    // hold.
    ui::IntegerField(s_, 0, n, 0, 99);
    return n;
  }

  ui::Screen& s_;
  ControlBlock& c_;
  Network& net_;
  char answer_[kParameterQuestions];
};

}  // namespace

// Fields 0 to 6 share a row, 7 and 8 the next, and each question has its own. Moving down from 15
// wraps to 0, while the default step from 15 ends the form; moving up from 7 or 8 lands on 6.
int NextParameterField(int i, int exit_code) {
  switch (exit_code) {
    case ui::kExitFinish:
      return -1;
    case ui::kExitPrevField:
      return i == 0 ? kLastField : i - 1;
    case ui::kExitNextRow:
      if (i < 7) return 7;
      if (i < kFirstQuestion) return kFirstQuestion;
      return i == kLastField ? 0 : i + 1;
    case ui::kExitPrevRow:
      if (i < 7) return kLastField;
      if (i < kFirstQuestion) return 6;
      return i == kFirstQuestion ? 8 : i - 1;
    default:
      return i == kLastField ? -1 : i + 1;
  }
}

void ParameterForm(ui::Screen& screen, Network& net, ReportChannel& channel) {
  // Remembered before the form runs, since Take overwrites JEDV.
  const char unit = net.c.JEDV;
  Form form(screen, net);
  form.Show();
  form.Edit();
  form.Take();
  channel.SetPageControl();
  if (net.c.JEDV != unit) PowerUnitChanged(net);
}

void PowerUnitChanged(Network& net) {
  // Cleared ahead of the early returns, so old results are dropped even when nothing is rebuilt.
  net.c.results_valid = 0;
  if (net.c.NUZ <= 0) return;
  if (net.c.error) {
    net.c.config_request = 1;
    return;
  }
  LoadFlowWork unused;  // the matrix and the ordering leave it alone
  // Only the matrix and its ordering are redone, so results stay invalid. Going from M to K makes
  // the admittances 1000 times larger.
  ComputeNetwork(net, unused, kMatrixStage | kOrderStage);
}

}  // namespace sitcalc::edit
