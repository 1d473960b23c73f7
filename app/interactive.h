#pragma once
// The interactive program on the terminal.

namespace sitcalc {

// Exit statuses of the interactive program.
inline constexpr int kExitEnd = 0;             // after "VK"
inline constexpr int kExitDisplay = 1;         // the display cannot be used
inline constexpr int kExitMenuFile = 78;       // MENULF.DIR missing or damaged

// Start-up, the main loop until "VK" and the end with "------ KONEC
// PROGRAMU -------" on the restored terminal. Returns the exit status.
// With a network named ("sitcalc NET.DAT") the program starts with it read
// as "DV" reads it, its type table found as the batch run finds it; a file
// that cannot be opened so is reported before the screen is taken (exit
// status as in batch use).
int RunInteractive(const char* network = nullptr);

}  // namespace sitcalc
