#pragma once
// Relative changes for one area or the whole network: node powers (code P,
// factors KPZ and KQZ) and the voltages of the supply nodes (code N, factor
// KUZ). Neither touches the topology, so no request is raised.

#include "model/network.h"
#include "model/relative_changes.h"

namespace sitcalc {

namespace ui {
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

// Scales the node powers as ScaleNodePowers (model/relative_changes.h) does and
// logs "* OPRAVENY VYKONY ..." (screen without the factors; report and
// change log with them). Input outside the limits changes nothing (false).
bool ScalePowers(Network& net, int area, float kpz, float kqz);

// ScaleAreaSupplyVoltages, then the log line "* OPRAVENA NAPETI ...".
// Out-of-range input changes nothing and logs nothing (false).
bool ScaleSupplyVoltages(Network& net, int area, float kuz);

// Codes P and N of the corrections dialogue: the form, the question
// "provest funkci Ano/Ne/Opakovat", then the change.
void RelativePowerCorrection(ui::Screen& screen, Network& net);
void RelativeVoltageCorrection(ui::Screen& screen, Network& net);

}  // namespace sitcalc::edit
