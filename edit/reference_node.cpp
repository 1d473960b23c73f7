#include "edit/reference_node.h"

#include "edit/element_edit.h"
#include "model/message.h"

namespace sitcalc::edit {

namespace {

bool QualifiesAsReference(const Network& net, int k) {
  const Node& n = net.node(k);
  if (n.state != kNodeConnected || n.auto_isolated) return false;
  if (n.supply < 1 || n.supply > Slots(net.supplies) || n.supply > net.c.NAP) return false;
  return HoldsVoltage(net.supply(n.supply));
}

}  // namespace

bool SetReferenceNode(Network& net, int k) {
  if (k < 1 || k > net.c.NUZ || k > net.network_node_slots()) return false;
  const Name9 name = net.node(k).name;
  ShowMessage(net, 0, kToScreen, "  ZADAN NOVY VZTAZNY UZEL : " + name.str());
  if (!QualifiesAsReference(net, k)) {
    ShowMessage(net, 0, kToScreen, "  UZEL JE ISOLOVAN/NENI NAPAJECI");
    return false;
  }
  net.c.ref_name = name;
  net.c.ref_node = static_cast<int32_t>(k);
  // The matrix does not depend on the slack; its ordering and the check do.
  edit::RaiseRequests(net, true, true, false);
  ShowMessage(net, 0, kToScreen | kToReport | kToLog, "* ZMENEN VZTAZNY UZEL : " + name.str());
  return true;
}

void NewReferenceNodeCorrection(ui::Screen&, Network& net, const Name9& name) {
  SetReferenceNode(net, FindName(net, ElementKind::Node, name.view()));
}

}  // namespace sitcalc::edit
