#pragma once
// The protocol of the load flow: its title, the line naming the start
// voltages and one line per iteration, " ITER. n DPMAX= ... DQMAX= ...
// UZEL name", formatted from the figures the load flow hands its console.
// The lines go to the screen side when there is one (ScreenProtocol: the
// interactive program's working window, standard error in a batch run) and
// into the report when that is a printer or file and NTM >= 1. The
// intermediate results (NTM >= 2, report/intermediate_table.h) are drawn
// by the screen side. Nothing here touches the computation.

#include <string_view>

#include "calc/loadflow.h"
#include "model/network.h"

namespace sitcalc {

// The protocol of the report alone: nothing is shown, Esc never comes and
// the iteration limit ends the iteration (the question's preset N).
class LoadFlowProtocol : public LoadFlowConsole {
 public:
  void Started(Network& net) final;
  void Evaluated(Network& net, const LoadFlowWork& w) final;
  bool EscPressed() override { return false; }
  bool ContinueIterating() override { return false; }

 protected:
  // The report's first-of-page character before the title, asked as the
  // load flow starts.
  virtual char PageControl() const { return ' '; }
  // The screen side: none here; ScreenProtocol has one.
  virtual bool OnScreen() const { return false; }
  // Clears the working window and shows the centred title line.
  virtual void Begin(std::string_view title) { (void)title; }
  // One protocol line on the next row of the window, or on the window's
  // last row when at_bottom is set.
  virtual void ProtocolLine(std::string_view line, bool at_bottom) {
    (void)line;
    (void)at_bottom;
  }
  // Whether a user can press Esc at all: the title says that Esc ends the
  // iterations only then.
  virtual bool TakesEsc() const { return true; }
  // The intermediate results of a complete evaluation (NTM >= 2), drawn
  // before its iteration line.
  virtual void ShowIntermediate(const Network& net, const LoadFlowWork& w) {
    (void)net;
    (void)w;
  }
};

// The protocol on a screen as well, which shows the title and every line
// and draws the intermediate results as it will.
class ScreenProtocol : public LoadFlowProtocol {
 protected:
  bool OnScreen() const final { return true; }
  void Begin(std::string_view title) override = 0;
  void ProtocolLine(std::string_view line, bool at_bottom) override = 0;
};

}  // namespace sitcalc
