#include "edit/trafo3_edit.h"

#include <algorithm>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc::edit {

namespace {

int NextTrafo3Own(const Network& net, int trafo) {
  return FreeOwnRecord(net.c.n_trafo3_own, kMaxTableEntries, net.c.NT3, trafo,
                       [&](int i) { return int(net.trafo3(i).type); });
}

// Serves both catalogue types and own records. These name the current limits and the tap step
// differently (IN and EOD, IM and EODB), so the caller passes those two in.
template <typename Source>
void DataFrom(const Source& s, const int16_t (&limits)[3], float eod, Trafo3Form& f) {
  for (int i = 0; i < 3; ++i) {
    f.SN[i] = s.SN[i], f.UN[i] = s.UN[i], f.Ek[i] = s.Ek[i], f.Pk[i] = s.Pk[i];
    f.IM[i] = limits[i], f.zap[i] = s.zap[i], f.earth[i] = s.earth[i];
  }
  f.P0 = s.P0, f.I0 = s.I0, f.EODB = eod;
  // Any letter other than P or T becomes S, so the form holds one of three values.
  f.REG = s.REG == 'P' || s.REG == 'T' ? s.REG : 'S';
  f.R0R1 = s.ratio0.re, f.X0X1 = s.ratio0.im;
}

}  // namespace

int Trafo3Form::IMAX() const { return std::max({IM[0], IM[1], IM[2]}); }

std::string Trafo3LimitMessage() { return LimitText("PREKROCEN POCET TRAF :", kMaxTableEntries); }

void Trafo3OwnDefaults(const Network& net, Trafo3Form& f) {
  // Only 'K' selects the larger figures 1000, 1000 and 500; any other JEDV gives 100, 100 and 50.
  const bool mw = net.c.JEDV != 'K';
  f.SN[0] = f.SN[1] = mw ? 100.0f : 1000.0f;
  f.SN[2] = mw ? 50.0f : 500.0f;
  f.UN[0] = 110.0f, f.UN[1] = 22.0f, f.UN[2] = 6.0f;
  f.Ek[0] = 12.0f, f.Ek[1] = 14.0f, f.Ek[2] = 32.0f;
  f.Pk[0] = f.Pk[1] = 150.0f, f.Pk[2] = 60.0f;
  f.P0 = 250.0f, f.I0 = 2.0f, f.EODB = 1.0f;
  // These match S / (sqrt(3) * U) for the powers 100, 100 and 50, cut to whole amperes: 100000 /
  // (1.732 * 110) = 524.9 gives 524.
  f.IM[0] = 524, f.IM[1] = 2624, f.IM[2] = 4811;
  f.REG = 'S';
  f.zap[0] = 'Y', f.zap[1] = 'Y', f.zap[2] = 'D';
  f.R0R1 = f.X0X1 = 0.9f;
  for (PairF& e : f.earth) e = PairF{};
}

BranchStart LoadTrafo3Form(const Network& net, const Name9& name, Trafo3Form& f) {
  f = Trafo3Form{};
  f.name = name;
  const int k = FindName(net, ElementKind::Trafo3, name.view());
  if (k == 0) {
    if (net.c.NT3 >= kMaxTableEntries) return BranchStart::kFull;
    f.is_new = true;
    f.index = net.c.NT3 + 1;
    f.ITYP = net.c.n_trafo3_types >= 1 ? 1 : 0;
    if (f.ITYP == 0) {
      f.own = static_cast<int32_t>(NextTrafo3Own(net, 0));
      Trafo3OwnDefaults(net, f);
    }
    f.state = 8;
    f.reload = true;
    return BranchStart::kNew;
  }
  const Trafo3& t = net.trafo3(k);
  f.index = k;
  for (int e = 0; e < 3; ++e) {
    f.end_node[e] = f.orig_node[e] = t.node[e];
    if (t.node[e] >= 1 && t.node[e] <= net.c.NUZ) f.end_name[e] = net.node(t.node[e]).name;
  }
  f.NODB = t.NODB;
  TakeTypeRef(f, t.type);
  f.state = static_cast<int16_t>(1 + ((t.saved_state != 0 ? t.saved_state : t.STAV) & 7));
  f.orig_state = f.state - 1;
  f.reload = true;
  return BranchStart::kExisting;
}

void RefreshTrafo3(const Network& net, Trafo3Form& f) {
  if (!f.reload) return;
  f.reload = false;
  if (f.ITYP >= 1 && f.ITYP <= ClampCount(net.c.n_trafo3_types, net.trafo3_types)) {
    const Trafo3Type& t = net.trafo3_type(f.ITYP);
    DataFrom(t, t.IN, t.EOD, f);
    f.type_name = t.name;
  } else if (f.ITYP == 0) {
    f.type_name.clear();
    if (f.own_loaded && f.own >= 1 && f.own <= Slots(net.trafo3_own)) {
      const Trafo3Own& o = net.trafo3_own_rec(f.own);
      DataFrom(o, o.IM, o.EODB, f);
    } else if (f.is_new) {
      Trafo3OwnDefaults(net, f);
    }
  }
}

// The shared branch code picks the own record and the defaults through these two callbacks. Follow
// with RefreshTrafo3, as the callers do, to bring the data in line with the type.
void SetTrafo3Type(const Network& net, Trafo3Form& f, int ityp) {
  SetBranchType(f, ityp, [&](int except) { return NextTrafo3Own(net, except); },
                [&](Trafo3Form& g) { Trafo3OwnDefaults(net, g); });
}

bool SetTrafo3TypeName(const Network& net, Trafo3Form& f, const Name9& type_name) {
  return SetBranchTypeByName(net, ElementKind::Trafo3, type_name,
                             [&](int ityp) { SetTrafo3Type(net, f, ityp); });
}

void SetTrafo3State(Trafo3Form& f, int position) {
  f.state = static_cast<int16_t>(std::clamp(position, 1, 8));
}

void SetTrafo3End(Trafo3Form& f, int end, bool on) {
  // Works on the code, not the position: code 0 with end 2 switched on gives 4, which is position
  // 5.
  f.state = static_cast<int16_t>(StatePosition(WithEndBit(f.code(), end, on)));
}

Verdict CheckTrafo3(Network& net, const Trafo3Form& f) {
  Verdict v;
  if (f.is_new && net.c.NT3 >= kMaxTableEntries) {
    v.refusal = Trafo3LimitMessage();
    return v;
  }
  if (f.ITYP == 0 && f.own > kMaxTableEntries) {
    v.refusal = LimitText("PREKROCEN MAXIMALNI POCET NETYPOVYCH 3V-TRAF :", kMaxTableEntries);
    return v;
  }
  int32_t nodes[3];
  v.refusal = ResolveEnds(net, ElementKind::Trafo3, f.name.view(), f.end_name, 3, nodes);
  if (!v.ok()) return v;
  if (!UsableOnceStored(net, ElementKind::Trafo3, f, StoreTrafo3, &v.refusal)) return v;
  const int l1 = net.node(nodes[0]).level, l2 = net.node(nodes[1]).level,
            l3 = net.node(nodes[2]).level;
  if (l1 == l2 || l1 == l3 || l2 == l3)
    v.warnings.push_back("  STEJNA JMENOVITA NAPETI UZLU 3V-TRAFA");
  return v;
}

void StoreTrafo3(Network& net, Trafo3Form& f) {
  ControlBlock& c = net.c;
  for (int e = 0; e < 3; ++e)
    f.end_node[e] = static_cast<int32_t>(FindName(net, ElementKind::Node, f.end_name[e].view()));
  const int new_type = StoredTypeRef(f);
  bool topology = f.is_new || new_type != f.orig_type || f.code() != f.orig_state;
  for (int e = 0; e < 3; ++e) topology = topology || f.end_node[e] != f.orig_node[e];
  RaiseRequests(net, topology, topology, true);
  if (f.is_new) {
    net.ReserveTrafo3s(f.index);
    c.NT3 = static_cast<int32_t>(f.index);
    net.trafo3(f.index) = Trafo3{};
  }
  if (f.ITYP == 0) Network::Reserve(net.trafo3_own, f.own);
  Trafo3& t = net.trafo3(f.index);
  t.name = f.name;
  for (int e = 0; e < 3; ++e) t.node[e] = f.end_node[e];
  t.NODB = static_cast<int8_t>(std::clamp<int>(f.NODB, -11, 11));
  t.type = static_cast<int32_t>(new_type);
  if (f.ITYP == 0) {
    Trafo3Own& o = net.trafo3_own_rec(f.own);
    o = Trafo3Own{};
    for (int i = 0; i < 3; ++i) {
      o.SN[i] = f.SN[i], o.UN[i] = f.UN[i], o.Ek[i] = f.Ek[i], o.Pk[i] = f.Pk[i];
      o.IM[i] = f.IM[i], o.zap[i] = f.zap[i];
      o.earth[i] = f.zap[i] == 'y' ? f.earth[i] : PairF{};
    }
    o.P0 = f.P0, o.I0 = f.I0, o.EODB = f.EODB, o.REG = f.REG;
    o.ratio0 = PairF{f.R0R1, f.X0X1};
    if (f.own > c.n_trafo3_own) c.n_trafo3_own = f.own;
  }
  t.STAV = static_cast<int8_t>(f.code());
  t.saved_state = 0;
}

void LogTrafo3(Network& net, const Trafo3Form& f) {
  const std::string filler(net.c.heading_filler.view());
  LogChangeTitle(net, f.is_new, "3-V.TRAFO", f.name);
  const int kind = kToReport | kToLog;
  LogText(net, kind, "  PRI.UZ" + filler + "SEK.UZ" + filler + "TER.UZ" + filler + "JMTYPT" +
                         filler + "NODB");
  std::string names = "  ";
  for (int e = 0; e < 3; ++e) names += EndLogName(f.end_name[e], f.end_on(e)) + " ";
  names += f.type_name.str() + " ";
  LogText(net, kind, Format("(A,I4)", {names, int(f.NODB)}).line(0));
  LogText(net, kind, "       SN1    SN2    SN3    UN1    UN2    UN3   IN1   IN2   IN3");
  LogText(net, kind, Format("(3X,6F7.1,3I6)", {f.SN[0], f.SN[1], f.SN[2], f.UN[0], f.UN[1],
                                                f.UN[2], int(f.IM[0]), int(f.IM[1]),
                                                int(f.IM[2])})
                         .line(0));
  LogText(net, kind, "      EK12   EK13   EK23   PK12   PK13   PK23  P0kW   I0%  EOD% REG");
  LogText(net, kind, Format("(3X,3F7.2,3F7.1,F6.1,F6.2,F6.1,1X,A)",
                            {f.Ek[0], f.Ek[1], f.Ek[2], f.Pk[0], f.Pk[1], f.Pk[2], f.P0, f.I0,
                             f.EODB, std::string(1, f.REG)})
                         .line(0));
  LogText(net, kind, "    SPOJ  R0/R1 X0/X1   RUZ1   XUZ1   RUZ2   XUZ2   RUZ3   XUZ3");
  // Starting from a std::string makes each + append text; the result reads like Y/Y/D.
  const std::string spoj = std::string(1, f.zap[0]) + "/" + f.zap[1] + "/" + f.zap[2];
  LogText(net, kind, Format("(3X,A,1X,2F6.2,6F7.1)",
                            {spoj, f.R0R1, f.X0X1, f.earth[0].re, f.earth[0].im, f.earth[1].re,
                             f.earth[1].im, f.earth[2].re, f.earth[2].im})
                         .line(0));
}

// A pending type change is filled in first, so the check sees the data that will be stored. A
// refusal returns before anything is stored or logged; warnings are shown but do not stop the
// store.
bool ApplyTrafo3(Network& net, Trafo3Form& f, EditMode mode) {
  RefreshTrafo3(net, f);
  Verdict v = CheckTrafo3(net, f);
  ShowVerdict(net, v);
  if (!v.ok()) return false;
  StoreTrafo3(net, f);
  if (mode == EditMode::kCorrection) LogTrafo3(net, f);
  return true;
}

}  // namespace sitcalc::edit
