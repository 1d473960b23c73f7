#pragma once
// Scaling the node powers of one area or of the whole network: the loads
// PODB, QODB and the deliveries PDOD, QDOD by a factor each for active and
// reactive power. The correction "P" and the computations that try a
// network at another loading scale through the same code, so a figure
// found by one is the figure the other gives. Nothing is logged here and no
// request is raised (the topology stays as it is).

#include "model/network.h"

namespace sitcalc {

// Limits of the power factors. A factor of 0 takes the loads out.
inline constexpr float kMinPowerFactor = 0.0f;
inline constexpr float kMaxPowerFactor = 10.0f;

// Multiplies PODB and PDOD of the nodes of area (0: all areas) by kpz, QODB
// and QDOD by kqz. A node joined into another keeps its own figures scaled
// and its head's sums follow, so a later split gives every node its scaled
// share; each delivery record is scaled once. An area outside 0..NOBL or a
// factor outside the limits changes nothing (false).
bool ScaleNodePowers(Network& net, int area, float kpz, float kqz);

}  // namespace sitcalc
