#include "ui/file_dialog.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/fixed_text.h"
#include "ui/dir_listing.h"
#include "ui/list_browser.h"

namespace sitcalc::ui {

namespace {

constexpr int kDirCol = 11;
constexpr int kMaskCol = 23;
constexpr int kTitleRow = 6;
constexpr int kListRow = 7;
constexpr int kMinCell = 12;
constexpr int kMaxCell = 38;
// Room left on the message line for a directory and mask inside a question.
constexpr std::size_t kQuestionRoom = 30;
// Room for them in a note without a question.
constexpr std::size_t kNoteRoom = 60;

// A blank-padded edit buffer for a field of width characters.
std::vector<char> Buffer(std::string_view text, std::size_t width) {
  std::vector<char> b(width, ' ');
  std::copy_n(text.begin(), std::min(width, text.size()), b.begin());
  return b;
}

std::string Text(const std::vector<char>& b) {
  return std::string(WithoutTrailingBlanks(std::string_view(b.data(), b.size())));
}

// The tail of a long text, so that a question keeps its answer letters on
// the message line.
std::string Shortened(const std::string& s, std::size_t room) {
  if (s.size() <= room) return s;
  return "..." + s.substr(s.size() - (room - 3));
}

void WriteField(Screen& s, int row, int col, std::string_view text, std::size_t width) {
  s.set_attr(s.MessageAttr(0));
  const std::vector<char> b = Buffer(text, width);
  s.WriteAt(row, col, std::string_view(b.data(), b.size()));
}

void ClearFrom(Screen& s, int row) {
  const ScreenState& st = s.state();
  s.ClearRegion(0, row, 0, st.text_rows - 1, st.right_col);
}

const char* ListFailure(ListStatus status) {
  switch (status) {
    case ListStatus::kMissing: return "adresar neexistuje";
    case ListStatus::kNotDirectory: return "neni adresar";
    case ListStatus::kNoAccess: return "adresar nelze cist";
    case ListStatus::kLoop: return "smycka symbolickych odkazu";
    default: return "adresar nelze precist";
  }
}

// The refusal shown for a path that names something unusable; nullptr when
// the path may be used.
const char* Refusal(FileStatus status) {
  switch (status) {
    case FileStatus::kNotRegular: return "NENI OBYCEJNY SOUBOR: ";
    case FileStatus::kLoop: return "SMYCKA SYMBOLICKYCH ODKAZU: ";
    case FileStatus::kNoAccess: return "SOUBOR NELZE CIST: ";
    default: return nullptr;
  }
}

// Says on the message line that no file of the folder matches the mask
// (its subdirectories are listed all the same).
void ShowNoMatch(Screen& s, const std::string& directory, const std::string& mask) {
  s.ClearMessageLine();
  s.set_attr(s.MessageAttr(0));
  s.WriteAt(s.state().message_row, 0, "prazdny vyber <" + Shortened(directory + mask, kNoteRoom) + ">");
}

// The cell width for a listing: the longest name, within limits.
int CellWidth(const std::vector<std::string>& shown) {
  std::size_t w = kMinCell;
  for (const auto& n : shown) w = std::max(w, n.size());
  return static_cast<int>(std::min<std::size_t>(w, kMaxCell));
}

// Steps of one pass of the dialogue.
enum class Pass { kAgain, kDone, kGaveUp, kCancelled };

class Dialog {
 public:
  Dialog(Screen& s, int row, std::string& directory, std::string& mask)
      : s_(s), row_(row), directory_(directory), mask_(mask), remembered_(directory) {}

  // One pass from the frame to a chosen path (in chosen_).
  Pass Run();
  const std::string& chosen() const { return chosen_; }

 private:
  bool EditDirectory();  // false: Esc
  bool EditMask();       // false: Esc
  Pass PickFromListing();

  Screen& s_;
  int row_;
  std::string& directory_;
  std::string& mask_;
  const std::string remembered_;
  std::string chosen_;
};

// The fields propose what they hold; as every proposed field, they are
// typed over as a whole by a first printable key and kept by an editing key.
constexpr EditStyle kProposal{.type_over = true};

bool Dialog::EditDirectory() {
  std::vector<char> b = Buffer(directory_, kPathWidth);
  const EditResult r = s_.Edit(row_, kDirCol, b, kProposal);
  if (r.key == keys::kEsc) return false;
  const std::string typed = Text(b);
  directory_ = typed.empty() ? remembered_ : WithSlash(typed);
  WriteField(s_, row_, kDirCol, directory_, kPathWidth);
  return true;
}

bool Dialog::EditMask() {
  s_.SetScheme(0);
  s_.WriteAt(row_ + 1, 0, "MASKA/JMENO SOUBORU :");
  for (;;) {
    std::vector<char> b = Buffer(mask_, kMaskWidth);
    const EditResult r = s_.Edit(row_ + 1, kMaskCol, b, kProposal);
    if (r.key == keys::kEsc) return false;
    mask_ = Text(b);
    if (!mask_.empty()) return true;
    mask_ = "*.*";
  }
}

Pass Dialog::PickFromListing() {
  for (;;) {
    std::string name;
    const int r = ChooseFromDirectory(s_, directory_, mask_, name);
    if (r == kDirChosen) {
      chosen_ = directory_ + name;
      return Pass::kDone;
    }
    if (r == kDirEntered) {
      const std::string next = EnterDirectory(directory_, name);
      if (next.size() > kPathWidth) {
        s_.MessageBox("CESTA K ADRESARI JE DELSI NEZ 60 ZNAKU");
        continue;
      }
      directory_ = next;
      WriteField(s_, row_, kDirCol, directory_, kPathWidth);
      continue;
    }
    // Esc in the list leaves the dialogue, as Esc in its fields does.
    if (r == kDirNone) return Pass::kCancelled;
    // The question is about the folder just named: the listing of the one
    // before must not stand under it.
    ClearFrom(s_, kTitleRow);
    std::string q = r == kDirEmpty ? std::string("prazdny vyber <") : name + " <";
    q += Shortened(r == kDirEmpty ? directory_ + mask_ : directory_, kQuestionRoom);
    q += ">. opakovat zadani Ano/Ne";
    return s_.ChoicePrompt(q, "AN") == 'A' ? Pass::kAgain : Pass::kGaveUp;
  }
}

Pass Dialog::Run() {
  ClearFrom(s_, row_);
  s_.SetScheme(0);
  s_.WriteAt(row_, 0, "ADRESAR :");
  s_.WriteAt(row_ + 1, 0, "MASKA/JMENO SOUBORU :");
  WriteField(s_, row_ + 1, kMaskCol, mask_, kMaskWidth);
  if (!EditDirectory()) return Pass::kCancelled;
  if (!EditMask()) return Pass::kCancelled;
  if (!HasWildcards(mask_)) {
    chosen_ = directory_ + ResolveName(directory_, mask_);
    return Pass::kDone;
  }
  return PickFromListing();
}

}  // namespace

void InitDataDirectory(FileChoice& choice) { choice.data_directory = CurrentDirectory(kPathWidth); }

int ChooseFromDirectory(Screen& s, const std::string& directory, const std::string& mask,
                        std::string& name) {
  name.clear();
  const DirListing l = ListDirectory(directory, mask, true);
  if (l.status != ListStatus::kOk) {
    name = ListFailure(l.status);
    return kDirUnreadable;
  }
  // ".." and the subdirectories are listed whether or not a file matches,
  // so that the user can always move on from here.
  if (l.entries.empty()) return kDirEmpty;
  if (l.truncated()) s.MessageBox("PREKROCEN ROZSAH ADRESARE");

  std::vector<std::string> shown;
  std::string start;
  for (const auto& e : l.entries) {
    shown.push_back(DisplayName(e.directory ? e.name + "/" : e.name, kMaxCell));
    if (!e.directory && start.empty()) start = shown.back();
  }
  const ScreenState& st = s.state();
  const char* title = "VOLBA SOUBORU VSTUPNICH DAT. ZVOLTE POZADOVANY SOUBOR";
  s.ClearRegion(0, kTitleRow, 0, kTitleRow, st.right_col);
  s.SetScheme(3);
  s.WriteAt(kTitleRow, std::max(0, (st.screen_width - static_cast<int>(std::string_view(title).size())) / 2),
            title);
  if (l.files_found == 0) ShowNoMatch(s, directory, mask);
  std::vector<uint8_t> state(shown.size(), 1), marks(shown.size(), 0);
  const int r = ListBrowser(s, kListRow, shown, CellWidth(shown), start, state, marks, ' ');
  if (l.files_found == 0) s.ClearMessageLine();
  if (r != kListTaken) return kDirNone;
  const std::size_t i = static_cast<std::size_t>(std::find(marks.begin(), marks.end(), 1) - marks.begin());
  if (i >= l.entries.size()) return kDirNone;
  name = l.entries[i].name;
  return l.entries[i].directory ? kDirEntered : kDirChosen;
}

DialogEnd FileDialog(Screen& screen, int row, std::string& directory, std::string& mask,
                     std::string& path, bool& exists, bool& not_variant) {
  for (;;) {
    Dialog d(screen, row, directory, mask);
    const Pass p = d.Run();
    if (p == Pass::kCancelled) return DialogEnd::kCancelled;
    if (p == Pass::kGaveUp) return DialogEnd::kGaveUp;
    if (p == Pass::kAgain) continue;
    const std::string fitted = FitPath(d.chosen());
    if (fitted.empty()) {
      screen.MessageBox(d.chosen().size() > kPathWidth ? "CESTA K SOUBORU JE DELSI NEZ 60 ZNAKU"
                                                       : "JMENO SOUBORU KONCI MEZEROU");
      continue;
    }
    int first = -1;
    const FileStatus status = CheckFile(d.chosen(), &first);
    if (const char* refusal = Refusal(status)) {
      screen.MessageBox(refusal + DisplayName(fitted, 40));
      continue;
    }
    path = fitted;
    exists = status == FileStatus::kRegular;
    not_variant = !exists || first != 'K';
    return DialogEnd::kChosen;
  }
}

namespace {

void Frame(Screen& s, const char* title) {
  ClearFrom(s, 3);
  s.SetScheme(0);
  s.WriteAt(3, 0, title);
  s.WriteAt(3, 62, "ESC=zpet do menu");
}

// The next choice starts in the folder of the base-data file chosen.
void StartNextIn(FileChoice& choice, const std::string& base) {
  const std::size_t slash = base.rfind('/');
  if (slash != std::string::npos) choice.data_directory = base.substr(0, slash + 1);
}

bool OffersMask(const std::string& mask) { return mask.size() <= 5 && mask.rfind("*.", 0) == 0; }

// The state a file name stands in before a dialogue changes it.
void Current(const std::string& path, bool& exists, bool& not_variant) {
  int first = -1;
  exists = !path.empty() && CheckFile(path, &first) == FileStatus::kRegular;
  not_variant = !exists || first != 'K';
}

}  // namespace

SelectEnd SelectDataFiles(Screen& s, FileChoice& choice, std::string& base_file,
                          std::string& type_file) {
  std::string work, base;
  bool exists = false, not_variant = true;
  for (;;) {
    Frame(s, "---VYBER JMENA SOUBORU ZAKLADNICH VSTUPNICH DAT");
    work = choice.data_directory;
    std::string mask = choice.data_mask;
    base = base_file;
    Current(base, exists, not_variant);
    const DialogEnd e = FileDialog(s, 4, work, mask, base, exists, not_variant);
    if (e == DialogEnd::kCancelled) return SelectEnd::kCancelled;
    if (OffersMask(mask)) choice.data_mask = mask;
    // Giving up before any file was ever chosen leaves nothing to read.
    if (e == DialogEnd::kGaveUp && !exists) return SelectEnd::kCancelled;
    if (exists) break;
    if (s.ChoicePrompt("soubor neexistuje, vytvorit novy Ne/Ano", "NA") == 'A') break;
  }
  if (exists && !not_variant) {
    base_file = base;
    StartNextIn(choice, base);
    ClearFrom(s, 3);
    return SelectEnd::kChosen;
  }
  std::string table;
  for (;;) {
    Frame(s, "---VYBER JMENA SOUBORU TYPOVE TABULKY");
    std::string mask = choice.table_mask;
    table = type_file;
    bool table_exists = false, table_not_variant = true;
    Current(table, table_exists, table_not_variant);
    const DialogEnd e = FileDialog(s, 4, work, mask, table, table_exists, table_not_variant);
    if (e == DialogEnd::kCancelled) return SelectEnd::kCancelled;
    if (OffersMask(mask)) choice.table_mask = mask;
    if (e == DialogEnd::kGaveUp || table_exists) break;
    s.MessageBox("TABULKA NEEXISTUJE, OPAKUJTE ZADANI JMENA");
  }
  ClearFrom(s, 3);
  if (CheckFile(table) != FileStatus::kRegular) return SelectEnd::kNoTypeTable;
  base_file = base;
  type_file = table;
  StartNextIn(choice, base);
  return SelectEnd::kChosen;
}

SelectEnd SelectDataFiles(Screen& s, Network& net, FileChoice& choice) {
  std::string base(net.c.base_file.trimmed()), types(net.c.type_file.trimmed());
  const SelectEnd e = SelectDataFiles(s, choice, base, types);
  if (e == SelectEnd::kChosen) {
    net.c.base_file.set(base);
    net.c.type_file.set(types);
  }
  return e;
}

}  // namespace sitcalc::ui
