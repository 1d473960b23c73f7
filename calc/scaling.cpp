/*
 * Checks factors against their limits and multiplies the set voltages of one area's supply nodes
 * in place. Both arguments are tested before the loop that writes, so a refused call leaves no
 * record half scaled.
 */
#include "calc/scaling.h"

#include <algorithm>
#include <cmath>

namespace sitcalc {

namespace {

int NodeCount(const Network& net) { return std::clamp<int>(net.c.NUZ, 0, kMaxNodes); }

bool AreaValid(const Network& net, int area) { return area >= 0 && area <= net.c.NOBL; }

bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool InArea(const Network& net, int i, int area) { return area == 0 || net.node(i).area == area; }

}  // namespace

bool PowerFactorAllowed(double k) { return InRange(k, kMinPowerFactor, kMaxPowerFactor); }

bool VoltageFactorAllowed(double k) { return InRange(k, kMinVoltageFactor, kMaxVoltageFactor); }

bool ScaleAreaSupplyVoltages(Network& net, int area, float kuz) {
  if (!AreaValid(net, area) || !VoltageFactorAllowed(kuz)) return false;
  // Two nodes naming the same supply record would otherwise scale it twice: with kuz 1.1 a value
  // of 1.0 would end at 1.21 instead of 1.1.
  bool scaled[kMaxSupply] = {};
  for (int i = 1; i <= NodeCount(net); ++i) {
    const int s = net.node(i).supply;
    if (!InArea(net, i, area) || s < 1 || s > std::min<int>(net.c.NAP, kMaxSupply) ||
        scaled[s - 1])
      continue;
    scaled[s - 1] = true;
    net.supply(s).EZAD *= kuz;
  }
  return true;
}

}  // namespace sitcalc
