#include "edit/selection_form.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/format.h"
#include "report/selection.h"
#include "ui/fields.h"
#include "ui/list_browser.h"
#include "ui/select_element.h"

namespace sitcalc::edit {

namespace {

namespace exits {
constexpr int kPrevRow = ui::kExitPrevRow, kNextRow = ui::kExitNextRow;
constexpr int kPrevField = ui::kExitPrevField, kFinish = ui::kExitFinish;
}  // namespace exits

constexpr int kLastField = kPreselectionFields - 1;
constexpr int kNrsField = 15, kNzrField = 16, kSwitchField = 17;

// Field columns of the three kinds.
constexpr int kMaskCol[3] = {43, 53, 63};
constexpr int kValueCol[3] = {46, 56, 66};
constexpr int kValueWidth = 3;
constexpr int kFilterLabel = 5, kNrsLabel = 25, kNzrLabel = 23;

// Limits of the numbers. A filter also takes 0, which switches it off
// again: without it a level or area filter, once set, could never be
// removed in the form.
constexpr int16_t kLevelMax = 1000;
constexpr int16_t kBandMin = 80, kBandMax = 120;
constexpr int16_t kNrsMax = 120;
constexpr int16_t kNzrMin = 80, kNzrMax = 150;

constexpr std::string_view kSwitchQuestion = " tisk vypnutych prvku Ne/Ano";
constexpr std::string_view kSwitchLetters = "NA";
constexpr std::string_view kNotFoundText = "NENALEZEN VYSKYT MASKY. POKRACUJTE ENTER";
constexpr std::string_view kFinishQuestion = "Konec_volby/Opakovani/Detailni_volba";

int RowOf(int field) {
  if (field < kNrsField) return 3 + 2 * (field / 3);
  return 13 + 2 * (field - kNrsField);
}

// The column where the field's value is shown and edited: the masks and
// the numbers in the column of their kind, NRS and NZR in the last one,
// the switch question from the left edge.
int ColOf(int field) {
  if (field < 3) return kMaskCol[field];
  if (field < kNrsField) return kValueCol[field % 3];
  if (field < kSwitchField) return kValueCol[2];
  return 0;
}

class Form {
 public:
  Form(ui::Screen& s, Network& net, char& answer) : s_(s), net_(net), sel_(net.selection), answer_(answer) {}

  void Show() {
    s_.ClearWindow(0);
    s_.WriteAt(1, 4, "PREDVOLBA PRVKU S TISKEM VYSLEDKU");
    s_.WriteAt(1, 45, "UZLY");
    s_.WriteAt(1, 53, "VEDENI");
    s_.WriteAt(1, 64, "TRAFA");
    s_.WriteAt(3, 0, "MASKOU (?=KAZDY ZNAK, *=VSE, MEZERA=NIC)");
    s_.WriteAt(5, 21, "NAPETOVA UROVEN (KV)");
    s_.WriteAt(7, 24, "POZADOVANA OBLAST");
    s_.WriteAt(9, 24, "MINIMALNI MEZ (%)");
    s_.WriteAt(11, 24, "MAXIMALNI MEZ (%)");
    s_.WriteAt(13, 42, "POCET RADKU NA STRANCE :");
    s_.WriteAt(15, 44, "POCET ZNAKU NA RADCE :");
    for (int k = 0; k < 3; ++k) ShowMask(k);
    for (int i = 3; i < kSwitchField; ++i) ShowNumber(RowOf(i), ColOf(i), Number(i), i < kNrsField ? 3 : 0);
    Place(kSwitchField);
    ui::LetterField(s_, answer_, 0, kSwitchLetters, kSwitchQuestion);
  }

  // Edits the fields from the first one until the form is left.
  void Edit() {
    ui::FieldSettings& f = s_.field();
    f.confirm_out_of_range = false;
    for (int i = 0; i >= 0;) {
      Place(i);
      EditField(i);
      Couple(i);
      i = NextPreselectionField(i, f.exit_code);
    }
  }

 private:
  void ShowMask(int k) { s_.WriteAt(3, kMaskCol[k], sel_.mask[k].view()); }

  void ShowNumber(int row, int col, int value, int min_digits) {
    char buf[kValueWidth];
    FormatInt(buf, kValueWidth, value, min_digits);
    s_.WriteAt(row, col, std::string_view(buf, kValueWidth));
  }

  void Place(int i) {
    ui::FieldSettings& f = s_.field();
    f.field_row = static_cast<int16_t>(RowOf(i));
    f.field_col = static_cast<int16_t>(ColOf(i));
    f.field_width = static_cast<int16_t>(i < 3 ? Mask6::size() : kValueWidth);
    f.field_decimals = 0;
  }

  // The value of number field i (3-16).
  int16_t& Number(int i) {
    const int k = i % 3;
    if (i < 6) return sel_.level_filter[k];
    if (i < 9) return sel_.area_filter[k];
    if (i < 12) return sel_.band[2 * k];
    if (i < kNrsField) return sel_.band[2 * k + 1];
    return i == kNrsField ? net_.c.NRS : net_.c.NZR;
  }

  void EditField(int i) {
    const int16_t areas = std::max<int16_t>(net_.c.NOBL, 0);
    if (i < 3) ui::TextField(s_, 0, std::span<char>(sel_.mask[i].c, Mask6::size()));
    else if (i < 6) ui::IntegerField(s_, kFilterLabel, Number(i), 0, kLevelMax);
    else if (i < 9) ui::IntegerField(s_, kFilterLabel, Number(i), 0, areas);
    else if (i < kNrsField) ui::IntegerField(s_, kFilterLabel, Number(i), kBandMin, kBandMax);
    else if (i == kNrsField) ui::IntegerField(s_, kNrsLabel, Number(i), 0, kNrsMax);
    else if (i == kNzrField) ui::IntegerField(s_, kNzrLabel, Number(i), kNzrMin, kNzrMax);
    else ui::LetterField(s_, answer_, 1, kSwitchLetters, kSwitchQuestion);
  }

  // A mask starting with '*' stands for all; a filter set beside such a
  // mask takes its place.
  void Couple(int i) {
    if (!s_.field().changed) return;
    const int k = i % 3;
    if (i < 3 && sel_.mask[k].c[0] == '*') {
      sel_.mask[k].set("******");
      ShowMask(k);
    }
    if (i >= 3 && i < 9) {
      const int16_t filter = i < 6 ? sel_.level_filter[k] : sel_.area_filter[k];
      if (filter != 0 && sel_.mask[k].c[0] == '*') {
        sel_.mask[k].clear();
        ShowMask(k);
      }
    }
  }

  ui::Screen& s_;
  Network& net_;
  ReportSelection& sel_;
  char& answer_;
};

void MaskNotFound(ui::Screen& s) {
  char pause[1] = {' '};
  s.MessageLine(kNotFoundText, 0, pause);
}

// ---- detailed selection ----------------------------------------------------------

struct ListKind {
  char kind;  // as SelectElement names them
  const char* title;
  bool nodes;
};

constexpr ListKind kLists[] = {
    {'U', "VYBER UZLU S TISKEM VYSLEDKU; FK3=manualne/vsechny izolovane", true},
    {'V', "VYBER VEDENI S TISKEM VYSLEDKU; FK3=manualne/vsechny vypnute", false},
    {'T', "VYBER TRAF S TISKEM VYSLEDKU; FK3=manualne/vsechny vypnute", false},
    {'3', "VYBER 3-VIN. TRAF S TISKEM VYSLEDKU; FK3=manualne/vsechny vypnute", false},
};

std::span<uint8_t> Flags(Network& net, char kind) {
  ReportSelection& s = net.selection;
  switch (kind) {
    case 'U': return std::span(s.node).first(static_cast<std::size_t>(ClampCount(net.c.NUZ, s.node)));
    case 'V': return std::span(s.line).first(static_cast<std::size_t>(ClampCount(net.c.NVED, s.line)));
    case 'T': return std::span(s.trafo2).first(static_cast<std::size_t>(ClampCount(net.c.NT2, s.trafo2)));
    default: return std::span(s.trafo3).first(static_cast<std::size_t>(ClampCount(net.c.NT3, s.trafo3)));
  }
}

void ListTitle(ui::Screen& s, int row, const ListKind& k, bool manual) {
  const ui::ScreenState& st = s.state();
  const std::string_view title = k.title;
  s.ClearRegion(0, row, 0, row, st.right_col);
  const int col = std::max(0, (st.screen_width - static_cast<int>(title.size())) / 2);
  s.SetScheme(3);
  s.WriteAt(row, col, title);
  const int f = col + static_cast<int>(title.find("FK3"));
  s.SetScheme(9);
  if (manual) s.WriteAt(row, f + 4, "manualne");
  else s.WriteAt(row, f + 13, "vsechny");
  s.SetScheme(0);
}

// In service as the list colours it: a node by the node it is joined into.
std::vector<uint8_t> ListStates(const Network& net, const ListKind& k, bool manual) {
  std::vector<uint8_t> state = ui::ElementStates(net, k.kind, manual);
  if (!k.nodes) return state;
  for (std::size_t i = 0; i < state.size(); ++i) {
    const Node& n = net.node(ListedNode(net, static_cast<int>(i) + 1));
    state[i] = n.state == kNodeConnected || (manual && n.auto_isolated) ? 1 : 0;
  }
  return state;
}

void SelectInList(ui::Screen& s, Network& net, const ListKind& k) {
  const std::span<uint8_t> flags = Flags(net, k.kind);
  if (flags.empty()) return;
  const std::vector<std::string> names = ui::ElementNames(net, k.kind);
  const ui::ScreenState& st = s.state();
  const int row = std::clamp<int>(st.restart_row, 0, std::max(0, st.message_row - 3));
  std::string cursor;
  bool manual = false;
  for (;;) {
    ListTitle(s, row, k, manual);
    const std::vector<uint8_t> state = ListStates(net, k, manual);
    if (ui::ListBrowser(s, row + 1, names, 9, cursor, state, flags, 'M') != ui::kListF3) return;
    manual = !manual;
  }
}

}  // namespace

int NextPreselectionField(int i, int exit_code) {
  switch (exit_code) {
    case exits::kFinish:
      return -1;
    case exits::kPrevField:
      return i == 0 ? kLastField : i - 1;
    case exits::kNextRow:
      if (i < 12) return i + 3;
      if (i < 15) return kNrsField;
      return i == kLastField ? 0 : i + 1;
    case exits::kPrevRow:
      if (i >= 3 && i < 15) return i - 3;
      if (i == 0) return kLastField;
      if (i < 3) return 11 + i;  // the band maximums of the same column
      return i - 1;
    default:
      return i == kLastField ? -1 : i + 1;
  }
}

void DetailedSelection(ui::Screen& screen, Network& net) {
  for (const ListKind& k : kLists) SelectInList(screen, net, k);
}

void PreselectionForm(ui::Screen& screen, Network& net, ReportChannel& channel) {
  ClearSelectionFlags(net);
  char answer = channel.print_switched_off() ? 'A' : 'N';
  char choice;
  do {
    Form form(screen, net, answer);
    form.Show();
    form.Edit();
    channel.print_switched_off() = answer == 'A';
    const MaskFindings found = ApplySelectionRules(net, answer == 'A');
    for (bool missing : found.not_found)
      if (missing) MaskNotFound(screen);
    choice = screen.ChoicePrompt(kFinishQuestion, "KOD");
  } while (choice == 'O');
  channel.SetPageControl();
  if (choice == 'D') DetailedSelection(screen, net);
}

}  // namespace sitcalc::edit
