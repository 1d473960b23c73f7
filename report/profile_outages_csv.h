#pragma once
// The outage screening of every step of a profile run:
//
//   profile_outages.csv   step, then the columns of outages.csv
//
// Each step that computed is screened for the outages of the list, its
// network (the step's powers and converged state) the screening's base;
// the rows go in step order, each step's outages in the order of the list.
// A step is screened on the thread that computed it, one outage after
// another, in a work area of its block's slot, and its rows are kept in
// the slot until the block's turn comes (as report/profile_csv.h does), so
// the file is the same for any number of threads. The step's worst outage,
// by the report's order (WorstFirst), goes to profile.csv's trailing
// columns.

#include <memory>
#include <string>
#include <vector>

#include "calc/outages.h"
#include "calc/profile_run.h"
#include "report/profile_csv.h"

namespace sitcalc {

class ProfileOutagesCsv : public ProfileStepSink {
 public:
  // list and steps (the profile's files, opened with worst_outage) must
  // outlive the run.
  ProfileOutagesCsv(const OutageList& list, VoltageBand band, ProfileCsv& steps);
  ~ProfileOutagesCsv() override;

  // Opens profile_outages.csv (its folder created when missing).
  bool Open(const std::string& path, std::string& error);
  void Prepare(const ProfileRun& run, int slots) override;
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override;
  void Complete(int slot) override;
  bool Commit(std::string& error);

 private:
  struct Slot;
  const OutageList& list_;
  VoltageBand band_;
  ProfileCsv& steps_;
  StreamedFile file_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace sitcalc
