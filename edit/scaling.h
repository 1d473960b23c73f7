#pragma once
// Relative changes for one area or the whole network: node powers (code P,
// factors KPZ and KQZ) and the voltages of the supply nodes (code N, factor
// KUZ). Neither touches the topology, so no request is raised.

#include "model/network.h"

namespace sitcalc {

namespace ui {
class Screen;
}

// Limits of the factors the dialogue and the operations accept. A power
// factor of 0 takes the loads out; supply voltages keep within half and one
// and a half of their value, so the reference node stays a supply node.
inline constexpr float kMinPowerFactor = 0.0f;
inline constexpr float kMaxPowerFactor = 10.0f;
inline constexpr float kMinVoltageFactor = 0.5f;
inline constexpr float kMaxVoltageFactor = 1.5f;

// Multiplies PODB and PDOD of the nodes of area (0: all areas) by kpz, QODB
// and QDOD by kqz, and logs "* OPRAVENY VYKONY ..." (screen without the
// factors; report and change log with them). A node joined into another
// keeps its own figures scaled and its head's sums follow, so a later split
// gives every node its scaled share; each delivery record is scaled once.
// An area outside 0..NOBL or a factor outside the limits changes nothing
// (false).
bool ScalePowers(Network& net, int area, float kpz, float kqz);

// Multiplies EZAD of every supply node of area (0: all) by kuz and logs
// "* OPRAVENA NAPETI ...". Out-of-range input changes nothing (false).
bool ScaleSupplyVoltages(Network& net, int area, float kuz);

// Codes P and N of the corrections dialogue: the form, the question
// "provest funkci Ano/Ne/Opakovat", then the change.
void RelativePowerCorrection(ui::Screen& screen, Network& net);
void RelativeVoltageCorrection(ui::Screen& screen, Network& net);

}  // namespace sitcalc
