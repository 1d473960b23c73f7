#pragma once
// Computation parameters: their start-up defaults and the limits the "VN"
// form enforces (its texts and the printout: report/parameter_printout.h).

#include <cstdint>

#include "model/network.h"

namespace sitcalc {

// Limits of the editable parameters (the form refuses values outside them).
struct ParameterLimits {
  float lo;
  float hi;
};
inline constexpr ParameterLimits kLimitEDP{0.001f, 10.0f};
inline constexpr ParameterLimits kLimitEDQ{0.001f, 10.0f};
inline constexpr ParameterLimits kLimitEPSU{0.0f, 0.5f};
inline constexpr ParameterLimits kLimitNIMN{0, 5};
inline constexpr ParameterLimits kLimitNIMX{1, 10};
inline constexpr ParameterLimits kLimitNRS{0, 99};
inline constexpr ParameterLimits kLimitNZR{0, 200};
inline constexpr ParameterLimits kLimitRK{-10.0f, 10.0f};

// Sets the parameters to their start-up values. The reactive-limit mode,
// the start-value mode and the input check flag are left to the reader.
void SetComputationDefaults(Network& net);

}  // namespace sitcalc
