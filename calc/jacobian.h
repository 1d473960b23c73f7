#pragma once
// The sparse 2x2-block linear algebra of the load flow: off-diagonal
// Jacobian blocks on the factor structure, the block elimination in the
// prepared order and the forward/backward solve.

#include "calc/loadflow.h"

namespace sitcalc {

// Fills the off-diagonal blocks and rebuilds the neighbour lists of the
// factor structure from the admittance rows (the factorisation consumes
// them). Uses work.in_service, work.has_u and the voltages work.e, work.f of the last
// evaluation.
void BuildOffDiagonalJacobian(Network& net, LoadFlowWork& work);

// Eliminates the nodes in the order of net.matrix.order. Returns false when
// a fill-in finds no free slot or the lower-factor store overflows (the
// ordering reserves both, so this means an inconsistent structure).
bool FactoriseJacobian(Network& net, LoadFlowWork& work);

// Solves with the last factors: work.dp/dq in, work.dtheta/du out (dp and dq
// are overwritten).
void SolveCorrections(const Network& net, LoadFlowWork& work);

}  // namespace sitcalc
