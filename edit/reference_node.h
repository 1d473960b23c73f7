#pragma once
// A new reference (slack) node for the load flow (correction code 1).

#include "model/network.h"

namespace sitcalc {

namespace ui {
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

// Makes node k the reference node when it is a connected supply node whose
// supply holds its voltage (HoldsVoltage): stores its name and number,
// raises the connectivity-check and ordering requests and logs
// "* ZMENEN VZTAZNY UZEL : " with the name.
// Otherwise shows "  UZEL JE ISOLOVAN/NENI NAPAJECI" and changes nothing.
// "  ZADAN NOVY VZTAZNY UZEL : " with the name comes first either way (not
// for k that is no node at all).
bool SetReferenceNode(Network& net, int k);

// Code 1 of the corrections dialogue: the node of that name becomes the
// reference node.
void NewReferenceNodeCorrection(ui::Screen& screen, Network& net, const Name9& name);

}  // namespace sitcalc::edit
