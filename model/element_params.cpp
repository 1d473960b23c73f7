#include "model/element_params.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <new>
#include <type_traits>
#include <string_view>

#include "model/message.h"

namespace sitcalc {

namespace {

using Complex = std::complex<double>;

// The sign of ref selects the table: positive is a 1-based type number, negative a 1-based own
// record, zero refers to nothing and is invalid. With 5 types and 2 own records, 5 and -2 pass
// while 6 and -3 fail.
bool ValidTypeRef(int ref, int types, int type_cap, int owns, int own_cap) {
  if (ref > 0) return ref <= ClampCount(types, type_cap);
  if (ref < 0) return -ref <= ClampCount(owns, own_cap);
  return false;
}

void SplitTypeRef(int ref, BranchRecord& rec) {
  rec.type_number = static_cast<int32_t>(ref > 0 ? ref : 0);
  rec.own_number = static_cast<int32_t>(ref < 0 ? -ref : 0);
}

// Leaves the result with no pi-equivalent.
void MarkUnusable(BranchParamResult& r) {
  r.params_ok = false;
  r.g = r.b = r.g1 = r.b1 = r.g2 = r.b2 = 0.0;
}

void StoreAdmittances(BranchParamResult& r, Complex y, Complex sh1, Complex sh2, double s) {
  r.g = y.real() * s;
  r.b = y.imag() * s;
  r.g1 = sh1.real() * s;
  r.b1 = sh1.imag() * s;
  r.g2 = sh2.real() * s;
  r.b2 = sh2.imag() * s;
  // Tested after scaling, so an overflow or a division by zero earlier in the calculation is
  // caught here. One bad value discards all six, which keeps infinities and NaN out of the record.
  r.params_ok = std::isfinite(r.g) && std::isfinite(r.b) && std::isfinite(r.g1) &&
                std::isfinite(r.b1) && std::isfinite(r.g2) && std::isfinite(r.b2);
  if (!r.params_ok) MarkUnusable(r);
}

// Power scale for a reference voltage in kV: kv^2, times 1000 for kW data.
double Scale(char jedv, double kv) {
  // At 110 kV the result is 12100, or 12100000 when jedv is 'K'.
  double s = kv * kv;
  return jedv == 'K' ? 1000.0 * s : s;
}

// Current voltage magnitude of a computational node; 0 where there is none.
double NodeVoltage(const Network& net, int node) {
  if (node < 1 || node > net.node_slots()) return 0.0;
  return net.node(node).U;
}

double NodeUJMEN(const Network& net, int node) {
  if (node < 1 || node > net.node_slots()) return 0.0;
  return net.UJMEN(node);
}

// R + jX from the short-circuit voltage |Z| and the resistance R; false
// when the losses are too large for the voltage (no real reactance).
bool ShortCircuitImpedance(double zabs, double r, Complex& z) {
  // Written as a negated comparison so that NaN in either argument is refused too. Equality is
  // allowed and gives X = 0; |Z| = 10 with R = 6 gives X = 8.
  if (!(zabs >= r) || r < 0.0) return false;
  z = Complex(r, std::sqrt(zabs * zabs - r * r));
  return true;
}

// A two-winding type and an own-parameter record hold the same fields
// under the same names.
template <typename Source>
void Trafo2From(const Source& s, Trafo2ParamData& d) {
  d.z = s.z;
  d.SN = s.SN, d.UN1 = s.UN1, d.UN2 = s.UN2, d.Ek = s.Ek, d.Pk = s.Pk;
  d.P0 = s.P0, d.I0 = s.I0, d.EOD = s.EOD;
  d.IN1 = s.IN1, d.IN2 = s.IN2;
  d.REG = s.REG, d.zap1 = s.zap1, d.zap2 = s.zap2;
  d.ratio0 = s.ratio0, d.earth1 = s.earth1, d.earth2 = s.earth2;
}

void Trafo3FromType(const Trafo3Type& t, Trafo3ParamData& d) {
  for (int i = 0; i < 3; ++i) {
    d.SN[i] = t.SN[i], d.UN[i] = t.UN[i], d.Pk[i] = t.Pk[i], d.Ek[i] = t.Ek[i];
    d.IN[i] = t.IN[i], d.zap[i] = t.zap[i], d.earth[i] = t.earth[i];
  }
  d.P0 = t.P0, d.I0 = t.I0, d.EOD = t.EOD, d.REG = t.REG, d.ratio0 = t.ratio0;
}

// Own records call two of the fields IM and EODB where the type has IN and EOD, so one shared
// template cannot serve both sources as it does for two windings.
void Trafo3FromOwn(const Trafo3Own& o, Trafo3ParamData& d) {
  for (int i = 0; i < 3; ++i) {
    d.SN[i] = o.SN[i], d.UN[i] = o.UN[i], d.Pk[i] = o.Pk[i], d.Ek[i] = o.Ek[i];
    d.IN[i] = o.IM[i], d.zap[i] = o.zap[i], d.earth[i] = o.earth[i];
  }
  d.P0 = o.P0, d.I0 = o.I0, d.EOD = o.EODB, d.REG = o.REG, d.ratio0 = o.ratio0;
}

// Zeroed storage, so that equal data are equal byte for byte.
template <typename Data>
void Clear(Data& d) {
  // Must run before the fields are assigned, because it also zeroes the padding between them,
  // which SameData compares.
  std::memset(static_cast<void*>(&d), 0, sizeof d);
}

template <typename Data>
bool SameData(const Data& x, const Data& y) {
  // A bytewise test errs towards recomputing: 0.0 and -0.0 count as different. NaN with the same
  // bits counts as equal, so bad data are not recomputed each time either.
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// Two windings have a single pair, so SN, Ek and Pk use slot 0 only, while UN, IN, zap and earth
// use slots 0 and 1. The other slots keep their initial values.
void CopyPlate(const Trafo2ParamData& d, BranchNameplate& p) {
  p = BranchNameplate{};
  p.ratio0 = d.ratio0;
  p.SN[0] = d.SN;
  p.UN[0] = d.UN1, p.UN[1] = d.UN2;
  p.Ek[0] = d.Ek, p.Pk[0] = d.Pk;
  p.P0 = d.P0, p.I0 = d.I0, p.EOD = d.EOD, p.REG = d.REG;
  p.NODB = d.NODB, p.PREVOD = d.PREVOD, p.letter = d.letter;
  p.IN[0] = d.IN1, p.IN[1] = d.IN2;
  p.zap[0] = d.zap1, p.zap[1] = d.zap2;
  p.earth[0] = d.earth1, p.earth[1] = d.earth2;
}

void CopyPlate(const Trafo3ParamData& d, BranchNameplate& p) {
  p = BranchNameplate{};
  p.ratio0 = d.ratio0;
  for (int i = 0; i < 3; ++i) {
    p.SN[i] = d.SN[i], p.UN[i] = d.UN[i], p.Ek[i] = d.Ek[i], p.Pk[i] = d.Pk[i];
    p.IN[i] = d.IN[i], p.zap[i] = d.zap[i], p.earth[i] = d.earth[i];
  }
  p.P0 = d.P0, p.I0 = d.I0, p.EOD = d.EOD, p.REG = d.REG;
  p.NODB = d.NODB;
}

// The T-equivalent (half the series impedance on each side of the
// magnetising branch ym) as a pi: series y12, shunts y10 = y20.
void TeeToPi(Complex z, Complex ym, Complex& y12, Complex& y10) {
  // Star-delta conversion with zh on both sides and zm = 1/ym to ground. For z = 2 and ym = 0.5,
  // zh = 1 and zm = 2, so y12 = 2/(1 + 4) = 0.4 and y10 = 1/(1 + 4) = 0.2.
  if (std::abs(ym) > 0.0) {
    Complex zh = z / 2.0;
    Complex zm = 1.0 / ym;
    y12 = zm / (zh * zh + 2.0 * zh * zm);
    y10 = 1.0 / (zh + 2.0 * zm);
  } else {
    // Without a magnetising branch 1/ym does not exist, and the pi is just the series impedance.
    y12 = 1.0 / z;
    y10 = 0.0;
  }
}

// Series impedance of "t" data referred to UN1, from Ek and Pk.
bool NameplateImpedance(const Trafo2ParamData& d, Complex& z) {
  // UN2 does not enter the impedance, but it must be positive because t2 = UN2/u2 is a divisor
  // later.
  if (!(d.SN > 0.0f) || !(d.UN1 > 0.0f) || !(d.UN2 > 0.0f)) return false;
  double un1sq = double(d.UN1) * d.UN1;
  // Ek is a percentage of UN1^2/SN. With UN1 = 100, SN = 10, Ek = 10 and Pk = 60, |Z| is 100 and R
  // is 6.
  double zabs = d.Ek * un1sq / (100.0 * d.SN);
  double r = d.Pk * un1sq * 0.001 / (double(d.SN) * d.SN);
  return ShortCircuitImpedance(zabs, r, z);
}

}  // namespace

double AdmittanceScale(const Network& net, double kv) { return Scale(net.c.JEDV, kv); }

// ---- lines ----------------------------------------------------------------

namespace {

void GatherLine(const Network& net, int k, LineParamData& d) {
  const Line& ln = net.line(k);
  Clear(d);
  d.type = ln.type;
  d.jedv = net.c.JEDV;
  d.DELKA = ln.DELKA;
  d.U1 = static_cast<float>(NodeUJMEN(net, ln.from));
  d.ref_ok = ValidTypeRef(ln.type, net.c.n_line_types, Slots(net.line_types), net.c.n_line_own,
                          Slots(net.line_own));
  if (!d.ref_ok) return;
  if (ln.type > 0) {
    const LineType& t = net.line_type(ln.type);
    d.z = t.z, d.B = t.B, d.IMAX = t.IMAX, d.ratio0 = t.ratio0;
  } else {
    const LineOwn& o = net.line_own_rec(-ln.type);
    d.z = o.z, d.B = o.B, d.IMAX = o.IMAX, d.ratio0 = o.ratio0;
  }
}

void ComputeLine(const LineParamData& d, BranchParamResult& r) {
  r = BranchParamResult{};
  if (!d.ref_ok) {
    MarkUnusable(r);
    return;
  }
  // Type data are per unit of length and are multiplied by DELKA, so 0.2 over a length of 30 gives
  // 6. An own record already holds the totals for the line.
  if (d.type > 0) {
    r.z.re = d.z.re * d.DELKA;
    r.z.im = d.z.im * d.DELKA;
    r.B = d.B * d.DELKA;
  } else {
    r.z = d.z;
    r.B = d.B;
  }
  Complex z(r.z.re, r.z.im);
  if (!(d.U1 > 0.0f) || std::abs(z) == 0.0) {
    MarkUnusable(r);
    return;
  }
  // 5e-7 is one half of 1e-6: B is split equally between the two ends, and B = 100 puts 5e-5 on
  // each.
  Complex half_charging(0.0, r.B * 5e-7);
  StoreAdmittances(r, 1.0 / z, half_charging, half_charging, Scale(d.jedv, d.U1));
}

// The kept result of the element when its data are unchanged, else a new one.
template <typename Entry, typename Data, typename Compute>
const Entry& KeptEntry(Entry& e, const Data& d, Compute compute) {
  // The reference returned points into the network's kept storage, so the result is read in place
  // and not copied.
  if (e.kept && SameData(e.data, d)) return e;
  // The flag stays down while data and result may disagree, and goes up again only once compute
  // has finished.
  e.kept = 0;
  std::memcpy(static_cast<void*>(&e.data), &d, sizeof d);
  compute(e);
  e.kept = 1;
  return e;
}

// Room for an entry that is built only when needed: the entries are large,
// most calls take the kept one, and nothing is cleared before it is used.
template <typename Entry>
union FreshEntry {
  static_assert(std::is_trivially_destructible_v<Entry>);
  FreshEntry() {}
  Entry entry;
};

// The result for data d: with keep, KeptEntry's in keep; else the kept
// one when its data are unchanged, or one computed into fresh (the same
// figures KeptEntry would keep).
template <typename Entry, typename Data, typename Compute>
const Entry& EntryFor(const Entry& kept, Entry* keep, const Data& d, FreshEntry<Entry>& fresh,
                      Compute compute) {
  if (keep != nullptr) return KeptEntry(*keep, d, compute);
  if (kept.kept && SameData(kept.data, d)) return kept;
  Entry& e = *new (&fresh.entry) Entry();
  std::memcpy(static_cast<void*>(&e.data), &d, sizeof d);
  compute(e);
  return e;
}

void ComputeLineEntry(LineParamEntry& x) { ComputeLine(x.data, x.result); }

// The parts every branch kind fills from its result alike.
void ApplyResult(const BranchParamResult& r, BranchRecord& rec) {
  rec.params_ok = r.params_ok;
  rec.z = r.z;
  rec.B = r.B;
  // When ratios_set is false, effective_ratio and tap_factor keep what the caller had in rec,
  // whereas t1 and t2 are overwritten regardless.
  if (r.ratios_set) {
    rec.effective_ratio = r.effective_ratio;
    rec.tap_factor = r.tap_factor;
  }
  rec.t1 = r.t1;
  rec.t2 = r.t2;
  rec.g = r.g, rec.b = r.b, rec.g1 = r.g1, rec.b1 = r.b1, rec.g2 = r.g2, rec.b2 = r.b2;
  // Lines keep this zero; the transformer functions replace it afterwards when the equivalent is
  // usable.
  rec.noload_losses = 0.0;
}

}  // namespace

void LineParameters(const Network& net, int k, BranchRecord& rec, BranchParamMemo* keep) {
  LineParamData d;
  GatherLine(net, k, d);
  FreshEntry<LineParamEntry> fresh;
  const LineParamEntry& e = EntryFor(net.branch_params.line[k - 1],
                                     keep != nullptr ? &keep->line[k - 1] : nullptr, d, fresh,
                                     ComputeLineEntry);
  ApplyResult(e.result, rec);
  SplitTypeRef(d.type, rec);
  rec.DELKA = d.DELKA;
  rec.U1 = d.U1;
  rec.IMAX = d.IMAX;
  rec.plate = BranchNameplate{};
  rec.plate.ratio0 = d.ratio0;
}

// ---- two-winding transformers -----------------------------------------------

namespace {

void GatherTrafo2(const Network& net, int k, Trafo2ParamData& d) {
  const Trafo2& tr = net.trafo2(k);
  Clear(d);
  d.type = tr.type;
  d.jedv = net.c.JEDV;
  d.letter = tr.letter;
  d.NODB = tr.NODB;
  d.PREVOD = tr.PREVOD;
  d.u1 = static_cast<float>(NodeUJMEN(net, tr.from));
  d.u2 = static_cast<float>(NodeUJMEN(net, tr.to));
  d.ref_ok = ValidTypeRef(tr.type, net.c.n_trafo2_types, Slots(net.trafo2_types), net.c.n_trafo2_own,
                          Slots(net.trafo2_own));
  if (!d.ref_ok) return;
  if (tr.type > 0)
    Trafo2From(net.trafo2_type(tr.type), d);
  else
    Trafo2From(net.trafo2_own_rec(-tr.type), d);
}

// Letter 't' selects nameplate data, with both ratios relative to the node voltages and the scale
// UN1^2. Other letters select impedance data, with t1 = 1 and the scale u1^2.
void ComputeTrafo2(const Trafo2ParamData& d, BranchParamResult& r) {
  r = BranchParamResult{};
  if (!d.ref_ok) {
    MarkUnusable(r);
    return;
  }
  const double u1 = d.u1;
  const double u2 = d.u2;
  Complex z;
  double t1 = 1.0, t2 = 1.0, g0 = 0.0, b0 = 0.0, scale_kv = u1;
  bool ok = u1 > 0.0 && u2 > 0.0;
  if (d.letter == 't') {
    ok = ok && NameplateImpedance(d, z);
    // With NODB = 2 and EOD = 1.5, f is 1.03. REG 'P' then divides t1 by 1.03 and gives an
    // effective ratio of about 0.971; otherwise t2 is multiplied by 1.03.
    double f = 1.0 + d.NODB * double(d.EOD) / 100.0;
    ok = ok && f > 0.0;
    // Without an equivalent the ratios of the working record stay as they were.
    r.ratios_set = ok;
    // The guard also protects the divisions by u1, u2 and f below.
    if (ok) {
      t1 = d.UN1 / u1;
      t2 = d.UN2 / u2;
      if (d.REG == 'P') {
        r.effective_ratio = static_cast<float>(1.0 / f);
        t1 /= f;
      } else {
        r.effective_ratio = static_cast<float>(f);
        t2 *= f;
      }
      r.tap_factor = static_cast<float>(f);
      double un1sq = double(d.UN1) * d.UN1;
      // P0 is divided by 1000 and I0 is a percentage of SN. With UN1 = 100, P0 = 20, I0 = 1 and SN
      // = 10, g0 is 2e-6 and b0 is 1e-5.
      g0 = d.P0 / (un1sq * 1000.0);
      b0 = d.I0 * d.SN / (un1sq * 100.0);
      scale_kv = d.UN1;
    }
  } else {
    // Impedance data: ohms as stored, nominal ratio PREVOD on the secondary,
    // only a resistive magnetising branch from P0 at the node voltage.
    z = Complex(d.z.re, d.z.im);
    ok = ok && std::abs(z) > 0.0 && d.PREVOD > 0.0f;
    t1 = 1.0;
    t2 = d.PREVOD;
    r.effective_ratio = r.tap_factor = d.PREVOD;
    if (ok) g0 = d.P0 / (u1 * u1 * 1000.0);
  }
  r.t1 = static_cast<float>(t1);
  r.t2 = static_cast<float>(t2);
  r.z.re = static_cast<float>(z.real());
  r.z.im = static_cast<float>(z.imag());
  if (!ok) {
    MarkUnusable(r);
    return;
  }
  Complex y12, y10;
  // The susceptance is passed as negative because the magnetising branch is inductive.
  TeeToPi(z, Complex(g0, -b0), y12, y10);
  // Each shunt makes up the difference, so that y plus the shunt at end i equals (y12 + y10)/ti^2.
  // With y12 = 1, y10 = 0, t1 = 1 and t2 = 1.05, y is 0.952 and the shunts are about 0.048 and
  // -0.045; a negative shunt is normal here.
  const Complex y = y12 / (t1 * t2);
  const Complex sh1 = y12 * (1.0 / (t1 * t1) - 1.0 / (t1 * t2)) + y10 / (t1 * t1);
  const Complex sh2 = y12 * (1.0 / (t2 * t2) - 1.0 / (t1 * t2)) + y10 / (t2 * t2);
  const double s = Scale(d.jedv, scale_kv);
  StoreAdmittances(r, y, sh1, sh2, s);
  r.noload_t[0] = t1;
  r.noload_t[1] = t2;
  r.noload_c[0] = y10.real();
  r.noload_scale = s;
}

void ComputeTrafo2Entry(Trafo2ParamEntry& x) { ComputeTrafo2(x.data, x.result); }

}  // namespace

void TwoWindingParameters(const Network& net, int k, BranchRecord& rec, BranchParamMemo* keep) {
  Trafo2ParamData d;
  GatherTrafo2(net, k, d);
  FreshEntry<Trafo2ParamEntry> fresh;
  const Trafo2ParamEntry& e = EntryFor(net.branch_params.trafo2[k - 1],
                                       keep != nullptr ? &keep->trafo2[k - 1] : nullptr, d, fresh,
                                       ComputeTrafo2Entry);
  const BranchParamResult& r = e.result;
  ApplyResult(r, rec);
  SplitTypeRef(d.type, rec);
  rec.DELKA = 0;
  rec.U1 = d.u1;
  rec.plate = BranchNameplate{};
  if (d.ref_ok) CopyPlate(d, rec.plate);
  rec.IMAX = std::max(d.IN1, d.IN2);
  if (!r.params_ok) return;
  const double ua = NodeVoltage(net, rec.end_node[0]);
  const double ub = NodeVoltage(net, rec.end_node[1]);
  const double t1 = r.noload_t[0], t2 = r.noload_t[1];
  rec.noload_losses = (ua * ua / (t1 * t1) + ub * ub / (t2 * t2)) * r.noload_c[0] * r.noload_scale;
}

// ---- three-winding transformers ----------------------------------------------

namespace {

// Result of the star-delta reduction of one three-winding transformer.
struct Trafo3Reduction {
  Complex delta_z[3];   // sub-branches 1-2, 1-3, 2-3
  Complex node_shunt[3];
  double t[3] = {1, 1, 1};
  double noload_share[3] = {0, 0, 0};  // c_i, before the ratios
};

// This order is shared by the sub-branches, by delta_z and by the pair values Ek and Pk. Changing
// it in one place would mix up windings.
constexpr int kPairEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// All three impedances are referred to UN1, whichever pair they belong to, so they can be combined
// directly into a star.
bool PairImpedances(const Trafo3ParamData& d, Complex (&zpair)[3]) {
  double un1sq = double(d.UN[0]) * d.UN[0];
  // Pair 1-2 on SN2, pairs 1-3 and 2-3 on SN3.
  const float base[3] = {d.SN[1], d.SN[2], d.SN[2]};
  for (int p = 0; p < 3; ++p) {
    if (!(base[p] > 0.0f)) return false;
    double zabs = d.Ek[p] * un1sq / (100.0 * base[p]);
    double r = d.Pk[p] * un1sq / (1000.0 * double(base[p]) * base[p]);
    if (!ShortCircuitImpedance(zabs, r, zpair[p])) return false;
  }
  return true;
}

bool ReduceThreeWinding(const Trafo3ParamData& d, const double (&unode)[3], int nodb,
                        Trafo3Reduction& red) {
  if (!(d.UN[0] > 0.0f) || !(d.SN[0] > 0.0f)) return false;
  Complex zp[3];
  if (!PairImpedances(d, zp)) return false;
  // Pair values 10, 17 and 9 give star arms 9, 1 and 8, and 9 + 1, 9 + 8 and 1 + 8 restore the
  // pairs. An arm may come out negative; only an arm of exactly zero is refused, as it has no
  // admittance.
  const Complex zstar[3] = {(zp[0] + zp[1] - zp[2]) / 2.0, (zp[0] + zp[2] - zp[1]) / 2.0,
                            (zp[1] + zp[2] - zp[0]) / 2.0};
  Complex y[3];
  for (int i = 0; i < 3; ++i) {
    if (std::abs(zstar[i]) == 0.0) return false;
    y[i] = 1.0 / zstar[i];
  }
  const double un1sq = double(d.UN[0]) * d.UN[0];
  const Complex ym(d.P0 / (un1sq * 1000.0), -(d.I0 * d.SN[0] / (un1sq * 100.0)));
  const Complex ysum = y[0] + y[1] + y[2] + ym;
  // With equal voltages at all three nodes, this is the real part of the admittance through which
  // winding i feeds the magnetising branch. It is taken before the ratios, which the loss formula
  // applies as 1/t^2.
  for (int i = 0; i < 3; ++i) red.noload_share[i] = (y[i] * ym / ysum).real();

  for (int i = 0; i < 3; ++i) {
    if (!(unode[i] > 0.0) || !(d.UN[i] > 0.0f)) return false;
    red.t[i] = d.UN[i] / unode[i];
  }
  const double f = 1.0 + nodb * double(d.EOD) / 100.0;
  if (!(f > 0.0)) return false;
  if (d.REG == 'P')
    red.t[0] /= f;
  else if (d.REG == 'T')
    red.t[2] /= f;  // kept as files rely on it, though it lowers the tertiary ratio
  else
    red.t[1] *= f;

  // Windings from the star point to their nodes, ratio at the node side;
  // then the star point is eliminated.
  Complex ys = ym;
  Complex dsum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double t = red.t[i];
    // A winding with ratio t is itself a pi: y/t in series, y(1 - 1/t) at the star point and
    // y(1/t^2 - 1/t) at the node. ys gathers the star-side shunts and ym, dsum the series parts.
    ys += y[i] * (1.0 - 1.0 / t);
    dsum += y[i] / t;
  }
  const Complex dd = ys + dsum;
  if (std::abs(dd) == 0.0) return false;
  for (int i = 0; i < 3; ++i) {
    const double t = red.t[i];
    // The first term is the share of the star-point shunt that elimination moves to node i, the
    // second is the winding's own node-side shunt.
    red.node_shunt[i] = (y[i] / t) * ys / dd + y[i] * (1.0 / (t * t) - 1.0 / t);
  }
  for (int m = 0; m < 3; ++m) {
    const int i = kPairEnds[m][0], j = kPairEnds[m][1];
    // Without ym, star admittances of 1 and ratios of 1 give dd = 3 and ys = 0, so each delta
    // impedance is 3 and the node shunts vanish.
    red.delta_z[m] = dd * (red.t[i] / y[i]) * (red.t[j] / y[j]);
  }
  return true;
}

void GatherTrafo3(const Network& net, int k, Trafo3ParamData& d) {
  const Trafo3& tr = net.trafo3(k);
  Clear(d);
  d.type = tr.type;
  d.jedv = net.c.JEDV;
  d.NODB = tr.NODB;
  for (int i = 0; i < 3; ++i) d.u[i] = static_cast<float>(NodeUJMEN(net, tr.node[i]));
  d.ref_ok = ValidTypeRef(tr.type, net.c.n_trafo3_types, Slots(net.trafo3_types), net.c.n_trafo3_own,
                          Slots(net.trafo3_own));
  if (!d.ref_ok) return;
  if (tr.type > 0)
    Trafo3FromType(net.trafo3_type(tr.type), d);
  else
    Trafo3FromOwn(net.trafo3_own_rec(-tr.type), d);
}

// The three sub-branches from one reduction of the transformer.
void ComputeTrafo3(const Trafo3ParamData& d, BranchParamResult (&sub)[3]) {
  for (BranchParamResult& r : sub) r = BranchParamResult{};
  if (!d.ref_ok) {
    for (BranchParamResult& r : sub) MarkUnusable(r);
    return;
  }
  const float tap = static_cast<float>(1.0 + d.NODB * double(d.EOD) / 100.0);
  // Set before the reduction, so an unusable transformer still has its tap factor in the result.
  for (BranchParamResult& r : sub) r.tap_factor = tap;
  double unode[3];
  for (int i = 0; i < 3; ++i) unode[i] = d.u[i];
  Trafo3Reduction red;
  if (!ReduceThreeWinding(d, unode, d.NODB, red)) {
    for (BranchParamResult& r : sub) MarkUnusable(r);
    return;
  }
  const double s = Scale(d.jedv, d.UN[0]);
  for (int m = 0; m < 3; ++m) {
    BranchParamResult& r = sub[m];
    const int i = kPairEnds[m][0], j = kPairEnds[m][1];
    r.t1 = static_cast<float>(red.t[i]);
    r.t2 = static_cast<float>(red.t[j]);
    const Complex zij = red.delta_z[m];
    r.z.re = static_cast<float>(zij.real());
    r.z.im = static_cast<float>(zij.imag());
    StoreAdmittances(r, 1.0 / zij, red.node_shunt[i] / 2.0, red.node_shunt[j] / 2.0, s);
    // The no-load data of all three windings go into each sub-branch, so any one of them can give
    // the losses of the whole transformer.
    for (int n = 0; n < 3; ++n) {
      r.noload_t[n] = red.t[n];
      r.noload_c[n] = red.noload_share[n];
    }
    r.noload_scale = s;
  }
}

void ComputeTrafo3Entry(Trafo3ParamEntry& x) { ComputeTrafo3(x.data, x.sub); }

}  // namespace

void ThreeWindingParameters(const Network& net, int k, int m, BranchRecord& rec,
                            BranchParamMemo* keep) {
  if (m < 1 || m > 3) m = 1;
  Trafo3ParamData d;
  GatherTrafo3(net, k, d);
  FreshEntry<Trafo3ParamEntry> fresh;
  const Trafo3ParamEntry& e = EntryFor(net.branch_params.trafo3[k - 1],
                                       keep != nullptr ? &keep->trafo3[k - 1] : nullptr, d, fresh,
                                       ComputeTrafo3Entry);
  const BranchParamResult& r = e.sub[m - 1];
  ApplyResult(r, rec);
  SplitTypeRef(d.type, rec);
  rec.DELKA = 0;
  rec.U1 = d.u[0];
  rec.plate = BranchNameplate{};
  if (d.ref_ok) CopyPlate(d, rec.plate);
  const int w = rec.winding >= 1 && rec.winding <= 3 ? rec.winding : 1;
  rec.IMAX = d.IN[w - 1];
  if (!r.params_ok) return;
  double losses = 0.0;
  for (int n = 0; n < 3; ++n) {
    const double u = NodeVoltage(net, rec.winding_nodes[n]);
    losses += u * u * r.noload_c[n] / (r.noload_t[n] * r.noload_t[n]);
  }
  rec.noload_losses = losses * r.noload_scale;
}

// ---- reporting unusable elements ---------------------------------------------

void PutUnusableBranchMessage(Network& net, const BranchRecord& rec) {
  static constexpr std::string_view kText[3] = {"NEPRIPUSTNE PARAMETRY VEDENI ",
                                                "NEPRIPUSTNE PARAMETRY TRAFA ",
                                                "NEPRIPUSTNE PARAMETRY 3V-TRAFA "};
  // Any kind other than Line or Trafo2 gets the three-winding text.
  const std::string_view text = rec.kind == BranchKind::Line     ? kText[0]
                                : rec.kind == BranchKind::Trafo2 ? kText[1]
                                                                 : kText[2];
  net.c.message.set(text);
  // Must follow set, since the name is written straight after the text. The message buffer has to
  // hold the longest text, 31 characters, plus the name.
  std::copy(rec.name.c, rec.name.c + Name9::size(), net.c.message.c + text.size());
}

int CheckBranchParameters(Network& net, int kind) {
  BranchRecord rec;
  int bad = 0;
  const int n = SubBranchCount(net);
  for (int index = 1; index <= n; ++index) {
    FillBranch(net, index, kFillValues, rec, &net.branch_params);
    NoteWindingNodes(net.c, rec);
    if (rec.kind == BranchKind::Trafo3 && rec.subbranch != 1) continue;
    if (!rec.in_service || rec.params_ok) continue;
    PutUnusableBranchMessage(net, rec);
    ShowMessage(net, 3, kind);
    ++bad;
  }
  return bad;
}

}  // namespace sitcalc
