#include "calc/admittance.h"

namespace sitcalc {

int CollectBranches(Network& net, PiBranch (&out)[kMaxSubBranches]) {
  (void)net;
  (void)out;
  return 0;
}

bool BuildAdmittanceMatrix(Network& net) {
  PiBranch branches[kMaxSubBranches];
  const int n = CollectBranches(net, branches);
  return AssembleAdmittance(net, branches, n);
}

}  // namespace sitcalc
