#pragma once
// Changing the data of a node, or adding a new one: the values of the node
// and of its entries in the small side tables (voltage level, supply,
// delivery, load characteristic, short-circuit reactances and ratings).
//
// A side-table entry is chosen when the node is stored: an entry with the
// same values is shared (levels within 0.1 kV, load characteristics and
// ratings), an entry only this node uses is changed in place, otherwise a
// new entry is taken. An entry no node uses any more is freed. So changing
// a value that several nodes share changes this node only. When a table is
// full the value that would need a new entry is not stored (the node keeps
// what it had) and the rest of the change is.
//
// A node joined into another keeps its own figures; its head carries them
// in the group's sums. Storing such a member takes its old figures out of
// the head and puts the new ones in, so the group computes with what the
// member's form shows and a split gives every node its own figures back.
// A change the head's delivery or reactance table could not carry is
// refused.

#include <string>

#include "edit/element_edit.h"
#include "model/network.h"

namespace sitcalc::ui {
class Screen;
}

namespace sitcalc::edit {

inline constexpr int kNodeConnectedChoice = 1;  // "PRIPOJEN"
inline constexpr int kNodeIsolatedChoice = 2;   // "IZOLOVAN"

// The values of the node form.
struct NodeForm {
  Name9 name;
  int index = 0;          // node number; NUZ + 1 for a new node
  bool is_new = false;
  float UJMEN = 0, EZAD = 0;
  int16_t state = kNodeConnectedChoice;  // choice while not joined
  int32_t joined_into = 0;               // node it is joined into, or 0
  float PODB = 0, QODB = 0, QKOMP = 0;
  float KPU = 0, KQU = 0;
  float PDOD = 0, QDOD = 0;
  float QMIN = 0, QMAX = 0;  // supply nodes
  int16_t OBL = 1;
  float RN1 = 0, XN1 = 0, RN0 = 0, XN0 = 0;
  int16_t S3MAX = 0, S1MAX = 0;
  float GKOMP = 0;  // shunt conductance

  bool supply() const { return EZAD > 0.001f; }
};

enum class NodeStart { kExisting, kNew, kFull };

// Loads the form for the node of that name, or the defaults of a new node
// (kFull: 40 nodes exist, the form is not usable).
NodeStart LoadNodeForm(const Network& net, const Name9& name, NodeForm& f);

// EZAD changed in the form: a node that becomes a supply node starts with
// no reactive limits.
void SetNodeEZAD(NodeForm& f, float ezad);

// The node-limit message.
std::string NodeLimitMessage();

// Side tables that would need a new entry and are full: one message each
// (warnings; storing goes on with what fits).
Verdict CheckNode(const Network& net, const NodeForm& f);

// Stores the form (adds a new node at the end). Raises all three request
// flags. Returns false when a new node has no room.
bool StoreNode(Network& net, const NodeForm& f);

// The five log lines, to the report and the change log.
void LogNode(Network& net, const NodeForm& f);

// Check, store and (in correction mode) log, without questions.
bool ApplyNode(Network& net, const NodeForm& f, EditMode mode);

// The whole operation on the node of that name (a new one for a new name):
// the form, the question "provest funkci Ano/Ne/Opakovat" (not in entry
// mode), store and log.
void ChangeNode(ui::Screen& screen, Network& net, const Name9& name, EditMode mode);

}  // namespace sitcalc::edit
