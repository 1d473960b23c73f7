#pragma once
// Joining nodes into one (correction code S) and splitting a joined group
// again (code R).
//
// A group is headed by its first node: the head carries the sums of the
// group's loads, compensation, power supplies, reactive limits and
// short-circuit admittances, and every other node of the group has the
// head's number as its node state, so that its branches end at the head.
// Splitting takes the released nodes' own figures out of the head again, so
// that join followed by split leaves the network as it was.
//
// The data-level operations check everything first and change nothing when
// they refuse; their screen messages, log lines and request flags go through
// ShowMessage and the control block, so they run the same in the dialogue
// and in headless tests.

#include <span>

#include "model/network.h"

namespace sitcalc {

namespace ui {
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

// How a node fits as a further member of the group headed by `head`.
enum class JoinCheck {
  kOk,
  kNotNode,      // no such node
  kJoined,       // already joined, heads a group of its own, or is the head
  kRepeated,     // named twice in one joining
  kOtherLevel,   // different nominal voltage: never joined
  kOtherParams,  // different EZAD or load exponents: joined only on request
};

// `chosen` are the members accepted so far.
JoinCheck CheckJoinCandidate(const Network& net, int head, int member,
                             std::span<const int> chosen = {});

// Shows the refusal of a candidate: "  NEXISTUJICI/SPOJENY UZEL", or for a
// parameter difference "  NESTEJNE PARAMETRY SPOJOVANYCH UZLU" with the
// table of both nodes' UJMEN, EZAD, KPU and KQU; for another voltage level
// the table ends with the line that the node is not joined and why
// ("  NEPRIPOJEN UZEL : " name " - NESTEJNA NAPETOVA HLADINA"). A node that
// differs in EZAD or the load exponents is asked about; left out, it gets
// the same line with " - PARAMETRY 1.UZLU NEPREVZATY".
void ShowJoinRefusal(Network& net, int head, int member, JoinCheck why);

enum class JoinOutcome {
  kJoined,
  kRefused,    // a member or the head did not qualify (message shown)
  kTableFull,  // the head would need a delivery or short-circuit entry the
               // table cannot give (message shown)
};

// Joins the members into head. take_head_params admits members whose EZAD
// or load exponents differ (the group keeps the head's). Checks every node
// and the side tables first; on refusal nothing changes. On success: lists
// branches that now lie inside the group ("  UZLY PROPOJENY VETVI : "),
// shows "  SPOJOVANY UZLY : ", logs "* SPOJENY UZLY : " (report and change
// log) and raises all three requests.
JoinOutcome JoinNodes(Network& net, int head, std::span<const int> members,
                      bool take_head_params = false);

enum class SplitOutcome {
  kSplit,
  kNotNode,     // no such node: nothing shown
  kNoneJoined,  // "  NEEXISTUJI ZADNE SPOJENE UZLY"
  kNotHead,     // "UZEL NENI 1. SPOJENY UZEL"
};

// Splits the group headed by node k: every member becomes a connected node
// starting from the head's voltage and takes its own figures back out of
// the head. Shows "  ROZPOJOVAN UZEL : ", logs "* ROZPOJENY UZLY : ",
// raises all three requests. The groups numbered above k's close up, so
// the group numbers stay 1..count.
SplitOutcome SplitNode(Network& net, int k);

// Code S of the corrections dialogue: asks for the head and the nodes to
// join to it (F4 lists the nodes), then joins them.
void JoinNodesCorrection(ui::Screen& screen, Network& net);

// Code R: splits the group headed by the node of that name.
void SplitNodeCorrection(ui::Screen& screen, Network& net, const Name9& name);

}  // namespace sitcalc::edit
