/*
 * Checks the nameplate calculation from typed text to shown digits. Enter feeds four texts through
 * AcceptField, and the output of Compute and FormatResults is compared as strings, so rounding and
 * widths are covered too. One table holds plates with known results, a second holds refused
 * inputs, and a final sweep over extreme magnitudes checks that an accepted plate gives finite
 * results.
 */
#include "trafcalc/trafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace trafcalc {
namespace {

// Uses EXPECT_EQ because gtest's ASSERT macros need a function returning void. After a refused
// field the loop therefore goes on, and the returned plate keeps the default 0 for it.
Nameplate Enter(const char* un, const char* sn, const char* pk,
                const char* uk) {
  Nameplate plate;
  const char* texts[kFieldCount] = {un, sn, pk, uk};
  for (int f = 0; f < kFieldCount; ++f)
    EXPECT_EQ(AcceptField(static_cast<Field>(f), texts[f], &plate),
              InputError::kNone)
        << "field " << f << " = " << texts[f];
  return plate;
}

std::string NumberOf(const std::string& line) {
  return line.substr(line.find(':') + 2);
}

// Un kV, Sn MVA, Pk kW, uk % and the four shown results, worked out by
// hand: r = Pk/Sn, R = r*Un^2/Sn, x = sqrt(uk^2 - r^2), X = x*Un^2/Sn.
struct PlateCase {
  const char* un;
  const char* sn;
  const char* pk;
  const char* uk;
  const char* rel_r;
  const char* r;
  const char* rel_x;
  const char* x;
};

// Second row worked through: r = 180 kW / 40 MVA = 0.0045 and Un^2/Sn = 110^2 / 40 = 302.5 ohms,
// so R = 1.36; x = sqrt(0.105^2 - 0.0045^2) = 0.1049 and X = 31.73.
const PlateCase kPlates[] = {
    {"22", "25", "150", "8", "0.0060", "0.12", "0.0798", "1.54"},
    {"110", "40", "180", "10.5", "0.0045", "1.36", "0.1049", "31.73"},
    // Un = 0: zero ohms, the relative values still shown.
    {"0", "25", "150", "8", "0.0060", "0.00", "0.0798", "0.00"},
    // Relative resistance below 0.00005 shows as 0.0000.
    {"22", "630", "20", "12", "0.0000", "0.00", "0.1200", "0.09"},
    // Wider than the minimum field widths.
    {"100", "1", "123.4567", "20", "0.1235", "1234.57", "0.1573", "1573.48"},
    // uk equal to the relative resistance: no reactance at all.
    {"22", "1", "80", "8", "0.0800", "38.72", "0.0000", "0.00"},
    // Blanks around the numbers, exponent notation, "-0" as zero losses.
    {" 22 ", "2.5e1", "-0", "8\r", "0.0000", "0.00", "0.0800", "1.55"},
};

TEST(TrafoTest, NameplatesGiveHandComputedResults) {
  for (const PlateCase& c : kPlates) {
    SCOPED_TRACE(std::string(c.un) + "/" + c.sn + "/" + c.pk + "/" + c.uk);
    const ResultLines out = FormatResults(Compute(Enter(c.un, c.sn, c.pk, c.uk)));
    EXPECT_EQ(NumberOf(out.line[0]), c.rel_r);
    EXPECT_EQ(NumberOf(out.line[1]), c.r);
    EXPECT_EQ(out.line[2], "");
    EXPECT_EQ(NumberOf(out.line[3]), c.rel_x);
    EXPECT_EQ(NumberOf(out.line[4]), c.x);
  }
}

TEST(TrafoTest, ResultLinesKeepTheirLabels) {
  const ResultLines out = FormatResults(Compute(Enter("22", "25", "150", "8")));
  EXPECT_EQ(out.line[0], "                     Poměrná rezistance [-]: 0.0060");
  EXPECT_EQ(out.line[1], "                     Rezistance       [Ohm]: 0.12");
  EXPECT_EQ(out.line[3], "                     Poměrná reaktance  [-]: 0.0798");
  EXPECT_EQ(out.line[4], "                     Reaktance        [Ohm]: 1.54");
}

TEST(TrafoTest, LossesPromptHasTheDeltaTriangle) {
  // The header writes the triangle as an escape and this line as the character itself; both must
  // give the same bytes.
  EXPECT_EQ(kPrompts[kLosses], "Ztráty ▲Pk [kW]:");
}

// The fields before the refused one hold 22 kV, 25 MVA, 150 kW.
struct BadCase {
  Field field;
  const char* text;
  InputError error;
};

// With 150 kW at 25 MVA the limit for uk is 0.6 %, so 0.59999 falls just short. A uk of 1e300 % is
// finite as 1e298 but its square overflows, and 1e308 kW already overflows when converted to
// watts.
const BadCase kBad[] = {
    {kVoltage, "abc", InputError::kNotNumber},
    {kVoltage, "", InputError::kNotNumber},
    {kVoltage, "   ", InputError::kNotNumber},
    {kVoltage, "22 kV", InputError::kNotNumber},
    {kVoltage, "1,5", InputError::kNotNumber},
    {kVoltage, "nan", InputError::kNotNumber},
    {kVoltage, "inf", InputError::kNotNumber},
    {kVoltage, "0x16", InputError::kNotNumber},
    {kVoltage, "1e", InputError::kNotNumber},
    {kVoltage, "-22", InputError::kNegative},
    {kVoltage, "1e999", InputError::kOutOfRange},
    {kVoltage, "1e200", InputError::kOutOfRange},  // Un^2 overflows
    {kPower, "0", InputError::kPowerZero},
    {kPower, "0.000", InputError::kPowerZero},
    {kPower, "-0", InputError::kPowerZero},
    {kPower, "1e-330", InputError::kPowerZero},     // underflows to zero
    {kPower, "1e-310", InputError::kOutOfRange},    // Un^2/Sn overflows
    {kPower, "-25", InputError::kNegative},
    {kLosses, "1e308", InputError::kOutOfRange},
    {kLosses, "x", InputError::kNotNumber},
    {kShortCircuit, "0.5", InputError::kBelowResistance},
    {kShortCircuit, "0", InputError::kBelowResistance},
    {kShortCircuit, "0.59999", InputError::kBelowResistance},
    {kShortCircuit, "1e300", InputError::kOutOfRange},
};

TEST(TrafoTest, BadInputIsRefusedAndLeavesTheValuesAlone) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " '" +
                 c.text + "'");
    Nameplate plate;
    const char* good[kFieldCount] = {"22", "25", "150", "8"};
    // Enters only the fields before the one under test; for kVoltage the loop does not run and the
    // plate is all zeros.
    for (int f = 0; f < c.field; ++f)
      ASSERT_EQ(AcceptField(static_cast<Field>(f), good[f], &plate),
                InputError::kNone);
    const Nameplate before = plate;
    EXPECT_EQ(AcceptField(c.field, c.text, &plate), c.error);
    EXPECT_EQ(plate.un, before.un);
    EXPECT_EQ(plate.sn, before.sn);
    EXPECT_EQ(plate.pk, before.pk);
    EXPECT_EQ(plate.uk, before.uk);
    // Each refusal in the table must have a message. Only the one for uk divides by Sn, and by
    // then Sn is 25 MVA.
    EXPECT_FALSE(ErrorText(c.error, plate).empty());
  }
}

TEST(TrafoTest, BelowResistanceMessageQuotesTheLimit) {
  Nameplate plate = Enter("22", "25", "150", "8");
  // 150 kW / 25 MVA = 0.006, shown by %.4g as 0.6 without trailing zeros.
  EXPECT_NE(ErrorText(InputError::kBelowResistance, plate).find("(0.6 %)"),
            std::string::npos);
}

TEST(TrafoTest, AcceptedValuesAlwaysGiveFiniteResults) {
  // Every combination of extreme magnitudes: each field is either refused
  // or the results come out finite.
  const char* magnitudes[] = {"0",      "1e-300", "1e-100", "1e-5", "1",
                              "1e5",    "1e100",  "1e150",  "1e300"};
  // Counts complete plates so that the test cannot pass by refusing everything.
  int accepted = 0;
  for (const char* un : magnitudes)
    for (const char* sn : magnitudes)
      for (const char* pk : magnitudes)
        for (const char* uk : magnitudes) {
          const char* texts[kFieldCount] = {un, sn, pk, uk};
          Nameplate plate;
          bool all = true;
          // Stops at the first refusal, because the checks for later fields rely on the earlier
          // ones being accepted.
          for (int f = 0; all && f < kFieldCount; ++f)
            all = AcceptField(static_cast<Field>(f), texts[f], &plate) ==
                  InputError::kNone;
          if (!all) continue;
          ++accepted;
          const SeriesParams r = Compute(plate);
          EXPECT_TRUE(std::isfinite(r.rel_r) && std::isfinite(r.r) &&
                      std::isfinite(r.rel_x) && std::isfinite(r.x))
              << un << "/" << sn << "/" << pk << "/" << uk;
        }
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace trafcalc
