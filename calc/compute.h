#pragma once
// The one entry that computes a network: connectivity check, admittance
// matrix, elimination ordering and load flow, in this order, each stage
// only when the one before it finished. The interactive program, batch runs,
// the benchmarks and the tests all compute through it; what a caller needs
// to know afterwards is the outcome it returns.
//
// The entry works in the network's fixed tables and the caller's
// LoadFlowWork: it allocates nothing, and may run any number of times, on
// one network or on copies of one.

#include "calc/connectivity.h"
#include "calc/loadflow.h"
#include "calc/outcome.h"
#include "model/network.h"

namespace sitcalc {

// The stages of a computation, combined with |.
inline constexpr unsigned kCheckStage = 1u << 0;     // connectivity check
inline constexpr unsigned kMatrixStage = 1u << 1;    // admittance matrix
inline constexpr unsigned kOrderStage = 1u << 2;     // elimination ordering
inline constexpr unsigned kLoadFlowStage = 1u << 3;  // load flow
inline constexpr unsigned kAllStages = kCheckStage | kMatrixStage | kOrderStage | kLoadFlowStage;

// Who watches a computation and answers its questions. This class itself is
// the silent observer: nothing of the check or the load flow is shown,
// every question takes its preset answer and Esc never comes. (Whatever the
// observer, the matrix, the ordering and the load flow report their
// failures through the message sink, and the load flow writes the protocol
// NTM asks for into a report that is a printer or file.)
class ComputeObserver {
 public:
  virtual ~ComputeObserver() = default;
  // True to show the check's messages (through the message sink); false
  // has the check only raise the warning mark and the error flag.
  virtual bool ShowsCheck() const { return false; }
  // The check's heading, question and pause; with nullptr no heading is
  // drawn and the question takes its preset answer.
  virtual CheckDialog* CheckQuestions() { return nullptr; }
  // The load flow's protocol, Esc and question; nullptr for none.
  virtual LoadFlowConsole* Protocol() { return nullptr; }
  // The report's first-of-page character for the load flow's title.
  virtual char PageControl() const { return ' '; }
};

// Runs the stages asked for on net with work as the load flow's working
// store (the matrix stage keeps there the branches it assembled, the
// ordering its structure and order, which it takes again for the same
// structure; a check the matrix stage follows collects the branches there
// for it, else the check leaves it alone). A network whose error flag is
// already set is not computed (DataError). Without an observer the silent
// one watches.
ComputeOutcome ComputeNetwork(Network& net, LoadFlowWork& work, unsigned stages = kAllStages,
                              ComputeObserver* observer = nullptr);

}  // namespace sitcalc
