#pragma once
// A network as a script holds it: read from a file or a text, computed as a
// batch run computes it, corrected by the operations of "DO", its tables as
// columns. No Python here: the bindings (module.cpp) turn what this gives
// into Python objects and its ScriptError into exceptions.
//
// One ScriptNetwork may be used from several threads: every operation holds
// the network's own lock, so two threads never work in one network at
// once, while different networks compute in parallel.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "python/columns.h"

namespace sitcalc {
struct FlowTable;
}  // namespace sitcalc

namespace sitcalc::script {

// A line the program showed: the text as it stands on the screen or in
// standard error of a batch run, and its severity (0 a plain line, 1 " ?
// CHYBA", 2 " ! CHYBA" - records left out, 3 "!! CHYBA" - the data cannot
// be computed). A message of a computation also names the stage that gave
// it, what it is about and the element it names (empty: none); shown false
// for a finding only noted (the check's, when it is not shown).
struct Message {
  int severity = 0;
  std::string text;
  std::string stage;
  std::string code;
  std::string element;
  bool shown = true;
};

class ScriptError : public std::runtime_error {
 public:
  enum class Kind {
    kCannotRead,   // a file that is missing or cannot be read
    kDataError,    // the data have errors (the program's messages say which)
    kBadArgument,  // a name that is no element, a factor out of range
    kCannotWrite,  // a file that cannot be written
  };
  ScriptError(Kind kind, const std::string& text) : std::runtime_error(text), kind(kind) {}
  Kind kind;
  std::string file;  // the file and line the message names, when it names them
  int line = 0;
  std::vector<Message> messages;
};

// Where a network is read from: a file, or its text (then name stands for
// it in the messages). The type table likewise; none when neither is given
// and the data name no type.
struct ReadSources {
  std::string base_path;
  std::optional<std::string> base_text;
  std::string type_path;
  std::optional<std::string> type_text;
};

// How a computation ended.
struct ComputeReport {
  ComputeOutcome outcome = ComputeOutcome::DataError;
  std::string stage;  // "check", "matrix", "ordering", "load_flow": the last one run
  int iterations = 0;
  std::string worst_node;  // the node with the largest mismatch of the last iteration
  double worst_dp = 0, worst_dq = 0;
  std::vector<Message> messages;  // the computation's messages (the first ones kept)
  int messages_left_out = 0;      // came after those
  std::vector<std::string> protocol;  // the load flow's protocol lines
};

struct OutageRequest {
  std::optional<std::vector<std::string>> names;  // none: every branch in service
  double band_lo = 90, band_hi = 110;             // percent of nominal
  int jobs = 0;                                   // threads; 0: every core the process may use
};

// A profile run: a steps file, or its text named path.
struct ProfileRequest {
  std::string path;
  std::optional<std::string> text;
  int jobs = 0;  // threads; 0: every core the process may use
};

// profile.csv, profile_nodes.csv and profile_branches.csv of a profile run.
struct ProfileTables {
  ProfileTables();
  // The rows of part moved to the end of these tables.
  void TakeRows(ProfileTables& part);
  Columns steps, nodes, branches;
};

struct Diagnosis {
  std::vector<std::string> lines;  // the text "ROZBOR NEUSPESNEHO VYPOCTU"
  std::string csv;                 // diagnosis.csv
};

class ScriptNetwork {
 public:
  ScriptNetwork();
  ~ScriptNetwork();
  ScriptNetwork(const ScriptNetwork&) = delete;
  ScriptNetwork& operator=(const ScriptNetwork&) = delete;

  // A base-data or variant file (or text) with its type table. Throws
  // ScriptError.
  static std::unique_ptr<ScriptNetwork> Read(const ReadSources& src);
  // A MATPOWER case file (or, with text, its text named path), converted as
  // the import converts it.
  static std::unique_ptr<ScriptNetwork> ReadMatpower(const std::string& path,
                                                     const std::optional<std::string>& text);

  // Check, matrix, ordering and load flow, as a batch run computes.
  ComputeReport Compute();
  // Whether the last computation converged (and nothing changed since).
  bool computed() const;

  // nodes.csv and branches.csv of the network as it stands.
  Columns Nodes();
  Columns Branches();

  // The corrections of "DO", logged as they log.
  void SetLoad(const std::string& node, double p, double q);
  void Switch(const std::string& branch, int state);  // state: 0 off, -1 fully on, else the code
  void Scale(double p, std::optional<double> q, int area);
  void ScaleVoltages(double u, int area);
  std::vector<std::string> ChangeLog();
  std::vector<Message> Messages();

  // outages.csv of a screening of the computed network.
  Columns Outages(const OutageRequest& request);
  // A load profile through the computed network, as --profile runs it;
  // the tables do not depend on the number of threads.
  ProfileTables Profile(const ProfileRequest& request);
  // The diagnosis of the last computation, which failed.
  Diagnosis Diagnose();

  // The network as it stands, as "DF" and "DB" write it. Throws ScriptError
  // (kCannotWrite) with the reason.
  void WriteData(const std::string& path);
  void SaveVariant(const std::string& path);

  std::string ToMatpower(const std::string& name);
  std::string ToDot();
  std::string Name();
  int NodeCount();
  int BranchCount();

 private:
  class Sink;
  void RequireComputed(const char* what) const;
  void FillFlows();
  std::size_t MessageMark() const;
  std::vector<Message> MessagesSince(std::size_t mark) const;

  std::mutex lock_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Network> net_;
  std::unique_ptr<LoadFlowWork> work_;
  std::unique_ptr<FlowTable> flows_;
  bool flows_valid_ = false;
  ComputeResult last_;  // its messages are those work_ keeps
  bool computed_ = false;
  bool load_flow_ran_ = false;
};

}  // namespace sitcalc::script
