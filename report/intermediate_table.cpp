#include "report/intermediate_table.h"

#include <cmath>

#include "calc/flows.h"
#include "model/format.h"

namespace sitcalc {

namespace {

Name9 NodeName(const Network& net, int i) {
  Name9 name;
  if (i <= net.c.NUZ) name = net.node(i).name;
  return name;
}

void PrintNodeRecord(const Network& net, const LoadFlowWork& w, IntermediatePager& con, int i) {
  const Node& node = net.node(i);
  const NodeFigures& nf = w.node_figures[i - 1];
  FormattedLines f =
      Format("(I4,1X,2A,I2,F7.3,3F9.1,9X,F9.3,/,14X,A,F8.3,4F9.1,F9.3)",
             {i, NodeName(net, i), "   ", nf.state, node.U, nf.p, nf.p_spec, -nf.p_load, nf.dp,
              net.c.heading_filler, node.angle * kDegreesPerRadian, nf.q, nf.q_spec, -nf.q_load,
              nf.q_comp, nf.dq});
  for (std::string_view line : f) con.IntermediateLine(line);
}

void PrintIsolatedNode(const Network& net, IntermediatePager& con, int i) {
  con.IntermediateLine(Format("(I5,1X,2A,' ISOLOVAN')", {i, NodeName(net, i), "   "}).first_line());
}

bool WantRecord(const Network& net, const LoadFlowWork& w, int i) {
  const int ntm = net.c.NTM;
  if (ntm >= 3) return true;
  if (ntm != 2 || w.iter < w.nimn) return false;
  const NodeFigures& nf = w.node_figures[i - 1];
  return std::fabs(nf.dp) > net.c.EDP || std::fabs(nf.dq) > net.c.EDQ;
}

}  // namespace

void ShowIntermediateResults(const Network& net, const LoadFlowWork& w, IntermediatePager& con) {
  const bool full = net.c.NTM >= 3;
  bool paging = net.c.NTM >= 2;
  Name9 search;
  if (net.c.NUZ >= 1) search = net.node(1).name;
  if (full) paging = con.IntermediateTable(1, search) != 2 && paging;
  bool searching = false;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    if (searching && i <= net.c.NUZ && net.node(i).name == search) {
      searching = false;
      paging = true;
    }
    if (!w.in_service[i - 1]) {
      if (full && paging) PrintIsolatedNode(net, con, i);
    } else if (paging && WantRecord(net, w, i)) {
      PrintNodeRecord(net, w, con, i);
    }
    if (!full) continue;
    const int r = con.IntermediateTable(i, search);
    if (r == 2) paging = false;
    if (r == 1) {
      // Shown again from the node asked for: the figures stay as they are.
      paging = false;
      searching = true;
      i = 0;
    }
  }
}

}  // namespace sitcalc
