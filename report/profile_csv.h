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
#include <string_view>
#include <vector>

#include "calc/flows.h"
#include "calc/profile_run.h"
#include "calc/profile_results.h"
#include "model/network.h"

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

// Where the three files go.
struct ProfileCsvFiles {
  std::string steps;     // profile.csv
  std::string nodes;     // profile_nodes.csv
  std::string branches;  // profile_branches.csv
};

// The rows of steps for the three files.
struct ProfileRows {
  std::string steps, nodes, branches;
  void Clear();
  // The rows of a step just computed: its summary, then its nodes and
  // branch rows (results when the step computed).
  void Add(const Network& net, const FlowTable& flows, const BranchRows& rows,
           std::string_view label, const StepSummary& s);
};

// The three files, as a run's steps go to them.
class ProfileCsv : public ProfileStepSink {
 public:
  // Opens the three files (their folders created when missing).
  bool Open(const ProfileCsvFiles& files, std::string& error);
  void Prepare(const ProfileRun& run, int slots) override;
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override;
  void Complete(int slot) override;
  bool Commit(std::string& error);

 private:
  StreamedFile steps_, nodes_, branches_;
  std::vector<ProfileRows> slots_;
};

}  // namespace sitcalc
