#include "app/batch_profile.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/batch.h"
#include "app/batch_outages.h"
#include "calc/parallel_cases.h"
#include "model/profile_file.h"
#include "model/line_reader.h"
#include "model/message.h"
#include "calc/profile_run.h"
#include "report/channel_target.h"
#include "report/profile_csv.h"
#include "report/profile_outages_csv.h"
#include "report/profile_report.h"

namespace sitcalc {

const char* const kProfileUsage = "               [--profile STEPS.csv]\n";

const char* const kProfileHelp =
    "Load profile: --profile STEPS.csv computes the network once per step of\n"
    "the file (CSV with a header row: step, then any of p, q, p1..p35,\n"
    "q1..q35, u). p and q multiply the loads and deliveries of every area,\n"
    "pK and qK those of area K, u the set voltages of the supply nodes; an\n"
    "empty cell is factor 1 (for pK/qK: p or q applies); a q not given\n"
    "follows the p in force, so that the power factor stays. Each step\n"
    "scales the base values, never the previous step's, within the limits\n"
    "of the corrections P and N (0 to 10 for powers, 0.5 to 1.5 for\n"
    "voltages). The steps are computed in days of 24 steps from the first:\n"
    "the first step of each day from the base case's voltages, each further\n"
    "one from the previous step's voltages and reactive limit states.\n"
    "The report gets the section \"PRUBEH ZATIZENI\"; --csv DIR also writes\n"
    "profile.csv, profile_nodes.csv and profile_branches.csv. --jobs N\n"
    "computes the days on N threads (the same files for every N); --part K/N\n"
    "computes only the K-th of N shares of the days: days (K-1)*D/N to\n"
    "K*D/N-1 of the D, counted from 0, rounded down; each of the three files\n"
    "of the shares, the first whole and the others without their header line\n"
    "(tail -n +2), joined in the order of K, equals the whole run's. With\n"
    "--outages and --csv DIR each step that computed is screened for those\n"
    "outages into profile_outages.csv (step, then the columns of\n"
    "outages.csv), its worst outage in the columns worst_outage and\n"
    "worst_outcome that profile.csv then ends with. Exit\n"
    "status 2 when a step did not compute, 65 when the steps file is wrong\n"
    "(line and column named, nothing computed).\n";

namespace {

// Steps done, steps per second and time left on one line of a terminal,
// redrawn at most ten times a second.
class ProgressBar {
 public:
  // Nothing is drawn unless standard error is a terminal, so a redirected log gets no control
  // sequences.
  explicit ProgressBar(std::size_t total)
      : total_(total), shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}
  // Clears the line so that later messages do not land on top of the bar.
  ~ProgressBar() {
    if (drawn_) Write("\r\033[K", 4);
  }

  void Done(std::size_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    // The last step passes the time limit, so the bar always reaches its full length.
    if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    Draw(done, std::chrono::duration<double>(now - start_).count());
  }

 private:
  using Clock = std::chrono::steady_clock;

  // The width is asked each time: the terminal may have been resized.
  void Draw(std::size_t done, double seconds) {
    const std::string line =
        "\r" + ProgressLine(done, total_, seconds, TerminalColumns(STDERR_FILENO)) + "\033[K";
    Write(line.data(), line.size());
    drawn_ = true;
  }

  static void Write(const char* s, std::size_t n) {
    // write may take just a part of the text. An error ends the output quietly, since the
    // computation does not depend on it.
    while (n > 0) {
      const ssize_t w = write(STDERR_FILENO, s, n);
      if (w <= 0) return;
      s += w;
      n -= static_cast<std::size_t>(w);
    }
  }

  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  // start_ must stay declared before last_, which is initialised from it.
  Clock::time_point start_, last_;
};

// What the steps of a batch run go to: the CSV files (when asked for) and
// the progress bar.
class BatchSteps : public ProfileStepSink {
 public:
  BatchSteps(ProfileStepSink* csv, ProgressBar& progress) : csv_(csv), progress_(progress) {}
  void Prepare(const ProfileRun& run, int slots) override {
    if (csv_ != nullptr) csv_->Prepare(run, slots);
  }
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override {
    if (csv_ != nullptr) csv_->Computed(slot, net, flows, rows, label, s);
  }
  void Complete(int slot) override {
    if (csv_ != nullptr) csv_->Complete(slot);
  }
  void Finished(std::size_t steps) override { progress_.Done(steps); }

 private:
  ProfileStepSink* csv_;
  ProgressBar& progress_;
};

// Keeps the steps of this run's part (whole blocks, calc/profile.h).
LoadProfile ShareOfProfile(const LoadProfile& profile, int part, int parts) {
  const StepRange share = ShareOfSteps(profile.size(), part, parts);
  LoadProfile kept = profile;
  const auto first = static_cast<std::ptrdiff_t>(share.first);
  const auto end = static_cast<std::ptrdiff_t>(share.end);
  kept.labels.assign(profile.labels.begin() + first, profile.labels.begin() + end);
  kept.steps.assign(profile.steps.begin() + first, profile.steps.begin() + end);
  return kept;
}

}  // namespace

std::string ProgressLine(std::size_t done, std::size_t total, double seconds, int columns) {
  constexpr int kLongestBar = 30, kShortestBar = 10;
  const double rate = seconds > 0 ? done / seconds : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  char tail[128];
  std::snprintf(tail, sizeof tail, " %zu/%zu steps  %.0f steps/s  %.1f s left", done, total, rate, left);
  const std::string head = "profile";
  const int room = columns - 1;  // the last column would wrap on some terminals
  const int bar = std::min(kLongestBar, room - static_cast<int>(head.size() + 3 + std::strlen(tail)));
  std::string line = head;
  if (bar >= kShortestBar) {
    const int filled = total ? static_cast<int>(bar * done / total) : bar;
    line += " [" + std::string(filled, '#') + std::string(bar - filled, '.') + "]";
  }
  line += tail;
  line.resize(std::min<std::size_t>(line.size(), std::max(room, 0)));
  return line;
}

int TerminalColumns(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  const char* env = std::getenv("COLUMNS");
  char* end = nullptr;
  const long n = env != nullptr ? std::strtol(env, &end, 10) : 0;
  if (n > 0 && n < 10000 && end != env && *end == '\0') return static_cast<int>(n);
  return 80;
}

int LoadBatchProfile(const std::string& path, LoadProfile& profile) {
  std::string text;
  if (!ReadableFile(path) || !ReadWholeFile(path, text)) {
    std::fprintf(stderr, "sitcalc: cannot read %s\n", path.c_str());
    return kExitNoInput;
  }
  ProfileFault fault;
  if (ParseProfile(text, profile, fault)) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s\n", DescribeProfileFault(path, fault).c_str());
  return kExitBadProfile;
}

int CheckBatchProfile(const std::string& path, const LoadProfile& profile, const Network& net) {
  ProfileFault fault;
  if (CheckProfileAreas(profile, net.c.NOBL, fault)) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s\n", DescribeProfileFault(path, fault).c_str());
  return kExitBadProfile;
}

int RunBatchProfile(const Network& net, const LoadProfile& whole, const OutageOptions& o,
                    OutageList& outages, const RunOutputs& out, const ComputeResult& base,
                    BatchReport& report) {
  if (base.stopped_before_load_flow()) {
    std::fputs("sitcalc: the profile is not computed: the network has errors\n", stderr);
    return kExitComputed;
  }
  const LoadProfile profile = ShareOfProfile(whole, o.part, o.parts);
  auto run = std::make_unique<ProfileRun>(net, profile, ThreadsFor(o.jobs));
  std::string error;
  const ProfileCsvFiles files{out[RunOutput::kProfileCsv], out[RunOutput::kProfileNodesCsv],
                              out[RunOutput::kProfileBranchesCsv]};
  const std::string& screened = out[RunOutput::kProfileOutagesCsv];
  std::unique_ptr<ProfileCsv> csv;
  std::unique_ptr<ProfileOutagesCsv> screening;
  if (!files.steps.empty()) {
    csv = std::make_unique<ProfileCsv>();
    if (!csv->Open(files, error, !screened.empty())) {
      std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
      return kExitCannotWrite;
    }
  }
  if (csv && !screened.empty()) {
    ListBatchOutages(net, o, outages);
    screening = std::make_unique<ProfileOutagesCsv>(outages, o.band, *csv);
    if (!screening->Open(screened, error)) {
      std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
      return kExitCannotWrite;
    }
  }
  ProfileCsv* const written = csv.get();
  {
    ProgressBar progress(run->size());
    BatchSteps steps(screening ? static_cast<ProfileStepSink*>(screening.get()) : written, progress);
    run->Run(&steps);
  }
  int rc = run->failed_steps() > 0 ? kExitNotConverged : kExitComputed;
  const bool committed = screening ? screening->Commit(error) : !csv || csv->Commit(error);
  if (!committed) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    rc = kExitCannotWrite;
  }
  ChannelTarget target(report.channel(), nullptr);
  ProfileReport(net, profile, run->summaries(), run->totals(), run->flows(), run->rows(), target);
  return rc;
}

}  // namespace sitcalc
