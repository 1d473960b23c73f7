#pragma once
// The connectivity check ("KONTROLA ZAPOJENI SITE"), run before every load
// flow: element counts, the reference node, a fictitious node at every open
// end of a branch switched on at one end only, the nodes the reference node
// reaches through branches that are on (or were switched off by an earlier
// check), isolation of the unreachable nodes and reconnection of those this
// check isolated before, switching off branches that lost a node and back
// on those it switched off earlier, reconfiguring three-winding
// transformers, and the count of computational nodes NNODES.
//
// Every change is reported (screen, report and change log) under the
// heading, which is shown before the first message of a run. The check
// allocates nothing for a network within the classic slots; a larger one
// grows the node table for its fictitious nodes once and takes its working
// lists from a CheckWork that keeps its room between runs.
//
// Interaction goes through a CheckDialog, which draws the heading and asks
// the question (edit/check_dialog.h on the program's screen,
// report/check_lines.h as lines of the screen channel). Without one the
// heading is not drawn, the question about a node the user isolated takes
// its preset answer N, and nothing waits.

#include <string_view>
#include <vector>

#include "calc/pi_branch.h"
#include "calc/work_array.h"
#include "model/message.h"
#include "model/network.h"

namespace sitcalc {

class CheckDialog {
 public:
  virtual ~CheckDialog() = default;
  // The first message of a run follows: clears the working window and
  // shows the check's heading on its current row; returns the row after it
  // (the restart row of the screen messages).
  virtual int ShowHeading(Network& net) = 0;
  // Asks the question (the message text); answers are letters, the first is
  // the preset one. Returns one of them.
  virtual char Ask(Network& net, std::string_view question, std::string_view answers) = 0;
  // True when a question is a line below the heading, like the messages
  // (the heading then comes first, and only when the check is shown); false
  // when it is asked apart from them.
  virtual bool AsksBelowHeading() const { return false; }
  // The messages shown have been read (the pause the user ends); then
  // clears the working window.
  virtual void Pause(Network& net) = 0;
};

// Reporting state of one run of the check.
struct CheckReport {
  bool show = true;          // show the messages (else only raise the flags)
  int heading_shown = 0;     // 1 once the heading is on the screen
  int restart_row = 0;       // row after the heading
  CheckDialog* dialog = nullptr;
};

// Where a check followed by the admittance matrix puts the branches in
// service as it leaves them: their pi-equivalents, in the order and with
// the values CollectBranches gives, so the matrix takes them without
// filling every branch again.
struct BranchesInService {
  std::vector<PiBranch>& branch;  // grows to the network's sub-branches
  int count = -1;  // -1: the check stopped before it came to them
};

// The working lists of the reachability walk: the branches as adjacency
// lists of the computational nodes (node i's list starts at first[i];
// entry e leads to node[e] and is followed by next[e], -1 ends a list),
// the nodes reached and the queue of the walk. Inline for the classic
// slots; grown (never shrunk) for a larger network.
struct CheckWork {
  WorkArray<int, kOrderSlots> first;
  WorkArray<int, 2 * kMaxSubBranches> node, next;
  WorkArray<bool, kOrderSlots> reached;
  WorkArray<int, kOrderSlots> queue;
  void Reserve(int nodes, int branches);
};

// The whole check; show = 1 shows the messages. The error flag is set on a
// count above its table, a missing, isolated or unsupplied reference node,
// too many open branch ends and branches without a usable pi-equivalent.
// With in_service the branches are collected there too.
void CheckConnectivity(Network& net, int show, CheckDialog* dialog = nullptr,
                       BranchesInService* in_service = nullptr, CheckWork* work = nullptr);

// A new fictitious node for element k of the kind (Line, Trafo2, Trafo3):
// for a line or a two-winding transformer `end` is its STAV (1 or 2, the end
// that is on), for a three-winding transformer the open winding 1..3. It
// takes the voltage level of the node at the open end, area NOBL, U = 1,
// angle 0, connected; the node table grows when it has no slot left for
// it. Returns its number, or 0 (reported, severity 3) when the table can
// take no more.
int AddFictitiousNode(Network& net, ElementKind kind, int k, int end, CheckReport& report);

// Switching operations of the check, each reported with kind 7:
// code "UZ" node, "VD" line, "T2" two-winding, "T3" three-winding
// transformer; op 'Z' connect / switch on, 'V' isolate / switch off,
// 'C' (three-winding only) set STAV to new_stav.
void SwitchElement(Network& net, std::string_view code, int k, const Name9& name, char op,
                   CheckReport& report, int new_stav = 0);

// Shows the heading first when needed, then the message in the message
// line with severity and kind; with show clear only raises the warning mark
// (severity >= 2) and the error flag (severity >= 3).
void ReportCheck(Network& net, CheckReport& report, int severity, int kind,
                 MessageSubject subject = {});

}  // namespace sitcalc
