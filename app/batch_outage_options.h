#pragma once
// The outage screening options of a batch run (see app/batch_outages.h).

#include <string>

#include "calc/outages.h"

namespace sitcalc {

struct OutageOptions {
  bool given = false;
  std::string names;       // "all" or NAME[,NAME...]
  bool band_given = false;
  VoltageBand band;
};

}  // namespace sitcalc
