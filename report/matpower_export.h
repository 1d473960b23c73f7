#pragma once
// The computed network as a MATPOWER case (format version 2, baseMVA 100),
// for checking a result in MATPOWER or taking the network into the tools
// that read this format (pandapower's from_mpc, PowerModels, GridCal).
//
// One bus per computational node in service (bus number = node number,
// fictitious nodes named "#F1", "#F2", ...), baseKV = the nominal voltage,
// Vm/Va the computed voltage; loads at the computed voltage; QKOMP as the
// shunt Bs; every supply node in service a generator (the reference node
// the slack, the others PV at Vg = EZAD with the reactive limits the load
// flow enforces (MATPOWER's pf.enforce_q_lims = 2 applies them as the
// load flow does, one node at a time); a delivery without voltage control a generator with its
// fixed P and Q on a PQ bus). Every (sub-)branch in service becomes a
// branch from its pi-equivalent: r, x and the line charging b per unit of
// 100 MVA and the nodes' nominal voltages, a two-winding transformer's
// off-nominal ratio as the tap t1/t2 at its first end, a three-winding
// transformer as the three sections 1-2, 1-3, 2-3 of the branch working
// record, each with the ratio ti/tj of its windings as the tap (so that
// the ratios do not turn into node shunts of tens of Mvar). What a
// branch's shunts hold beyond that (magnetising admittance, the star
// point's share in the sections' node shunts) is added to its buses' Gs
// and Bs, so the case has exactly our nodal admittance matrix.

#include <string>
#include <string_view>

#include "model/network.h"

namespace sitcalc {

// The case text; name is the function name (the file's base name without
// ".m"), made a valid identifier. Reads a network the load flow has just
// computed.
std::string MatpowerCaseText(const Network& net, std::string_view name);

// True when name can be the name of a MATLAB function, by which MATPOWER
// (and MATLAB or Octave) calls a case file: a letter, then letters, digits
// or underscores, and not a keyword of MATLAB or Octave.
bool IsMatlabFunctionName(std::string_view name);

// A MATPOWER branch from a pi-section with series y = g + jb and shunts
// y1, y2 at its ends (per unit on the case's base), with the tap tau at
// the first end: r, x, b as MATPOWER has them and what the section's
// shunts hold beyond the branch (to be added to the end buses' shunts).
struct MatpowerBranchValues {
  double r = 0, x = 0, b = 0, tap = 0;
  double g1 = 0, b1 = 0, g2 = 0, b2 = 0;  // remaining shunts, per unit
};
MatpowerBranchValues BranchFromPiSection(double g, double b, double g1, double b1, double g2,
                                         double b2, double tau, bool line);

}  // namespace sitcalc
