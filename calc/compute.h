#pragma once
// The one entry that computes a network: connectivity check, admittance
// matrix, elimination ordering and load flow, in this order, each stage
// only when the one before it finished. The interactive program, batch runs,
// outage screening, profiles, the diagnosis, the benchmarks and the tests all
// compute through it; what a caller needs to know afterwards is the result
// it returns (the voltages and powers are the network's own fields).
//
// The entry works in the network's fixed tables and the caller's
// LoadFlowWork: it allocates nothing, and may run any number of times, on
// one network or on copies of one.

#include <span>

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
// failures through the message sink; the load flow's protocol, in the
// report too, is written by the console the observer gives it:
// report/loadflow_protocol.h.)
class ComputeObserver {
 public:
  virtual ~ComputeObserver() = default;
  // True to show the check's messages (through the message sink); false
  // has the check only note them (in the result's messages) and raise the
  // warning mark and the error flag.
  virtual bool ShowsCheck() const { return false; }
  // The check's heading, question and pause; with nullptr no heading is
  // drawn and the question takes its preset answer.
  virtual CheckDialog* CheckQuestions() { return nullptr; }
  // The load flow's protocol, Esc and question; nullptr for none.
  virtual LoadFlowConsole* Protocol() { return nullptr; }
};

// How a computation ended: its outcome, the stage that ended it (the last
// one run when every stage asked for finished; the first one asked for when
// the error flag was already set and nothing ran), the load flow's
// iterations and the node with the largest mismatch of its last evaluation
// with that node's mismatches (per unit; 0 when the load flow did not run,
// node 0 when every mismatch was 0), and the messages the stages gave, in
// order. The messages are kept in the LoadFlowWork the computation ran
// with: they hold until its next computation.
struct ComputeResult {
  ComputeOutcome outcome = ComputeOutcome::Computed;
  ComputeStage stage = ComputeStage::Check;
  int iterations = 0;
  int worst_node = 0;
  float worst_dp = 0, worst_dq = 0;
  std::span<const ComputeMessage> messages;
  int messages_left_out = 0;  // came after the first kMessagesKept

  bool computed() const { return outcome == ComputeOutcome::Computed; }
  // The data, the structure or the error flag stopped it before the load flow.
  bool stopped_before_load_flow() const { return !computed() && stage != ComputeStage::LoadFlow; }
};

// Runs the stages asked for on net with work as the load flow's working
// store (the matrix stage keeps there the branches it assembled, the
// ordering its structure and order, which it takes again for the same
// structure; a check the matrix stage follows collects the branches there
// for it, else the check leaves it alone). A network whose error flag is
// already set is not computed (DataError). Without an observer the silent
// one watches.
ComputeResult ComputeNetwork(Network& net, LoadFlowWork& work, unsigned stages = kAllStages,
                             ComputeObserver* observer = nullptr);

}  // namespace sitcalc
