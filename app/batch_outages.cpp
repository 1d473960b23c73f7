#include "app/batch_outages.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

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
    OutageElement e;
    if (name.empty() || name.size() > Name9::size() || !FindBranch(net, name, e)) {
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
    error = "--band takes LO:HI, decimal numbers in percent of nominal voltage, 0 < LO < HI";
    return -1;
  }
  o.band_given = true;
  return 1;
}

bool CheckOutageOptions(const OutageOptions& o, std::string& error) {
  if (o.band_given && !o.given) {
    error = "--band needs --outages";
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

int RunBatchOutages(Network& net, const OutageOptions& o, OutageList& list,
                    const std::string& csv, const ComputeResult& base, BatchReport& report) {
  if (!base.computed()) {
    const std::string_view why = base.stopped_before_load_flow()
                                     ? ComputeFailureReason(ComputeOutcome::DataError)
                                     : "VYPOCET SKONCIL CHYBOU";
    ShowMessage(net, 0, kToScreen | kToReport, BaseNotComputedText(why));
    return kExitComputed;
  }
  if (o.names == kAllOutages) ListBranchesInService(net, list);
  auto work = std::make_unique<OutageWork>();
  const ScreeningOutcome how = ScreenOutages(net, list, o.band, *work);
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
