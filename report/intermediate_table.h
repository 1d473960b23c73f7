#pragma once
// The load flow's intermediate results (NTM >= 2) drawn from the figures of
// an evaluation: with NTM 2 the node records of the nodes still out of
// tolerance from iteration NIMN on, with 3 (and 4 + n) every node as a paged
// table. The table shows the figures of an evaluation already complete:
// what its pager answers never touches the computation.

#include <string_view>

#include "calc/loadflow.h"
#include "model/network.h"

namespace sitcalc {

// Where the records go, page by page.
class IntermediatePager {
 public:
  virtual ~IntermediatePager() = default;
  // The paging step of the table (report kind 'M', table kind 'U'): mode 1
  // starts it with its headings, then one call per node with the node
  // number. Returns 0 to go on, 1 to show the table again from the node
  // named search_name, 2 to show nothing more of this evaluation.
  virtual int IntermediateTable(int mode, Name9& search_name) {
    (void)mode;
    (void)search_name;
    return 0;
  }
  // One line of the records.
  virtual void IntermediateLine(std::string_view line) = 0;
};

// The records of the evaluation w holds.
void ShowIntermediateResults(const Network& net, const LoadFlowWork& w, IntermediatePager& pager);

}  // namespace sitcalc
