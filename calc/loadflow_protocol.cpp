#include "calc/loadflow_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

constexpr double kDegreesPerRadian = 57.2958;  // as the reports print angles

constexpr std::string_view kTitleScreen =
    "----- VYPOCET NAPETI USTALENEHO CHODU - ESC KONCI ITERACE -----";
constexpr std::string_view kTitleReport = "----- VYPOCET NAPETI USTALENEHO CHODU -----";

bool ReportIsFile(const Network& net) {
  return net.sink != nullptr && !net.sink->ReportIsScreen();
}

// Node numbers run up to NNODES, but a name is read only up to NUZ; above that the default Name9
// is returned.
Name9 NodeName(const Network& net, int i) {
  Name9 name;
  if (i <= net.c.NUZ) name = net.node(i).name;
  return name;
}

// ---- start ------------------------------------------------------------------------

void StartMessage(Network& net, LoadFlowConsole* con, std::string_view text) {
  if (con != nullptr) con->ProtocolLine(text, false);
  if (ReportIsFile(net) && net.c.NTM >= 1) ShowMessage(net, 0, kToReport, text);
}

std::string_view StartVoltagesText(char start_mode) {
  switch (start_mode) {
    case 'J': return " POCATECNI NAPETI JMENOVITA";
    case 'P': return " POCATECNI NAPETI VYSLEDKY Z PREDESLE VERZE";
    default: return " POCATECNI NAPETI NAPAJECE";
  }
}

// ---- intermediate results -------------------------------------------------------

void PrintNodeRecord(Network& net, const LoadFlowWork& w, LoadFlowConsole& con, int i) {
  const Node& node = net.node(i);
  const NodeFigures& nf = w.node_figures[i - 1];
  // The first line carries the active figures, the second the reactive ones. 9X leaves free the
  // place that q_comp takes on the second line, and loads print with the sign opposite to the
  // stored one.
  FormattedLines f =
      Format("(I4,1X,2A,I2,F7.3,3F9.1,9X,F9.3,/,14X,A,F8.3,4F9.1,F9.3)",
             {i, NodeName(net, i), "   ", nf.state, node.U, nf.p, nf.p_spec, -nf.p_load, nf.dp,
              net.c.heading_filler, node.angle * kDegreesPerRadian, nf.q, nf.q_spec, -nf.q_load,
              nf.q_comp, nf.dq});
  for (std::string_view line : f) con.IntermediateLine(line);
}

void PrintIsolatedNode(Network& net, LoadFlowConsole& con, int i) {
  con.IntermediateLine(Format("(I5,1X,2A,' ISOLOVAN')", {i, NodeName(net, i), "   "}).first_line());
}

bool WantRecord(const Network& net, const LoadFlowWork& w, int i) {
  const int ntm = net.c.NTM;
  if (ntm >= 3) return true;
  if (ntm != 2 || w.iter < w.nimn) return false;
  const NodeFigures& nf = w.node_figures[i - 1];
  return std::fabs(nf.dp) > net.c.EDP || std::fabs(nf.dq) > net.c.EDQ;
}

// The iteration line followed by "  UZEL name" of the node with the
// largest mismatch, in text; the line alone when no node has one.
std::string_view WithWorstNode(const Network& net, const LoadFlowWork& w, std::string_view line,
                               char (&text)[96]) {
  const int worst = WorstMismatchNode(w);
  if (worst < 1 || worst > net.c.NNODES) return line;
  const Name9 label = NodeLabel(net, worst);
  const std::string_view name = label.trimmed();
  constexpr std::string_view kNode = "  UZEL ";
  // The line is cut if need be so that the suffix still fits. A 42-character line, 7 for the label
  // and 1 for a name like B give 50. The result points into text, which the caller must keep.
  const std::size_t n = std::min(line.size(), sizeof text - kNode.size() - name.size());
  std::memcpy(text, line.data(), n);
  std::memcpy(text + n, kNode.data(), kNode.size());
  std::memcpy(text + n + kNode.size(), name.data(), name.size());
  return {text, n + kNode.size() + name.size()};
}

}  // namespace

void ShowLoadFlowStart(Network& net, LoadFlowConsole* con, char page_control) {
  if (con != nullptr) con->Begin(con->TakesEsc() ? kTitleScreen : kTitleReport);
  if (ReportIsFile(net) && net.c.NTM >= 1) {
    char line[64];
    line[0] = page_control;
    std::memset(line + 1, ' ', 10);
    std::memcpy(line + 11, kTitleReport.data(), kTitleReport.size());
    net.sink->ReportLine(std::string_view(line, 11 + kTitleReport.size()));
    net.sink->ReportLine(" ");
  }
  StartMessage(net, con, StartVoltagesText(net.c.start_mode));
}

void ShowIntermediateResults(Network& net, const LoadFlowWork& w, LoadFlowConsole& con) {
  const bool full = net.c.NTM >= 3;
  bool paging = net.c.NTM >= 2;
  Name9 search;
  if (net.c.NUZ >= 1) search = net.node(1).name;
  if (full) paging = con.IntermediateTable(1, search) != 2 && paging;
  bool searching = false;
  // The pager answers 2 to stop the printing and 1 to start over at the name it put into search.
  // The restart runs from node 1 with printing off until that name turns up; if it never does, the
  // pass goes on without records.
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

void ShowIterationLine(Network& net, const LoadFlowWork& w, LoadFlowConsole* con) {
  const bool to_file = ReportIsFile(net);
  const int ntm = net.c.NTM;
  // The screen shows the progress whatever the report gets.
  const bool on_console = con != nullptr;
  const bool in_report = to_file && ntm >= 1;
  if (!on_console && !in_report) return;
  FormattedLines f = Format("(' ITER.',I2,' DPMAX=',F10.3,' DQMAX=',F10.3,:,' DOMAX=',F10.3)",
                            {w.iter, w.dpmax, w.dqmax});
  char text[96];
  const std::string_view line = WithWorstNode(net, w, f.first_line(), text);
  // 4 + n is the full trace with matrix print: placed as with 3, so the
  // line stays clear of the node pages on the screen.
  if (on_console) con->ProtocolLine(line, ntm >= 3 && !to_file);
  if (in_report) {
    if (w.iter == 1) net.sink->ReportLine(" ");
    ShowMessage(net, 0, kToReport, line);
  }
}

}  // namespace sitcalc
