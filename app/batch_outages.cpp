/*
 * Carries the N-1 screening of a batch run from the command line to the report section and
 * outages.csv. Options are collected one at a time and checked against each other afterwards. The
 * branch names stay plain text until RunBatchOutages has the network to look them up in; it then
 * screens the resulting list and reports on it.
 */
#include "app/batch_outages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/batch.h"
#include "app/batch_compute.h"
#include "model/message.h"
#include "report/channel_target.h"
#include "report/outages_report.h"

namespace sitcalc {

const char* const kOutageUsage = "               [--outages all|NAME[,NAME...]] [--band LO:HI]\n";

const char* const kOutageHelp =
    "Outage screening (N-1): --outages all takes every line and transformer in\n"
    "service out in turn (or only the branches named, separated by commas),\n"
    "each alone on a copy of the computed network: nodes left without supply\n"
    "are isolated, the load flow starts from the base case. The report gets\n"
    "the section \"KONTROLA VYPADKU PRVKU (N-1)\", worst outages first; --csv\n"
    "DIR also writes outages.csv (data order). --band LO:HI is the voltage\n"
    "band of the screening in percent of nominal (default 90:110).\n";

namespace {

// Each strtod must stop exactly where the next part begins: 90:110 stops at the colon, then at the
// end, and gives the band 0.9 to 1.1. On failure band keeps its old value.
bool ParseScreeningBand(const char* v, VoltageBand& band) {
  char* end = nullptr;
  const double lo = std::strtod(v, &end);
  if (end == v || *end != ':') return false;
  const char* hi_text = end + 1;
  const double hi = std::strtod(hi_text, &end);
  if (end == hi_text || *end != '\0') return false;
  // Written as a negated condition so that a NaN, which fails every comparison, is refused too.
  if (!(lo > 0 && hi > lo && hi < 1000)) return false;
  band = {lo / 100.0, hi / 100.0};
  return true;
}

// The outages the names ask for; false with the name that is no branch.
bool ResolveOutages(const Network& net, const std::string& names, OutageList& list,
                    std::string& error) {
  if (names == "all") {
    ListBranchesInService(net, list);
    return true;
  }
  list.count = 0;
  std::size_t from = 0;
  // The test is <= so that a trailing comma is noticed: "A," comes back with from = 2 = size and
  // yields an empty name, which is refused. After a last name from is size + 1 and the loop ends.
  while (from <= names.size()) {
    std::size_t comma = names.find(',', from);
    if (comma == std::string::npos) comma = names.size();
    const std::string name = names.substr(from, comma - from);
    OutageElement e;
    // Empty and overlong names are sorted out before the search.
    if (name.empty() || name.size() > Name9::size() || !FindBranch(net, name, e)) {
      error = "--outages: no line or transformer named \"" + name + "\"";
      return false;
    }
    if (!list.Add(e)) {
      error = "--outages: more names than branches";
      return false;
    }
    from = comma + 1;
  }
  return true;
}

bool WriteOutagesCsv(const Network& net, const OutageWork& work, const std::string& dir) {
  return WriteCsvFile(dir, "outages.csv", OutagesCsv(net, work));
}

}  // namespace

int ParseOutageOption(int argc, char** argv, int& i, OutageOptions& o, std::string& error) {
  const char* a = argv[i];
  const bool outages = std::strcmp(a, "--outages") == 0;
  if (!outages && std::strcmp(a, "--band") != 0) return 0;
  if (i + 1 >= argc || argv[i + 1][0] == '\0') {
    error = std::string(a) + " needs a value";
    return -1;
  }
  const char* v = argv[++i];
  if (outages) {
    o.given = true;
    o.names = v;
    return 1;
  }
  if (!ParseScreeningBand(v, o.band)) {
    error = "--band takes LO:HI in percent of nominal voltage, 0 < LO < HI";
    return -1;
  }
  o.band_given = true;
  return 1;
}

// Done apart from the parsing because --band may stand before --outages.
bool CheckOutageOptions(const OutageOptions& o, std::string& error) {
  if (o.band_given && !o.given) {
    error = "--band needs --outages";
    return false;
  }
  return true;
}

int RunBatchOutages(Network& net, const OutageOptions& o, const std::string& csv_dir,
                    int base_status, BatchReport& report) {
  auto list = std::make_unique<OutageList>();
  std::string error;
  // Names are resolved before the base status is looked at, so an unknown name is a usage error
  // even when the base case failed.
  if (!ResolveOutages(net, o.names, *list, error)) {
    std::fprintf(stderr, "sitcalc: %s\n", error.c_str());
    return kExitUsage;
  }
  if (base_status != 0) {
    const std::string_view why = base_status == 1 ? ComputeFailureReason(ComputeOutcome::DataError)
                                                  : "VYPOCET SKONCIL CHYBOU";
    ShowMessage(net, 0, kToScreen | kToReport, BaseNotComputedText(why));
    // This speaks for the screening alone; the failure of the base case is not reported again
    // through this value.
    return kExitComputed;
  }
  auto work = std::make_unique<OutageWork>();
  const ScreeningOutcome how = ScreenOutages(net, *list, o.band, *work);
  // The screening can find the base case not computable by itself, even after a base status of 0.
  if (how.end == ScreeningEnd::BaseNotComputed) {
    ShowMessage(net, 0, kToScreen | kToReport, BaseNotComputedText(ComputeFailureReason(how.base)));
    return kExitComputed;
  }
  ChannelTarget target(report.channel(), nullptr);
  OutageReport(net, *work, o.band, how, list->count, target);
  // The section is already in the report when the CSV file fails.
  if (!csv_dir.empty() && !WriteOutagesCsv(net, *work, csv_dir)) return kExitCannotWrite;
  return kExitComputed;
}

}  // namespace sitcalc
