#include "calc/admittance.h"

#include <cstring>
#include <vector>

namespace sitcalc {

int CollectBranches(Network& net, std::vector<PiBranch>& out) {
  BranchRecord rec;
  int n = 0;
  const int total = SubBranchCount(net);
  if (static_cast<int>(out.size()) < total) out.resize(total);
  for (int i = 1; i <= total; ++i) {
    FillBranch(net, i, kFillValues, rec, &net.branch_params);
    NoteWindingNodes(net.c, rec);
    if (!rec.in_service) continue;
    out[n++] = ToPiBranch(rec);
  }
  return n;
}

namespace {

// Copies into a kept table of the same size allocate nothing.
template <class T>
void Keep(const std::vector<T>& from, std::vector<T>& to) {
  to.assign(from.begin(), from.end());
}

void KeepMatrix(const MatrixBlock& m, AssembledBranches& kept) {
  Keep(m.diag_g, kept.diag_g);
  Keep(m.diag_b, kept.diag_b);
  Keep(m.off_g, kept.off_g);
  Keep(m.off_b, kept.off_b);
  Keep(m.adm_row, kept.adm_row);
  Keep(m.adm_col, kept.adm_col);
}

// Bit for bit: a value that is not a number is the same as itself.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool SameMatrix(const MatrixBlock& m, const AssembledBranches& kept) {
  return SameBits(kept.diag_g, m.diag_g) && SameBits(kept.diag_b, m.diag_b) &&
         SameBits(kept.off_g, m.off_g) && SameBits(kept.off_b, m.off_b) &&
         SameBits(kept.adm_row, m.adm_row) && SameBits(kept.adm_col, m.adm_col);
}

}  // namespace

bool BuildAdmittanceMatrix(Network& net, AssembledBranches& kept) {
  return AssembleCollectedBranches(net, kept, CollectBranches(net, kept.branch));
}

bool AssembleCollectedBranches(Network& net, AssembledBranches& kept, int count) {
  kept.count = -1;
  if (!AssembleAdmittance(net, kept.branch.data(), count, kept.work)) return false;
  kept.count = count;
  KeepMatrix(net.matrix, kept);
  return true;
}

const AssembledBranches& BranchesOfMatrix(Network& net, AssembledBranches& kept) {
  if (kept.count >= 0 && SameMatrix(net.matrix, kept)) return kept;
  kept.count = CollectBranches(net, kept.branch);
  KeepMatrix(net.matrix, kept);
  return kept;
}

}  // namespace sitcalc
