#include "app/batch_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/change_log.h"

namespace sitcalc {

namespace {

// What a name stands for on the file system: the file it reaches (device
// and inode) or, when there is none yet, the place it would be created.
struct FileIdentity {
  enum class Kind { kNone, kExisting, kToBeCreated } kind = Kind::kNone;
  bool regular = false;  // an existing regular file (replaced when written)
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

FileIdentity IdentifyPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Existing(st);
  FileIdentity id;
  id.kind = FileIdentity::Kind::kToBeCreated;
  id.path = path;
  return id;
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

FileIdentity IdentifyDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) return Existing(st);
  return {};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.kind != b.kind || a.kind == FileIdentity::Kind::kNone) return false;
  if (a.kind == FileIdentity::Kind::kExisting) return a.device == b.device && a.inode == b.inode;
  return a.path == b.path || PlaceOf(a) == PlaceOf(b);
}

struct Target {
  const char* option;
  std::string name;
  FileIdentity id;
  bool is_report = false;
};

std::vector<Target> OutputTargets(const BatchOptions& o) {
  std::vector<Target> out;
  if (o.report == "-")
    out.push_back({"--report", "- (standard output)", IdentifyDescriptor(STDOUT_FILENO), true});
  else
    out.push_back({"--report", o.report, IdentifyPath(o.report), true});
  if (!o.csv_dir.empty()) {
    for (const char* file : {"nodes.csv", "branches.csv"}) {
      const std::string path = (std::filesystem::path(o.csv_dir) / file).string();
      out.push_back({"--csv", path, IdentifyPath(path)});
    }
    if (!o.profile.empty()) {
      for (const char* file : {"profile.csv", "profile_nodes.csv", "profile_branches.csv"}) {
        const std::string path = (std::filesystem::path(o.csv_dir) / file).string();
        out.push_back({"--csv", path, IdentifyPath(path)});
      }
    }
  }
  if (!o.write_data.empty()) out.push_back({"--write-data", o.write_data, IdentifyPath(o.write_data)});
  if (!o.save_variant.empty())
    out.push_back({"--save-variant", o.save_variant, IdentifyPath(o.save_variant)});
  if (!o.export_matpower.empty())
    out.push_back({"--export-matpower", o.export_matpower, IdentifyPath(o.export_matpower)});
  if (!o.dot.empty()) out.push_back({"--dot", o.dot, IdentifyPath(o.dot)});
  return out;
}

int RefuseProtected(const Target& t) {
  std::fprintf(stderr,
               "sitcalc: %s: DO SOUBORU %s NELZE VYSTUP ZAPISOVAT (VSTUPNI DATA NEBO PROTOKOL ZMEN)\n",
               t.option, t.name.c_str());
  return kExitCannotWrite;
}

}  // namespace

int CheckOutputTargets(const BatchOptions& o, const std::string& types) {
  const FileIdentity base = IdentifyPath(o.base);
  const FileIdentity type_table = types.empty() ? FileIdentity{} : IdentifyPath(types);
  const FileIdentity change_log = IdentifyPath(ChangeLog::PathFor(o.base));
  const FileIdentity profile = o.profile.empty() ? FileIdentity{} : IdentifyPath(o.profile);
  const std::vector<Target> outputs = OutputTargets(o);
  for (const Target& t : outputs) {
    if (SameFile(t.id, type_table) || SameFile(t.id, change_log) || SameFile(t.id, profile))
      return RefuseProtected(t);
    if (t.is_report && SameFile(t.id, base)) return RefuseProtected(t);
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // A device or a pipe is written into, not replaced: two outputs may share it.
    if (outputs[i].id.kind == FileIdentity::Kind::kExisting && !outputs[i].id.regular) continue;
    for (std::size_t k = i + 1; k < outputs.size(); ++k) {
      if (!SameFile(outputs[i].id, outputs[k].id)) continue;
      std::fprintf(stderr, "sitcalc: %s %s and %s %s are the same file\n", outputs[i].option,
                   outputs[i].name.c_str(), outputs[k].option, outputs[k].name.c_str());
      return kExitCannotWrite;
    }
  }
  return kExitComputed;
}

}  // namespace sitcalc
