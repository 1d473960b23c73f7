#pragma once
// The block that heads every variant in the report: files, network, type
// table and variant names, variant number.

#include "model/message.h"
#include "model/network.h"

namespace sitcalc {

// Writes the eight lines through ShowMessage (severity 0) with the kind
// given: by default to the screen and, when it is not the screen, to the
// report.
void WriteVariantHeader(Network& net, int kind = kToScreen | kToReport);

}  // namespace sitcalc
