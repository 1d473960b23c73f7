#include "report/profile_outages_csv.h"

#include "model/atomic_file.h"
#include "report/branches_csv.h"
#include "report/outages_report.h"

namespace sitcalc {

namespace {

// The rows of a table, each led by the step's label.
class StepLedRows : public CsvRows {
 public:
  StepLedRows(CsvRows& rows, std::string_view label) : rows_(rows), label_(label) {}
  void Text(std::string_view text) override {
    Lead();
    rows_.Text(text);
  }
  void Integer(long long v) override {
    Lead();
    rows_.Integer(v);
  }
  void Number(double v) override {
    Lead();
    rows_.Number(v);
  }
  void Empty() override {
    Lead();
    rows_.Empty();
  }
  void EndRow() override {
    rows_.EndRow();
    led_ = false;
  }

 private:
  void Lead() {
    if (!led_) rows_.Text(label_);
    led_ = true;
  }
  CsvRows& rows_;
  std::string_view label_;
  bool led_ = false;
};

}  // namespace

// Where the steps of one block are screened, and their rows.
struct ProfileOutagesCsv::Slot {
  OutageWork work;
  std::vector<int> order;
  std::string rows;
};

ProfileOutagesCsv::ProfileOutagesCsv(const OutageList& list, VoltageBand band, ProfileCsv& steps)
    : list_(list), band_(band), steps_(steps) {}

ProfileOutagesCsv::~ProfileOutagesCsv() = default;

bool ProfileOutagesCsv::Open(const std::string& path, std::string& error) {
  if (!CreateParentFolders(path, error)) return false;
  if (!file_.Open(path, error)) return false;
  file_.Put("step," + CsvHeader(kOutagesCsvColumns));
  return true;
}

void ProfileOutagesCsv::Prepare(const ProfileRun& run, int slots) {
  steps_.Prepare(run, slots);
  while (slots_.size() < static_cast<std::size_t>(slots)) slots_.push_back(std::make_unique<Slot>());
}

void ProfileOutagesCsv::Computed(int slot, const Network& net, const FlowTable& flows,
                                 const BranchRows& rows, std::string_view label,
                                 const StepSummary& s) {
  Slot& a = *slots_[static_cast<std::size_t>(slot)];
  a.work.count = 0;
  if (s.computed) ScreenOutages(net, list_, band_, a.work, nullptr, 1);
  WorstOutageCells worst;
  if (a.work.count > 0) {
    {
      CsvTextRows text(a.rows);
      StepLedRows led(text, label);
      OutagesCsvRows(net, a.work, led);
      text.Flush();
    }
    WorstFirst(a.work, a.order);
    const OutageResult& r = a.work.result[a.order[0]];
    worst = {WithoutTrailingBlanks(BranchElementName(net, r.element.kind, r.element.index).view()),
             OutageOutcomeWord(r)};
  }
  steps_.Computed(slot, net, flows, rows, label, s, worst);
}

void ProfileOutagesCsv::Complete(int slot) {
  Slot& a = *slots_[static_cast<std::size_t>(slot)];
  file_.Put(a.rows);
  a.rows.clear();
  steps_.Complete(slot);
}

bool ProfileOutagesCsv::Commit(std::string& error) {
  std::string mine, theirs;
  const bool a = file_.Commit(mine), b = steps_.Commit(theirs);
  error = !b ? theirs : mine;
  return a && b;
}

}  // namespace sitcalc
