#pragma once
// The blocks that close a variant and the whole run in a report on printer
// or file.

#include <ctime>
#include <string_view>

#include "model/network.h"
#include "report/channel.h"

namespace sitcalc {

// Program tag in its 8-character field.
inline constexpr std::string_view kProgramTag = "SITCALC ";

// Stores the date and time of `now` in the control block and writes the
// end-of-variant block (variant number, name, date, time).
void WriteEndOfVariant(Network& net, ReportChannel& ch, const std::tm& now);

// The end-of-program block.
void WriteEndOfProgram(ReportChannel& ch);

}  // namespace sitcalc
