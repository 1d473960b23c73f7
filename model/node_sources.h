#pragma once
// Several sources on one node (the generators of one bus): the node's
// delivery record holds the sum of their active and reactive powers, its
// supply record the sum of their reactive limits (a source without a limit
// leaves the node without one) and the node's one voltage set point. The
// load flow, the balances and the reports of totals use the node's records
// as they always have; the sources table keeps each further source's own
// part, so that the data file and the reports that list sources can show
// them. The node's first source is what its records hold beyond the
// further ones.

#include <string>

#include "model/network.h"

namespace sitcalc {

inline constexpr float kNoUpperLimit = kNoReactiveLimit, kNoLowerLimit = -kNoReactiveLimit;

// Adds a further source to its node (s.node): a new entry of the sources
// table, its powers and (when it holds the voltage) its limits added to the
// node's records, which are created when the node has none. A holding
// source brings the set point ezad: a node that holds another one refuses
// it (false, with the node and both set points named in conflict, nothing
// changed).
bool AddNodeSource(Network& net, const Source& s, float ezad, std::string& conflict);

// The node's own part: the node's delivery and limits less those of its
// further sources (a limit that is none stays none).
void TakeOutFurtherSources(const Network& net, int node, double& pdod, double& qdod,
                           double& qmin, double& qmax);

// How many further sources the node has.
int FurtherSourceCount(const Network& net, int node);

}  // namespace sitcalc
