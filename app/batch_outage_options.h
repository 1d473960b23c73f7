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
  // These two hold for the profile steps as well.
  int jobs = 0;            // threads; 0: every core the run may use
  // This run's share of the outages and profile steps: part of parts (1
  // of 1: all).
  bool part_given = false;
  int part = 1, parts = 1;
};

}  // namespace sitcalc
