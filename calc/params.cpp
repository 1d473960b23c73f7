#include "calc/params.h"

namespace sitcalc {

void SetComputationDefaults(Network& net) {
  ControlBlock& c = net.c;
  c.EDP = 0.25f;
  c.EDQ = 0.75f;
  c.EPSU = 0.3f;
  c.EDS = 1.0f;
  c.RKP = 0.0f;
  c.RKQ = 0.0f;
  c.NTM = 1;
  c.NIMN = 4;
  c.NIMX = 8;
  c.NRS = 66;
  c.NZR = 132;
  c.PJAK = 1;
  c.JEDV = 'M';
  c.log_on = 0;
}

}  // namespace sitcalc
