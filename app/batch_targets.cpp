#include "app/batch_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "app/change_log.h"

namespace sitcalc {

namespace {

// ---- the outputs of a run -------------------------------------------------------

bool Always(const BatchOptions&) { return true; }
bool Screening(const BatchOptions& o) { return o.outages.given; }
bool Profiling(const BatchOptions& o) { return !o.profile.empty(); }
bool ProfilingOutages(const BatchOptions& o) { return Profiling(o) && Screening(o); }

struct OutputSpec {
  RunOutput output;
  const char* option;
  std::string BatchOptions::*value;     // the file, or the folder of a CSV file
  const char* in_folder;                // the CSV file's name there; nullptr: value is the file
  bool (*written)(const BatchOptions&);  // whether the run may write it at all
};

constexpr OutputSpec kOutputs[] = {
    {RunOutput::kReport, "--report", &BatchOptions::report, nullptr, Always},
    {RunOutput::kNodesCsv, "--csv", &BatchOptions::csv_dir, "nodes.csv", Always},
    {RunOutput::kBranchesCsv, "--csv", &BatchOptions::csv_dir, "branches.csv", Always},
    {RunOutput::kDiagnosisCsv, "--csv", &BatchOptions::csv_dir, "diagnosis.csv", Always},
    {RunOutput::kOutagesCsv, "--csv", &BatchOptions::csv_dir, "outages.csv", Screening},
    {RunOutput::kProfileCsv, "--csv", &BatchOptions::csv_dir, "profile.csv", Profiling},
    {RunOutput::kProfileNodesCsv, "--csv", &BatchOptions::csv_dir, "profile_nodes.csv", Profiling},
    {RunOutput::kProfileBranchesCsv, "--csv", &BatchOptions::csv_dir, "profile_branches.csv",
     Profiling},
    {RunOutput::kProfileOutagesCsv, "--csv", &BatchOptions::csv_dir, "profile_outages.csv",
     ProfilingOutages},
    {RunOutput::kWriteData, "--write-data", &BatchOptions::write_data, nullptr, Always},
    {RunOutput::kSaveVariant, "--save-variant", &BatchOptions::save_variant, nullptr, Always},
    {RunOutput::kExportMatpower, "--export-matpower", &BatchOptions::export_matpower, nullptr,
     Always},
    {RunOutput::kDot, "--dot", &BatchOptions::dot, nullptr, Always},
};

constexpr bool EachOutputInItsPlace() {
  for (std::size_t i = 0; i < std::size(kOutputs); ++i)
    if (static_cast<std::size_t>(kOutputs[i].output) != i) return false;
  return std::size(kOutputs) == kRunOutputCount;
}
static_assert(EachOutputInItsPlace(), "one row per output, in the order of RunOutput");

bool ToStandardOutput(const std::string& report) { return report == "-"; }

// ---- what a name stands for -------------------------------------------------------

// What a name stands for on the file system: the file it reaches (device
// and inode) or, when there is none yet, the place it would be created.
struct FileIdentity {
  enum class Kind { kNone, kExisting, kToBeCreated } kind = Kind::kNone;
  bool regular = false;  // an existing regular file (replaced when written)
  int unwritable = 0;    // why a file cannot be written there (EISDIR, ENOTDIR), else 0
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;   // the name of a file to be created, as given
  mutable std::string place;  // its resolved folder and name, once asked for
};

FileIdentity Existing(const struct stat& st) {
  FileIdentity id;
  id.kind = FileIdentity::Kind::kExisting;
  id.regular = S_ISREG(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

// A file the run writes: there already, or to be created.
FileIdentity IdentifyPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    FileIdentity id = Existing(st);
    if (S_ISDIR(st.st_mode)) id.unwritable = EISDIR;
    return id;
  }
  FileIdentity id;
  if (errno == ENOTDIR) id.unwritable = ENOTDIR;
  id.kind = FileIdentity::Kind::kToBeCreated;
  id.path = path;
  return id;
}

// A file the run reads: nothing when it is not there (the run says so
// when it comes to read it).
FileIdentity IdentifyInput(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return Existing(st);
}

FileIdentity IdentifyDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) return Existing(st);
  return {};
}

// The folder and name a file to be created would get, links and "." and
// ".." resolved as far as the folders exist. Asked only when two names of
// files not there yet are compared (a rerun over its own outputs never asks).
const std::string& PlaceOf(const FileIdentity& id) {
  if (id.place.empty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(id.path, ec);
    std::filesystem::path place = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) place = absolute.lexically_normal();
    id.place = place.string();
  }
  return id.place;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.kind != b.kind || a.kind == FileIdentity::Kind::kNone) return false;
  if (a.kind == FileIdentity::Kind::kExisting) return a.device == b.device && a.inode == b.inode;
  return a.path == b.path || PlaceOf(a) == PlaceOf(b);
}

// ---- the check ----------------------------------------------------------------------

struct Target {
  std::string shown;  // the option and its file, for the message
  FileIdentity id;
  bool may_replace_base = false;
};

struct Input {
  std::string path;
  FileIdentity id;
  bool base = false;
};

std::vector<Target> Targets(const RunOutputs& out) {
  std::vector<Target> targets;
  for (const OutputSpec& s : kOutputs) {
    const std::string& path = out[s.output];
    if (path.empty()) continue;
    if (s.output == RunOutput::kReport && ToStandardOutput(path)) {
      targets.push_back({"--report - (standard output)", IdentifyDescriptor(STDOUT_FILENO)});
      continue;
    }
    targets.push_back({std::string(s.option) + " " + path, IdentifyPath(path),
                       s.output == RunOutput::kWriteData});
  }
  // Where the report goes when its file cannot be opened.
  if (!ToStandardOutput(out[RunOutput::kReport]))
    targets.push_back({"standard output", IdentifyDescriptor(STDOUT_FILENO)});
  return targets;
}

int RefuseUnwritable(const Target& t) {
  std::fprintf(stderr, "sitcalc: %s: cannot be written: %s\n", t.shown.c_str(),
               std::strerror(t.id.unwritable));
  return kExitCannotWrite;
}

int RefuseProtected(const Target& t, const Input& in) {
  std::fprintf(stderr,
               "sitcalc: %s: DO SOUBORU %s NELZE VYSTUP ZAPISOVAT (VSTUPNI DATA NEBO PROTOKOL ZMEN)\n",
               t.shown.c_str(), in.path.c_str());
  return kExitCannotWrite;
}

int CheckTargets(const RunOutputs& out, const std::vector<Input>& inputs) {
  const std::vector<Target> targets = Targets(out);
  for (const Target& t : targets) {
    if (t.id.unwritable != 0) return RefuseUnwritable(t);
    for (const Input& in : inputs)
      if (!(in.base && t.may_replace_base) && SameFile(t.id, in.id)) return RefuseProtected(t, in);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // A device or a pipe is written into, not replaced: two outputs may share it.
    if (targets[i].id.kind == FileIdentity::Kind::kExisting && !targets[i].id.regular) continue;
    for (std::size_t k = i + 1; k < targets.size(); ++k) {
      if (!SameFile(targets[i].id, targets[k].id)) continue;
      std::fprintf(stderr, "sitcalc: %s and %s are the same file\n", targets[i].shown.c_str(),
                   targets[k].shown.c_str());
      return kExitCannotWrite;
    }
  }
  return kExitComputed;
}

Input Reads(const std::string& path, bool base = false) { return {path, IdentifyInput(path), base}; }

}  // namespace

RunOutputs::RunOutputs(const BatchOptions& o) {
  for (const OutputSpec& s : kOutputs) {
    const std::string& value = o.*s.value;
    if (value.empty() || !s.written(o)) continue;
    path_[static_cast<std::size_t>(s.output)] =
        s.in_folder == nullptr ? value : (std::filesystem::path(value) / s.in_folder).string();
  }
}

int CheckOutputTargets(const BatchOptions& o, const RunOutputs& out, const std::string& types) {
  const std::string change_log = ChangeLog::PathFor(o.base);
  // The change log is the audit trail: protected there already or still to come.
  return CheckTargets(out, {Reads(o.base, true), Reads(types), Reads(o.profile),
                            {change_log, IdentifyPath(change_log)}});
}

int CheckImportTargets(const BatchOptions& o, const RunOutputs& out, const std::string& types) {
  return CheckTargets(out, {Reads(o.import_matpower), Reads(types)});
}

}  // namespace sitcalc
