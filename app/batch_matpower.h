#pragma once
// The batch options that talk to other tools: a MATPOWER case of the
// computed network (--export-matpower), a Graphviz picture of it (--dot),
// and the conversion of a MATPOWER case into a base-data file
// (--import-matpower CASE.m --write-data NET.DAT [--types TABLE]).

#include <string>

#include "app/batch.h"
#include "app/batch_targets.h"
#include "model/network.h"

namespace sitcalc {

// Whether the options given with --import-matpower make a command line:
// --write-data is needed, --types may come along, nothing else. False with
// the reason in error.
bool ImportArgumentsFit(const BatchOptions& o, bool batch, std::string& error);

// Whether --export-matpower names a file MATPOWER can load: its base name
// (without ".m") is called as a function. False with the reason in error.
bool ExportNameFits(const std::string& path, std::string& error);

// The type table the import reads the written file back with: --types,
// else VNTYPY.TAB next to that file or here; empty when there is none.
std::string TypeTableForImport(const BatchOptions& o);

// Converts the case into the base-data file. The file's text is read back
// and checked as a batch run checks a network before computing it, and
// written only when it would compute; the type table (--types, else
// VNTYPY.TAB next to the file or here, when there is one) is read as well.
// Messages on standard error. Returns kExitComputed, kExitNoInput,
// kExitBadInput (a malformed case, one the tables or the file cannot hold,
// or one that would not compute: nothing written), kExitCannotWrite or
// kExitDataErrors (written, but the type table has errors).
int RunMatpowerImport(const BatchOptions& o);

// Writes the export and the picture the run's outputs hold, from the
// network as the computation left it; computed false writes neither
// (standard error says so). Returns kExitComputed or kExitCannotWrite.
int WriteOtherToolFiles(Network& net, const RunOutputs& out, bool computed);

}  // namespace sitcalc
