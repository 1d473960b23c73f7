#pragma once
// Branch end resolution: the end node names of a branch being read or
// edited are looked up and their node numbers put beside them.

#include <string>
#include <string_view>

#include "model/network.h"

namespace sitcalc {

// The ends of a branch being read or edited: the node names as given and
// the node numbers they resolve to (0 for a name not found). Two ends for a
// line or a two-winding transformer, three for a three-winding one.
struct BranchEnds {
  Name9 name[3];
  int32_t node[3] = {0, 0, 0};
};

// Number of ends of a branch kind: 3 for a three-winding transformer, else 2.
int BranchEndCount(ElementKind kind);

// Looks up the ends; returns the text of all findings (missing nodes, equal
// ends) in one message line, or an empty string when every end was found and
// they all differ. ends.node holds 0 for an end not found.
std::string BranchEndFindings(const Network& net, ElementKind kind, std::string_view branch_name,
                              BranchEnds& ends);
// The same, with the nodes looked up in the index of a reader.
class NameIndex;
std::string BranchEndFindings(const Network& net, ElementKind kind, std::string_view branch_name,
                              BranchEnds& ends, NameIndex& nodes);

// As BranchEndFindings, reporting the findings with severity 3. Returns true
// when the ends are usable.
bool ResolveBranchEnds(Network& net, ElementKind kind, std::string_view branch_name,
                       BranchEnds& ends);

// The variant file keeps the node numbers of the ends last resolved (the
// branch last read or edited) in the control block's end_nodes; the reader
// and the editor note them there when they have their final order. Nothing
// reads them back.
void NoteBranchEnds(ControlBlock& c, const BranchEnds& ends, int n_ends);

}  // namespace sitcalc
