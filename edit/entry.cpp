#include "edit/entry.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "edit/save_dialogs.h"
#include "edit/line_edit.h"
#include "edit/node_edit.h"
#include "edit/trafo2_edit.h"
#include "edit/trafo3_edit.h"
#include "model/data_writer.h"
#include "model/format.h"
#include "model/message.h"
#include "ui/fields.h"
#include "ui/select_element.h"

namespace sitcalc::edit {

namespace {

// ---- header form ----------------------------------------------------------------

constexpr int kTitleCol = 26;
constexpr int kNetworkRow = 1, kVersionRow = 2, kReferenceRow = 3, kCountRow = 4;
constexpr int kNameCol = 15;
constexpr int kCountWidth = 5;
constexpr int kMaxPlannedCount = 99999;  // what kCountWidth digits hold
constexpr int kCountGap = 3;       // blanks between a count field and the next label
constexpr int kWrappedFieldCol = 18;  // a label moved to the next row ends just before it

constexpr std::string_view kCountLabels =
    "POCET        UZLU:      VEDENI:      TRAF:";

struct PlannedCountField {
  const char* label;  // for the fields after the fixed label line
  int label_width;    // for the mouse highlighting of the field
  int32_t PlannedCounts::*value;
  int lower, upper;
};

// The six planned numbers: the tables grow with the network, so every
// count but the areas takes what its five digits can say.
constexpr PlannedCountField kCounts[] = {
    {nullptr, 5, &PlannedCounts::nodes, kPlannedNodesMin, kMaxPlannedCount},
    {nullptr, 7, &PlannedCounts::lines, 0, kMaxPlannedCount},
    {nullptr, 5, &PlannedCounts::trafo2, 0, kMaxPlannedCount},
    {"OBLASTI:", 8, &PlannedCounts::areas, 0, kMaxAreaNumber},
    {"NAP.UZLU:", 9, &PlannedCounts::supply, 0, kMaxPlannedCount},
    {"3V.TRAF:", 8, &PlannedCounts::trafo3, 0, kMaxPlannedCount},
};
constexpr int kCountFields = static_cast<int>(std::size(kCounts));
constexpr int kTextFields = 3;
constexpr int kHeaderFields = kTextFields + kCountFields;

struct Place {
  int row = 0, col = 0, label_col = -1;
};

class HeaderFormRun {
 public:
  HeaderFormRun(Network& net, ui::Screen& screen, PlannedCounts& planned)
      : net_(net), s_(screen), planned_(planned) {
    PlaceCounts();
  }

  void Run() {
    int field = 0;
    for (;;) {
      Draw();
      WalkFields(field);
      field = FirstOutOfRange();
      if (field >= 0) {
        RefuseOutOfRange(field);
        continue;
      }
      if (s_.ChoicePrompt("zadane udaje souhlasi Ano/Ne", "NA") == 'A') break;
      field = 0;
    }
    net_.c.JEDV = s_.ChoicePrompt("zadavani vykonu v Mw/Kw", "MK");
    net_.c.NOBL = planned_.areas;
  }

 private:
  // The fixed label line holds the first three fields; each further label
  // follows three columns after the previous field, or goes to the next
  // row (ending where the first field starts) when it would not fit.
  void PlaceCounts() {
    const int width = s_.state().right_col + 1;
    places_[0] = {kCountRow, 18};
    places_[1] = {kCountRow, 31};
    places_[2] = {kCountRow, 42};
    for (int i = 3; i < kCountFields; ++i) {
      const Place& prev = places_[i - 1];
      const int len = static_cast<int>(std::string_view(kCounts[i].label).size());
      Place p{prev.row, 0, prev.col + kCountWidth + kCountGap};
      if (p.label_col + len + kCountWidth > width) p = {prev.row + 1, 0, kWrappedFieldCol - len};
      p.col = p.label_col + len;
      places_[i] = p;
    }
  }

  std::span<char> Text(int i) {
    ControlBlock& c = net_.c;
    if (i == 0) return c.network_name.c;
    if (i == 1) return c.version_name.c;
    return c.ref_name.c;
  }

  int32_t& Count(int i) { return planned_.*kCounts[i - kTextFields].value; }

  void DrawCount(int i) {
    char text[kCountWidth];
    FormatInt(text, kCountWidth, Count(i));
    const Place& p = places_[i - kTextFields];
    s_.WriteAt(p.row, p.col, std::string_view(text, kCountWidth));
  }

  void Draw() {
    s_.ClearWindow(1);
    s_.WriteAt(0, kTitleCol, "VSTUP ZAKLADNICH UDAJU SITE.");
    s_.WriteAt(kNetworkRow, 0, "JMENO SITE   :");
    s_.WriteAt(kVersionRow, 0, "JMENO VERSE  :");
    s_.WriteAt(kReferenceRow, 0, "VZTAZNY UZEL : ");
    for (int i = 0; i < kTextFields; ++i) {
      std::span<char> t = Text(i);
      s_.WriteAt(kNetworkRow + i, kNameCol, std::string_view(t.data(), t.size()));
    }
    s_.WriteAt(kCountRow, 0, kCountLabels);
    for (int i = 0; i < kCountFields; ++i) {
      if (kCounts[i].label != nullptr)
        s_.WriteAt(places_[i].row, places_[i].label_col, kCounts[i].label);
      DrawCount(kTextFields + i);
    }
  }

  int EditField(int i) {
    ui::FieldSettings& f = s_.field();
    if (i < kTextFields) {
      f.field_row = static_cast<int16_t>(kNetworkRow + i);
      f.field_col = kNameCol;
      return ui::TextField(s_, kNameCol, Text(i));
    }
    const PlannedCountField& planned = kCounts[i - kTextFields];
    const Place& p = places_[i - kTextFields];
    f.field_row = static_cast<int16_t>(p.row);
    f.field_col = static_cast<int16_t>(p.col);
    f.field_width = kCountWidth;
    f.field_decimals = 0;
    f.confirm_out_of_range = false;
    return ui::IntegerField(s_, planned.label_width, Count(i), planned.lower, planned.upper);
  }

  // Walks the fields from `field` until the form is left (next field from
  // the last one, or Esc anywhere).
  void WalkFields(int field) {
    for (;;) {
      switch (EditField(field)) {
        case ui::kExitPrevRow:
        case ui::kExitPrevField: field = (field + kHeaderFields - 1) % kHeaderFields; break;
        case ui::kExitNextRow: field = (field + 1) % kHeaderFields; break;
        case ui::kExitNextField:
          if (field == kHeaderFields - 1) return;
          ++field;
          break;
        case ui::kExitFinish: return;
        default: break;  // stays on the field
      }
    }
  }

  // A planned number left outside its limits (the nodes start at 0 and are
  // not checked until edited).
  int FirstOutOfRange() {
    for (int i = 0; i < kCountFields; ++i) {
      const int32_t v = planned_.*kCounts[i].value;
      if (v < kCounts[i].lower || v > kCounts[i].upper) return kTextFields + i;
    }
    return -1;
  }

  void RefuseOutOfRange(int i) {
    const PlannedCountField& planned = kCounts[i - kTextFields];
    FormattedLines l = Format("('hodnota mimo meze <',I6,';',I6,'>;zadejte novou hodnotu')",
                              {planned.lower, planned.upper});
    char pause[1] = {' '};
    s_.MessageLine(l.line(0), 0, pause);
  }

  Network& net_;
  ui::Screen& s_;
  PlannedCounts& planned_;
  Place places_[kCountFields];
};

// ---- element loops ------------------------------------------------------------

struct KindLoop {
  ElementKind kind;
  int32_t ControlBlock::*count;
  int32_t PlannedCounts::*planned;
  const char* progress_word;
  const char* parameter_word;
  const char* exists_question;
  EntryForm EntryForms::*form;
};

constexpr KindLoop kLoops[] = {
    {ElementKind::Node, &ControlBlock::NUZ, &PlannedCounts::nodes, "UZLU.", "UZLU",
     "uzel jiz existuje. Oprav/Novy", &EntryForms::node},
    {ElementKind::Line, &ControlBlock::NVED, &PlannedCounts::lines, "VEDENI.", "VEDENI",
     "vedeni jiz existuje. Oprav/Nove", &EntryForms::line},
    {ElementKind::Trafo2, &ControlBlock::NT2, &PlannedCounts::trafo2, "TRAF.", "TRAF",
     "trafo jiz existuje. Oprav/Nove", &EntryForms::trafo2},
    {ElementKind::Trafo3, &ControlBlock::NT3, &PlannedCounts::trafo3, "3-VIN.TRAF.",
     "3-VIN.TRAFA", "3-vin.trafo jiz existuje. Opravuj/Novy", &EntryForms::trafo3},
};

constexpr int kProgressRow = 0, kParameterRow = 1, kNameRow = 2;

// A name the data file could not give back as typed: a comma ends a name
// field and "!" starts a comment; a branch end written with a leading "-"
// is read as an open end.
const char* NameRefusal(ElementKind kind, const Name9& name) {
  for (char ch : name.view())
    if (ch == ',' || ch == '!') return "JMENO NESMI OBSAHOVAT CARKU NEBO VYKRICNIK";
  if (kind == ElementKind::Node && name.c[0] == '-') return "JMENO UZLU NESMI ZACINAT ZNAKEM -";
  return nullptr;
}

// Table slots released when the element just created is entered again in
// its place: the records only it used, when they are the last ones.
template <typename T>
void DropIfLast(int32_t& count, int index, T& slot) {
  if (index > 0 && index == count) {
    slot = T{};
    --count;
  }
}

bool NodeUses(const Network& net, int upto, int32_t Node::*field, int value) {
  for (int i = 1; i <= upto; ++i)
    if (net.node(i).*field == value) return true;
  return false;
}

void DropLastNode(Network& net) {
  ControlBlock& c = net.c;
  const int k = c.NUZ;
  const Node n = net.node(k);
  if (n.supply > 0) DropIfLast(c.NAP, n.supply, net.supply(n.supply));
  if (n.delivery > 0) DropIfLast(c.n_delivery, n.delivery, net.delivery(n.delivery));
  if (n.short_imp > 0) DropIfLast(c.n_short_imp, n.short_imp, net.short_imp(n.short_imp));
  if (n.level > 0 && !NodeUses(net, k - 1, &Node::level, n.level))
    DropIfLast(c.n_levels, n.level, net.level(n.level));
  if (n.load_char > 0 && !NodeUses(net, k - 1, &Node::load_char, n.load_char))
    DropIfLast(c.n_load_chars, n.load_char, net.load_char(n.load_char));
  if (n.short_rating > 0 && !NodeUses(net, k - 1, &Node::short_rating, n.short_rating))
    DropIfLast(c.n_short_rating, n.short_rating, net.short_rating(n.short_rating));
  net.node(k) = Node{};
  --c.NUZ;
  c.NNODES = c.NUZ;
}

template <typename Element, typename Own>
void DropLastBranch(int32_t& count, int32_t& own_count, Element& e, Own& own) {
  if (e.type < 0) DropIfLast(own_count, -e.type, own);
  e = Element{};
  --count;
}

// Forgets the element created last of the kind.
void DropLast(Network& net, ElementKind kind) {
  ControlBlock& c = net.c;
  switch (kind) {
    case ElementKind::Node: DropLastNode(net); break;
    case ElementKind::Line: {
      Line& l = net.line(c.NVED);
      LineOwn scratch;
      DropLastBranch(c.NVED, c.n_line_own, l, l.type < 0 ? net.line_own_rec(-l.type) : scratch);
      break;
    }
    case ElementKind::Trafo2: {
      Trafo2& t = net.trafo2(c.NT2);
      Trafo2Own scratch;
      DropLastBranch(c.NT2, c.n_trafo2_own, t, t.type < 0 ? net.trafo2_own_rec(-t.type) : scratch);
      break;
    }
    case ElementKind::Trafo3: {
      Trafo3& t = net.trafo3(c.NT3);
      Trafo3Own scratch;
      DropLastBranch(c.NT3, c.n_trafo3_own, t, t.type < 0 ? net.trafo3_own_rec(-t.type) : scratch);
      break;
    }
  }
}

class ElementLoops {
 public:
  ElementLoops(Network& net, ui::Screen& screen, const PlannedCounts& planned,
               const EntryForms& forms)
      : net_(net), s_(screen), planned_(planned), forms_(forms) {}

  EntryEnd Run() {
    for (const KindLoop& k : kLoops)
      if (!RunKind(k)) return EntryEnd::kStopped;
    return EntryEnd::kComplete;
  }

 private:
  enum class Next { kGoOn, kRepeat, kStop };

  // False when the user stopped the whole entry.
  bool RunKind(const KindLoop& k) {
    ControlBlock& c = net_.c;
    c.*k.count = 0;
    name_.clear();
    last_.clear();
    const int planned = planned_.*k.planned;
    if (planned <= 0) return true;
    const EntryForm& form = forms_.*k.form;
    if (!form) {
      s_.MessageBox(std::string(" FUNKCE ZADAVANI ") + k.parameter_word + " ZATIM NENI K DISPOZICI ");
      return true;
    }
    while (c.*k.count < planned) {
      const bool named = AskName(k, planned);
      bool created = false;
      if (named) {
        c.warning_mark = 'N';
        const int before = c.*k.count;
        form(net_, s_, name_);
        created = c.*k.count > before;
        last_ = name_;
      }
      const char answer = s_.ChoicePrompt("zadavat Dalsi/Opakovat/Skoncit", "DOS");
      if (answer == 'S') return false;
      // Only an element this pass created is taken back: an existing one
      // that was edited stays where it is.
      if (answer == 'O' && created && c.warning_mark == 'N') DropLast(net_, k.kind);
    }
    return true;
  }

  void ShowProgress(const KindLoop& k, int planned) {
    ControlBlock& c = net_.c;
    char counts[48];
    std::snprintf(counts, sizeof counts, "  CELKEM:%4d  ZADANO:%4d  POSLEDNI: ", planned,
                  static_cast<int>(c.*k.count));
    s_.ClearWindow(1);
    s_.WriteAt(kProgressRow, 0,
               std::string("* ZADAVANI ") + k.progress_word + counts + std::string(last_.view()));
    s_.WriteAt(kParameterRow, 0, std::string("* VSTUP PARAMETRU ") + k.parameter_word + " :");
  }

  // The name of the next element into name_; false when the user left the
  // name field with Esc.
  bool AskName(const KindLoop& k, int planned) {
    ControlBlock& c = net_.c;
    name_.clear();
    bool refused = false;  // a refusal stands on the message line
    for (;;) {
      ShowProgress(k, planned);
      s_.WriteAt(kNameRow, 0, name_.view());
      ui::FieldSettings& f = s_.field();
      f.field_row = kNameRow;
      f.field_col = 0;
      const int code = ui::TextField(s_, 0, name_.c);
      if (code == ui::kExitFinish) return false;
      if (code == ui::kExitF4 && !f.changed) {
        if (!PickExisting(k)) continue;
      } else if (code != ui::kExitNextField) {
        continue;  // keeps what was typed
      }
      if (name_.blank()) {
        s_.MessageBox(" NELZE ZADAT PRAZDNE JMENO ");
        refused = true;
        continue;
      }
      if (const char* why = NameRefusal(k.kind, name_)) {
        s_.MessageBox(std::string(" ") + why + " ");
        refused = true;
        continue;
      }
      if (c.*k.count > 0 && FindName(net_, k.kind, name_.view()) > 0 &&
          s_.ChoicePrompt(k.exists_question, "NO") == 'N') {
        name_.clear();
        continue;
      }
      if (refused) s_.ClearMessageLine();  // answered: the element's form starts clear
      return true;
    }
  }

  // F4 on the untouched name field: the list of the elements of the kind
  // entered so far; the one taken goes on as a typed name. False when
  // nothing was taken (no elements yet, or the list left without a choice).
  bool PickExisting(const KindLoop& k) {
    ControlBlock& c = net_.c;
    if (c.*k.count <= 0) return false;
    Name9 chosen;
    int16_t index = 0;
    bool in_service = false;
    ui::SelectElement(s_, net_, SelectKind(k.kind), Name9{}, true, chosen, index, in_service);
    if (chosen.blank()) return false;
    name_ = chosen;
    return true;
  }

  static char SelectKind(ElementKind kind) {
    switch (kind) {
      case ElementKind::Node: return 'U';
      case ElementKind::Line: return 'V';
      case ElementKind::Trafo2: return 'T';
      case ElementKind::Trafo3: return '3';
    }
    return 'U';
  }

  Network& net_;
  ui::Screen& s_;
  const PlannedCounts& planned_;
  const EntryForms& forms_;
  Name9 name_;  // of the element the form works on
  Name9 last_;
};

// The count record of the file written tells the areas its nodes use, so
// that reading it back finds the counts it gives.
void AreasFromNodes(Network& net) {
  int highest = 0;
  for (int i = 1; i <= net.c.NUZ; ++i) highest = std::max<int>(highest, net.node(i).area);
  net.c.NOBL = static_cast<int32_t>(std::min(highest, kMaxAreaNumber));
}

}  // namespace

void HeaderForm(Network& net, ui::Screen& screen, PlannedCounts& planned) {
  HeaderFormRun(net, screen, planned).Run();
}

EntryEnd EnterElements(Network& net, ui::Screen& screen, const PlannedCounts& planned,
                       const EntryForms& forms) {
  return ElementLoops(net, screen, planned, forms).Run();
}

bool WriteEnteredNetwork(Network& net, ui::Screen& screen) {
  ControlBlock& c = net.c;
  c.output_file = c.base_file;
  for (;;) {
    std::string path, error;
    if (!AskOutputFile(net, screen, path)) return false;
    if (WriteDataFile(net, path, &error)) return true;
    // Nothing of the old file is lost; another name can be tried.
    screen.MessageBox(" " + error.substr(0, 76) + " ");
  }
}

// The name a new network is offered: its file's name without directory and
// extension (NOVA for /data/NOVA.DAT).
std::string NetworkNameOfFile(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

void EnterBaseData(Network& net, ui::Screen& screen, PlannedCounts& planned,
                   const EntryForms& forms, const EntryWriter& write) {
  // The reference node of a network read before means nothing here.
  net.c.ref_name.clear();
  net.c.network_name.set(NetworkNameOfFile(net.c.base_file.trimmed()));
  HeaderForm(net, screen, planned);
  const EntryEnd end = EnterElements(net, screen, planned, forms);
  AreasFromNodes(net);
  screen.ClearWindow(1);
  // A network left part-way is written only when the user asks for it.
  const bool wanted =
      end == EntryEnd::kComplete || screen.ChoicePrompt(kWritePartialQuestion, "NA") == 'A';
  if (write && wanted) write(net, screen);
  screen.ClearWindow(1);
}

EntryForms CorrectionEntryForms() {
  EntryForms f;
  f.node = [](Network& net, ui::Screen& s, const Name9& name) {
    ChangeNode(s, net, name, EditMode::kEntry);
  };
  f.line = [](Network& net, ui::Screen& s, const Name9& name) {
    ChangeLine(s, net, name, EditMode::kEntry);
  };
  f.trafo2 = [](Network& net, ui::Screen& s, const Name9& name) {
    ChangeTrafo2(s, net, name, EditMode::kEntry);
  };
  f.trafo3 = [](Network& net, ui::Screen& s, const Name9& name) {
    ChangeTrafo3(s, net, name, EditMode::kEntry);
  };
  return f;
}

NewNetworkEntry NewNetworkEntryOn(ui::Screen& screen) {
  return [&screen](Network& net, PlannedCounts& planned) {
    EnterBaseData(net, screen, planned, CorrectionEntryForms());
  };
}

}  // namespace sitcalc::edit
