#include "edit/report_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "model/fixed_text.h"

namespace sitcalc::edit {

std::string ReportOutputDialog::ProposedFileName(const Network& net) const {
  if (net.c.VERSE > 1 || net.c.base_file.blank()) {
    if (!last_entered_.empty() || net.c.base_file.blank()) return last_entered_;
  }
  std::string base(net.c.base_file.trimmed());
  std::size_t name_start = base.rfind('/');
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  std::size_t dot = base.find('.', name_start);
  if (dot == std::string::npos) return base + ".LST";
  return base.substr(0, dot + 1) + "LST" + (dot + 4 < base.size() ? base.substr(dot + 4) : "");
}

// The name field and, for an existing file, "Prepsat/Doplnit/Novy". false
// when the user left the field with Esc.
bool ReportOutputDialog::AskFile(const Network& net, ui::Screen& screen, std::string& path,
                                 FileMode& mode) {
  std::string proposal = ProposedFileName(net);
  for (;;) {
    char field[60];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, proposal.data(), std::min(proposal.size(), sizeof field));
    ui::EditResult r = screen.MessageLine("VYSTUPNI SOUBOR :", 0, field);
    if (term::Is(r.key, ui::keys::kEsc)) return false;
    FixedText<60> name(std::string_view(field, sizeof field));
    proposal = std::string(name.trimmed());
    if (proposal.empty()) continue;
    last_entered_ = proposal;
    struct stat st {};
    if (stat(proposal.c_str(), &st) != 0) {
      path = proposal;
      mode = FileMode::kNew;
      return true;
    }
    // A pipe or a device would block the open (and the keyboard with it);
    // a directory cannot take a report.
    if (!S_ISREG(st.st_mode)) {
      screen.MessageBox(" NENI OBYCEJNY SOUBOR: " + proposal + " ");
      continue;
    }
    char answer = screen.ChoicePrompt("soubor existuje, Prepsat/Doplnit/Novy", "PDN");
    if (answer == 'N') continue;
    path = proposal;
    mode = answer == 'P' ? FileMode::kReplace : FileMode::kAppend;
    return true;
  }
}

void ReportOutputDialog::Select(const Network& net, ReportChannel& channel, ui::Screen& screen) {
  const char* answers = channel.is_screen()                           ? "OTS"
                        : channel.output_unit() == kUnitPrinter ? "TSO"
                                                                      : "STO";
  char device = screen.ChoicePrompt("vystup na Obrazovku/Tiskarnu/Soubor", answers);
  std::string error;
  if (device == 'O') {
    channel.UseScreen();
  } else if (device == 'T') {
    channel.UsePrinter(error);
  } else {
    for (;;) {
      std::string path;
      FileMode mode = FileMode::kNew;
      if (!AskFile(net, screen, path, mode)) break;  // Esc: the device stays as it was
      if (channel.UseFile(path, mode, error)) break;
      screen.MessageBox(" " + error + " ");
    }
  }
  channel.SetPageControl();
  if (!channel.is_screen()) {
    const char answer = screen.ChoicePrompt("tisk Siroky(120zn)/Uzky(80zn)", channel.wide() ? "SU" : "US");
    channel.set_wide(answer == 'S');
  }
  channel.CheckWidth();
}

}  // namespace sitcalc::edit
