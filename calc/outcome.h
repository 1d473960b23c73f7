#pragma once
// How a computation of a network ended, and the one set of words every
// report and CSV file names an outcome with.

#include <cstdint>
#include <string_view>

#include "model/message.h"
#include "model/network.h"

namespace sitcalc {

enum class ComputeOutcome {
  Computed,           // every stage asked for finished (the load flow converged inside the band)
  DataError,          // the data or the network's structure stopped it, or the error flag was set
  NotConverged,       // the iteration limit came and the iteration was not continued
  OutOfBand,          // a voltage left 1 +- EPSU
  ArithmeticFailure,  // a non-finite figure or a floating-point exception
  StoppedByUser,      // Esc during the iteration, then no to continuing
};

// The stages of a computation, in the order they run.
enum class ComputeStage {
  Check,     // connectivity check
  Matrix,    // admittance matrix
  Ordering,  // elimination ordering
  LoadFlow,  // load flow
};

// A message of a computation, kept as a record: the stage that gave it, its
// severity (0 a note, 1 " ? CHYBA: ", 2 " ! CHYBA: " a warning, 3
// "!! CHYBA: " an error), what it is about and the element it names (index
// 0: none), whether it went to the screen (false: noted only, as the
// silent check notes its findings), and its line as it is shown.
struct ComputeMessage {
  ComputeStage stage = ComputeStage::Check;
  int8_t severity = 0;
  MessageCode code = MessageCode::General;
  bool shown = false;
  ElementKind element_kind = ElementKind::Node;
  int32_t element = 0;
  uint8_t length = 0;
  char line[80] = {};

  std::string_view text() const { return {line, length}; }
};

// The messages of the last computation in a working store: the first
// kMessagesKept of them, and how many came after those.
inline constexpr int kMessagesKept = 64;
struct ComputeMessages {
  ComputeMessage kept[kMessagesKept];
  int count = 0;
  int left_out = 0;
};

// The outcome's word in reports and CSV files: "ok", "data_error",
// "not_converged", "out_of_band", "arithmetic_failure", "stopped_by_user".
std::string_view OutcomeWord(ComputeOutcome outcome);

// "check", "matrix", "ordering", "load_flow".
std::string_view StageWord(ComputeStage stage);

}  // namespace sitcalc
