#pragma once
// A load profile as its steps file gives it: the factors of each step on the
// loads, deliveries and supply voltages of the network, by area.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/network.h"

namespace sitcalc {

// The factors of one step; NaN is a factor not given. A per-area factor not
// given leaves the all-area factor in force in that area. A reactive factor
// given neither for the area nor for all follows the active factor in force
// there: the power factor stays, as the corrections' "P" presets Q to P.
struct StepFactors {
  float p = 1.0f, q = NAN, u = 1.0f;
  float area_p[kMaxAreaNumber], area_q[kMaxAreaNumber];

  StepFactors() {
    for (int a = 0; a < kMaxAreaNumber; ++a) area_p[a] = area_q[a] = NAN;
  }
  // The reactive factor of every area.
  float AllQ() const { return std::isnan(q) ? p : q; }
  // The factors in force in area a (1..kMaxAreaNumber).
  float PowerP(int a) const { return std::isnan(area_p[a - 1]) ? p : area_p[a - 1]; }
  float PowerQ(int a) const {
    if (!std::isnan(area_q[a - 1])) return area_q[a - 1];
    return std::isnan(q) ? PowerP(a) : q;
  }
  bool HasAreaFactors() const {
    for (int a = 0; a < kMaxAreaNumber; ++a)
      if (!std::isnan(area_p[a]) || !std::isnan(area_q[a])) return true;
    return false;
  }
};

// The steps of a profile in their order, each with its label.
struct LoadProfile {
  std::vector<std::string> labels;
  std::vector<StepFactors> steps;
  // Where the first factor of area a is given (index a - 1; line 0: none),
  // so a check against the network can name the cell.
  std::int64_t area_line[kMaxAreaNumber] = {};
  int area_column[kMaxAreaNumber] = {};
  std::size_t size() const { return steps.size(); }
};

}  // namespace sitcalc
