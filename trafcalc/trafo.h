// Series (longitudinal) parameters of a two-winding transformer from its
// nameplate: relative and ohmic resistance and reactance referred to the
// entered voltage.
#pragma once

#include <string>
#include <string_view>

namespace trafcalc {

// The four nameplate values in the order they are asked for.
enum Field { kVoltage = 0, kPower = 1, kLosses = 2, kShortCircuit = 3 };
inline constexpr int kFieldCount = 4;

// Screen texts, UTF-8. The delta of the losses prompt is the PC character
// 30 (a small up-pointing triangle) and is written as U+25B2.
inline constexpr std::string_view kTitle =
    "               Výpočet podélných parametrů transformátoru";
inline constexpr std::string_view kPrompts[kFieldCount] = {
    "Napětí Un (=Uv) [kV]:", "Výkon Sn [MVA]:", "Ztráty \u25B2Pk [kW]:",
    "uk [%]:"};
inline constexpr std::string_view kPressKey = "klávesu...";

// Nameplate in SI units: volts, volt-amperes, watts and a fraction.
struct Nameplate {
  double un = 0;
  double sn = 0;
  double pk = 0;
  double uk = 0;
};

struct SeriesParams {
  double rel_r = 0;  // per unit
  double r = 0;      // ohms
  double rel_x = 0;  // per unit
  double x = 0;      // ohms
};

enum class InputError {
  kNone,
  kNotNumber,
  kNegative,
  kPowerZero,
  kBelowResistance,  // uk smaller than the relative resistance
  kOutOfRange,       // a value so large or small that a result overflows
};

// Parses one typed line as a decimal number (blanks around it allowed).
bool ParseNumber(std::string_view text, double* value);

// Takes the typed text of `field` into `plate` (converted to SI units) if it
// is a number and, together with the fields before it, gives finite
// results. On error `plate` is left unchanged.
InputError AcceptField(Field field, std::string_view text, Nameplate* plate);

// Message for an AcceptField error; the relative resistance is quoted when
// uk is below it.
std::string ErrorText(InputError error, const Nameplate& plate);

SeriesParams Compute(const Nameplate& plate);

// The result block as shown after the four prompts: resistance lines, an
// empty line, reactance lines (no trailing line breaks).
struct ResultLines {
  std::string line[5];
};
ResultLines FormatResults(const SeriesParams& params);

}  // namespace trafcalc
