#pragma once
// The computed network as a Graphviz graph: `dot -Tsvg FILE > net.svg`
// draws it.
//
// A box per node with its name and voltage in kV, filled by the voltage
// against the band (the report's node band when one is set, else 90-110 %):
// below sky blue, inside white, above orange; the reference node with a
// double border, isolated nodes grey. An edge per line labelled with its
// name and loading, a transformer as a small double circle between its
// windings with an edge to each; edges are coloured and widened by loading
// (below 80 % blue, 80-100 % orange, above 100 % vermillion; the Okabe-Ito
// colours, told apart without colour vision by the widths), switched-off
// or one-sided branches dashed grey. A legend explains the colours.

#include <string>

#include "model/network.h"

namespace sitcalc {

// The graph text of a network the load flow has just computed.
std::string DotGraphText(const Network& net);

// The classes the colours stand for.
enum class VoltageClass { Below, Inside, Above, Isolated };
enum class LoadingClass { Normal, High, Over };

// Voltage class of a node in percent of nominal against the band lo..hi.
VoltageClass ClassifyVoltage(double pct, double lo, double hi);
// Loading class: below 80 %, 80 to 100 %, above 100 %.
LoadingClass ClassifyLoading(double pct);

}  // namespace sitcalc
