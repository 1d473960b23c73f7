#pragma once
// The files a batch run is about to write, checked before anything is
// written: no output may take the place of the type table or the change
// log, the report may not take the place of the base data either, and no
// two outputs of the run may be one file. Files are compared as the file
// system sees them (device and inode), however they are spelt and whatever
// links lead to them; a file not yet there by its resolved folder and name.
// Writing the data back over the base-data file (--write-data) is the
// user's explicit choice and stays allowed.

#include <string>

#include "app/batch.h"

namespace sitcalc {

// kExitComputed when the outputs of o may be written; kExitCannotWrite with
// the conflict named on standard error when not. types is the type table
// the run reads (empty when none).
int CheckOutputTargets(const BatchOptions& o, const std::string& types);

}  // namespace sitcalc
