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
// The rows of each block of steps are kept in a buffer of the block's slot
// (calc/profile_run.h) while its steps are computed, sized for the block
// before the first step, and written when the block's turn comes, so the
// files hold the steps in their order whatever thread computed them. Each
// file goes to a temporary file beside its target through a fixed buffer
// and replaces the target only when complete; nothing is allocated per
// row.

#include <string>
#include <memory>
#include <string_view>
#include <vector>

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
  void WriteOut(const char* p, std::size_t n);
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

// With an outage screening of every step, profile.csv has two columns
// more: the step's worst outage (the first of the screening's report
// order) and its outcome word, both empty when nothing was screened.
inline constexpr CsvColumn kProfileWorstOutageColumns[] = {
    {"worst_outage", CsvKind::kText}, {"worst_outcome", CsvKind::kText},
};
struct WorstOutageCells {
  std::string_view outage, outcome;
};

// The rows one step adds to the three tables: its summary, then its nodes
// and branch rows from net and flows (results when s.computed).
void ProfileStepRows(const Network& net, const FlowTable& flows, const BranchRows& rows,
                     std::string_view label, const StepSummary& s, CsvRows& steps, CsvRows& nodes,
                     CsvRows& branches);

// Rows appended to a text as CSV lines, numbers as the profile's files
// have them.
class TextRows : public CsvRows {
 public:
  explicit TextRows(std::string& text) : text_(text) {}
  void Text(std::string_view text) override;
  void Integer(long long v) override;
  void Number(double v) override;
  void Empty() override { Separate(); }
  void EndRow() override;

 private:
  void Separate();
  std::string& text_;
  bool first_ = true;
};

// The rows of steps for the three files, as text.
struct ProfileRows {
  ProfileRows() = default;
  ProfileRows(const ProfileRows&) = delete;
  ProfileRows& operator=(const ProfileRows&) = delete;
  void Clear();
  // The rows of a step just computed (ProfileStepRows).
  void Add(const Network& net, const FlowTable& flows, const BranchRows& rows,
           std::string_view label, const StepSummary& s);
  // The same with the worst outage's columns on its profile.csv row.
  void Add(const Network& net, const FlowTable& flows, const BranchRows& rows,
           std::string_view label, const StepSummary& s, const WorstOutageCells& worst);

  std::string steps, nodes, branches;

 private:
  TextRows step_rows_{steps}, node_rows_{nodes}, branch_rows_{branches};
};

// Where the three files go.
struct ProfileCsvFiles {
  std::string steps;     // profile.csv
  std::string nodes;     // profile_nodes.csv
  std::string branches;  // profile_branches.csv
};

// The three files, as a run's steps go to them.
class ProfileCsv : public ProfileStepSink {
 public:
  // Opens the three files (their folders created when missing);
  // worst_outage: profile.csv with the worst outage's columns.
  bool Open(const ProfileCsvFiles& files, std::string& error, bool worst_outage = false);
  void Prepare(const ProfileRun& run, int slots) override;
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override;
  // A step with its worst outage (files opened with worst_outage).
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s, const WorstOutageCells& worst);
  void Complete(int slot) override;
  bool Commit(std::string& error);

 private:
  StreamedFile steps_, nodes_, branches_;
  std::vector<std::unique_ptr<ProfileRows>> slots_;
};

}  // namespace sitcalc
