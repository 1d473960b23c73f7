#pragma once
// Tests only: the admittance matrix and the elimination ordering built in
// one call each, with working stores of their own (the program keeps its
// stores between runs: calc/compute.h).

#include <vector>

#include "calc/admittance.h"
#include "calc/ordering.h"
#include "calc/pi_branch.h"
#include "model/network.h"

namespace sitcalc {

// Builds the matrix from the given in-service branches.
inline bool AssembleAdmittance(Network& net, const PiBranch* branches, int count) {
  AssemblyWork work;
  return AssembleAdmittance(net, branches, count, work);
}

// Collects the network's in-service branches and assembles the matrix.
inline bool BuildAdmittanceMatrix(Network& net) {
  std::vector<PiBranch> branches;
  const int n = CollectBranches(net, branches);
  return AssembleAdmittance(net, branches.data(), n);
}

// Orders the elimination of the matrix in net.matrix.
inline bool OrderElimination(Network& net) {
  OrderingWork work;
  return OrderElimination(net, work);
}

}  // namespace sitcalc
