#pragma once
// Relative changes for one area or the whole network: node powers (code P,
// factors KPZ and KQZ) and the voltages of the supply nodes (code N, factor
// KUZ). Neither touches the topology, so no request is raised.

#include "model/network.h"
#include "model/power_scaling.h"

namespace sitcalc {

namespace ui {
class Screen;
}

// Limits of the voltage factor the dialogue and the operation accept (the
// power factors' are in model/power_scaling.h): supply voltages keep within
// half and one and a half of their value, so the reference node stays a
// supply node.
inline constexpr float kMinVoltageFactor = 0.5f;
inline constexpr float kMaxVoltageFactor = 1.5f;

// Scales the node powers as ScaleNodePowers (model/power_scaling.h) does and
// logs "* OPRAVENY VYKONY ..." (screen without the factors; report and
// change log with them). Input outside the limits changes nothing (false).
bool ScalePowers(Network& net, int area, float kpz, float kqz);

// Multiplies EZAD of every supply node of area (0: all) by kuz and logs
// "* OPRAVENA NAPETI ...". Out-of-range input changes nothing (false).
bool ScaleSupplyVoltages(Network& net, int area, float kuz);

// Codes P and N of the corrections dialogue: the form, the question
// "provest funkci Ano/Ne/Opakovat", then the change.
void RelativePowerCorrection(ui::Screen& screen, Network& net);
void RelativeVoltageCorrection(ui::Screen& screen, Network& net);

}  // namespace sitcalc
