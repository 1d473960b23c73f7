// The computation phases: connectivity check, admittance matrix, ordering
// and the load flow with its screen protocol.
#include <memory>

#include "calc/admittance.h"
#include "calc/app/phases.h"
#include "calc/app/session.h"
#include "calc/connectivity.h"
#include "calc/loadflow.h"
#include "calc/ordering.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

// Shows the load flow protocol on the session's screen and answers its questions from the
// keyboard. It holds only a reference, so the session must outlive it.
class ScreenLoadFlow : public LoadFlowConsole {
 public:
  explicit ScreenLoadFlow(Session& s) : s_(s) {}
  void Begin(std::string_view title) override {
    ui::Screen& scr = s_.screen();
    scr.ClearWindow(1);
    // A 20-character title on an 80-column screen starts at column 30; one wider than the screen
    // starts at 0.
    int col = std::max(0, (scr.state().screen_width - static_cast<int>(title.size())) / 2);
    scr.WriteAt(0, col, title);
    s_.RestartWindow(2, 2);
  }
  void ProtocolLine(std::string_view line, bool at_bottom) override {
    ui::Screen& scr = s_.screen();
    if (at_bottom) {
      int row = scr.state().message_row - 1;
      // The row is reused, so it is cleared first; otherwise the tail of a longer earlier line
      // would stay visible.
      scr.ClearRegion(1, row, 0, row, scr.state().right_col);
      scr.WriteAt(row, 0, line);
      return;
    }
    s_.ScreenMessage(line);
  }
  bool EscPressed() override {
    ui::Key k;
    bool esc = false;
    // Reads until no key is waiting, so an Esc behind other keys is still found; those other keys
    // are discarded.
    while (s_.screen().TestKey(&k))
      if (term::Is(k, ui::keys::kEsc)) esc = true;
    return esc;
  }
  bool ContinueIterating() override {
    return s_.screen().ChoicePrompt("pokracovat v iteracich Ano/Ne", "NA") == 'A';
  }

 private:
  Session& s_;
};

}  // namespace

void AddComputationPhases(Phases& p) {
  p.check_connectivity = [](Session& s, bool) {
    ScreenCheckDialog dialog(s.screen());
    CheckConnectivity(s.net(), 1, &dialog);
  };
  p.build_admittance = [](Session& s) { BuildAdmittanceMatrix(s.net()); };
  p.order_elimination = [](Session& s) { OrderElimination(s.net()); };
  // The lambda owns a share of this work, so it outlives the function and serves each later run,
  // also from copies of the phases.
  auto work = std::make_shared<LoadFlowWork>();
  p.load_flow = [work](Session& s) {
    ScreenLoadFlow console(s);
    RunLoadFlow(s.net(), *work, console, s.channel().page_control());
  };
}

}  // namespace sitcalc
