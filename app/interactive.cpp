#include "app/interactive.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "app/session.h"
#include "ui/config.h"
#include "ui/dir_listing.h"
#include "ui/menu_file.h"
#include "ui/screen.h"
#include "ui/term/real_terminal.h"

namespace sitcalc {

namespace {

constexpr const char* kMenuFileName = "MENULF.DIR";
constexpr const char* kConfigFileName = "LFJS.CFG";
constexpr const char* kUnusableDisplay = "NEPOUZITELNY GRAFICKY MOD";

std::string Joined(const std::vector<std::string>& dirs) {
  // The separator goes in only once s has text: "a" and "b" give "a, b", no directories give "".
  std::string s;
  for (const std::string& d : dirs) s += (s.empty() ? "" : ", ") + d;
  return s;
}

// The menu file is needed before anything is drawn.
bool LoadMenus(ui::MenuFile& menus) {
  std::vector<std::string> searched;
  std::string path = ui::FindDataFile(kMenuFileName, searched);
  std::string error;
  if (path.empty()) {
    std::fprintf(stderr, "sitcalc: SOUBOR MENU %s NENALEZEN; HLEDANO V: %s\n", kMenuFileName,
                 Joined(searched).c_str());
    return false;
  }
  if (!menus.Load(path, error)) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    return false;
  }
  for (int set : {1, 2})
    if (menus.Find(set, 1) == nullptr) {
      std::fprintf(stderr, "sitcalc: POSKOZENY SOUBOR MENU %s: CHYBI MENU 1 SADY %d\n", path.c_str(), set);
      return false;
    }
  return true;
}

// The reading of LFJS.CFG stopped at a bad line: say so once the screen is up.
void ReportConfigLine(Session& session, const ui::ConfigResult& r, const std::string& path) {
  if (r.bad_line == 0) return;
  ShowMessage(session.net(), 1, kToScreen,
              path + ", RADEK " + std::to_string(r.bad_line) + " NECITELNY, DALSI RADKY NEPLATI");
  session.screen().MessageBox();
}

// The files of a network named on the command line, checked as a batch run
// checks them: exit status kExitComputed with base and types set, or the
// status of what is wrong (said on standard error).
int NamedNetworkFiles(const char* network, std::string& base, std::string& types) {
  BatchOptions opts;
  opts.base = network;
  const std::string found = FindTypeTable(opts);
  if (int rc = CheckInputs(opts, found); rc != kExitComputed) return rc;
  base = ui::FitPath(opts.base);
  if (!found.empty()) types = ui::FitPath(found);
  if (base.empty() || (!found.empty() && types.empty())) {
    std::fprintf(stderr, "sitcalc: %s: the path is longer than the %zu characters of a file name\n",
                 base.empty() ? network : found.c_str(), ui::kPathWidth);
    return kExitUsage;
  }
  return kExitComputed;
}

// The first "DV" takes the named files; later ones ask as usual.
void TakeNamedFilesFirst(Phases& phases, const std::string& base, const std::string& types) {
  auto ask = phases.select_data_files;
  auto taken = std::make_shared<bool>(false);
  phases.select_data_files = [=](Session& s, std::string& b, std::string& t) {
    if (*taken) return ask(s, b, t);
    *taken = true;
    b = base;
    t = types;  // empty: a network that names no type is read without a table
    return true;
  };
}

}  // namespace

int RunInteractive(const char* network) {
  std::string named_base, named_types;
  if (network != nullptr)
    if (int rc = NamedNetworkFiles(network, named_base, named_types); rc != kExitComputed) return rc;
  ui::MenuFile menus;
  if (!LoadMenus(menus)) return kExitMenuFile;

  ui::ScreenConfig cfg;
  std::vector<std::string> searched;
  std::string cfg_path = ui::FindDataFile(kConfigFileName, searched);
  ui::ConfigResult cfg_result = cfg_path.empty() ? ui::ConfigResult{} : LoadConfig(cfg_path, cfg);
  int rows = ui::RowsForMode(cfg.display_mode);
  if (rows == 0) {
    std::printf("%s\n", kUnusableDisplay);
    return kExitDisplay;
  }

  term::RealTerminal terminal;
  term::RealTerminal::Options options;
  options.rows = rows;
  options.monochrome =
      ui::MonochromeMode(cfg.display_mode) || term::RealTerminal::EnvironmentWantsMonochrome();
  term::RealTerminal::StartResult started = terminal.Start(options);
  if (started != term::RealTerminal::StartResult::kOk) {
    std::printf("%s\n", term::RealTerminal::StartMessage(started, options.rows).c_str());
    return kExitDisplay;
  }
  ui::Screen screen(terminal);
  ApplyScreenConfig(screen, cfg, options.monochrome);
  {
    Phases phases = DefaultPhases();
    if (network != nullptr) TakeNamedFilesFirst(phases, named_base, named_types);
    Session session(screen, menus, std::move(phases));
    session.StartUp();
    ReportConfigLine(session, cfg_result, cfg_path);
    if (network != nullptr) session.Pass("DV");
    session.Run();
  }
  terminal.Shutdown();
  std::puts("------ KONEC PROGRAMU -------");
  return kExitEnd;
}

}  // namespace sitcalc
