#include "model/message.h"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace sitcalc {

namespace {
constexpr const char* kPrefix[4] = {"", " ? CHYBA: ", " ! CHYBA: ", "!! CHYBA: "};
constexpr const char* kNumericText = "NUMERICKA CHYBA, PRAVDEPODOBNE CHYBA V DATECH.";
}  // namespace

std::string_view MessageCodeWord(MessageCode code) {
  switch (code) {
    case MessageCode::General: return "general";
    case MessageCode::NumericFailure: return "numeric_failure";
    case MessageCode::NodeOutOfBand: return "node_out_of_band";
    case MessageCode::ReferenceNode: return "reference_node";
    case MessageCode::FactorisationRange: return "factorisation_range";
    case MessageCode::SupplyState: return "supply_state";
    case MessageCode::UnusableBranch: return "unusable_branch";
  }
  return "general";
}

std::string_view FormatMessageLine(const Network& net, int severity, char (&buf)[81]) {
  if (severity < 0 || severity > 3) severity = 0;
  const char* prefix = kPrefix[severity];
  std::size_t plen = std::strlen(prefix);
  // Each prefix that is not empty has 10 characters, so 10 + 70 fills the same 80 columns as a
  // message without one.
  std::size_t take = severity == 0 ? 80 : 70;
  std::memcpy(buf, prefix, plen);
  std::memcpy(buf + plen, net.c.message.c, take);
  std::size_t n = plen + take;
  while (n > 1 && (buf[n - 1] == ' ' || buf[n - 1] == '\0')) --n;
  return {buf, n};
}

namespace {

void SetMarks(Network& net, int severity) {
  if (severity >= 2) net.c.warning_mark = 'A';
  if (severity >= 3) net.c.error = 1;
}

// Messages of the screen (and those only noted) are the computation's
// messages; the lines only for the report or the log are its printout.
void Record(Network& net, int severity, int kind, MessageSubject subject, std::string_view line) {
  if (net.recorder == nullptr || (kind != 0 && (kind & kToScreen) == 0)) return;
  net.recorder->Record({severity, kind, subject, line});
}

void Show(Network& net, int severity, int kind, MessageSubject subject) {
  SetMarks(net, severity);
  if (kind & kToLog) ++net.c.log_lines;
  char buf[81];
  std::string_view line = FormatMessageLine(net, severity, buf);
  Record(net, severity, kind, subject, line);
  MessageSink* sink = net.sink;
  if (sink == nullptr) return;
  if ((kind & kToReport) && !sink->ReportIsScreen()) {
    char out[82];
    out[0] = ' ';
    std::memcpy(out + 1, line.data(), line.size());
    sink->ReportLine({out, line.size() + 1});
  }
  if ((kind & kToLog) && sink->LogOn()) {
    char out[82];
    out[0] = ' ';
    std::memcpy(out + 1, line.data(), line.size());
    sink->LogLine({out, line.size() + 1});
  }
  if (kind & kToScreen) sink->ScreenLine(line);
}

}  // namespace

void ShowMessage(Network& net, int severity, int kind) { Show(net, severity, kind, {}); }

void ShowMessage(Network& net, int severity, int kind, std::string_view text) {
  net.c.message.set(text);
  Show(net, severity, kind, {});
}

void ShowMessage(Network& net, int severity, int kind, MessageSubject subject) {
  Show(net, severity, kind, subject);
}

void ShowMessage(Network& net, int severity, int kind, std::string_view text,
                 MessageSubject subject) {
  net.c.message.set(text);
  Show(net, severity, kind, subject);
}

void NoteMessage(Network& net, int severity, MessageSubject subject) {
  SetMarks(net, severity);
  if (net.recorder == nullptr) return;
  char buf[81];
  Record(net, severity, 0, subject, FormatMessageLine(net, severity, buf));
}

void ClearNumericFailure() { std::feclearexcept(FE_ALL_EXCEPT); }

static bool Failed() {
  // Underflow and inexact results are left out: ordinary rounding raises the inexact flag.
  return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}

static void ReportNumericFailure(Network& net) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (net.c.numeric_reported) {
    net.c.error = 1;
    return;
  }
  net.c.numeric_reported = 1;
  ShowMessage(net, 3, kToScreen | kToReport, kNumericText, {MessageCode::NumericFailure});
}

bool CheckNumericFailure(Network& net) {
  if (!Failed()) return false;
  ReportNumericFailure(net);
  return true;
}

bool CheckNumericFailure(Network& net, double value) {
  // A NaN or infinity counts even when no flag is set, as when it was computed before the flags
  // were last cleared.
  if (!Failed() && std::isfinite(value)) return false;
  ReportNumericFailure(net);
  return true;
}

}  // namespace sitcalc
