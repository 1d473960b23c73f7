#pragma once
// Electrical parameters of lines and transformers: the stored data (type or
// own record, nameplate or impedance) turned into a pi-equivalent between
// the two computational end nodes, in admittances scaled so that
// admittance x (per-unit voltage)^2 is power in the unit of JEDV.
//
// Scales (s; times 1000 when JEDV is 'K'):
//   line, two-winding "T" data : U1^2, U1 = UJMEN of the first end node
//   two-winding "t" data       : UN1^2 (the impedance is referred to UN1 and
//   three-winding              : UN1^2  the ratios t = UN/U sit at the nodes)
// The magnetising susceptance from I0 is in siemens like the conductance
// from P0; the kW scale applies to both and nothing else.
//
// Transformer model: T-equivalent (half the series impedance each side of the
// magnetising branch) turned into a pi, the winding ratios t1 = UN1/U1,
// t2 = UN2/U2 applied at the node sides; the tap factor f = 1 + NODB*E-OD/100
// divides t1 when REG is 'P', otherwise multiplies t2 ("T" data: t1 = 1,
// t2 = PREVOD). Three-winding: pair impedances (1-2 on SN2, 1-3 and 2-3 on
// SN3) -> star, magnetising branch at the star point, windings with their
// ratios (REG 'P': t1 /= f, 'T': t3 /= f, else t2 *= f), star point
// eliminated exactly into a delta; each node shunt is split in halves over
// the two sub-branches that meet there.
//
// The series admittance is stored as y itself; the matrix places -y off the
// diagonal and y plus the end shunt on it.
//
// These are called by the fill operations of model/branch_record.h after
// the end nodes are resolved (no-load losses use the end nodes' current
// voltages). They report nothing; elements without a usable equivalent get
// params_ok = false and zero admittances. Each element's result is kept in
// net.branch_params with the data it came from (model/branch_params.h) and
// computed again only when those data change, so the check, the matrix, the
// area exchange and the flows of one network state share one computation.

#include "model/branch_record.h"
#include "model/network.h"

namespace sitcalc {

// Power scale for a reference voltage in kV: kv^2, times 1000 for kW data.
double AdmittanceScale(const Network& net, double kv);

// Line k: (R, X), B, IMAX, ratio0 and the pi-equivalent into rec.
void LineParameters(const Network& net, int k, BranchRecord& rec, BranchParamMemo* keep = nullptr);

// Two-winding transformer k: (R, X) referred to the primary, ratios, tap
// factor, effective ratio, pi-equivalent, IMAX = max(IN1, IN2), no-load
// losses, nameplate copies.
void TwoWindingParameters(const Network& net, int k, BranchRecord& rec,
                          BranchParamMemo* keep = nullptr);

// Three-winding transformer k, sub-branch m (1: windings 1-2, 2: 1-3,
// 3: 2-3). rec.winding_nodes must hold the winding nodes. One reduction of
// the transformer gives all three sub-branches, so they may be asked in any
// order. IMAX is the limit of the selected winding rec.winding.
void ThreeWindingParameters(const Network& net, int k, int m, BranchRecord& rec,
                            BranchParamMemo* keep = nullptr);

// The results above are read from net.branch_params when their data are
// unchanged. A stale one is computed anew: kept in keep when it is given
// (net's own memo, handed in by the check, the matrix and the editor, which
// may change the network anyway), else only used.

// Puts the message for a branch without a usable pi-equivalent into the
// message line: "NEPRIPUSTNE PARAMETRY VEDENI ", "... TRAFA " or
// "... 3V-TRAFA " followed by the element name.
void PutUnusableBranchMessage(Network& net, const BranchRecord& rec);

// Reports every branch in service whose data give no usable pi-equivalent
// with severity 3 and the kind bits given, so that the network is not
// computed. Returns the number of such elements.
int CheckBranchParameters(Network& net, int kind);

}  // namespace sitcalc
