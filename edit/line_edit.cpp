#include "edit/line_edit.h"


#include "model/format.h"
#include "model/message.h"

namespace sitcalc::edit {

namespace {

// The own-parameter record a line without one gets: a record no other line
// refers to, else the next one (which may lie beyond the table).
int NextLineOwn(const Network& net, int line) {
  return FreeOwnRecord(net.c.n_line_own, kMaxTableEntries, net.c.NVED, line,
                       [&](int i) { return int(net.line(i).type); });
}

// Values for the whole line at its current length, not per kilometre. X must not be zero, or
// CheckLine would refuse the form.
void OwnDefaults(LineForm& f) {
  f.R = 1.0f, f.X = 10.0f, f.B = 5.0f;
  f.IMAX = 300;
  f.R0R1 = f.X0X1 = 3.0f;
}

}  // namespace

std::string LineLimitMessage() { return LimitText("  PREKROCEN POCET VEDENI :", kMaxTableEntries); }

BranchStart LoadLineForm(const Network& net, const Name9& name, LineForm& f) {
  f = LineForm{};
  f.name = name;
  const int k = FindName(net, ElementKind::Line, name.view());
  if (k == 0) {
    if (net.c.NVED >= kMaxTableEntries) return BranchStart::kFull;
    f.is_new = true;
    f.index = net.c.NVED + 1;
    f.ITYP = net.c.n_line_types >= 1 ? 1 : 0;
    if (f.ITYP == 0) f.own = static_cast<int32_t>(NextLineOwn(net, 0));
    f.DELKA = f.prev_DELKA = 10.0f;
    f.state = 4;
    f.reload = true;
    f.orig_state = -1;
    return BranchStart::kNew;
  }
  const Line& l = net.line(k);
  f.index = k;
  f.end_node[0] = f.orig_node[0] = l.from;
  f.end_node[1] = f.orig_node[1] = l.to;
  for (int e = 0; e < 2; ++e)
    if (f.end_node[e] >= 1 && f.end_node[e] <= net.c.NUZ) f.end_name[e] = net.node(f.end_node[e]).name;
  f.DELKA = f.prev_DELKA = l.DELKA;
  TakeTypeRef(f, l.type);
  f.state = static_cast<int16_t>(1 + (l.saved_state != 0 ? l.saved_state : l.STAV));
  f.orig_state = f.state - 1;
  f.reload = true;
  return BranchStart::kExisting;
}

void RefreshLine(const Network& net, LineForm& f) {
  if (f.reload) {
    f.reload = false;
    if (f.ITYP >= 1 && f.ITYP <= ClampCount(net.c.n_line_types, net.line_types)) {
      const LineType& t = net.line_type(f.ITYP);
      f.R = t.z.re * f.DELKA;
      f.X = t.z.im * f.DELKA;
      f.B = t.B * f.DELKA;
      f.IMAX = t.IMAX;
      f.R0R1 = t.ratio0.re, f.X0X1 = t.ratio0.im;
      f.type_name = t.name;
    } else if (f.ITYP == 0) {
      f.type_name.clear();
      if (f.own_loaded && f.own >= 1 && f.own <= Slots(net.line_own)) {
        const LineOwn& o = net.line_own_rec(f.own);
        f.R = o.z.re, f.X = o.z.im, f.B = o.B;
        f.IMAX = o.IMAX;
        f.R0R1 = o.ratio0.re, f.X0X1 = o.ratio0.im;
      } else if (f.is_new) {
        OwnDefaults(f);
      }
    }
    // The values rebuilt belong to the current length.
    f.prev_DELKA = f.DELKA;
  }
  if (f.DELKA != f.prev_DELKA && f.prev_DELKA > 0.0f) {
    const float ratio = f.DELKA / f.prev_DELKA;
    f.R *= ratio, f.X *= ratio, f.B *= ratio;
  }
  f.prev_DELKA = f.DELKA;
}

void SetLineType(const Network& net, LineForm& f, int ityp) {
  SetBranchType(f, ityp, [&](int except) { return NextLineOwn(net, except); }, OwnDefaults);
}

bool SetLineTypeName(const Network& net, LineForm& f, const Name9& type_name) {
  return SetBranchTypeByName(net, ElementKind::Line, type_name,
                             [&](int ityp) { SetLineType(net, f, ityp); });
}

// Leaves R, X and B to RefreshLine, which must run before the next length change, since just one
// earlier length is remembered.
void SetLineLength(LineForm& f, float km) {
  f.prev_DELKA = f.DELKA;
  f.DELKA = km;
}

void SetLineState(LineForm& f, int position) {
  f.state = static_cast<int16_t>(std::clamp(position, 1, 4));
}

void SetLineEnd(LineForm& f, int end, bool on) {
  f.state = static_cast<int16_t>(StatePosition(WithEndBit(f.code(), end, on)));
}

Verdict CheckLine(Network& net, const LineForm& f) {
  Verdict v;
  if (f.is_new && net.c.NVED >= kMaxTableEntries) {
    v.refusal = LineLimitMessage();
    return v;
  }
  if (f.ITYP == 0 && f.own > kMaxTableEntries) {
    v.refusal = LimitText("PREKROCEN MAXIMALNI POCET NETYPOVYCH VEDENI :", kMaxTableEntries);
    return v;
  }
  int32_t nodes[2];
  v.refusal = ResolveEnds(net, ElementKind::Line, f.name.view(), f.end_name, 2, nodes);
  if (!v.ok()) return v;
  if (!(f.DELKA > 0.001f)) {
    v.refusal = "NEPRIPUSTNA DELKA VEDENI " + std::string(f.name.trimmed());
    return v;
  }
  if (f.ITYP == 0 && f.X == 0.0f) {
    v.refusal = "NULOVA REAKTANCE VEDENI " + std::string(f.name.trimmed());
    return v;
  }
  if (!UsableOnceStored(net, ElementKind::Line, f, StoreLine, &v.refusal)) return v;
  if (net.node(nodes[0]).level != net.node(nodes[1]).level)
    v.warnings.push_back("  NESTEJNA JMENOVITA NAPETI UZLU VETVE");
  return v;
}

void StoreLine(Network& net, LineForm& f) {
  ControlBlock& c = net.c;
  for (int e = 0; e < 2; ++e)
    f.end_node[e] = static_cast<int32_t>(FindName(net, ElementKind::Node, f.end_name[e].view()));
  const int new_type = StoredTypeRef(f);
  const bool topology = f.is_new || f.end_node[0] != f.orig_node[0] ||
                        f.end_node[1] != f.orig_node[1] || new_type != f.orig_type ||
                        f.code() != f.orig_state;
  RaiseRequests(net, topology, topology, true);
  if (f.is_new) {
    net.ReserveLines(f.index);
    c.NVED = static_cast<int32_t>(f.index);
    net.line(f.index) = Line{};
  }
  if (f.ITYP == 0) Network::Reserve(net.line_own, f.own);
  Line& l = net.line(f.index);
  l.name = f.name;
  l.from = f.end_node[0];
  l.to = f.end_node[1];
  l.DELKA = f.DELKA;
  l.type = static_cast<int32_t>(new_type);
  if (f.ITYP == 0) {
    LineOwn& o = net.line_own_rec(f.own);
    o.z = PairF{f.R, f.X};
    o.B = f.B;
    o.IMAX = f.IMAX;
    o.ratio0 = PairF{f.R0R1, f.X0X1};
    if (f.own > c.n_line_own) c.n_line_own = f.own;
  }
  l.STAV = static_cast<int8_t>(f.code());
  l.saved_state = 0;
}

void LogLine(Network& net, const LineForm& f) {
  const std::string filler(net.c.heading_filler.view());
  LogChangeTitle(net, f.is_new, "VEDENI", f.name);
  const int kind = kToReport | kToLog;
  LogText(net, kind, "  POC.UZ" + filler + "KON.UZ" + filler + "JMTYP " + filler + "  ITYP  DELKA");
  FormattedLines ends = Format("(2X,A,A,A,I6,F7.1)",
                               {EndLogName(f.end_name[0], f.end_on(0)),
                                EndLogName(f.end_name[1], f.end_on(1)), f.type_name,
                                int(f.ITYP), f.DELKA});
  LogText(net, kind, ends.line(0));
  LogText(net, kind, "  R(OHM)  X(OHM) B(MIS) IMAX(A)  R0/R1  X0/X1");
  FormattedLines vals =
      Format("(2F8.3,F7.1,I8,2F7.3)", {f.R, f.X, f.B, int(f.IMAX), f.R0R1, f.X0X1});
  LogText(net, kind, vals.line(0));
}

bool ApplyLine(Network& net, LineForm& f, EditMode mode) {
  // Must come before the check and the store, or an own record would receive values belonging to
  // the previous length.
  RefreshLine(net, f);
  Verdict v = CheckLine(net, f);
  ShowVerdict(net, v);
  if (!v.ok()) return false;
  StoreLine(net, f);
  if (mode == EditMode::kCorrection) LogLine(net, f);
  return true;
}

}  // namespace sitcalc::edit
