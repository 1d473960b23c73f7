#pragma once
// One run of the interactive program: the network, the report channel, the
// change log and the state of the work cycle, driven by the main menu.
//
// Every phase is reached through one member of Phases, so that a phase built
// later replaces its stand-in at one place. A stand-in that cannot do its
// work says so in a message box naming the function; it never pretends to
// have succeeded.

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "app/change_log.h"
#include "calc/compute.h"
#include "edit/report_output.h"
#include "ui/menu.h"
#include "ui/menu_file.h"
#include "model/message.h"
#include "model/network.h"
#include "report/channel.h"
#include "report/end_blocks.h"
#include "report/channel_target.h"

namespace sitcalc {
namespace ui {
class Screen;
}

class Session;

// The phases of the work cycle.
struct Phases {
  // Chooses the base-data and type table files; false when the user gave up.
  std::function<bool(Session&, std::string& base, std::string& types)> select_data_files;
  std::function<void(Session&)> read_base_data;        // after the files are set
  // The stages of the computation asked for (calc/compute.h) on the screen.
  std::function<ComputeResult(Session&, unsigned stages)> compute;
  // After a failed load flow: true when a diagnosis of it is there to be
  // shown; show_diagnosis shows it in the pager.
  std::function<bool(Session&)> has_diagnosis;
  std::function<void(Session&)> show_diagnosis;
  std::function<void(Session&)> parameters_dialog;
  std::function<void(Session&)> print_parameters;
  // The corrections dialogue; true when it changed the network.
  std::function<bool(Session&)> corrections;
  // "DB" and "DF"; true when the file was written.
  std::function<bool(Session&)> save_variant;
  std::function<bool(Session&)> write_data_file;
  std::function<void(Session&, char selector)> results_report;
  std::function<void(Session&)> preselection;
  std::function<void(Session&)> input_printout;
  std::function<void(Session&)> type_table_printout;
  std::function<void(Session&)> outage_screening;  // "KONTROLA N-1"
};

// The phases as far as they exist, stand-ins for the others.
Phases DefaultPhases();

// The version of the headings (the program tag is in report/end_blocks.h).
inline constexpr std::string_view kVersion = "V2.40";
// The entries that cannot be chosen before a network has been read.
inline constexpr std::string_view kStartDisabled =
    "2,2, 2,3, 2,4, 2,5, 2,6, 2,7, 2,8, 3,2, 4,1, 4,3, 4,4, 4,5, 4,6, 4,7,";
// The outage screening ("V1", entry 3 of menu 3) until a computation of the
// current network has succeeded.
inline constexpr std::string_view kScreeningDisabled = " 3,3,";

class Session {
 public:
  Session(ui::Screen& screen, const ui::MenuFile& menus, Phases phases = DefaultPhases());
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Start-up after the screen is set up: report settings, computation
  // defaults, current code "DV" and the start-up disabled list.
  void StartUp();
  // Main loop until "VK".
  void Run();
  // One pass: banner, menu, action. false once the program has ended.
  bool Pass();
  // One pass whose action is code, as if the menu had returned it (a
  // network named on the command line is read by a first pass of "DV").
  bool Pass(std::string_view code);
  // The action of one menu code (first two letters); unknown codes do nothing.
  void Dispatch(std::string_view code);
  bool ended() const { return ended_; }

  // End of a variant ('V') or of the program ('K').
  void EndVariant(char letter);

  // ---- state ------------------------------------------------------------------
  Network& net() { return *net_; }
  ui::Screen& screen() { return screen_; }
  ReportChannel& channel() { return channel_; }
  ChannelTarget& target() { return target_; }
  ChangeLog& change_log() { return log_; }
  const ui::MenuFile& menus() const { return menus_; }
  ui::MenuCode& current_code() { return current_; }
  std::string& disabled() { return disabled_; }
  bool header_printed = false;

  // The network in memory as the saves know it: the names it was last saved
  // under in this run ("DB", "DF"), and whether corrections have changed it
  // since it was read or last saved.
  struct Saves {
    std::string variant_name;
    std::string data_name;
    bool unsaved = false;
  };
  Saves& saves() { return saves_; }

  // Restarts the working window at row (messages continue there; after a
  // full window they continue at restart).
  void RestartWindow(int row, int restart);
  // The screen side of ShowMessage.
  void ScreenMessage(std::string_view line);
  // Empties the change log beside the base-data file.
  void ResetChangeLog();
  // Shows "FUNKCE name ZATIM NENI K DISPOZICI".
  void NotAvailable(std::string_view name);
  // Closes the log and ends the report device (end, Ctrl+C).
  void CloseFiles();

  // Local time for the end-of-variant blocks (tests fix it).
  std::function<std::tm()> clock;
  // Ends the program with an exit status and a message for the normal
  // terminal (no type table, ...). The default closes the files, gives the
  // terminal back, prints the message and exits; tests throw instead.
  std::function<void(int status, std::string_view message)> stop;

 private:
  void Banner();
  void SetNext(std::string_view code);
  void SetNextByError(std::string_view ok, std::string_view error);
  template <typename F>
  void OnScreen(F&& f);
  void ReadData();
  bool ComputeStages(unsigned stages);
  void Corrections();
  void Compute();
  char AskAfterFailure();
  void NewVariant();
  void EndProgram();
  void Save(const std::function<bool(Session&)>& save);
  void OutputDevice();
  void VariantHeader();
  void ParametersAction();
  std::string MenuDisabled() const;

  class Sink;
  ui::Screen& screen_;
  const ui::MenuFile& menus_;
  Phases phases_;
  std::unique_ptr<Network> net_;
  ReportChannel channel_;
  edit::ReportOutputDialog output_dialog_;
  ChannelTarget target_;
  ChangeLog log_;
  std::unique_ptr<Sink> sink_;
  ui::MenuCode current_{"DV"};
  std::string disabled_;
  bool ended_ = false;
  Saves saves_;
};

}  // namespace sitcalc
