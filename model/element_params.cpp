#include "model/element_params.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string_view>

#include "model/message.h"

namespace sitcalc {

namespace {

using Complex = std::complex<double>;

// The element data of a two-winding transformer, from its type or its own
// record, in one shape.
struct Trafo2Data {
  PairF z;
  float SN = 0, UN1 = 0, UN2 = 0, Ek = 0, Pk = 0, P0 = 0, I0 = 0, EOD = 0;
  int16_t IN1 = 0, IN2 = 0;
  char REG = ' ', zap1 = ' ', zap2 = ' ';
  PairF ratio0, earth1, earth2;
};

struct Trafo3Data {
  float SN[3] = {0, 0, 0}, UN[3] = {0, 0, 0};
  float Pk[3] = {0, 0, 0}, Ek[3] = {0, 0, 0};
  float P0 = 0, I0 = 0, EOD = 0;
  int16_t IN[3] = {0, 0, 0};
  char REG = ' ';
  char zap[3] = {' ', ' ', ' '};
  PairF ratio0;
  PairF earth[3];
};

bool ValidTypeRef(int ref, int types, int type_cap, int owns, int own_cap) {
  if (ref > 0) return ref <= ClampCount(types, type_cap);
  if (ref < 0) return -ref <= ClampCount(owns, own_cap);
  return false;
}

void SplitTypeRef(int ref, BranchRecord& rec) {
  rec.type_number = static_cast<int16_t>(ref > 0 ? ref : 0);
  rec.own_number = static_cast<int16_t>(ref < 0 ? -ref : 0);
}

// Leaves the record with no pi-equivalent.
void MarkUnusable(BranchRecord& rec) {
  rec.params_ok = false;
  rec.g = rec.b = rec.g1 = rec.b1 = rec.g2 = rec.b2 = 0.0;
  rec.noload_losses = 0.0;
}

void StoreAdmittances(BranchRecord& rec, Complex y, Complex sh1, Complex sh2, double s) {
  rec.g = y.real() * s;
  rec.b = y.imag() * s;
  rec.g1 = sh1.real() * s;
  rec.b1 = sh1.imag() * s;
  rec.g2 = sh2.real() * s;
  rec.b2 = sh2.imag() * s;
  rec.params_ok = std::isfinite(rec.g) && std::isfinite(rec.b) && std::isfinite(rec.g1) &&
                  std::isfinite(rec.b1) && std::isfinite(rec.g2) && std::isfinite(rec.b2);
  if (!rec.params_ok) MarkUnusable(rec);
}

// Current voltage magnitude of a computational node; 0 where there is none.
double NodeVoltage(const Network& net, int node) {
  if (node < 1 || node > kMaxCompNodes) return 0.0;
  return net.node(node).U;
}

double NodeUJMEN(const Network& net, int node) {
  if (node < 1 || node > kMaxCompNodes) return 0.0;
  return net.UJMEN(node);
}

// R + jX from the short-circuit voltage |Z| and the resistance R; false
// when the losses are too large for the voltage (no real reactance).
bool ShortCircuitImpedance(double zabs, double r, Complex& z) {
  if (!(zabs >= r) || r < 0.0) return false;
  z = Complex(r, std::sqrt(zabs * zabs - r * r));
  return true;
}

// A two-winding type and an own-parameter record hold the same fields
// under the same names.
template <typename Source>
Trafo2Data Trafo2From(const Source& s) {
  Trafo2Data d;
  d.z = s.z;
  d.SN = s.SN, d.UN1 = s.UN1, d.UN2 = s.UN2, d.Ek = s.Ek, d.Pk = s.Pk;
  d.P0 = s.P0, d.I0 = s.I0, d.EOD = s.EOD;
  d.IN1 = s.IN1, d.IN2 = s.IN2;
  d.REG = s.REG, d.zap1 = s.zap1, d.zap2 = s.zap2;
  d.ratio0 = s.ratio0, d.earth1 = s.earth1, d.earth2 = s.earth2;
  return d;
}

Trafo3Data Trafo3FromType(const Trafo3Type& t) {
  Trafo3Data d;
  for (int i = 0; i < 3; ++i) {
    d.SN[i] = t.SN[i], d.UN[i] = t.UN[i], d.Pk[i] = t.Pk[i], d.Ek[i] = t.Ek[i];
    d.IN[i] = t.IN[i], d.zap[i] = t.zap[i], d.earth[i] = t.earth[i];
  }
  d.P0 = t.P0, d.I0 = t.I0, d.EOD = t.EOD, d.REG = t.REG, d.ratio0 = t.ratio0;
  return d;
}

Trafo3Data Trafo3FromOwn(const Trafo3Own& o) {
  Trafo3Data d;
  for (int i = 0; i < 3; ++i) {
    d.SN[i] = o.SN[i], d.UN[i] = o.UN[i], d.Pk[i] = o.Pk[i], d.Ek[i] = o.Ek[i];
    d.IN[i] = o.IM[i], d.zap[i] = o.zap[i], d.earth[i] = o.earth[i];
  }
  d.P0 = o.P0, d.I0 = o.I0, d.EOD = o.EODB, d.REG = o.REG, d.ratio0 = o.ratio0;
  return d;
}

void CopyPlate(const Trafo2Data& d, const Trafo2& tr, BranchNameplate& p) {
  p = BranchNameplate{};
  p.ratio0 = d.ratio0;
  p.SN[0] = d.SN;
  p.UN[0] = d.UN1, p.UN[1] = d.UN2;
  p.Ek[0] = d.Ek, p.Pk[0] = d.Pk;
  p.P0 = d.P0, p.I0 = d.I0, p.EOD = d.EOD, p.REG = d.REG;
  p.NODB = tr.NODB, p.PREVOD = tr.PREVOD, p.letter = tr.letter;
  p.IN[0] = d.IN1, p.IN[1] = d.IN2;
  p.zap[0] = d.zap1, p.zap[1] = d.zap2;
  p.earth[0] = d.earth1, p.earth[1] = d.earth2;
}

void CopyPlate(const Trafo3Data& d, const Trafo3& tr, BranchNameplate& p) {
  p = BranchNameplate{};
  p.ratio0 = d.ratio0;
  for (int i = 0; i < 3; ++i) {
    p.SN[i] = d.SN[i], p.UN[i] = d.UN[i], p.Ek[i] = d.Ek[i], p.Pk[i] = d.Pk[i];
    p.IN[i] = d.IN[i], p.zap[i] = d.zap[i], p.earth[i] = d.earth[i];
  }
  p.P0 = d.P0, p.I0 = d.I0, p.EOD = d.EOD, p.REG = d.REG;
  p.NODB = tr.NODB;
}

// The T-equivalent (half the series impedance on each side of the
// magnetising branch ym) as a pi: series y12, shunts y10 = y20.
void TeeToPi(Complex z, Complex ym, Complex& y12, Complex& y10) {
  if (std::abs(ym) > 0.0) {
    Complex zh = z / 2.0;
    Complex zm = 1.0 / ym;
    y12 = zm / (zh * zh + 2.0 * zh * zm);
    y10 = 1.0 / (zh + 2.0 * zm);
  } else {
    y12 = 1.0 / z;
    y10 = 0.0;
  }
}

// Series impedance of "t" data referred to UN1, from Ek and Pk.
bool NameplateImpedance(const Trafo2Data& d, Complex& z) {
  if (!(d.SN > 0.0f) || !(d.UN1 > 0.0f) || !(d.UN2 > 0.0f)) return false;
  double un1sq = double(d.UN1) * d.UN1;
  double zabs = d.Ek * un1sq / (100.0 * d.SN);
  double r = d.Pk * un1sq * 0.001 / (double(d.SN) * d.SN);
  return ShortCircuitImpedance(zabs, r, z);
}

}  // namespace

double AdmittanceScale(const Network& net, double kv) {
  double s = kv * kv;
  return net.c.JEDV == 'K' ? 1000.0 * s : s;
}

// ---- lines ----------------------------------------------------------------

void LineParameters(const Network& net, int k, BranchRecord& rec) {
  const Line& ln = net.line(k);
  rec.params_ok = true;
  rec.plate = BranchNameplate{};
  SplitTypeRef(ln.type, rec);
  rec.DELKA = ln.DELKA;
  rec.U1 = static_cast<float>(NodeUJMEN(net, ln.from));
  rec.effective_ratio = rec.tap_factor = 1.0f;
  rec.t1 = rec.t2 = 1.0f;
  rec.noload_losses = 0.0;
  if (!ValidTypeRef(ln.type, net.c.n_line_types, kMaxLineTypes, net.c.n_line_own,
                    kMaxLineOwn)) {
    rec.z = PairF{};
    rec.B = 0;
    rec.IMAX = 0;
    MarkUnusable(rec);
    return;
  }
  if (ln.type > 0) {
    const LineType& t = net.line_type(ln.type);
    rec.z.re = t.z.re * ln.DELKA;
    rec.z.im = t.z.im * ln.DELKA;
    rec.B = t.B * ln.DELKA;
    rec.IMAX = t.IMAX;
    rec.plate.ratio0 = t.ratio0;
  } else {
    const LineOwn& o = net.line_own_rec(-ln.type);
    rec.z = o.z;
    rec.B = o.B;
    rec.IMAX = o.IMAX;
    rec.plate.ratio0 = o.ratio0;
  }
  Complex z(rec.z.re, rec.z.im);
  if (!(rec.U1 > 0.0f) || std::abs(z) == 0.0) {
    MarkUnusable(rec);
    return;
  }
  Complex half_charging(0.0, rec.B * 5e-7);
  StoreAdmittances(rec, 1.0 / z, half_charging, half_charging, AdmittanceScale(net, rec.U1));
}

// ---- two-winding transformers -----------------------------------------------

void TwoWindingParameters(const Network& net, int k, BranchRecord& rec) {
  const Trafo2& tr = net.trafo2(k);
  rec.params_ok = true;
  SplitTypeRef(tr.type, rec);
  rec.DELKA = 0;
  rec.B = 0;
  rec.U1 = static_cast<float>(NodeUJMEN(net, tr.from));
  rec.noload_losses = 0.0;
  if (!ValidTypeRef(tr.type, net.c.n_trafo2_types, kMaxTrafo2Types, net.c.n_trafo2_own,
                    kMaxTrafo2Own)) {
    rec.plate = BranchNameplate{};
    rec.z = PairF{};
    rec.IMAX = 0;
    rec.effective_ratio = rec.tap_factor = 1.0f;
    rec.t1 = rec.t2 = 1.0f;
    MarkUnusable(rec);
    return;
  }
  const Trafo2Data d = tr.type > 0 ? Trafo2From(net.trafo2_type(tr.type))
                                   : Trafo2From(net.trafo2_own_rec(-tr.type));
  CopyPlate(d, tr, rec.plate);
  rec.IMAX = std::max(d.IN1, d.IN2);

  const double u1 = rec.U1;
  const double u2 = NodeUJMEN(net, tr.to);
  Complex z;
  double t1 = 1.0, t2 = 1.0, g0 = 0.0, b0 = 0.0, scale_kv = u1;
  bool ok = u1 > 0.0 && u2 > 0.0;
  if (tr.letter == 't') {
    ok = ok && NameplateImpedance(d, z);
    double f = 1.0 + tr.NODB * double(d.EOD) / 100.0;
    ok = ok && f > 0.0;
    if (ok) {
      t1 = d.UN1 / u1;
      t2 = d.UN2 / u2;
      if (d.REG == 'P') {
        rec.effective_ratio = static_cast<float>(1.0 / f);
        t1 /= f;
      } else {
        rec.effective_ratio = static_cast<float>(f);
        t2 *= f;
      }
      rec.tap_factor = static_cast<float>(f);
      double un1sq = double(d.UN1) * d.UN1;
      g0 = d.P0 / (un1sq * 1000.0);
      b0 = d.I0 * d.SN / (un1sq * 100.0);
      scale_kv = d.UN1;
    }
  } else {
    // Impedance data: ohms as stored, nominal ratio PREVOD on the secondary,
    // only a resistive magnetising branch from P0 at the node voltage.
    z = Complex(d.z.re, d.z.im);
    ok = ok && std::abs(z) > 0.0 && tr.PREVOD > 0.0f;
    t1 = 1.0;
    t2 = tr.PREVOD;
    rec.effective_ratio = rec.tap_factor = tr.PREVOD;
    if (ok) g0 = d.P0 / (u1 * u1 * 1000.0);
  }
  rec.t1 = static_cast<float>(t1);
  rec.t2 = static_cast<float>(t2);
  rec.z.re = static_cast<float>(z.real());
  rec.z.im = static_cast<float>(z.imag());
  if (!ok) {
    MarkUnusable(rec);
    return;
  }
  Complex y12, y10;
  TeeToPi(z, Complex(g0, -b0), y12, y10);
  const Complex y = y12 / (t1 * t2);
  const Complex sh1 = y12 * (1.0 / (t1 * t1) - 1.0 / (t1 * t2)) + y10 / (t1 * t1);
  const Complex sh2 = y12 * (1.0 / (t2 * t2) - 1.0 / (t1 * t2)) + y10 / (t2 * t2);
  const double s = AdmittanceScale(net, scale_kv);
  StoreAdmittances(rec, y, sh1, sh2, s);
  if (!rec.params_ok) return;
  const double ua = NodeVoltage(net, rec.end_node[0]);
  const double ub = NodeVoltage(net, rec.end_node[1]);
  rec.noload_losses = (ua * ua / (t1 * t1) + ub * ub / (t2 * t2)) * y10.real() * s;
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

constexpr int kPairEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};

bool PairImpedances(const Trafo3Data& d, Complex (&zpair)[3]) {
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

bool ReduceThreeWinding(const Trafo3Data& d, const double (&unode)[3], int nodb,
                        Trafo3Reduction& red) {
  if (!(d.UN[0] > 0.0f) || !(d.SN[0] > 0.0f)) return false;
  Complex zp[3];
  if (!PairImpedances(d, zp)) return false;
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
    ys += y[i] * (1.0 - 1.0 / t);
    dsum += y[i] / t;
  }
  const Complex dd = ys + dsum;
  if (std::abs(dd) == 0.0) return false;
  for (int i = 0; i < 3; ++i) {
    const double t = red.t[i];
    red.node_shunt[i] = (y[i] / t) * ys / dd + y[i] * (1.0 / (t * t) - 1.0 / t);
  }
  for (int m = 0; m < 3; ++m) {
    const int i = kPairEnds[m][0], j = kPairEnds[m][1];
    red.delta_z[m] = dd * (red.t[i] / y[i]) * (red.t[j] / y[j]);
  }
  return true;
}

}  // namespace

void ThreeWindingParameters(const Network& net, int k, int m, BranchRecord& rec) {
  const Trafo3& tr = net.trafo3(k);
  if (m < 1 || m > 3) m = 1;
  rec.params_ok = true;
  SplitTypeRef(tr.type, rec);
  rec.DELKA = 0;
  rec.B = 0;
  rec.effective_ratio = rec.tap_factor = 1.0f;
  rec.U1 = static_cast<float>(NodeUJMEN(net, tr.node[0]));
  rec.noload_losses = 0.0;
  if (!ValidTypeRef(tr.type, net.c.n_trafo3_types, kMaxTrafo3Types, net.c.n_trafo3_own,
                    kMaxTrafo3Own)) {
    rec.plate = BranchNameplate{};
    rec.z = PairF{};
    rec.IMAX = 0;
    rec.t1 = rec.t2 = 1.0f;
    MarkUnusable(rec);
    return;
  }
  const Trafo3Data d = tr.type > 0 ? Trafo3FromType(net.trafo3_type(tr.type))
                                   : Trafo3FromOwn(net.trafo3_own_rec(-tr.type));
  CopyPlate(d, tr, rec.plate);
  const int w = rec.winding >= 1 && rec.winding <= 3 ? rec.winding : 1;
  rec.IMAX = d.IN[w - 1];
  rec.tap_factor = static_cast<float>(1.0 + tr.NODB * double(d.EOD) / 100.0);

  double unode[3];
  for (int i = 0; i < 3; ++i) unode[i] = NodeUJMEN(net, tr.node[i]);
  Trafo3Reduction red;
  const int i = kPairEnds[m - 1][0], j = kPairEnds[m - 1][1];
  if (!ReduceThreeWinding(d, unode, tr.NODB, red)) {
    rec.z = PairF{};
    rec.t1 = rec.t2 = 1.0f;
    MarkUnusable(rec);
    return;
  }
  rec.t1 = static_cast<float>(red.t[i]);
  rec.t2 = static_cast<float>(red.t[j]);
  const Complex zij = red.delta_z[m - 1];
  rec.z.re = static_cast<float>(zij.real());
  rec.z.im = static_cast<float>(zij.imag());
  const double s = AdmittanceScale(net, d.UN[0]);
  StoreAdmittances(rec, 1.0 / zij, red.node_shunt[i] / 2.0, red.node_shunt[j] / 2.0, s);
  if (!rec.params_ok) return;
  double losses = 0.0;
  for (int n = 0; n < 3; ++n) {
    const double u = NodeVoltage(net, rec.winding_nodes[n]);
    losses += u * u * red.noload_share[n] / (red.t[n] * red.t[n]);
  }
  rec.noload_losses = losses * s;
}

// ---- reporting unusable elements ---------------------------------------------

void PutUnusableBranchMessage(Network& net, const BranchRecord& rec) {
  static constexpr std::string_view kText[3] = {"NEPRIPUSTNE PARAMETRY VEDENI ",
                                                "NEPRIPUSTNE PARAMETRY TRAFA ",
                                                "NEPRIPUSTNE PARAMETRY 3V-TRAFA "};
  const std::string_view text = rec.kind == BranchKind::Line     ? kText[0]
                                : rec.kind == BranchKind::Trafo2 ? kText[1]
                                                                 : kText[2];
  net.c.message.set(text);
  std::copy(rec.name.c, rec.name.c + Name9::size(), net.c.message.c + text.size());
}

int CheckBranchParameters(Network& net, int kind) {
  BranchRecord rec;
  int bad = 0;
  const int n = SubBranchCount(net);
  for (int index = 1; index <= n; ++index) {
    FillBranch(net, index, kFillValues, rec);
    if (rec.kind == BranchKind::Trafo3 && rec.subbranch != 1) continue;
    if (!rec.in_service || rec.params_ok) continue;
    PutUnusableBranchMessage(net, rec);
    ShowMessage(net, 3, kind);
    ++bad;
  }
  return bad;
}

}  // namespace sitcalc
