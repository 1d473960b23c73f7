#pragma once
// The sparse 2x2-block linear algebra of the load flow: off-diagonal
// Jacobian blocks on the factor structure, the block elimination in the
// prepared order and the forward/backward solve.

#include "calc/loadflow.h"

namespace sitcalc {

// All three follow work.program, prepared for net.matrix and the nodes in
// service of this run (calc/elimination_program.h).

// Fills the off-diagonal blocks of the factor structure from the admittance
// rows. Uses work.has_u and the voltages work.e, work.f of the last
// evaluation.
void BuildOffDiagonalJacobian(const Network& net, LoadFlowWork& work);

// Eliminates the nodes in the order of net.matrix.order and leaves the
// factor structure after the elimination in net.matrix.fac_col. Returns
// false when a fill-in finds no free slot or the lower-factor store
// overflows (the ordering reserves both, so this means an inconsistent
// structure).
bool FactoriseJacobian(Network& net, LoadFlowWork& work);

// Solves with the last factors: work.dp/dq in, work.dtheta/du out (dp and dq
// are overwritten).
void SolveCorrections(LoadFlowWork& work);

}  // namespace sitcalc
