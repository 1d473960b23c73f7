#include "edit/trafo2_edit.h"

#include <algorithm>
#include <cmath>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc::edit {

namespace {

int NextTrafo2Own(const Network& net, int trafo) {
  return FreeOwnRecord(net.c.n_trafo2_own, kMaxTableEntries, net.c.NT2, trafo,
                       [&](int i) { return int(net.trafo2(i).type); });
}

// Sets the "T" fields and the common ones. SN, UN1, Ek and the other nameplate values stay as they
// were.
void OwnDefaults(Trafo2Form& f) {
  f.kind = 'T';
  f.R = 1.0f, f.X = 15.0f, f.P0 = 0.0f;
  f.IMAX = 300;
  f.zap1 = f.zap2 = 'Y';
  f.R0R1 = f.X0X1 = 1.0f;
  f.earth1 = f.earth2 = PairF{};
}

// A template because catalogue types and own records carry the same field names. It copies both
// data kinds at once; the caller settles f.kind.
template <typename Source>
void NameplateFrom(const Source& s, Trafo2Form& f) {
  f.SN = s.SN, f.UN1 = s.UN1, f.UN2 = s.UN2, f.Ek = s.Ek, f.Pk = s.Pk, f.P0 = s.P0;
  f.I0 = s.I0, f.EOD = s.EOD, f.IN1 = s.IN1, f.IN2 = s.IN2;
  // A code other than 'P' counts as secondary regulation.
  f.REG = s.REG == 'P' ? 'P' : 'S';
  f.zap1 = s.zap1, f.zap2 = s.zap2;
  f.R0R1 = s.ratio0.re, f.X0X1 = s.ratio0.im;
  f.earth1 = s.earth1, f.earth2 = s.earth2;
  f.R = s.z.re, f.X = s.z.im;
  // StoreTrafo2 keeps the current limit of "T" data in IN2, so this is also how that limit returns
  // to the form.
  f.IMAX = std::max(s.IN1, s.IN2);
}

// Drops the fraction, so 1049.7 becomes 1049. The clamp comes before the cast because converting
// an out-of-range double to an integer is undefined; NaN and infinity give 0.
int16_t Trunc16(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

}  // namespace

std::string Trafo2LimitMessage() { return LimitText("PREKROCEN POCET TRAF :", kMaxTableEntries); }

BranchStart LoadTrafo2Form(const Network& net, const Name9& name, Trafo2Form& f) {
  f = Trafo2Form{};
  f.name = name;
  const int k = FindName(net, ElementKind::Trafo2, name.view());
  if (k == 0) {
    if (net.c.NT2 >= kMaxTableEntries) return BranchStart::kFull;
    f.is_new = true;
    f.index = net.c.NT2 + 1;
    f.kind = f.orig_kind = 'T';
    f.ITYP = net.c.n_trafo2_types >= 1 ? 1 : 0;
    if (f.ITYP == 0) {
      f.own = static_cast<int32_t>(NextTrafo2Own(net, 0));
      OwnDefaults(f);
    }
    f.PREVOD = 1.0f;
    f.state = 4;
    f.reload = true;
    return BranchStart::kNew;
  }
  const Trafo2& t = net.trafo2(k);
  f.index = k;
  f.end_node[0] = f.orig_node[0] = t.from;
  f.end_node[1] = f.orig_node[1] = t.to;
  for (int e = 0; e < 2; ++e)
    if (f.end_node[e] >= 1 && f.end_node[e] <= net.c.NUZ) f.end_name[e] = net.node(f.end_node[e]).name;
  f.kind = f.orig_kind = t.letter == 't' ? 't' : 'T';
  f.PREVOD = t.PREVOD;
  f.NODB = t.NODB;
  TakeTypeRef(f, t.type);
  f.state = static_cast<int16_t>(1 + (t.saved_state != 0 ? t.saved_state : t.STAV));
  f.orig_state = f.state - 1;
  f.reload = true;
  return BranchStart::kExisting;
}

void RefreshTrafo2(const Network& net, Trafo2Form& f) {
  if (f.reload) {
    f.reload = false;
    if (f.ITYP >= 1 && f.ITYP <= ClampCount(net.c.n_trafo2_types, net.trafo2_types)) {
      const Trafo2Type& t = net.trafo2_type(f.ITYP);
      f.kind = t.letter == 't' ? 't' : 'T';
      NameplateFrom(t, f);
      f.type_name = t.name;
    } else if (f.ITYP == 0) {
      f.type_name.clear();
      if (f.own_loaded && f.own >= 1 && f.own <= Slots(net.trafo2_own))
        NameplateFrom(net.trafo2_own_rec(f.own), f);
      else if (f.is_new)
        OwnDefaults(f);
    }
  }
  if (f.kind == 't') {
    f.IMAX = std::max(f.IN1, f.IN2);
    f.PREVOD = static_cast<float>(1.0 + f.NODB * double(f.EOD) / 100.0);
  } else {
    f.NODB = f.EOD != 0.0f
                 ? static_cast<int16_t>(std::lround((f.PREVOD - 1.0) * 100.0 / f.EOD))
                 : 0;
  }
}

void SetTrafo2Type(const Network& net, Trafo2Form& f, int ityp) {
  SetBranchType(f, ityp, [&](int except) { return NextTrafo2Own(net, except); }, OwnDefaults);
}

bool SetTrafo2TypeName(const Network& net, Trafo2Form& f, const Name9& type_name) {
  return SetBranchTypeByName(net, ElementKind::Trafo2, type_name,
                             [&](int ityp) { SetTrafo2Type(net, f, ityp); });
}

void SetTrafo2State(Trafo2Form& f, int position) {
  f.state = static_cast<int16_t>(std::clamp(position, 1, 4));
}

// Works on the code, where bit 0 is the first end and bit 1 the second. With both ends on (code
// 3), switching off end 0 leaves code 2.
void SetTrafo2End(Trafo2Form& f, int end, bool on) {
  f.state = static_cast<int16_t>(StatePosition(WithEndBit(f.code(), end, on)));
}

bool NameplateToImpedance(Trafo2Form& f) {
  // Written as negated comparisons so that NaN is refused as well.
  if (!(f.SN > 0.0f) || !(f.UN1 > 0.0f)) return false;
  const double un1sq = double(f.UN1) * f.UN1;
  const double zabs = f.Ek * un1sq / (double(f.SN) * 100.0);
  const double r = f.Pk * un1sq * 0.001 / (double(f.SN) * f.SN);
  // All refusals come before the first write, which keeps the form unchanged on failure. R equal
  // to |Z| passes and gives X = 0; R above it would put a negative number under the root.
  if (!(zabs > 0.0) || !(zabs >= r) || !std::isfinite(zabs)) return false;
  f.R = static_cast<float>(r);
  f.X = static_cast<float>(std::sqrt(zabs * zabs - r * r));
  f.IMAX = f.IN2;
  // The tap as the ratio on the secondary side.
  const double tap = 1.0 + f.NODB * double(f.EOD) / 100.0;
  // A tap on the primary side acts inversely on the secondary ratio: 1.05 becomes 1 / 1.05 =
  // 0.952. The tap > 0 test guards the division.
  f.PREVOD = static_cast<float>(f.REG == 'P' && tap > 0.0 ? 1.0 / tap : tap);
  f.kind = 'T';
  return true;
}

bool ImpedanceToNameplate(Trafo2Form& f, float sn, float un1, float un2) {
  if (!(sn > 0.0f) || !(un1 > 0.0f) || !(un2 > 0.0f)) return false;
  const double zabs = std::hypot(double(f.R), double(f.X));
  if (!(zabs > 0.0)) return false;
  const double un1sq = double(un1) * un1;
  f.SN = sn, f.UN1 = un1, f.UN2 = un2;
  f.Ek = static_cast<float>(zabs * sn * 100.0 / un1sq);
  f.Pk = static_cast<float>(f.R * double(sn) * sn / (un1sq * 0.001));
  // Must read IMAX before it is overwritten below. IN1 is then derived from the truncated IN2.
  f.IN2 = f.IMAX != 0 ? f.IMAX : Trunc16(sn * 1000.0 / (std::sqrt(3.0) * un2));
  f.IN1 = Trunc16(double(f.IN2) * un2 / un1);
  f.I0 = 0.0f;
  f.EOD = 1.0f;
  f.REG = 'S';
  f.zap1 = f.zap2 = 'Y';
  // With EOD set to 1, one step is one percent: PREVOD 1.034 becomes step 3, and the next refresh
  // shows 1.030. The limits match the range of the form's tap field.
  f.NODB = static_cast<int16_t>(std::clamp<long>(std::lround((f.PREVOD - 1.0) * 100.0), -11, 11));
  f.IMAX = std::max(f.IN1, f.IN2);
  f.kind = 't';
  return true;
}

bool SetTrafo2Kind(Trafo2Form& f, char kind, NameplateQuestion ask, void* ctx,
                   std::string* why) {
  if (kind != 'T' && kind != 't') {
    if (why) *why = "PRIPUSTNY KOD JE POUZE T/t";
    return false;
  }
  if (kind == f.kind) return true;
  if (f.ITYP != 0) return true;  // the type decides
  const std::string bad = "NEPRIPUSTNE PARAMETRY TRAFA " + std::string(f.name.trimmed());
  if (kind == 'T') {
    if (NameplateToImpedance(f)) return true;
    if (why) *why = bad;
    return false;
  }
  float sn = 0, un1 = 0, un2 = 0;
  // Giving up leaves *why untouched, so the caller can tell it from a refused conversion.
  if (ask == nullptr || !ask(ctx, sn, un1, un2)) return false;
  if (ImpedanceToNameplate(f, sn, un1, un2)) return true;
  if (why) *why = bad;
  return false;
}

Verdict CheckTrafo2(Network& net, const Trafo2Form& f) {
  Verdict v;
  if (f.is_new && net.c.NT2 >= kMaxTableEntries) {
    v.refusal = Trafo2LimitMessage();
    return v;
  }
  if (f.ITYP == 0 && f.own > kMaxTableEntries) {
    v.refusal = LimitText("PREKROCEN MAXIMALNI POCET NETYPOVYCH TRAF :", kMaxTableEntries);
    return v;
  }
  if (f.kind != 'T' && f.kind != 't') {
    v.refusal = "PRIPUSTNY KOD JE POUZE T/t";
    return v;
  }
  int32_t nodes[2];
  v.refusal = ResolveEnds(net, ElementKind::Trafo2, f.name.view(), f.end_name, 2, nodes);
  if (!v.ok()) return v;
  if (f.ITYP == 0 && f.kind == 'T' && f.X == 0.0f) {
    v.refusal = "NULOVA REAKTANCE TRAFA " + std::string(f.name.trimmed());
    return v;
  }
  if (!UsableOnceStored(net, ElementKind::Trafo2, f, StoreTrafo2, &v.refusal)) return v;
  if (net.node(nodes[0]).level == net.node(nodes[1]).level)
    v.warnings.push_back("  STEJNA JMENOVITA NAPETI UZLU TRAFA");
  return v;
}

void StoreTrafo2(Network& net, Trafo2Form& f) {
  ControlBlock& c = net.c;
  for (int e = 0; e < 2; ++e)
    f.end_node[e] = static_cast<int32_t>(FindName(net, ElementKind::Node, f.end_name[e].view()));
  const int new_type = StoredTypeRef(f);
  const bool topology = f.is_new || f.end_node[0] != f.orig_node[0] ||
                        f.end_node[1] != f.orig_node[1] || new_type != f.orig_type ||
                        f.kind != f.orig_kind || f.code() != f.orig_state;
  RaiseRequests(net, topology, topology, true);
  if (f.is_new) {
    net.ReserveTrafo2s(f.index);
    c.NT2 = static_cast<int32_t>(f.index);
    net.trafo2(f.index) = Trafo2{};
  }
  if (f.ITYP == 0) Network::Reserve(net.trafo2_own, f.own);
  Trafo2& t = net.trafo2(f.index);
  t.name = f.name;
  t.from = f.end_node[0];
  t.to = f.end_node[1];
  t.letter = f.kind;
  // Only the tap value of the data kind is kept, as in the data file.
  t.PREVOD = f.kind == 'T' ? f.PREVOD : 1.0f;
  t.NODB = f.kind == 't' ? f.NODB : 0;
  t.type = static_cast<int32_t>(new_type);
  if (f.ITYP == 0) {
    Trafo2Own& o = net.trafo2_own_rec(f.own);
    o = Trafo2Own{};
    if (f.kind == 'T') {
      o.z = PairF{f.R, f.X};
      o.P0 = f.P0;
      o.IN2 = f.IMAX;
    } else {
      o.SN = f.SN, o.UN1 = f.UN1, o.UN2 = f.UN2, o.Ek = f.Ek, o.Pk = f.Pk, o.P0 = f.P0;
      o.I0 = f.I0, o.EOD = f.EOD, o.IN1 = f.IN1, o.IN2 = f.IN2;
      o.REG = f.REG;
    }
    o.zap1 = f.zap1, o.zap2 = f.zap2;
    o.ratio0 = PairF{f.R0R1, f.X0X1};
    // Earthing impedances belong to an earthed star winding only.
    o.earth1 = f.zap1 == 'y' ? f.earth1 : PairF{};
    o.earth2 = f.zap2 == 'y' ? f.earth2 : PairF{};
    if (f.own > c.n_trafo2_own) c.n_trafo2_own = f.own;
  }
  t.STAV = static_cast<int8_t>(f.code());
  t.saved_state = 0;
}

// Writes a title and then three pairs of heading and values; the first two pairs depend on the
// data kind.
void LogTrafo2(Network& net, const Trafo2Form& f) {
  const std::string filler(net.c.heading_filler.view());
  LogChangeTitle(net, f.is_new, "TRAFO", f.name);
  const int kind = kToReport | kToLog;
  const bool t_data = f.kind == 'T';
  LogText(net, kind, "  POC.UZ" + filler + "KON.UZ" + filler + "JMTYPT" + filler +
                         (t_data ? " PREVOD" : " NODB"));
  const std::string e1 = EndLogName(f.end_name[0], f.end_on(0)) + " ";
  const std::string e2 = EndLogName(f.end_name[1], f.end_on(1)) + " ";
  const std::string tn = f.type_name.str() + " ";
  if (t_data) {
    LogText(net, kind, Format("(2X,A,A,A,F7.3)", {e1, e2, tn, f.PREVOD}).line(0));
    LogText(net, kind, "     R-OHM  X-OHM P0-kW  IMX");
    LogText(net, kind, Format("(3X,2F7.2,F6.1,I5)", {f.R, f.X, f.P0, int(f.IMAX)}).line(0));
  } else {
    LogText(net, kind, Format("(2X,A,A,A,I5)", {e1, e2, tn, int(f.NODB)}).line(0));
    LogText(net, kind, "       SN1   UN1   UN2 IMX1 IMX2    EK    PK  P0kW EOD%");
    LogText(net, kind, Format("(3X,F7.1,2F6.1,2I5,F6.2,2F6.1,F5.1)",
                              {f.SN, f.UN1, f.UN2, int(f.IN1), int(f.IN2), f.Ek, f.Pk, f.P0,
                               f.EOD})
                           .line(0));
  }
  LogText(net, kind, "    R0/R1 X0/X1  SPOJ   RUZ1   XUZ1   RUZ2   XUZ2");
  const std::string spoj = std::string(1, f.zap1) + "/" + f.zap2;
  LogText(net, kind, Format("(3X,2F6.2,3X,A,4F7.1)",
                            {f.R0R1, f.X0X1, spoj, f.earth1.re, f.earth1.im, f.earth2.re,
                             f.earth2.im})
                         .line(0));
}

bool ApplyTrafo2(Network& net, Trafo2Form& f, EditMode mode) {
  // Refreshing first settles a pending reload and the tap values, so the check and the store see
  // final data.
  RefreshTrafo2(net, f);
  Verdict v = CheckTrafo2(net, f);
  ShowVerdict(net, v);
  if (!v.ok()) return false;
  StoreTrafo2(net, f);
  if (mode == EditMode::kCorrection) LogTrafo2(net, f);
  return true;
}

}  // namespace sitcalc::edit
