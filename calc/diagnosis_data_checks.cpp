// Plausibility checks run when a computation fails: lines, transformers and
// supply nodes whose figures lie outside what 110 kV and 22 kV equipment
// usually has. The network is only read; suspect elements are listed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "calc/diagnosis.h"
#include "model/branch_record.h"

namespace sitcalc {

namespace {

// Per-kilometre figures of overhead lines and cables, from small
// conductors to bundles (ohm/km).
constexpr double kLineRMin = 0.01, kLineRMax = 2.0;
constexpr double kLineXMin = 0.05, kLineXMax = 0.6;
// A line this many times longer than the mean of the lines at its ends.
constexpr double kLongLineFactor = 5.0;
// X/R of distribution and transmission transformers.
constexpr double kTrafoXRMin = 1.5, kTrafoXRMax = 80.0;
// Tap positions at the end of the range a nameplate two-winding and a
// three-winding transformer can take, and the extreme ratios of a
// transformer given by its impedance.
constexpr int kTrafo2LastStep = 11;
constexpr int kTrafo3LastStep = 10;
constexpr float kRatioMin = 0.8f, kRatioMax = 1.2f;
// A supply voltage this far (relative) from the other supply nodes' of its level.
constexpr double kSupplyVoltageSpread = 0.10;

void Add(FailureDiagnosis& d, SuspectKind kind, const Name9& name, double value, double usual,
         double usual_to = 0) {
  if (d.n_suspects >= kMaxSuspects) return;
  d.suspects[d.n_suspects++] = {kind, name, value, usual, usual_to};
}

bool Outside(double v, double lo, double hi) { return !(v >= lo && v <= hi); }

// The figure as the diagnosis prints it, with that many decimals: a value
// that reads as inside the range is inside it (a single-precision quotient
// just below a bound would otherwise be listed with the bound itself).
double AsPrinted(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return std::strtod(text, nullptr);
}

// Decimals of the per-km figures of lines and of transformers' X/R in the text.
constexpr int kPerKmDecimals = 3;
constexpr int kXRDecimals = 2;

// ---- lines --------------------------------------------------------------------------

void CheckLineImpedance(const BranchRecord& rec, FailureDiagnosis& d) {
  if (!rec.params_ok || !(rec.DELKA > 0.0f)) return;
  const double r = AsPrinted(static_cast<double>(rec.z.re) / rec.DELKA, kPerKmDecimals);
  const double x = AsPrinted(static_cast<double>(rec.z.im) / rec.DELKA, kPerKmDecimals);
  if (Outside(r, kLineRMin, kLineRMax))
    Add(d, SuspectKind::LineResistance, rec.name, r, kLineRMin, kLineRMax);
  if (Outside(x, kLineXMin, kLineXMax))
    Add(d, SuspectKind::LineReactance, rec.name, x, kLineXMin, kLineXMax);
}

bool SharesAnEnd(const Line& a, const Line& b) {
  return a.from == b.from || a.from == b.to || a.to == b.from || a.to == b.to;
}

void CheckLineLength(const Network& net, int k, FailureDiagnosis& d) {
  const Line& ln = net.line(k);
  double sum = 0;
  int n = 0;
  for (int j = 1; j <= ClampCount(net.c.NVED, net.lines); ++j) {
    const Line& other = net.line(j);
    if (j == k || !SharesAnEnd(ln, other) || !(other.DELKA > 0.0f)) continue;
    sum += other.DELKA;
    ++n;
  }
  if (n == 0) return;
  const double mean = sum / n;
  if (ln.DELKA > kLongLineFactor * mean) Add(d, SuspectKind::LongLine, ln.name, ln.DELKA, mean);
}

void CheckLines(const Network& net, FailureDiagnosis& d) {
  BranchRecord rec;
  for (int k = 1; k <= ClampCount(net.c.NVED, net.lines); ++k) {
    FillLineRecord(net, k, kFillValues, rec);
    CheckLineImpedance(rec, d);
    CheckLineLength(net, k, d);
    if (rec.IMAX == 0) Add(d, SuspectKind::NoCurrentLimit, rec.name, 0, 0);
  }
}

// ---- transformers ---------------------------------------------------------------------

void CheckTransformers(const Network& net, FailureDiagnosis& d) {
  BranchRecord rec;
  for (int k = 1; k <= ClampCount(net.c.NT2, net.trafo2s); ++k) {
    FillTransformerRecord(net, k, kFillValues, rec);
    const double xr = rec.z.re != 0.0f
                          ? AsPrinted(static_cast<double>(rec.z.im) / rec.z.re, kXRDecimals)
                          : std::numeric_limits<double>::infinity();
    if (rec.params_ok && Outside(xr, kTrafoXRMin, kTrafoXRMax))
      Add(d, SuspectKind::TransformerXR, rec.name, xr, kTrafoXRMin, kTrafoXRMax);
    const Trafo2& tr = net.trafo2(k);
    if (rec.plate.letter == 't') {
      if (std::abs(tr.NODB) >= kTrafo2LastStep) Add(d, SuspectKind::TapAtLimit, rec.name, tr.NODB, 0);
    } else if (tr.PREVOD <= kRatioMin || tr.PREVOD >= kRatioMax) {
      Add(d, SuspectKind::RatioAtLimit, rec.name, tr.PREVOD, 0);
    }
    if (rec.IMAX == 0) Add(d, SuspectKind::NoCurrentLimit, rec.name, 0, 0);
  }
  for (int k = 1; k <= ClampCount(net.c.NT3, net.trafo3s); ++k) {
    const Trafo3& tr = net.trafo3(k);
    if (std::abs(tr.NODB) >= kTrafo3LastStep) Add(d, SuspectKind::TapAtLimit, tr.name, tr.NODB, 0);
    rec.winding = 1;
    rec.subbranch = 1;
    FillThreeWindingRecord(net, k, kFillValues, rec);
    const int16_t* in = rec.plate.IN;
    if (in[0] == 0 || in[1] == 0 || in[2] == 0) Add(d, SuspectKind::NoCurrentLimit, tr.name, 0, 0);
  }
}

// ---- supply nodes -------------------------------------------------------------------

const Supply* HeldSupply(const Network& net, int i) {
  const int s = net.node(i).supply;
  if (s < 1 || s > ClampCount(net.c.NAP, net.supplies)) return nullptr;
  return HoldsVoltage(net.supply(s)) ? &net.supply(s) : nullptr;
}

void CheckSupplyVoltages(const Network& net, FailureDiagnosis& d) {
  const int nodes = ClampCount(net.c.NUZ, net.network_node_slots());
  for (int i = 1; i <= nodes; ++i) {
    const Supply* s = HeldSupply(net, i);
    if (s == nullptr || !NodeInComputation(net, i)) continue;
    double sum = 0;
    int n = 0;
    for (int j = 1; j <= nodes; ++j) {
      const Supply* o = HeldSupply(net, j);
      if (j == i || o == nullptr || !NodeInComputation(net, j) ||
          net.node(j).level != net.node(i).level)
        continue;
      sum += o->EZAD;
      ++n;
    }
    if (n == 0) continue;
    const double mean = sum / n;
    if (std::fabs(s->EZAD - mean) > kSupplyVoltageSpread * mean)
      Add(d, SuspectKind::SupplyVoltage, net.node(i).name, s->EZAD, mean);
  }
}

// Supply nodes that the last iterate held at a reactive limit (-1 lower, 1 upper).
void CheckReactiveLimits(const Network& net, const LoadFlowWork& w, FailureDiagnosis& d) {
  for (int i = 1; i <= ClampCount(net.c.NUZ, net.network_node_slots()); ++i) {
    const int s = net.node(i).supply;
    if (s < 1 || s > ClampCount(net.c.NAP, net.supplies) || !w.in_service[i - 1]) continue;
    const int state = w.iterate[i - 1].state;
    if (state != -1 && state != 1) continue;
    Add(d, SuspectKind::ReactiveLimit, net.node(i).name, state,
        state < 0 ? net.supply(s).QMIN : net.supply(s).QMAX);
  }
}

}  // namespace

void FindSuspectData(const Network& net, const LoadFlowWork* failed, FailureDiagnosis& out) {
  out.n_suspects = 0;
  CheckLines(net, out);
  CheckTransformers(net, out);
  CheckSupplyVoltages(net, out);
  if (failed != nullptr) CheckReactiveLimits(net, *failed, out);
}

}  // namespace sitcalc
