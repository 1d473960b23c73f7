#include "app/outage_screening.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session.h"
#include "calc/outages.h"
#include "calc/parallel_cases.h"
#include "model/message.h"
#include "report/outages_report.h"
#include "report/results.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

constexpr int kBandLowest = 50, kBandHighest = 150;  // percent, what the prompts take

// The progress line "VYPADEK  12/58  VL2"; Esc since the last outage stops.
class ScreenProgress : public OutageProgress {
 public:
  explicit ScreenProgress(ui::Screen& screen) : s_(screen) {}
  bool Next(int k, int n, const Name9& element) override {
    ui::Key key;
    // The queue is read until it is empty, so an Esc behind other keys is found too.
    while (s_.TestKey(&key))
      if (term::Is(key, ui::keys::kEsc)) stopped_ = true;
    // The releases are taken first, mouse or not, so the count starts afresh at the next outage.
    if (s_.console().TakeReleases(term::kRightButton) > 0 && s_.mouse().present) stopped_ = true;
    if (stopped_) return false;
    char line[48];
    std::snprintf(line, sizeof line, "VYPADEK %3d/%d  %.*s", k, n,
                  static_cast<int>(element.trimmed().size()), element.trimmed().data());
    s_.ClearMessageLine(1);
    const uint8_t keep = s_.attr();
    s_.set_attr(s_.MessageAttr(1));
    s_.WriteAt(s_.state().message_row, 0, line);
    s_.set_attr(keep);
    s_.console().Flush();
    return true;
  }

 private:
  ui::Screen& s_;
  bool stopped_ = false;
};

// One limit in percent on the message line; false after Esc.
bool AskLimit(ui::Screen& screen, std::string_view prompt, int& percent) {
  for (;;) {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%3d", percent);
    char field[3] = {shown[0], shown[1], shown[2]};
    const ui::EditResult r = screen.MessageLine(prompt, 0, field);
    if (term::Is(r.key, ui::keys::kEsc)) return false;
    char* end = nullptr;
    const std::string text(field, sizeof field);
    const long v = std::strtol(text.c_str(), &end, 10);
    while (end != nullptr && *end == ' ') ++end;
    // After trailing blanks nothing may be left: " 90" passes, "9 5" stops at the 5 and is
    // refused, and a blank field reads as 0, below the lowest limit.
    if (end != nullptr && *end == '\0' && v >= kBandLowest && v <= kBandHighest) {
      percent = static_cast<int>(v);
      return true;
    }
    screen.Notice("MEZ MUSI BYT 50 AZ 150 %", 15);
  }
}

// The band of the screening; false when the user left the prompts.
bool AskBand(ui::Screen& screen, const Network& net, VoltageBand& band) {
  const VoltageBand preset = ScreeningBand(net);
  // Adding 0.5 before the cut to int rounds to the nearest percent: 1.15 * 100 can come out just
  // under 115 and would otherwise show as 114.
  int lo = static_cast<int>(preset.lo * 100.0 + 0.5), hi = static_cast<int>(preset.hi * 100.0 + 0.5);
  for (;;) {
    if (!AskLimit(screen, "KONTROLA N-1: DOLNI MEZ NAPETI (%) :", lo)) return false;
    if (!AskLimit(screen, "KONTROLA N-1: HORNI MEZ NAPETI (%) :", hi)) return false;
    // Equal limits are refused too; the next round offers the values just entered, not the preset.
    if (lo < hi) break;
    screen.Notice("DOLNI MEZ MUSI BYT MENSI NEZ HORNI", 15);
  }
  band = {lo / 100.0, hi / 100.0};
  return true;
}

}  // namespace

void OutageScreeningDialogue(Session& s, OutageWork& work) {
  Network& net = s.net();
  ui::Screen& screen = s.screen();
  if (!net.c.results_valid) {
    screen.MessageBox(" " + std::string(kNoResultsText) + " ");
    return;
  }
  VoltageBand band;
  if (!AskBand(screen, net, band)) return;
  auto list = std::make_unique<OutageList>();
  ListBranchesInService(net, *list);
  ScreenProgress progress(screen);
  const ScreeningOutcome how = ScreenOutages(net, *list, band, work, &progress, UsableCores());
  screen.ClearMessageLine();
  if (how.end == ScreeningEnd::BaseNotComputed) {
    screen.MessageBox(" " + BaseNotComputedText(ComputeFailureReason(how.base)) + " ");
    return;
  }
  if (how.end == ScreeningEnd::Stopped)
    screen.MessageBox(" " + ScreeningStoppedText(work.count, list->count) + ", POKRACUJTE <ENTER> ");
  OutageReport(net, work, band, how, list->count, s.target());
}

}  // namespace sitcalc
