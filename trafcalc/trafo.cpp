/*
 * Turns typed nameplate texts into checked SI values and those values into formatted result lines.
 * A text passes through ParseNumber and ToHeldUnit into a trial copy of the plate, and CheckUpTo
 * decides whether the copy replaces the caller's plate. Fields must be accepted in enum order,
 * since each check reads the values before it. Compute checks nothing itself and relies on a plate
 * that has passed all four fields.
 */
#include "trafcalc/trafo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trafcalc {
namespace {

constexpr std::string_view kResultLabels[4] = {
    "                     Poměrná rezistance [-]: ",
    "                     Rezistance       [Ohm]: ",
    "                     Poměrná reaktance  [-]: ",
    "                     Reaktance        [Ohm]: "};

// Entered unit (kV, MVA, kW, %) to the held one; the percentage is divided
// by 100 (correctly rounded, unlike a multiplication by 0.01).
double ToHeldUnit(Field field, double entered) {
  switch (field) {
    case kVoltage: return entered * 1e3;
    case kPower: return entered * 1e6;
    case kLosses: return entered * 1e3;
    case kShortCircuit: return entered / 100;
  }
  return entered;
}

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Lets through only what a decimal number can contain, because strtod would also take "nan", "inf"
// and "0x16".
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
         c == 'e' || c == 'E';
}

// Base impedance Un^2/Sn, computed in the order the results use it.
double RelToOhms(double rel, const Nameplate& p) {
  return rel * p.un * p.un / p.sn;
}

// Negative when uk is below Pk/Sn, so the sign has to be tested before a root is taken. For 150
// kW, 25 MVA and 8 % it is 0.0064 - 0.000036 = 0.006364, whose root is 0.0798.
double RelativeReactanceSquared(const Nameplate& p) {
  const double rel_r = p.pk / p.sn;
  return p.uk * p.uk - rel_r * rel_r;
}

// Checks what the fields up to `field` already determine.
InputError CheckUpTo(Field field, const Nameplate& p) {
  if (!std::isfinite(p.un * p.un)) return InputError::kOutOfRange;
  if (field < kPower) return InputError::kNone;
  // Comes before the divisions by Sn below. A tiny power is a separate case: at 22 kV, 1e-310 MVA
  // fails the next test because Un^2/Sn overflows.
  if (p.sn == 0) return InputError::kPowerZero;
  if (!std::isfinite(RelToOhms(1.0, p))) return InputError::kOutOfRange;
  if (field < kLosses) return InputError::kNone;
  const double rel_r = p.pk / p.sn;
  if (!std::isfinite(rel_r) || !std::isfinite(RelToOhms(rel_r, p)))
    return InputError::kOutOfRange;
  if (field < kShortCircuit) return InputError::kNone;
  if (!std::isfinite(p.uk * p.uk)) return InputError::kOutOfRange;
  const double x2 = RelativeReactanceSquared(p);
  // Equality passes: 80 kW at 1 MVA with uk 8 % gives 0.08 on both sides and a reactance of zero.
  if (x2 < 0) return InputError::kBelowResistance;
  if (!std::isfinite(RelToOhms(std::sqrt(x2), p)))
    return InputError::kOutOfRange;
  return InputError::kNone;
}

}  // namespace

bool ParseNumber(std::string_view text, double* value) {
  text = Trim(text);
  if (text.empty() || text.size() > 64) return false;
  for (char c : text)
    if (!IsNumberChar(c)) return false;
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // strtod stops at the first character it cannot use; "1e" passes the filter but leaves the "e"
  // over.
  if (end != copy.c_str() + copy.size()) return false;
  *value = v;  // may be infinite after overflow; the caller range-checks
  return true;
}

InputError AcceptField(Field field, std::string_view text, Nameplate* plate) {
  double entered = 0;
  if (!ParseNumber(text, &entered)) return InputError::kNotNumber;
  if (entered < 0) return InputError::kNegative;
  if (entered == 0) entered = 0;  // "-0" would print as -0.0000
  const double held = ToHeldUnit(field, entered);
  // Catches both a text that parsed to infinity (1e999) and one that overflows only in the held
  // unit, such as 1e308 kW in watts.
  if (!std::isfinite(held)) return InputError::kOutOfRange;
  Nameplate trial = *plate;
  double* slot[kFieldCount] = {&trial.un, &trial.sn, &trial.pk, &trial.uk};
  *slot[field] = held;
  const InputError error = CheckUpTo(field, trial);
  if (error == InputError::kNone) *plate = trial;
  return error;
}

std::string ErrorText(InputError error, const Nameplate& plate) {
  switch (error) {
    case InputError::kNone:
      return {};
    case InputError::kNotNumber:
      return "Zadaný text není číslo, zadejte hodnotu znovu.";
    case InputError::kNegative:
      return "Hodnota nesmí být záporná, zadejte ji znovu.";
    case InputError::kPowerZero:
      return "Výkon Sn musí být větší než 0, zadejte ho znovu.";
    // Divides by plate.sn, so power and losses must already be accepted; a refused uk leaves both
    // in the plate.
    case InputError::kBelowResistance: {
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "uk nesmí být menší než poměrná rezistance (%.4g %%), "
                    "zadejte ho znovu.",
                    plate.pk / plate.sn * 100.0);
      return buf;
    }
    case InputError::kOutOfRange:
      return "Hodnota je mimo rozsah výpočtu, zadejte ji znovu.";
  }
  return {};
}

SeriesParams Compute(const Nameplate& plate) {
  SeriesParams out;
  out.rel_r = plate.pk / plate.sn;
  out.r = RelToOhms(out.rel_r, plate);
  // CheckUpTo refused a negative difference using the same expression, so the root is real for an
  // accepted plate.
  out.rel_x = std::sqrt(plate.uk * plate.uk - out.rel_r * out.rel_r);
  out.x = RelToOhms(out.rel_x, plate);
  return out;
}

ResultLines FormatResults(const SeriesParams& params) {
  const double values[4] = {params.rel_r, params.r, params.rel_x, params.x};
  const char* formats[4] = {"%5.4f", "%3.2f", "%5.4f", "%3.2f"};
  const int slots[4] = {0, 1, 3, 4};  // line 2 stays empty
  ResultLines out;
  for (int i = 0; i < 4; ++i) {
    char number[64];
    std::snprintf(number, sizeof number, formats[i], values[i]);
    out.line[slots[i]] = std::string(kResultLabels[i]) + number;
  }
  return out;
}

}  // namespace trafcalc
