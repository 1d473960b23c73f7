// The phases of the work cycle as the program has them: the real ones where
// they exist, stand-ins that say so for the others.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "calc/app/phases.h"
#include "calc/app/session.h"
#include "calc/config.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/variant_file.h"
#include "report/results.h"
#include "report/selection_form.h"
#include "ui/dir_listing.h"
#include "ui/file_dialog.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A 60-column name field on the message line; false on Esc.
bool AskName(ui::Screen& s, std::string_view prompt, std::string& name) {
  char field[60];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
  ui::EditResult r = s.MessageLine(prompt, 0, field);
  if (term::Is(r.key, ui::keys::kEsc)) return false;
  name = std::string(FixedText<60>(std::string_view(field, sizeof field)).trimmed());
  return !name.empty();
}

// "DV": base data and type table chosen in the file dialogue. A type table
// name that does not exist (the start-up "VNTYPY.TAB" in a directory without
// one) is replaced by the installed table first, so that the program ends
// only when no type table can be found at all.
decltype(Phases::select_data_files) ChooseDataFiles() {
  auto choice = std::make_shared<ui::FileChoice>();
  ui::InitDataDirectory(*choice);
  return [choice](Session& s, std::string& base, std::string& types) {
    if (!Exists(types)) {
      std::vector<std::string> searched;
      std::string installed = FindDataFile("VNTYPY.TAB", searched);
      if (!installed.empty() && installed.size() <= ui::kPathWidth) types = installed;
    }
    switch (ui::SelectDataFiles(s.screen(), *choice, base, types)) {
      case ui::SelectEnd::kChosen: return true;
      case ui::SelectEnd::kCancelled: return false;
      case ui::SelectEnd::kNoTypeTable: s.stop(ui::kNoTypeTableStatus, ui::kNoTypeTableMessage);
    }
    return false;
  };
}

// A new output file for "DB" and "DF": asked again after "N".
bool AskOutputFile(Session& s, std::string& path) {
  ui::Screen& scr = s.screen();
  for (;;) {
    if (!AskName(scr, "VYSTUPNI SOUBOR ", path)) return false;
    if (!Exists(path)) return true;
    if (scr.ChoicePrompt("soubor existuje, premazat Ne/Ano", "NA") == 'A') return true;
  }
}

}  // namespace

Phases DefaultPhases() {
  Phases p;
  p.select_data_files = ChooseDataFiles();
  p.read_base_data = [](Session& s) {
    BaseDataSources src;
    src.base_path = std::string(s.net().c.base_file.trimmed());
    src.type_path = std::string(s.net().c.type_file.trimmed());
    ReadBaseData(s.net(), src);
  };
  AddComputationPhases(p);
  p.parameters_dialog = [](Session& s) { s.NotAvailable("PARAMETRY VYPOCTU (FORMULAR)"); };
  p.print_parameters = [](Session& s) { PrintParameters(s.net(), s.channel().page_control()); };
  p.corrections = [](Session& s) { s.NotAvailable("OPRAVY DAT"); };
  p.save_variant = [](Session& s) {
    std::string path;
    if (!AskOutputFile(s, path)) return;
    std::string error;
    if (SaveVariantFile(s.net(), path, &error) != VariantStatus::kOk) s.screen().MessageBox(" " + error + " ");
  };
  p.write_data_file = [](Session& s) {
    std::string path;
    if (!AskOutputFile(s, path)) return;
    std::string error;
    if (!WriteDataFile(s.net(), path, &error)) s.screen().MessageBox(" " + error + " ");
  };
  auto results = std::make_shared<ResultsWork>();
  p.results_report = [results](Session& s, char selector) {
    ResultsReport(s.net(), selector, s.target(), *results);
  };
  p.preselection = [](Session& s) { PreselectionForm(s.screen(), s.net(), s.channel()); };
  p.input_printout = [](Session& s) { s.NotAvailable("TISK VSTUPNICH DAT"); };
  p.type_table_printout = [](Session& s) { s.NotAvailable("TISK TYPOVE TABULKY"); };
  return p;
}

}  // namespace sitcalc
