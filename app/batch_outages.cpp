#include "app/batch_outages.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/batch.h"
#include "app/batch_compute.h"
#include "calc/parallel_cases.h"
#include "model/message.h"
#include "report/channel_target.h"
#include "report/outages_report.h"

namespace sitcalc {

const char* const kOutageUsage =
    "               [--outages all|NAME[,NAME...]] [--band LO:HI] [--jobs N] [--part K/N]\n";

const char* const kOutageHelp =
    "Outage screening (N-1): --outages all takes every line and transformer in\n"
    "service out in turn (or only the branches named, separated by commas),\n"
    "each alone on a copy of the computed network: nodes left without supply\n"
    "are isolated, the load flow starts from the base case. The report gets\n"
    "the section \"KONTROLA VYPADKU PRVKU (N-1)\", worst outages first; --csv\n"
    "DIR also writes outages.csv (data order). --band LO:HI is the voltage\n"
    "band of the screening in percent of nominal (default 90:110).\n"
    "--jobs N computes the outages on N threads (default: every core the run\n"
    "may use; 1 computes them one after another); the results are the same\n"
    "for every N. --part K/N screens only the K-th of N shares of the list:\n"
    "outages (K-1)*M/N to K*M/N-1 of the M listed, counted from 0, rounded\n"
    "down. outages.csv of the shares K = 1..N, the first whole and the\n"
    "others without their header line (tail -n +2), joined in the order of\n"
    "K, equal the outages.csv of the whole screening.\n";

namespace {

constexpr const char* kAllOutages = "all";

// A decimal number: digits with at most one decimal point, nothing else (no
// sign, exponent, hexadecimal form, blank or word, which strtod would take).
bool DecimalNumber(std::string_view text, double& value) {
  bool digit = false, point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return ec == std::errc{} && stop == end;
}

bool ParseScreeningBand(std::string_view v, VoltageBand& band) {
  const std::size_t colon = v.find(':');
  double lo = 0, hi = 0;
  if (colon == std::string_view::npos || !DecimalNumber(v.substr(0, colon), lo) ||
      !DecimalNumber(v.substr(colon + 1), hi))
    return false;
  if (!(lo > 0 && hi > lo && hi < 1000)) return false;
  band = {lo / 100.0, hi / 100.0};
  return true;
}

// A whole number from 1 to most, nothing else.
bool CountFrom1(std::string_view text, int most, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && text[0] != '-' && ec == std::errc{} && stop == end && value >= 1 &&
         value <= most;
}

constexpr int kMostJobs = 4096;

bool ParsePart(std::string_view v, OutageOptions& o) {
  const std::size_t slash = v.find('/');
  return slash != std::string_view::npos &&
         CountFrom1(v.substr(slash + 1), kMaxTableEntries, o.parts) &&
         CountFrom1(v.substr(0, slash), o.parts, o.part);
}

// Keeps the share of the list that this run's part screens.
void KeepShare(const OutageOptions& o, OutageList& list) {
  const CaseShare share = ShareOf(list.count, o.part, o.parts);
  for (int k = share.first; k < share.end; ++k) list.element[k - share.first] = list.element[k];
  list.count = share.end - share.first;
}

bool Holds(const OutageList& list, OutageElement e) {
  for (int k = 0; k < list.count; ++k)
    if (list.element[k].kind == e.kind && list.element[k].index == e.index) return true;
  return false;
}

// The outages the names ask for, each once; false with the name that is no
// branch.
bool ResolveOutages(const Network& net, const std::string& names, OutageList& list,
                    std::string& error) {
  list.count = 0;
  std::size_t from = 0;
  while (from <= names.size()) {
    std::size_t comma = names.find(',', from);
    if (comma == std::string::npos) comma = names.size();
    const std::string name = names.substr(from, comma - from);
    const OutageElement e = name.size() > Name9::size() ? OutageElement{} : FindBranch(net, name);
    if (name.empty() || !e) {
      error = "--outages: no line or transformer named \"" + name + "\"";
      return false;
    }
    if (!Holds(list, e) && !list.Add(e)) {
      error = "--outages: more names than branches";
      return false;
    }
    from = comma + 1;
  }
  return true;
}

}  // namespace

int ParseOutageOption(int argc, char** argv, int& i, OutageOptions& o, std::string& error) {
  const char* a = argv[i];
  const bool outages = std::strcmp(a, "--outages") == 0;
  const bool jobs = std::strcmp(a, "--jobs") == 0, part = std::strcmp(a, "--part") == 0;
  if (!outages && !jobs && !part && std::strcmp(a, "--band") != 0) return 0;
  if (i + 1 >= argc || argv[i + 1][0] == '\0') {
    error = std::string(a) + " needs a value";
    return -1;
  }
  const char* v = argv[++i];
  if (jobs) {
    if (CountFrom1(v, kMostJobs, o.jobs)) return 1;
    error = "--jobs takes a whole number of threads from 1 to " + std::to_string(kMostJobs);
    return -1;
  }
  if (part) {
    o.part_given = true;
    if (ParsePart(v, o)) return 1;
    error = "--part takes K/N, whole numbers with 1 <= K <= N";
    return -1;
  }
  if (outages) {
    o.given = true;
    o.names = v;
    return 1;
  }
  if (!ParseScreeningBand(v, o.band)) {
    error = "--band takes LO:HI, decimal numbers in percent of nominal voltage, 0 < LO < HI";
    return -1;
  }
  o.band_given = true;
  return 1;
}

bool CheckOutageOptions(const OutageOptions& o, bool profile, std::string& error) {
  if (o.band_given && !o.given) {
    error = "--band needs --outages";
    return false;
  }
  if (o.part_given && !o.given && !profile) {
    error = "--part needs --outages or --profile";
    return false;
  }
  return true;
}

int ResolveBatchOutages(const Network& net, const OutageOptions& o, OutageList& list) {
  std::string error;
  if (o.names == kAllOutages || ResolveOutages(net, o.names, list, error)) return kExitComputed;
  std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
  return kExitUsage;
}

void ListBatchOutages(const Network& net, const OutageOptions& o, OutageList& list) {
  if (o.names == kAllOutages) ListBranchesInService(net, list);
}

int RunBatchOutages(Network& net, const OutageOptions& o, OutageList& list,
                    const std::string& csv, const ComputeResult& base, BatchReport& report) {
  if (!base.computed()) {
    const std::string_view why = base.stopped_before_load_flow()
                                     ? ComputeFailureReason(ComputeOutcome::DataError)
                                     : "VYPOCET SKONCIL CHYBOU";
    ShowMessage(net, 0, kToScreen | kToReport, BaseNotComputedText(why));
    return kExitComputed;
  }
  ListBatchOutages(net, o, list);
  KeepShare(o, list);
  auto work = std::make_unique<OutageWork>();
  const int jobs = ThreadsFor(o.jobs);
  const ScreeningOutcome how = ScreenOutages(net, list, o.band, *work, nullptr, jobs);
  if (how.end == ScreeningEnd::BaseNotComputed) {
    ShowMessage(net, 0, kToScreen | kToReport, BaseNotComputedText(ComputeFailureReason(how.base)));
    return kExitComputed;
  }
  ChannelTarget target(report.channel(), nullptr);
  OutageReport(net, *work, o.band, how, list.count, target);
  if (!csv.empty() && !WriteCsvFile(csv, OutagesCsv(net, *work))) return kExitCannotWrite;
  return kExitComputed;
}

}  // namespace sitcalc
