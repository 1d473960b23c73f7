#include "report/loadflow_protocol.h"

#include <algorithm>
#include <cstring>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

constexpr std::string_view kTitleScreen =
    "----- VYPOCET NAPETI USTALENEHO CHODU - ESC KONCI ITERACE -----";
constexpr std::string_view kTitleReport = "----- VYPOCET NAPETI USTALENEHO CHODU -----";

bool ReportIsFile(const Network& net) {
  return net.sink != nullptr && !net.sink->ReportIsScreen();
}

// The report keeps the protocol when it is a printer or file and NTM asks.
bool InReport(const Network& net) { return ReportIsFile(net) && net.c.NTM >= 1; }

std::string_view StartVoltagesText(char start_mode) {
  switch (start_mode) {
    case 'J': return " POCATECNI NAPETI JMENOVITA";
    case 'P': return " POCATECNI NAPETI VYSLEDKY Z PREDESLE VERZE";
    default: return " POCATECNI NAPETI NAPAJECE";
  }
}

// The report's title: the first-of-page character, ten blanks, the title,
// then a blank line.
void ReportTitle(Network& net, char page_control) {
  char line[64];
  line[0] = page_control;
  std::memset(line + 1, ' ', 10);
  std::memcpy(line + 11, kTitleReport.data(), kTitleReport.size());
  net.sink->ReportLine(std::string_view(line, 11 + kTitleReport.size()));
  net.sink->ReportLine(" ");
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
  const std::size_t n = std::min(line.size(), sizeof text - kNode.size() - name.size());
  std::memcpy(text, line.data(), n);
  std::memcpy(text + n, kNode.data(), kNode.size());
  std::memcpy(text + n + kNode.size(), name.data(), name.size());
  return {text, n + kNode.size() + name.size()};
}

}  // namespace

void LoadFlowProtocol::Started(Network& net) {
  const bool on_screen = OnScreen();
  if (on_screen) Begin(TakesEsc() ? kTitleScreen : kTitleReport);
  const bool in_report = InReport(net);
  if (in_report) ReportTitle(net, PageControl());
  const std::string_view start = StartVoltagesText(net.c.start_mode);
  if (on_screen) ProtocolLine(start, false);
  if (in_report) ShowMessage(net, 0, kToReport, start);
}

void LoadFlowProtocol::Evaluated(Network& net, const LoadFlowWork& w) {
  const bool on_screen = OnScreen();
  const int ntm = net.c.NTM;
  if (on_screen && ntm >= 2) ShowIntermediate(net, w);
  // The screen shows the progress whatever the report gets.
  const bool to_file = ReportIsFile(net);
  const bool in_report = to_file && ntm >= 1;
  if (!on_screen && !in_report) return;
  FormattedLines f = Format("(' ITER.',I2,' DPMAX=',F10.3,' DQMAX=',F10.3,:,' DOMAX=',F10.3)",
                            {w.iter, w.dpmax, w.dqmax});
  char text[96];
  const std::string_view line = WithWorstNode(net, w, f.first_line(), text);
  // 4 + n is the full trace with matrix print: placed as with 3, so the
  // line stays clear of the node pages on the screen.
  if (on_screen) ProtocolLine(line, ntm >= 3 && !to_file);
  if (in_report) {
    if (w.iter == 1) net.sink->ReportLine(" ");
    ShowMessage(net, 0, kToReport, line);
  }
}

}  // namespace sitcalc
