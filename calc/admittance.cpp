#include "calc/admittance.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sitcalc {

int CollectBranches(Network& net, std::vector<PiBranch>& out) {
  BranchRecord rec;
  int n = 0;
  const int total = SubBranchCount(net);
  if (static_cast<int>(out.size()) < total) out.resize(total);
  for (int i = 1; i <= total; ++i) {
    FillNextBranch(net, i, kFillValues, rec, &net.branch_params);
    NoteWindingNodes(net.c, rec);
    if (!rec.in_service) continue;
    out[n++] = ToPiBranch(rec);
  }
  return n;
}

namespace {

// The part of the matrix block the network's nodes use: their rows and the
// admittance positions of those rows (the tables keep their room beyond).
struct MatrixInUse {
  int rows, positions;
};
MatrixInUse InUse(const Network& net) {
  const MatrixBlock& m = net.matrix;
  const int rows = std::clamp(net.c.NNODES, 0, m.rows());
  return {rows, std::clamp(m.adm_row[rows] - 1, 0, m.positions())};
}

// The first n entries; a copy into a kept table with that room allocates
// nothing.
template <class T>
void Keep(const std::vector<T>& from, int n, std::vector<T>& to) {
  to.assign(from.begin(), from.begin() + n);
}

void KeepMatrix(const Network& net, AssembledBranches& kept) {
  const MatrixBlock& m = net.matrix;
  const MatrixInUse use = InUse(net);
  Keep(m.diag_g, use.rows, kept.diag_g);
  Keep(m.diag_b, use.rows, kept.diag_b);
  Keep(m.off_g, use.positions, kept.off_g);
  Keep(m.off_b, use.positions, kept.off_b);
  Keep(m.adm_row, use.rows + 1, kept.adm_row);
  Keep(m.adm_col, use.positions, kept.adm_col);
}

// The kept table and the first n entries of now, bit for bit: a value that
// is not a number is the same as itself.
template <class T>
bool SameBits(const std::vector<T>& kept, const std::vector<T>& now, int n) {
  return static_cast<int>(kept.size()) == n && std::memcmp(kept.data(), now.data(), kept.size() * sizeof(T)) == 0;
}

bool SameMatrix(const Network& net, const AssembledBranches& kept) {
  const MatrixBlock& m = net.matrix;
  const MatrixInUse use = InUse(net);
  return SameBits(kept.diag_g, m.diag_g, use.rows) && SameBits(kept.diag_b, m.diag_b, use.rows) &&
         SameBits(kept.off_g, m.off_g, use.positions) && SameBits(kept.off_b, m.off_b, use.positions) &&
         SameBits(kept.adm_row, m.adm_row, use.rows + 1) &&
         SameBits(kept.adm_col, m.adm_col, use.positions);
}

}  // namespace

bool BuildAdmittanceMatrix(Network& net, AssembledBranches& kept) {
  return AssembleCollectedBranches(net, kept, CollectBranches(net, kept.branch));
}

bool AssembleCollectedBranches(Network& net, AssembledBranches& kept, int count) {
  kept.count = -1;
  if (!AssembleAdmittance(net, kept.branch.data(), count, kept.work)) return false;
  kept.count = count;
  KeepMatrix(net, kept);
  return true;
}

const AssembledBranches& BranchesOfMatrix(Network& net, AssembledBranches& kept) {
  if (kept.count >= 0 && SameMatrix(net, kept)) return kept;
  kept.count = CollectBranches(net, kept.branch);
  KeepMatrix(net, kept);
  return kept;
}

}  // namespace sitcalc
