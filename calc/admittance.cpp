#include "calc/admittance.h"

namespace sitcalc {

int CollectBranches(Network& net, PiBranch (&out)[kMaxSubBranches]) {
  BranchRecord rec;
  int n = 0;
  const int total = SubBranchCount(net);
  for (int i = 1; i <= total && n < kMaxSubBranches; ++i) {
    FillBranch(net, i, kFillValues, rec);
    if (!rec.in_service) continue;
    out[n++] = ToPiBranch(rec);
  }
  return n;
}

bool BuildAdmittanceMatrix(Network& net) {
  PiBranch branches[kMaxSubBranches];
  const int n = CollectBranches(net, branches);
  return AssembleAdmittance(net, branches, n);
}

}  // namespace sitcalc
