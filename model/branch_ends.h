#pragma once
// Branch end resolution: the end node names of the branch being read or
// edited (control block end_names) are looked up and their node numbers put
// into end_nodes.

#include <string>
#include <string_view>

#include "model/network.h"

namespace sitcalc {

// Number of ends of a branch kind: 3 for a three-winding transformer, else 2.
int BranchEndCount(ElementKind kind);

// Looks up the ends; returns the text of all findings (missing nodes, equal
// ends) in one message line, or an empty string when every end was found and
// they all differ. end_nodes holds 0 for an end not found.
std::string BranchEndFindings(Network& net, ElementKind kind, std::string_view branch_name);

// As BranchEndFindings, reporting the findings with severity 3. Returns true
// when the ends are usable.
bool ResolveBranchEnds(Network& net, ElementKind kind, std::string_view branch_name);

}  // namespace sitcalc
