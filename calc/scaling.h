#pragma once
// Relative changes of a network's figures for one area or the whole network
// (area 0): the set voltages of the supply nodes by a factor here, the
// powers of loads and deliveries in model/power_scaling.h; and the limits
// of both factors. Neither touches the topology, so the matrix and the
// ordering stay valid and no request is raised. Nothing is shown or logged
// here: the corrections dialogue logs what it applied, a many-step run
// applies them silently.

#include "model/network.h"
#include "model/power_scaling.h"

namespace sitcalc {

// Limits of the voltage factor (the power factors' are in
// model/power_scaling.h): supply voltages keep within half and one and a
// half of their value, so the reference node stays a supply node.
inline constexpr float kMinVoltageFactor = 0.5f;
inline constexpr float kMaxVoltageFactor = 1.5f;

// True for a finite factor within the limits.
bool PowerFactorAllowed(double k);
bool VoltageFactorAllowed(double k);

// Multiplies EZAD of every supply node of area (0: all) by kuz, each supply
// record once. Out-of-range input changes nothing (false).
bool ScaleAreaSupplyVoltages(Network& net, int area, float kuz);

}  // namespace sitcalc
