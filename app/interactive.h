#pragma once
// The interactive program on the terminal.

namespace sitcalc {

// Exit statuses of the interactive program.
inline constexpr int kExitEnd = 0;             // after "VK"
inline constexpr int kExitDisplay = 1;         // the display cannot be used
inline constexpr int kExitMenuFile = 78;       // MENULF.DIR missing or damaged

// Start-up, the main loop until "VK" and the end with "------ KONEC
// PROGRAMU -------" on the restored terminal. Returns the exit status.
int RunInteractive();

}  // namespace sitcalc
