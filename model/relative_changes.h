#pragma once
// Relative changes of a network's figures for one area or the whole network
// (area 0): the loads PODB, QODB and the deliveries PDOD, QDOD by a factor
// each for active and reactive power, the set voltages of the supply nodes
// by another; and the limits of the factors. The corrections "P" and "N"
// and the computations that try a network at another loading (diagnosis,
// load profiles) change it through the same code, so a figure found by one
// is the figure the other gives. Nothing is shown or logged here and no
// request is raised: the topology stays as it is, so the matrix and the
// ordering stay valid.

#include "model/network.h"

namespace sitcalc {

// Limits of the power factors. A factor of 0 takes the loads out.
inline constexpr float kMinPowerFactor = 0.0f;
inline constexpr float kMaxPowerFactor = 10.0f;
// Limits of the voltage factor: supply voltages keep within half and one and
// a half of their value, so the reference node stays a supply node.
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
bool ScaleNodePowers(Network& net, int area, float kpz, float kqz);

// Multiplies EZAD of every supply node of area (0: all) by kuz, each supply
// record once. Out-of-range input changes nothing (false).
bool ScaleAreaSupplyVoltages(Network& net, int area, float kuz);

}  // namespace sitcalc
