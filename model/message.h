#pragma once
// The message routine every phase reports through. The text is taken from
// the control block's message line; the kind bits say where it goes.

#include <cstdint>
#include <string_view>

#include "model/network.h"

namespace sitcalc {

// Kind bits.
inline constexpr int kToLog = 1;     // change log (only while it is on)
inline constexpr int kToReport = 2;  // report (only when it is not the screen)
inline constexpr int kToScreen = 4;

// Where the lines go. The program installs one (the screen window, the report
// channel and the change log); batch runs install one that writes the screen
// lines to standard error. Without a sink nothing is written, but the flags
// are still set.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // A line for the working window of the screen.
  virtual void ScreenLine(std::string_view line) = 0;
  // A line for the report, already in the (1X,A) form.
  virtual void ReportLine(std::string_view line) = 0;
  // A line for the change log, already in the (1X,A) form.
  virtual void LogLine(std::string_view line) = 0;
  // True while the report goes to the screen (kind 2 is then dropped).
  virtual bool ReportIsScreen() const = 0;
  // True while the change log is open and switched on.
  virtual bool LogOn() const = 0;
};

// What a message is about, for a caller that keeps the messages of a
// computation as records (the text says the same to a reader).
enum class MessageCode : int8_t {
  General,             // any other message
  NumericFailure,      // a non-finite figure or a floating-point exception
  NodeOutOfBand,       // a node's voltage left the band (names the node)
  ReferenceNode,       // the reference node is not given, isolated or no supply (names it)
  FactorisationRange,  // the factors of the Jacobian do not fit their store
  SupplyState,         // a supply node went to a reactive limit, left it or was held (names it)
  UnusableBranch,      // a branch in service has no usable equivalent (names it)
};

// The code's word for a record of the message: "general",
// "numeric_failure", "node_out_of_band", "reference_node",
// "factorisation_range", "supply_state", "unusable_branch".
std::string_view MessageCodeWord(MessageCode code);

// The element a message names (index 0: none) and what it is about.
struct MessageSubject {
  MessageCode code = MessageCode::General;
  ElementKind kind = ElementKind::Node;
  int index = 0;
};

// A message as it is shown: its severity, its kind bits (0 for a message
// only noted, not shown), its subject and its line (without the leading
// blank of the report form).
struct MessageRecord {
  int severity = 0;
  int kind = 0;
  MessageSubject subject;
  std::string_view line;
};

// Who keeps the messages as records while a computation runs (installed
// in the network beside the sink; the sink's lines are not changed by it).
class MessageRecorder {
 public:
  virtual ~MessageRecorder() = default;
  virtual void Record(const MessageRecord& message) = 0;
};

// Severity prefixes: 0 none, 1 " ? CHYBA: ", 2 " ! CHYBA: " (sets the warning
// mark), 3 "!! CHYBA: " (sets the computation error flag).
void ShowMessage(Network& net, int severity, int kind);

// Puts text into the message line first, then shows it.
void ShowMessage(Network& net, int severity, int kind, std::string_view text);
// The same, for the current message text or a given one, naming its subject.
void ShowMessage(Network& net, int severity, int kind, MessageSubject subject);
void ShowMessage(Network& net, int severity, int kind, std::string_view text,
                 MessageSubject subject);

// The current message text noted, not shown: the warning mark and the error
// flag are set as ShowMessage sets them, and a recorder gets the message.
void NoteMessage(Network& net, int severity, MessageSubject subject = {});

// The line ShowMessage writes for the current message text (without the
// leading blank of the report form).
std::string_view FormatMessageLine(const Network& net, int severity, char (&buf)[81]);

// Arithmetic failures: clears the floating-point exception flags.
void ClearNumericFailure();
// Tests the floating-point exception flags (and the given value when it is
// not finite). The first failure is reported as "NUMERICKA CHYBA,
// PRAVDEPODOBNE CHYBA V DATECH." with severity 3; later ones stay silent
// until the numeric-reported flag is cleared. Returns true on a failure.
bool CheckNumericFailure(Network& net);
bool CheckNumericFailure(Network& net, double value);

}  // namespace sitcalc
