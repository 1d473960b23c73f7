#pragma once
// A MATPOWER case turned into our network model, so that the formatted data
// writer can keep it as a base-data file.
//
// Buses become nodes (nominal voltage = baseKV, or 110 kV where the case
// gives 0; areas kept when they are 1..9, else renumbered in ascending
// order, up to 35 areas), loads constant-power loads (RKP = RKQ = 0), the
// shunt Bs the compensation QKOMP, the shunt Gs the shunt conductance GKOMP,
// a generator on a PV or the reference bus a supply node (EZAD = Vg,
// reactive limits Qmin/Qmax, |Q| >= 9999 Mvar meaning none in MW and kW
// networks alike), a generator on a PQ bus a delivery; further generators
// of a bus are further sources of its node (model/node_sources.h);
// compensation and limits to the resolution of the data file's 7-column
// fields. Branches become lines with own
// parameters (length 1 km), or two-winding transformers with own impedance
// data ("T" records, primary = the end of the higher nominal voltage) when
// they have an off-nominal tap or join buses of different baseKV; the
// charging of a transformer branch becomes compensation at its two buses
// (b/2 at the to bus, b/(2 tap^2) at the from bus). Powers are
// written in kW when every power of the case is within 10 MW, else in MW.
//
// What the tables cannot hold is refused with the element and the limit
// named: more nodes, lines, transformers, supply nodes, deliveries, voltage
// levels or areas than they hold, phase shifters, several reference buses,
// generators of one bus with different set points, a shunt Bs (with the
// charging of transformers) beyond 10000 of the power unit.
// So is every number out of its range: bus types other than 1..4, bus and
// area numbers that are not whole or too large, values that are no number
// or beyond the single-precision fields of the tables.

#include <string>

#include "model/matpower_case.h"
#include "model/network.h"

namespace sitcalc {

// Nominal voltage taken for a bus whose baseKV is 0.
inline constexpr float kImportDefaultKV = 110.0f;

// Fills net (reset first) from mpc. False with refusal naming the element
// (and its line in the file) and the limit when the case cannot be
// expressed; net is then not to be used.
bool ConvertMatpowerCase(const MatpowerCase& mpc, Network& net, std::string& refusal);

}  // namespace sitcalc
