// The computation on the program's screen: the check's dialogue and the
// load flow's protocol in the working window.
#include <memory>

#include "app/diagnosis_pager.h"
#include "app/phases.h"
#include "app/session.h"
#include "calc/compute.h"
#include "edit/check_dialog.h"
#include "model/message.h"
#include "report/diagnosis.h"
#include "report/channel.h"
#include "report/intermediate_table.h"
#include "report/loadflow_protocol.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

class ScreenLoadFlow : public ScreenProtocol, public IntermediatePager {
 public:
  ScreenLoadFlow(Session& s, const LoadFlowWork& work) : s_(s), work_(work) {}
  char PageControl() const override { return s_.channel().page_control(); }
  void Begin(std::string_view title) override {
    ui::Screen& scr = s_.screen();
    scr.ClearWindow(1);
    int col = std::max(0, (scr.state().screen_width - static_cast<int>(title.size())) / 2);
    scr.WriteAt(0, col, title);
    s_.RestartWindow(2, 2);
    // Button releases of the dialogues before (the right one is their Esc)
    // must not stop the first iteration.
    scr.console().TakeReleases(term::kRightButton);
  }
  void ProtocolLine(std::string_view line, bool at_bottom) override {
    ui::Screen& scr = s_.screen();
    if (at_bottom) {
      int row = scr.state().message_row - 1;
      scr.ClearRegion(1, row, 0, row, scr.state().right_col);
      scr.WriteAt(row, 0, line);
      return;
    }
    s_.ScreenMessage(line);
  }
  bool EscPressed() override {
    ui::Key k;
    bool esc = false;
    ui::Screen& scr = s_.screen();
    while (scr.TestKey(&k))
      if (term::Is(k, ui::keys::kEsc)) esc = true;
    // With a mouse, releasing the right button since the last look is Esc.
    if (scr.console().TakeReleases(term::kRightButton) > 0 && scr.mouse().present) esc = true;
    return esc;
  }
  bool ContinueIterating() override {
    return s_.screen().ChoicePrompt("pokracovat v iteracich Ano/Ne", "NA") == 'A';
  }
  void ShowIntermediate(const Network& net, const LoadFlowWork& w) override {
    ShowIntermediateResults(net, w, *this);
  }
  // The node records of the full trace are a table of the report channel:
  // its headings carry the iteration number, and on the screen its pager
  // lets the user jump to a node or leave the rest of the iteration out.
  int IntermediateTable(int mode, Name9& search_name) override {
    ReportChannel& ch = s_.channel();
    // The first call of an iteration starts its table; node 1 calls with
    // mode 1 as well, so the iteration number tells the two apart.
    if (mode == 1 && work_.iter != table_iteration_) {
      table_iteration_ = work_.iter;
      ch.line_count() = 0;
      ch.last_name() = search_name;
      ch.iteration = static_cast<int16_t>(work_.iter);
      paging_ = true;
    }
    const int r = TableHeader(ch, mode, 'M', 'U', paging_, width_);
    if (r == 1) search_name = ch.last_name();
    return r;
  }
  // Without headings (the shortened trace) a record goes out whole.
  void IntermediateLine(std::string_view line) override {
    const int n = width_ > 1 ? width_ : static_cast<int>(line.size());
    WriteReportLine(s_.channel(), n, line);
  }

 private:
  Session& s_;
  const LoadFlowWork& work_;
  int table_iteration_ = 0;
  bool paging_ = true;
  int16_t width_ = 0;
};

// The screen observer of a computation.
class ScreenCompute : public ComputeObserver {
 public:
  ScreenCompute(Session& s, const LoadFlowWork& work)
      : dialog_(s.screen()), protocol_(s, work) {}
  bool ShowsCheck() const override { return true; }
  CheckDialog* CheckQuestions() override { return &dialog_; }
  LoadFlowConsole* Protocol() override { return &protocol_; }

 private:
  edit::ScreenCheckDialog dialog_;
  ScreenLoadFlow protocol_;
};

// The load flow's working store, and the diagnosis of its last failure.
struct ComputeState {
  LoadFlowWork work;
  DiagnosisScratch scratch;
  DiagnosisResult diagnosis;
  bool diagnosed = false;
};

}  // namespace

// A failed load flow is diagnosed at once: the diagnosis goes to the report
// when that is a printer or file, and waits for F2 to be shown.
void AddComputationPhases(Phases& p) {
  auto state = std::make_shared<ComputeState>();
  p.compute = [state](Session& s, unsigned stages) {
    ScreenCompute observer(s, state->work);
    const ComputeResult result = ComputeNetwork(s.net(), state->work, stages, &observer);
    state->diagnosed = DiagnosableFailure(result);
    if (state->diagnosed) {
      DiagnoseComputation(s.net(), state->work, result, state->scratch, state->diagnosis);
      ShowDiagnosis(s.net(), state->diagnosis, kToReport);
    }
    return result;
  };
  p.has_diagnosis = [state](Session&) { return state->diagnosed; };
  p.show_diagnosis = [state](Session& s) {
    if (state->diagnosed) ShowDiagnosisPager(s, state->diagnosis);
  };
}

}  // namespace sitcalc
