#pragma once
// The steps file of a load profile: CSV (RFC 4180: fields separated by
// commas, records by CRLF or LF, fields in double quotes may hold commas,
// quotes doubled and line breaks), a header row first.
//
//   step,p,q,p1,...,p9,q1,...,q9,u
//
// The first column is step: any label (a time, a name). Then any of p, q
// (factors on the loads and deliveries of every area), pK, qK (the factors
// of area K, overriding p and q there), u (the factor on the supply nodes'
// set voltages), in any order, names in any letter case. An empty p or u
// (or one without a column) is factor 1; an empty pK or qK leaves p or q in
// force in area K; an empty q (no column, or an empty cell) follows the p
// in force, in each area, so that the power factor stays. Factors keep within the limits of the relative changes
// (0 to 10 for powers, 0.5 to 1.5 for voltages). Blank lines are skipped,
// a byte-order mark at the start is ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/load_profile.h"

namespace sitcalc {

// Where a steps file is wrong: line and column (from 1; column 0 when the
// fault is the line as a whole) and what is wrong. Lines are counted in
// 64 bits: a generated file may have more than 2^31.
struct ProfileFault {
  std::int64_t line = 0;
  int column = 0;
  std::string what;
};

// Reads the text of a steps file. False with the first fault in fault;
// profile then holds no steps.
bool ParseProfile(std::string_view text, LoadProfile& profile, ProfileFault& fault);

// Checks the profile against the areas of a network: a factor given for an
// area the network does not have is a fault (of its cell).
bool CheckProfileAreas(const LoadProfile& profile, int areas, ProfileFault& fault);

// "FILE:LINE:COLUMN: WHAT" (":COLUMN" left out when 0).
std::string DescribeProfileFault(const std::string& file, const ProfileFault& fault);

}  // namespace sitcalc
