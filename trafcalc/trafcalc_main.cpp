// trafcalc: transformer series parameters from the nameplate. On a
// terminal it runs the full-screen dialogue; with input from a pipe or a
// file it reads one number per line and prints the results as text.
#include <unistd.h>

#include <iostream>

#include "trafcalc/raw_terminal.h"
#include "trafcalc/session.h"

int main() {
  using namespace trafcalc;
  RawTerminal term;
  if (term.Open()) {
    TermConsole console(term);
    const int status = RunSession(console);
    term.Close();
    RawTerminal::ReraisePending();
    return status;
  }
  LineConsole console(std::cin, std::cout, std::cerr,
                      isatty(STDIN_FILENO) ? &std::cerr : nullptr);
  return WithResultsWritten(std::cout, std::cerr, RunSession(console));
}
