#pragma once
// "KONTROLA N-1" ("V1"): the outage screening of the computed network on the
// program's screen. The band is asked for (preset from "TN", else 90/110),
// the outages are computed on every core the program may use, the progress
// (outages finished) shows on the message line and Esc stops the screening
// after the outages being computed; the table goes through the report channel
// (screen pager, printer or file as "TZ" set it). The network, its results
// and its change log are not touched.

#include "calc/outages.h"

namespace sitcalc {

class Session;

// work is the screening's working store, kept by the caller.
void OutageScreeningDialogue(Session& s, OutageWork& work);

}  // namespace sitcalc
