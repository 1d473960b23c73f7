/*
 * Collects the in-service branches of the network as pi circuits, has AssembleAdmittance turn them
 * into net.matrix and, in the overloads that take kept, remembers both the list and the matrix it
 * gave. BranchesOfMatrix later returns that list while net.matrix still equals the remembered
 * copy, and collects again otherwise. The functions share kept.count as their state: a negative
 * value means the stored arrays describe no matrix.
 */
#include "calc/admittance.h"

#include <cstring>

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

namespace {

void KeepMatrix(const MatrixBlock& m, AssembledBranches& kept) {
  std::memcpy(kept.diag_g, m.diag_g, sizeof kept.diag_g);
  std::memcpy(kept.diag_b, m.diag_b, sizeof kept.diag_b);
  std::memcpy(kept.off_g, m.off_g, sizeof kept.off_g);
  std::memcpy(kept.off_b, m.off_b, sizeof kept.off_b);
  std::memcpy(kept.adm_row, m.adm_row, sizeof kept.adm_row);
  std::memcpy(kept.adm_col, m.adm_col, sizeof kept.adm_col);
}

bool SameMatrix(const MatrixBlock& m, const AssembledBranches& kept) {
  // The bytes are compared, not the values: 0.0 and -0.0 count as different, which costs only a
  // needless new collection.
  return std::memcmp(kept.diag_g, m.diag_g, sizeof kept.diag_g) == 0 &&
         std::memcmp(kept.diag_b, m.diag_b, sizeof kept.diag_b) == 0 &&
         std::memcmp(kept.off_g, m.off_g, sizeof kept.off_g) == 0 &&
         std::memcmp(kept.off_b, m.off_b, sizeof kept.off_b) == 0 &&
         std::memcmp(kept.adm_row, m.adm_row, sizeof kept.adm_row) == 0 &&
         std::memcmp(kept.adm_col, m.adm_col, sizeof kept.adm_col) == 0;
}

}  // namespace

bool BuildAdmittanceMatrix(Network& net, AssembledBranches& kept) {
  return AssembleCollectedBranches(net, kept, CollectBranches(net, kept.branch));
}

bool AssembleCollectedBranches(Network& net, AssembledBranches& kept, int count) {
  // Cleared before assembling, so a refusal cannot leave an old count beside branches that were
  // already overwritten.
  kept.count = -1;
  if (!AssembleAdmittance(net, kept.branch, count)) return false;
  kept.count = count;
  KeepMatrix(net.matrix, kept);
  return true;
}

const AssembledBranches& BranchesOfMatrix(Network& net, AssembledBranches& kept) {
  // The count goes first: while it is -1 the stored arrays may never have been filled.
  if (kept.count >= 0 && SameMatrix(net.matrix, kept)) return kept;
  kept.count = CollectBranches(net, kept.branch);
  KeepMatrix(net.matrix, kept);
  return kept;
}

}  // namespace sitcalc
