#pragma once
// How a computation of a network ended. The outcome is the one answer a
// caller needs: the stage that found the trouble has already shown its
// messages and set the error flag.

namespace sitcalc {

enum class ComputeOutcome {
  Computed,           // every stage asked for finished (the load flow converged inside the band)
  DataError,          // the data or the network's structure stopped it, or the error flag was set
  NotConverged,       // the iteration limit came and the iteration was not continued
  OutOfBand,          // a voltage left 1 +- EPSU
  ArithmeticFailure,  // a non-finite figure or a floating-point exception
  StoppedByUser,      // Esc during the iteration, then no to continuing
};

}  // namespace sitcalc
