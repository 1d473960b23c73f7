// The phases of the work cycle as the program has them: the real ones where
// they exist, stand-ins that say so for the others.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/outage_screening.h"
#include "app/phases.h"
#include "app/session.h"
#include "ui/config.h"
#include "calc/connectivity.h"
#include "edit/check_dialog.h"
#include "calc/params.h"
#include "report/parameter_printout.h"
#include "edit/params_form.h"
#include "edit/corrections.h"
#include "edit/save_dialogs.h"
#include "edit/entry.h"
#include "model/base_data.h"
#include "report/input_printout.h"
#include "report/results.h"
#include "edit/selection_form.h"
#include "ui/dir_listing.h"
#include "ui/file_dialog.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

// "DV": base data and type table chosen in the file dialogue. A type table
// name that does not exist (the start-up "VNTYPY.TAB" in a directory without
// one) is replaced by the installed table first, so that the program ends
// only when no type table can be found at all.
decltype(Phases::select_data_files) ChooseDataFiles() {
  auto choice = std::make_shared<ui::FileChoice>();
  ui::InitDataDirectory(*choice);
  return [choice](Session& s, std::string& base, std::string& types) {
    if (ui::CheckFile(types) != ui::FileStatus::kRegular) {
      const std::string dir = ui::InstalledDataDir();
      std::string installed = dir.empty() ? "" : ui::FindDataFileIn("VNTYPY.TAB", {dir});
      char real[4096];
      if (!installed.empty() && realpath(installed.c_str(), real) != nullptr) installed = real;
      if (installed.size() <= ui::kPathWidth && ui::CheckFile(installed) == ui::FileStatus::kRegular)
        types = installed;
    }
    switch (ui::SelectDataFiles(s.screen(), *choice, base, types)) {
      case ui::SelectEnd::kChosen: return true;
      case ui::SelectEnd::kCancelled: return false;
      case ui::SelectEnd::kNoTypeTable: s.stop(ui::kNoTypeTableStatus, ui::kNoTypeTableMessage);
    }
    return false;
  };
}

}  // namespace

Phases DefaultPhases() {
  Phases p;
  p.select_data_files = ChooseDataFiles();
  p.read_base_data = [](Session& s) {
    BaseDataSources src;
    src.base_path = std::string(s.net().c.base_file.trimmed());
    src.type_path = std::string(s.net().c.type_file.trimmed());
    src.enter_new_network = edit::NewNetworkEntryOn(s.screen());
    src.show_summary = true;
    ReadBaseData(s.net(), src);
    // A parameter record may have changed NRS.
    s.channel().SetPageControl();
  };
  AddComputationPhases(p);
  p.parameters_dialog = [](Session& s) { edit::ParameterForm(s.screen(), s.net(), s.channel()); };
  p.print_parameters = [](Session& s) { PrintParameters(s.net(), s.channel().page_control()); };
  p.corrections = [](Session& s) {
    edit::ScreenCheckDialog check(s.screen());
    return edit::CorrectionsDialogue(s.screen(), s.net(), s.menus(), edit::StandardCorrectionOps(),
                                     &check);
  };
  p.save_variant = [](Session& s) {
    return edit::SaveVariant(s.net(), s.screen(), s.saves().variant_name);
  };
  p.write_data_file = [](Session& s) {
    return edit::WriteFormattedData(s.net(), s.screen(), s.saves().data_name);
  };
  auto results = std::make_shared<ResultsWork>();
  // Without results the message stands in the working window until the
  // user has read it.
  p.results_report = [results](Session& s, char selector) {
    if (!ResultsReport(s.net(), selector, s.target(), *results, kNoResultsText))
      s.screen().MessageBox();
  };
  p.preselection = [](Session& s) { edit::PreselectionForm(s.screen(), s.net(), s.channel()); };
  p.input_printout = [](Session& s) { InputPrintout(s.net(), s.target()); };
  p.type_table_printout = [](Session& s) {
    TypeTablePrintout(s.net(), s.target(), s.screen().state().message_row);
  };
  auto outage_work = std::make_shared<OutageWork>();
  p.outage_screening = [outage_work](Session& s) { OutageScreeningDialogue(s, *outage_work); };
  return p;
}

}  // namespace sitcalc
