#include "app/interactive.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/session.h"
#include "ui/config.h"
#include "ui/menu_file.h"
#include "ui/screen.h"
#include "ui/term/real_terminal.h"

namespace sitcalc {

namespace {

constexpr const char* kMenuFileName = "MENULF.DIR";
constexpr const char* kConfigFileName = "LFJS.CFG";
constexpr const char* kUnusableDisplay = "NEPOUZITELNY GRAFICKY MOD";

std::string Joined(const std::vector<std::string>& dirs) {
  std::string s;
  for (const std::string& d : dirs) s += (s.empty() ? "" : ", ") + d;
  return s;
}

// The menu file is needed before anything is drawn.
bool LoadMenus(MenuFile& menus) {
  std::vector<std::string> searched;
  std::string path = FindDataFile(kMenuFileName, searched);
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
void ReportConfigLine(Session& session, const ConfigResult& r, const std::string& path) {
  if (r.bad_line == 0) return;
  ShowMessage(session.net(), 1, kToScreen,
              path + ", RADEK " + std::to_string(r.bad_line) + " NECITELNY, DALSI RADKY NEPLATI");
  session.screen().MessageBox();
}

}  // namespace

int RunInteractive() {
  MenuFile menus;
  if (!LoadMenus(menus)) return kExitMenuFile;

  ScreenConfig cfg;
  std::vector<std::string> searched;
  std::string cfg_path = FindDataFile(kConfigFileName, searched);
  ConfigResult cfg_result = cfg_path.empty() ? ConfigResult{} : LoadConfig(cfg_path, cfg);
  int rows = RowsForMode(cfg.display_mode);
  if (rows == 0) {
    std::printf("%s\n", kUnusableDisplay);
    return kExitDisplay;
  }

  term::RealTerminal terminal;
  term::RealTerminal::Options options;
  options.rows = rows;
  options.monochrome = MonochromeMode(cfg.display_mode) || term::RealTerminal::EnvironmentWantsMonochrome();
  term::RealTerminal::StartResult started = terminal.Start(options);
  if (started != term::RealTerminal::StartResult::kOk) {
    std::printf("%s\n", term::RealTerminal::StartMessage(started, options.rows).c_str());
    return kExitDisplay;
  }
  ui::Screen screen(terminal);
  ApplyScreenConfig(screen, cfg, options.monochrome);
  {
    Session session(screen, menus);
    session.StartUp();
    ReportConfigLine(session, cfg_result, cfg_path);
    session.Run();
  }
  terminal.Shutdown();
  std::puts("------ KONEC PROGRAMU -------");
  return kExitEnd;
}

}  // namespace sitcalc
