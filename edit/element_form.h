#pragma once
// The field loop shared by the node, line and transformer forms: every
// field of the form is drawn at its place, the active ones are edited one
// at a time with the value fields of the console, and the exit codes move
// between them (previous/next field, previous/next row, finish). After a
// changed field the caller's handler runs and the whole form is drawn again.
//
// Around it the edit loop of one element, the same for the four forms:
// load, heading, fields, check, and store or edit again.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/element_edit.h"
#include "model/network.h"

namespace sitcalc::ui {
class Screen;
}

namespace sitcalc::edit {

struct FormField {
  enum class Kind { kReal, kInteger, kOption, kName, kText, kShown };
  Kind kind = Kind::kReal;
  int id = 0;                  // the caller's name for the field
  int row = 0, col = 0;        // where the value stands
  int width = 0, decimals = 0;
  int label_width = 0;         // columns of the label in front (mouse area)
  bool active = true;          // edited (else only shown)
  float* real = nullptr;       // kReal, kShown
  float lo = 0, hi = 0;
  bool confirm = false;        // out of range: "prevzit Ne/Ano" instead of re-entry
  int16_t* integer = nullptr;  // kInteger
  int16_t ilo = 0, ihi = 0;
  const char* options = nullptr;   // kOption: "15VYP;14ZAP"
  int16_t* option = nullptr;       //   position 1..n
  Name9* name = nullptr;           // kName
  char select = 0;                 //   SelectElement kind, 0 for none
  char* text = nullptr;            // kText: width characters
};

// Short ways to write the fields of a form.
inline FormField RealAt(int id, int row, int col, int w, int d, float* v, float lo, float hi,
                        bool confirm, bool active = true) {
  FormField f;
  f.kind = FormField::Kind::kReal;
  f.id = id, f.row = row, f.col = col, f.width = w, f.decimals = d;
  f.real = v, f.lo = lo, f.hi = hi, f.confirm = confirm, f.active = active;
  return f;
}
inline FormField IntAt(int id, int row, int col, int w, int16_t* v, int lo, int hi, bool confirm,
                       bool active = true) {
  FormField f;
  f.kind = FormField::Kind::kInteger;
  f.id = id, f.row = row, f.col = col, f.width = w;
  f.integer = v, f.ilo = static_cast<int16_t>(lo), f.ihi = static_cast<int16_t>(hi);
  f.confirm = confirm, f.active = active;
  return f;
}
inline FormField OptionAt(int id, int row, int col, int w, const char* options, int16_t* position,
                          bool active = true) {
  FormField f;
  f.kind = FormField::Kind::kOption;
  f.id = id, f.row = row, f.col = col, f.width = w;
  f.options = options, f.option = position, f.active = active;
  return f;
}
inline FormField NameAt(int id, int row, int col, Name9* name, char select, bool active = true) {
  FormField f;
  f.kind = FormField::Kind::kName;
  f.id = id, f.row = row, f.col = col, f.width = 9;
  f.name = name, f.select = select, f.active = active;
  return f;
}
inline FormField TextAt(int id, int row, int col, int w, char* text) {
  FormField f;
  f.kind = FormField::Kind::kText;
  f.id = id, f.row = row, f.col = col, f.width = w, f.text = text;
  return f;
}
inline FormField ShownAt(int row, int col, int w, int d, float* v) {
  FormField f;
  f.kind = FormField::Kind::kShown;
  f.row = row, f.col = col, f.width = w, f.decimals = d, f.real = v, f.active = false;
  return f;
}

struct FormHandlers {
  // The fields as they are now (activity may depend on the values).
  std::function<std::vector<FormField>()> fields;
  // Labels and fixed texts (values are drawn by the loop).
  std::function<void()> draw;
  // A field was changed by the user; true to edit the same field again.
  std::function<bool(const FormField&)> changed;
};

// The winding connection of a transformer form as an option list (star,
// earthed star, delta) and its letter at each position.
inline constexpr const char* kConnectionOptions = "01Y;01y;01D";
inline int16_t ConnectionPosition(char c) { return c == 'y' ? 2 : c == 'D' ? 3 : 1; }
inline char ConnectionOfPosition(int p) { return p == 2 ? 'y' : p == 3 ? 'D' : 'Y'; }

// The handlers of a form's screen part, which has Fields(), Draw() and
// Changed(field) as FormHandlers describes them.
template <typename FormScreen>
FormHandlers HandlersOf(FormScreen& fs) {
  return {[&fs] { return fs.Fields(); }, [&fs] { fs.Draw(); },
          [&fs](const FormField& x) { return fs.Changed(x); }};
}

// The label of option `position` of an option list ("" when out of range),
// and its two-digit colour code.
std::string OptionLabel(const char* options, int position, int* colour = nullptr);

void DrawFormValue(ui::Screen& screen, const FormField& f);
void DrawForm(ui::Screen& screen, const FormHandlers& h);

// Runs the form until Esc, or Enter on its last field.
void RunForm(ui::Screen& screen, Network& net, const FormHandlers& h);

// The question before a store: 'A', 'N' or 'O'.
char AskToStore(ui::Screen& screen);

// A message in the message box (waits for Enter).
void ShowBox(ui::Screen& screen, const std::string& text);

// What follows a filled-in form: store it, edit it again, or leave it.
enum class AfterForm { kStore, kAgain, kLeave };

// Shows the check's warnings and its refusal in message boxes (a refusal
// leaves); a form that passed is stored at once in entry mode, else as
// AskToStore answers.
AfterForm DecideAfterForm(ui::Screen& screen, const Verdict& v, EditMode mode);

// ---- the edit loop of one element -------------------------------------------------

// The row of a form's heading; its fields stand below it.
inline constexpr int kFormHeadingRow = 2;

// What the edit loop needs of one kind's form. Form holds the values; Start
// is what loading them gives (kExisting, kNew, or kFull when a new element
// has no room).
template <typename Form, typename Start>
struct ElementSteps {
  std::string_view new_heading;       // in front of the name of a new element
  std::string_view existing_heading;  // and of an existing one
  int rows = 0;  // rows the form takes from its heading row on; 0: down to the message line
  Start (*load)(const Network&, const Name9&, Form&) = nullptr;
  std::string (*limit_message)() = nullptr;
  // Shown below the form of an existing element (may be empty).
  void (*show_existing)(ui::Screen&, const Network&, const Form&) = nullptr;
  // The display step, before and after the fields (may be empty).
  void (*refresh)(const Network&, Form&) = nullptr;
  Verdict (*check)(Network&, const Form&) = nullptr;
  void (*store)(Network&, Form&) = nullptr;
  void (*log)(Network&, const Form&) = nullptr;
};

// Clears the rows of a form and writes its heading: text, then the name.
void ShowFormHeading(ui::Screen& screen, int rows, std::string_view text, const Name9& name);

// The whole change of the element of that name (a new one for a new name):
// its form is loaded and filled in with the fields of FormScreen{screen,
// net, form}; what DecideAfterForm says follows: store and, in correction
// mode, log; fill it in again; or leave.
template <typename FormScreen, typename Form, typename Start>
void EditElement(ui::Screen& screen, Network& net, const Name9& name, EditMode mode,
                 const ElementSteps<Form, Start>& steps) {
  for (;;) {
    Form f;
    const Start start = steps.load(net, name, f);
    if (start == Start::kFull) {
      ShowBox(screen, steps.limit_message());
      return;
    }
    ShowFormHeading(screen, steps.rows,
                    start == Start::kNew ? steps.new_heading : steps.existing_heading, name);
    if (start == Start::kExisting && steps.show_existing != nullptr)
      steps.show_existing(screen, net, f);
    if (steps.refresh != nullptr) steps.refresh(net, f);
    FormScreen fs{screen, net, f};
    RunForm(screen, net, HandlersOf(fs));
    if (steps.refresh != nullptr) steps.refresh(net, f);
    const AfterForm next = DecideAfterForm(screen, steps.check(net, f), mode);
    if (next == AfterForm::kAgain) continue;
    if (next == AfterForm::kLeave) return;
    steps.store(net, f);
    if (mode == EditMode::kCorrection) steps.log(net, f);
    return;
  }
}

}  // namespace sitcalc::edit
