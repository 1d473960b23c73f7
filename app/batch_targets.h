#pragma once
// The files a batch run may write, named once from its options in one
// table (RunOutputs): the check below and every writer take their file
// from it, so no output is written that the check has not seen. A CSV file
// is listed whenever the run could write it, whatever the outcome (the
// diagnosis of a failed computation, the outages, the profile).
//
// Before anything is read or written the run is refused when an output
// would take the place of a file it reads (the base data, the type table,
// the steps file, the case to import) or of the change log, when two of its
// outputs are one file (standard output among them: the report's place, or
// where it goes when its file cannot be opened), or when an output names a
// folder. Files are compared as the file system sees them (device and
// inode), however they are spelt and whatever links lead to them; a file
// not yet there by its resolved folder and name. Writing the data back over
// the base-data file (--write-data) is the user's explicit choice and stays
// allowed.

#include <array>
#include <cstddef>
#include <string>

#include "app/batch.h"

namespace sitcalc {

enum class RunOutput {
  kReport,  // "-": standard output
  kNodesCsv,
  kBranchesCsv,
  kDiagnosisCsv,
  kOutagesCsv,
  kProfileCsv,
  kProfileNodesCsv,
  kProfileBranchesCsv,
  kProfileOutagesCsv,
  kWriteData,
  kSaveVariant,
  kExportMatpower,
  kDot,
};
inline constexpr std::size_t kRunOutputCount = 13;

class RunOutputs {
 public:
  explicit RunOutputs(const BatchOptions& o);
  // The file the output goes to; empty when the run does not write it.
  const std::string& operator[](RunOutput which) const {
    return path_[static_cast<std::size_t>(which)];
  }

 private:
  std::array<std::string, kRunOutputCount> path_;
};

// kExitComputed when the outputs of a batch run may be written;
// kExitCannotWrite with the conflict named on standard error when not.
// types is the type table the run reads (empty when none).
int CheckOutputTargets(const BatchOptions& o, const RunOutputs& out, const std::string& types);

// The same for --import-matpower: the case and the type table it reads the
// written file back with (empty when none) are its inputs.
int CheckImportTargets(const BatchOptions& o, const RunOutputs& out, const std::string& types);

}  // namespace sitcalc
