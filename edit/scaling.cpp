#include "edit/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/format.h"
#include "model/message.h"
#include "ui/fields.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

// Area 0 stands for all areas. F7.3 writes a factor of 1.2 as two blanks and 1.200, so the two
// factors need no separator in the format.
void LogPowers(Network& net, int area, float kpz, float kqz) {
  if (area == 0) {
    ShowMessage(net, 0, kToScreen, "* OPRAVENY VYKONY VE VSECH UZLECH.");
    ShowMessage(net, 0, kToReport | kToLog,
                Format("('* OPRAVENY VYKONY VE VSECH UZLECH.','   KPZ,KQZ=',2F7.3)", {kpz, kqz})
                    .line(0));
    return;
  }
  ShowMessage(net, 0, kToScreen, Format("('* OPRAVENY VYKONY UZLU V OBLASTI :',I2)", {area}).line(0));
  ShowMessage(net, 0, kToReport | kToLog,
              Format("('* OPRAVENY VYKONY UZLU V OBLASTI :',I2,'   KPZ,KQZ=',2F7.3)",
                     {area, kpz, kqz})
                  .line(0));
}

void LogVoltages(Network& net, int area, float kuz) {
  if (area == 0) {
    ShowMessage(net, 0, kToScreen, "* OPRAVENA NAPETI VSECH NAPAJECICH UZLU.");
    ShowMessage(net, 0, kToReport | kToLog,
                Format("('* OPRAVENA NAPETI VSECH NAPAJECICH UZLU.  KUZ=',F7.3)", {kuz}).line(0));
    return;
  }
  ShowMessage(net, 0, kToScreen,
              Format("('* OPRAVENA NAPETI NAPAJECICH UZLU V OBLASTI :',I2,'.')", {area}).line(0));
  ShowMessage(net, 0, kToReport | kToLog,
              Format("('* OPRAVENA NAPETI NAPAJECICH UZLU V OBLASTI :',I2,'.   KUZ=',F7.3)",
                     {area, kuz})
                  .line(0));
}

// ---- the forms ----------------------------------------------------------------------

// One field of a form: its label, where it stands, and its value.
struct FormField {
  const char* label;
  int row = 0, col = 0;  // of the label
  bool integer = false;
  // Which pointer is used depends on integer; the other stays null. The variable belongs to the
  // caller and must outlive the form.
  int16_t* ivalue = nullptr;
  float* rvalue = nullptr;
  // Limits for both kinds of field; EditField narrows them to int16_t for an integer.
  float lower = 0, upper = 0;
};

// The value follows its label directly: "KOEFICIENT : " has 13 characters, so from column 27 its
// value starts at column 40.
int FieldCol(const FormField& f) { return f.col + static_cast<int>(std::strlen(f.label)); }
// Must agree with the I2 and F7.3 formats in DrawValue, or the drawn value and the edited field
// would differ in length.
int FieldWidth(const FormField& f) { return f.integer ? 2 : 7; }

void DrawValue(ui::Screen& s, const FormField& f) {
  const FormattedLines text = f.integer ? Format("(I2)", {*f.ivalue}) : Format("(F7.3)", {*f.rvalue});
  s.set_attr(s.MessageAttr(0));
  s.WriteAt(f.row, FieldCol(f), text.line(0));
}

void DrawForm(ui::Screen& s, FormField* fields, int n) {
  for (int i = 0; i < n; ++i) {
    // Set again for each label, because DrawValue leaves the message attribute behind.
    s.SetScheme(s.state().current_scheme);
    s.WriteAt(fields[i].row, fields[i].col, fields[i].label);
    DrawValue(s, fields[i]);
  }
}

int EditField(ui::Screen& s, const FormField& f) {
  // These settings belong to the screen and are shared by its fields, so they are filled in anew
  // before each edit.
  ui::FieldSettings& fs = s.field();
  fs.field_row = static_cast<int16_t>(f.row);
  fs.field_col = static_cast<int16_t>(FieldCol(f));
  fs.field_width = static_cast<int16_t>(FieldWidth(f));
  fs.field_decimals = f.integer ? 0 : 3;
  fs.confirm_out_of_range = false;
  const int width = static_cast<int>(std::strlen(f.label));
  if (f.integer)
    return ui::IntegerField(s, width, *f.ivalue, static_cast<int16_t>(f.lower),
                            static_cast<int16_t>(f.upper));
  return ui::RealField(s, width, *f.rvalue, f.lower, f.upper);
}

// Walks the fields until the user goes past the last one or leaves with
// Esc. after_field runs after each field with its index.
template <typename After>
void RunForm(ui::Screen& s, FormField* fields, int n, After after_field) {
  int i = 0;
  while (i < n) {
    const int code = EditField(s, fields[i]);
    // Runs before the exit code is looked at, so it also sees a field that was left with Esc.
    after_field(i);
    if (code == ui::kExitFinish) return;
    // Going back from the first field stays on it.
    if (code == ui::kExitPrevRow || code == ui::kExitPrevField)
      i = std::max(0, i - 1);
    else
      ++i;
  }
}

// The rows the form takes in the working window, from its current row.
int FormRows(ui::Screen& s, int rows) {
  ui::ScreenState& st = s.state();
  // With the message row at 24 and the window row at 22, three rows would reach 25: the window is
  // cleared and the form starts at restart_row.
  if (st.window_row + rows > st.message_row) {
    s.MessageBox();
    s.ClearWindow(st.current_scheme);
    st.window_row = st.restart_row;
  }
  const int row = st.window_row;
  // Moves the window row past the form, so that later output goes below it.
  st.window_row = static_cast<int16_t>(row + rows);
  return row;
}

// "provest funkci Ano/Ne/Opakovat": 'A' go on, 'O' again, others give up.
char Confirm(ui::Screen& s) { return s.ChoicePrompt("provest funkci Ano/Ne/Opakovat", "ANO"); }

// The area field is two characters wide, hence the cap at 99 whatever NOBL holds.
int16_t AreaLimit(const Network& net) { return static_cast<int16_t>(std::clamp<int>(net.c.NOBL, 0, 99)); }

}  // namespace

void RelativePowerCorrection(ui::Screen& screen, Network& net) {
  ShowMessage(net, 0, kToScreen, "  ZADEJTE RELATIVNI ZMENU PRO VYKON");
  const int row = FormRows(screen, 3);
  int16_t area = 0;
  float kpz = 1.0f, kqz = 1.0f;
  FormField fields[3];
  fields[0] = {"OBLAST (0=VSECHNY) : ", row, 2, true, &area, nullptr, 0, float(AreaLimit(net))};
  fields[1] = {"CINNY VYKON : ", row + 1, 2, false, nullptr, &kpz, kMinPowerFactor, kMaxPowerFactor};
  fields[2] = {"JALOVY VYKON : ", row + 2, 2, false, nullptr, &kqz, kMinPowerFactor, kMaxPowerFactor};
  // The variables live outside the loop, so O brings the form back with the values already
  // entered.
  for (;;) {
    DrawForm(screen, fields, 3);
    RunForm(screen, fields, 3, [&](int i) {
      // A changed KPZ is copied to KQZ and redrawn; a KQZ typed after that stands until KPZ
      // changes again.
      if (i != 1 || !screen.field().changed) return;
      kqz = kpz;
      DrawValue(screen, fields[2]);
    });
    const char answer = Confirm(screen);
    if (answer == 'O') continue;
    if (answer == 'A') ScalePowers(net, area, kpz, kqz);
    return;
  }
}

void RelativeVoltageCorrection(ui::Screen& screen, Network& net) {
  ShowMessage(net, 0, kToScreen, "  ZADEJTE RELATIVNI ZMENU NAPETI");
  const int row = FormRows(screen, 1);
  int16_t area = 0;
  float kuz = 1.0f;
  FormField fields[2];
  // Both fields share a row: this label is 23 characters long and its value takes columns 23 and
  // 24, which leaves two blanks before the next label at 27.
  fields[0] = {"  OBLAST (0=VSECHNY) : ", row, 0, true, &area, nullptr, 0, float(AreaLimit(net))};
  fields[1] = {"KOEFICIENT : ", row, 27, false, nullptr, &kuz, kMinVoltageFactor, kMaxVoltageFactor};
  for (;;) {
    DrawForm(screen, fields, 2);
    RunForm(screen, fields, 2, [](int) {});
    const char answer = Confirm(screen);
    if (answer == 'O') continue;
    if (answer == 'A') ScaleSupplyVoltages(net, area, kuz);
    return;
  }
}

bool ScalePowers(Network& net, int area, float kpz, float kqz) {
  // False means the input was refused. An accepted area without nodes returns true and is logged
  // although nothing changed.
  if (!ScaleNodePowers(net, area, kpz, kqz)) return false;
  LogPowers(net, area, kpz, kqz);
  return true;
}

bool ScaleSupplyVoltages(Network& net, int area, float kuz) {
  if (!ScaleAreaSupplyVoltages(net, area, kuz)) return false;
  LogVoltages(net, area, kuz);
  return true;
}

}  // namespace sitcalc::edit
