#pragma once
// Files that exist only while they are written: the temporary beside a
// target that is renamed over it when complete, or removed. Each one is
// registered from its creation until its name is gone, so that a run ended
// by a signal does not leave it behind (RemoveTemporariesOnSignals).
//
// The register is a fixed table the signal handler can read without
// taking a lock or allocating: it only unlinks the names it finds there.

#include <string>

namespace sitcalc {

// Creates the temporary as mkostemps does from the template tmpl (whose
// last suffix_length characters follow the XXXXXX; the name it gets is
// written into tmpl) with the open flags, and registers it; the quitting
// signals are held back in between, so that no temporary exists
// unregistered. The descriptor, or -1 with errno.
int CreateTemporary(std::string& tmpl, int suffix_length = 0, int flags = 0);

// The temporary's name is gone: renamed over its target.
void ForgetTemporary(const std::string& path);

// Removes the temporary and forgets it.
void RemoveTemporary(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP remove every registered
// temporary, then end the program as the signal does (the shell sees
// 128 + its number). A signal the program was started to ignore stays
// ignored.
void RemoveTemporariesOnSignals();

}  // namespace sitcalc
