#pragma once
// Relative changes of a network's figures for one area or the whole network
// (area 0): the powers of loads and deliveries by factors, the set voltages
// of the supply nodes by a factor. Neither touches the topology, so the
// matrix and the ordering stay valid and no request is raised. Nothing is
// shown or logged here: the corrections dialogue logs what it applied, a
// many-step run applies them silently.

#include "model/network.h"

namespace sitcalc {

// Limits of the factors. A power factor of 0 takes the loads out; supply
// voltages keep within half and one and a half of their value, so the
// reference node stays a supply node.
inline constexpr float kMinPowerFactor = 0.0f;
inline constexpr float kMaxPowerFactor = 10.0f;
inline constexpr float kMinVoltageFactor = 0.5f;
inline constexpr float kMaxVoltageFactor = 1.5f;

// True for a finite factor within the limits.
bool PowerFactorAllowed(double k);
bool VoltageFactorAllowed(double k);

// Multiplies PODB and PDOD of the nodes of area (0: all areas) by kpz, QODB
// and QDOD by kqz. A node joined into another keeps its own figures scaled
// and its head's sums follow, so a later split gives every node its scaled
// share; each delivery record is scaled once. An area outside 0..NOBL or a
// factor outside the limits changes nothing (false).
bool ScaleAreaPowers(Network& net, int area, float kpz, float kqz);

// Multiplies EZAD of every supply node of area (0: all) by kuz, each supply
// record once. Out-of-range input changes nothing (false).
bool ScaleAreaSupplyVoltages(Network& net, int area, float kuz);

}  // namespace sitcalc
