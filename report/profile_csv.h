#pragma once
// The CSV files of a profile run, written step by step as the steps are
// computed:
//
//   profile.csv           step,outcome,iterations,min_u_pu,min_u_node,max_u_pu,
//                         max_u_node,max_loading_pct,max_loading_branch,losses_p,
//                         losses_q,slack_p,slack_q,overloaded,out_of_band
//   profile_nodes.csv     step,node,u_pu,angle_deg
//   profile_branches.csv  step,branch,winding,loading_pct,p_from,q_from
//
// One row per step, per node and step, per branch (winding) and step. A
// step that did not compute keeps its rows with the result fields empty, an
// isolated node or a switched-off branch likewise; a joined node shows its
// head's voltage. Branch rows as in branches.csv: winding 0 for lines and
// two-winding transformers, 1-3 for the windings of a three-winding one.
// Powers in the network's unit, angles in degrees, numbers as the shortest
// text that reads back in single precision (seven significant digits or
// more), RFC 4180 quoting.
//
// Each file goes to a temporary file beside its target through a fixed
// buffer and replaces the target only when complete; nothing is allocated
// per row.

#include <string>
#include <string_view>

#include "calc/flows.h"
#include "calc/profile_run.h"
#include "calc/profile_results.h"
#include "model/network.h"
#include "report/csv_rows.h"

namespace sitcalc {

// One file written through a fixed buffer into a temporary file, renamed
// over the target by Commit; dropped when not committed.
class StreamedFile {
 public:
  StreamedFile() = default;
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  ~StreamedFile();

  // False with the reason in error when the temporary cannot be created.
  bool Open(const std::string& path, std::string& error);
  void Put(std::string_view text);
  void Put(char c) {
    if (n_ == sizeof buf_) Flush();
    buf_[n_++] = c;
  }
  // Renames the completed file over its target; false with the reason.
  bool Commit(std::string& error);

 private:
  void Flush();
  void Drop();

  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
  std::string path_, temp_;
  std::size_t n_ = 0;
  char buf_[1 << 16];
};

inline constexpr CsvColumn kProfileStepsColumns[] = {
    {"step", CsvKind::kText},           {"outcome", CsvKind::kText},
    {"iterations", CsvKind::kInteger},  {"min_u_pu", CsvKind::kNumber},
    {"min_u_node", CsvKind::kText},     {"max_u_pu", CsvKind::kNumber},
    {"max_u_node", CsvKind::kText},     {"max_loading_pct", CsvKind::kNumber},
    {"max_loading_branch", CsvKind::kText}, {"losses_p", CsvKind::kNumber},
    {"losses_q", CsvKind::kNumber},     {"slack_p", CsvKind::kNumber},
    {"slack_q", CsvKind::kNumber},      {"overloaded", CsvKind::kNumber},
    {"out_of_band", CsvKind::kNumber},
};
inline constexpr CsvColumn kProfileNodesColumns[] = {
    {"step", CsvKind::kText}, {"node", CsvKind::kText}, {"u_pu", CsvKind::kNumber},
    {"angle_deg", CsvKind::kNumber},
};
inline constexpr CsvColumn kProfileBranchesColumns[] = {
    {"step", CsvKind::kText},        {"branch", CsvKind::kText},   {"winding", CsvKind::kInteger},
    {"loading_pct", CsvKind::kNumber}, {"p_from", CsvKind::kNumber}, {"q_from", CsvKind::kNumber},
};

// The rows one step adds to the three tables: its summary, then its nodes
// and branch rows from net and flows (results when s.computed).
void ProfileStepRows(const Network& net, const FlowTable& flows, const BranchRows& rows,
                     std::string_view label, const StepSummary& s, CsvRows& steps, CsvRows& nodes,
                     CsvRows& branches);

// Rows written into a StreamedFile, numbers as the profile's files have
// them.
class StreamedRows : public CsvRows {
 public:
  explicit StreamedRows(StreamedFile& f) : f_(f) {}
  void Text(std::string_view text) override;
  void Integer(long long v) override;
  void Number(double v) override;
  void Empty() override { Separate(); }
  void EndRow() override;

 private:
  void Separate();
  StreamedFile& f_;
  bool first_ = true;
};

// Where the three files go.
struct ProfileCsvFiles {
  std::string steps;     // profile.csv
  std::string nodes;     // profile_nodes.csv
  std::string branches;  // profile_branches.csv
};

class ProfileCsv {
 public:
  // Opens the three files (their folders created when missing).
  bool Open(const ProfileCsvFiles& files, std::string& error);
  // The rows of step k of run, just computed: its summary, then its nodes
  // and branch rows (results when the step computed).
  void Step(const ProfileRun& run, std::size_t k);
  // The same from the parts: a step's network, flows, branch rows, label
  // and summary.
  void Step(const Network& net, const FlowTable& flows, const BranchRows& rows,
            std::string_view label, const StepSummary& s);
  bool Commit(std::string& error);

 private:
  StreamedFile steps_, nodes_, branches_;
  StreamedRows step_rows_{steps_}, node_rows_{nodes_}, branch_rows_{branches_};
};

}  // namespace sitcalc
