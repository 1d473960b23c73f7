#pragma once
// Switching states changed by the corrections: which ends of a line or
// transformer are on (code Z), and which nodes and areas take part in the
// computation (code I). Only states change here; the connectivity check that
// follows works out what that means for the rest of the network.
//
// A branch switched off together with its node keeps its former STAV in its
// saved switching state; a change made to it while the node is isolated goes
// into the saved state, and connecting the node puts it back into STAV.
//
// Every change raises the three requests (connectivity check, admittance
// matrix, ordering) and is logged through ShowMessage to the screen, the
// report and the change log. Questions are asked through the callbacks the
// caller passes, so the operations run the same in the dialogue and in tests.

#include <cstdint>
#include <functional>
#include <string_view>

#include "model/network.h"

namespace sitcalc::edit {

const Name9& BranchName(const Network& net, BranchRef b);
int8_t& BranchStav(Network& net, BranchRef b);
int8_t& BranchSaved(Network& net, BranchRef b);
int BranchStav(const Network& net, BranchRef b);
int BranchSaved(const Network& net, BranchRef b);
// 3 for lines and two-winding transformers, 7 for three-winding ones.
int BranchFullState(ElementKind kind);
// "VEDENI", "2-VIN.TRAFO" or "3-VIN.TRAFO".
std::string_view BranchKindText(ElementKind kind);
// The choice list of the branch's states, codes 0.. in order.
std::string_view BranchStateChoices(ElementKind kind);
// The state the user sees and edits: the saved state when one is saved,
// else STAV.
int PresentBranchState(const Network& net, BranchRef b);
// True when one of the branch's ends (any winding) sits at node k, ends
// taken through the joined-node map.
bool BranchAtNode(const Network& net, BranchRef b, int k);

// Raises the connectivity-check, ordering and configuration requests.
void RaiseRequests(Network& net);

// Stores the state chosen for a branch (code 0..3, three-winding 0..7): into
// the saved state while one is saved (the branch stays off until its node
// is connected), else into STAV. Raises the requests and logs
// "<kind> <name>. OPRAVENO ZAPOJENI". A code outside the branch's range is
// refused (false, nothing changed).
bool SetBranchState(Network& net, BranchRef b, int code);

// Area number of a pick-list entry "OBL#k", or 0 when the name is not one.
int AreaOfEntryName(std::string_view name);

// Isolates node k (connected, not joined): the node is isolated, every
// branch at it switched off with its state saved (nothing saved for one that
// was fully on), each logged.
void IsolateNode(Network& net, int k);

// Connects isolated node k. ask_all is called once the node is connected:
// true (or no ask_all) switches on every branch at the node; otherwise
// switch_on decides for each one, in table order (lines, two-winding,
// three-winding; no switch_on: none). A branch switched on gets its saved
// state back, or the full state when nothing was saved.
void ConnectNode(Network& net, int k, const std::function<bool()>& ask_all,
                 const std::function<bool(BranchRef)>& switch_on);

// Isolates area k (1..9): its connected nodes become isolated; branches and
// joined nodes are not touched. Logged with a mark when the reference node
// lies in it.
void IsolateArea(Network& net, int k);
// Connects area k: its isolated nodes become connected; no branch is
// switched on.
void ConnectArea(Network& net, int k);

// The reference node's number from its name, 0 when no node has it.
int ReferenceNode(const Network& net);

// ---- the operations of the codes Z and I ---------------------------------------
// What the dialogue needs from its screen. Show puts a line on the work area,
// Ask a question with answer letters (the first is the preset one), Confirm a
// message the user must confirm. EditState lets the user edit a branch's
// state (code, preset to the present state) and returns false when the user
// left without choosing.
class SwitchingDialog {
 public:
  virtual ~SwitchingDialog() = default;
  virtual void Show(Network& net, std::string_view line) = 0;
  virtual char Ask(Network& net, std::string_view question, std::string_view answers) = 0;
  virtual void Confirm(Network& net, std::string_view message) = 0;
  virtual bool EditState(Network& net, BranchRef b, int& code) = 0;
};

// Code Z on the branch of that name.
void SwitchBranch(Network& net, SwitchingDialog& dialog, const Name9& name);
// Code I on the node of that name, or on area k for an "OBL#k" entry.
void IsolateOrConnect(Network& net, SwitchingDialog& dialog, const Name9& name);

}  // namespace sitcalc::edit
