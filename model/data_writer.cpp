#include "model/data_writer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "model/atomic_file.h"
#include "model/format.h"

namespace sitcalc {

namespace {

constexpr int kField = 7;

// Decimal exponent E of |v| written as 0.d1d2..d7 * 10^E (seven significant
// digits, so 99999.996 counts as 0.1000000E+06).
int DecimalExponent(double a) {
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.6e", a);
  const char* e = std::strchr(sci, 'e');
  return e ? std::atoi(e + 1) + 1 : 0;
}

bool ReadsBackAs(const char* field, double v) {
  char text[kField + 1];
  std::memcpy(text, field, kField);
  text[kField] = '\0';
  return std::strtof(text, nullptr) == static_cast<float>(v);
}

bool Overflowed(const char* field) { return field[0] == '*'; }

// The exponent form: v * 10^-e in the 8-column exponent form with e
// decimals, its decimal point removed (which multiplies the mantissa back
// by 10^e).
void ExponentField(char* out, double v, int e) {
  char wide[8];
  FormatExp(wide, 8, e, v * std::pow(10.0, -e));
  int n = 0;
  for (char ch : wide)
    if (ch != '.' && n < kField) out[n++] = ch;
  while (n < kField) out[n++] = ' ';
}

// The fixed form with d decimals, or fewer when rounding carries the value
// into one more digit than the field holds (-9999.96 in F7.1); 0 means the
// integer form.
int FittingDecimals(char* out, double v, int d) {
  for (; d > 0; --d) {
    FormatFixed(out, kField, d, v);
    if (!Overflowed(out)) return d;
  }
  return 0;
}

// ---- line assembly ---------------------------------------------------------------

class TextLine {
 public:
  std::string& text() { return s_; }
  TextLine& Put(std::string_view t) {
    s_ += t;
    return *this;
  }
  TextLine& Put(char c) {
    s_ += c;
    return *this;
  }
  TextLine& Name(const Name9& n) { return Put(n.view()); }
  TextLine& Number(double v, int d) {
    char f[kField];
    WriteNumber(f, v, d);
    return Put(std::string_view(f, kField));
  }
  TextLine& Int(long long v) {
    char f[kField];
    FormatInt(f, kField, v);
    return Put(std::string_view(f, kField));
  }
  TextLine& IntIfNotZero(long long v) { return v == 0 ? Blank(kField) : Int(v); }
  TextLine& Blank(int n) {
    s_.append(static_cast<std::size_t>(n), ' ');
    return *this;
  }
  // Column (from 1) where the next character goes.
  int column() const { return static_cast<int>(s_.size()) + 1; }
  TextLine& AtColumn(int c, char ch) {
    while (column() < c) s_ += ' ';
    return Put(ch);
  }

 private:
  std::string s_;
};

class Output {
 public:
  void Add(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == ' ') --n;
    text_.append(line.data(), n);
    text_ += '\n';
  }
  void Add(TextLine& line) { Add(line.text()); }
  void Add(const FormattedLines& lines) {
    for (std::string_view l : lines) Add(l);
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// ---- header -----------------------------------------------------------------------

void WriteHeader(const Network& net, Output& out) {
  const ControlBlock& c = net.c;
  out.Add("");
  out.Add("* FORMATOVANA DATA VYTVORENA PROGRAMEM SITCALC");
  out.Add(Format("('*',T3,'VERZE: V2.40',2X,'DNE: ',A,2X,'CAS: ',A)", {c.date_text, c.time_text}));
  out.Add("");
  int pnap = c.qlimit_mode == 'Z' ? 1 : c.qlimit_mode == 'D' ? 2 : c.qlimit_mode == 'H' ? 3 : 0;
  out.Add(Format(
      "('*  OBECNE UDAJE SITE',/,/,'A ',A,/,'B ',A,/,/,'* VZTAZ',A,'    UZLU    NAP    VED   TRAF"
      "    TR3    GEN','    MOT   NOBL    NSR    NTW   NVAZ',/,'C ',A,',',11I7)",
      {c.network_name, c.version_name, c.heading_filler, c.ref_name, c.NUZ, c.NAP, c.NVED,
       c.NT2, c.NT3, c.NGN, c.NMT, c.NOBL, c.NSR, c.NTW, c.NVAZ}));
  out.Add("");
  out.Add(Format(
      "('*     EDP    EDQ    EDS   EPSU    NTM   NIMN   NIMX','    NRS    NZR    CZV   PJAK   PNAP"
      "   JEDV    RKP    RKQ',/,'P ',4F7.3,8I7,6X,A,2F7.2)",
      {c.EDP, c.EDQ, c.EDS, c.EPSU, c.NTM, c.NIMN, c.NIMX, c.NRS, c.NZR, c.CZV,
       c.PJAK ? 1 : 0, pnap, Letter(c.JEDV), c.RKP, c.RKQ}));
}

// ---- nodes ------------------------------------------------------------------------

struct NodeValues {
  double PODB = 0, QODB = 0, QKOMP = 0, PDOD = 0, QDOD = 0;
  double EZAD = 0, QMIN = 0, QMAX = 0;
  std::complex<double> z1, z0;
};

std::complex<double> Admittance(std::complex<double> z) {
  return std::abs(z) == 0.0 ? std::complex<double>() : 1.0 / z;
}

NodeValues OwnValues(const Network& net, int i) {
  const Node& n = net.node(i);
  NodeValues v;
  v.PODB = n.PODB;
  v.QODB = n.QODB;
  v.QKOMP = n.QKOMP;
  if (n.delivery > 0) {
    v.PDOD = net.deliveries[n.delivery - 1].PDOD;
    v.QDOD = net.deliveries[n.delivery - 1].QDOD;
  }
  if (n.supply > 0) {
    const Supply& s = net.supply(n.supply);
    v.EZAD = s.EZAD;
    v.QMIN = s.QMIN;
    v.QMAX = s.QMAX;
  }
  if (n.short_imp > 0) {
    const ShortImp& z = net.short_imps[n.short_imp - 1];
    v.z1 = {z.z1.re, z.z1.im};
    v.z0 = {z.z0.re, z.z0.im};
  }
  return v;
}

// A head of joined nodes carries the sums of its group; the file gets its
// own part only, the "S" records add the members again on reading.
void SeparateMembers(const Network& net, int head, NodeValues& v) {
  const bool has_imp = net.node(head).short_imp > 0;
  std::complex<double> y1 = Admittance(v.z1), y0 = Admittance(v.z0);
  for (int j = 1; j <= net.c.NUZ; ++j) {
    if (net.node(j).state != head) continue;
    const Node& m = net.node(j);
    NodeValues mv = OwnValues(net, j);
    v.PODB -= mv.PODB;
    v.QODB -= mv.QODB;
    v.QKOMP -= mv.QKOMP;
    if (m.delivery > 0) {
      v.PDOD -= mv.PDOD;
      v.QDOD -= mv.QDOD;
    }
    if (m.supply > 0) {
      v.QMIN -= mv.QMIN;
      v.QMAX -= mv.QMAX;
    }
    if (has_imp) {
      y1 -= Admittance(mv.z1);
      y0 -= Admittance(mv.z0);
    }
  }
  if (has_imp) {
    v.z1 = Admittance(y1);
    v.z0 = Admittance(y0);
  }
}

void WriteNode(const Network& net, int i, Output& out) {
  const Node& n = net.node(i);
  NodeValues v = OwnValues(net, i);
  if (n.group != 0) SeparateMembers(net, i, v);
  const bool supply = n.supply > 0;
  TextLine l;
  l.Put('U').Put(n.state == kNodeIsolated && !n.auto_isolated ? '-' : ' ').Name(n.name).Put(',');
  l.Int(n.area).Number(net.UJMEN(i), 1).Number(v.EZAD, 3).Number(v.PDOD, 1);
  if (supply && v.EZAD > 0.001) {
    // The upper reactive limit stands in the QDOD column of a supply node.
    if (v.QMAX < 9999) {
      char f[kField];
      FormatFixed(f, kField, 1, v.QMAX);
      l.Put(std::string_view(f, kField));
    } else {
      l.Blank(kField);
    }
  } else {
    l.Number(v.QDOD, 1);
  }
  l.Number(v.PODB, 1).Number(v.QODB, 1);
  // A lower limit of 0 is a real limit (no absorption): it is written as 0
  // so that it does not come back as "no limit".
  if (supply && v.QMIN > -9999) l.Int(std::llround(v.QMIN)); else l.Blank(kField);
  l.IntIfNotZero(std::llround(v.QKOMP));
  if (n.load_char > 0) {
    const LoadChar& k = net.load_chars[n.load_char - 1];
    l.Number(k.KP, 1).Number(k.KQ, 1);
  } else {
    l.Blank(2 * kField);
  }
  l.Number(v.z1.real(), 3).Number(v.z1.imag(), 3).Number(v.z0.real(), 3).Number(v.z0.imag(), 3);
  if (n.short_rating > 0) {
    const ShortRating& r = net.short_ratings[n.short_rating - 1];
    l.IntIfNotZero(r.S3MAX).IntIfNotZero(r.S1MAX);
  }
  out.Add(l);
}

void WriteNodes(const Network& net, Output& out) {
  out.Add("");
  out.Add("* UDAJE PRO UZLY");
  out.Add(Format("('* UZEL',A,'   OBLAST  UJMEN   EZAD   PDOD   QDOD   PODB','   QODB   QMIN  QKOMP"
                 "     KP     KQ','    RN1    XN1    RN0    XN0  S3MAX  S1MAX  CZODB',/)",
                 {net.c.heading_filler}));
  for (int i = 1; i <= net.c.NUZ; ++i) WriteNode(net, i, out);
}

// ---- branch heads -------------------------------------------------------------------

// The switching state a branch is written with: a branch that the
// connectivity check switched off (state 0, saved state kept) is written as
// the user left it, so that reading it back and checking again gives the
// same model and reconnecting its node brings it back.
int StateToWrite(int stav, int saved) { return stav == 0 && saved != 0 ? saved : stav; }

// Lines and two-winding transformers: the state goes into column 2 ("-" off,
// ">" open at the second end, "<" open at the first end) and the end names
// are written whole, so that a nine-character node name survives an open end.
void TwoEndHead(TextLine& l, char letter, const Network& net, const Name9& name, int stav,
                int saved, int from, int to) {
  int st = StateToWrite(stav, saved);
  char mark = st == 0 ? '-' : st == kEnd1 ? '>' : st == kEnd2 ? '<' : ' ';
  l.Put(letter).Put(mark).Name(name).Put(',');
  l.Name(from > 0 ? net.node(from).name : Name9()).Put(',');
  l.Name(to > 0 ? net.node(to).name : Name9()).Put(',');
}

// ---- lines ----------------------------------------------------------------------------

void WriteLine(const Network& net, int k, Output& out) {
  const sitcalc::Line& ln = net.line(k);
  TextLine l;
  TwoEndHead(l, 'V', net, ln.name, ln.STAV, ln.saved_state, ln.from, ln.to);
  if (ln.type > 0) l.Int(ln.type); else l.Blank(kField);
  l.Number(ln.DELKA, 3);
  if (ln.type < 0 && ln.type >= -kMaxLineOwn) {
    const LineOwn& o = net.line_own_rec(-ln.type);
    l.Number(o.z.re, 3).Number(o.z.im, 3).Number(o.B, 3).IntIfNotZero(o.IMAX);
    l.Number(o.ratio0.re, 3).Number(o.ratio0.im, 3);
  }
  out.Add(l);
}

void WriteLines(const Network& net, Output& out) {
  const auto& f = net.c.heading_filler;
  out.Add("");
  out.Add("* UDAJE PRO VEDENI");
  out.Add(Format("('* VEDENI',A,'POC.UZ',A,'KON.UZ',A,'    TYP  DELKA','      R      X      B   IMAX"
                 "  R0/R1  X0/X1',/)",
                 {f, f, f}));
  for (int k = 1; k <= net.c.NVED; ++k) WriteLine(net, k, out);
}

// ---- two-winding transformers ------------------------------------------------------------

void OwnImpedanceData(TextLine& l, const Trafo2Own& o) {
  l.Number(o.z.re, 4).Number(o.z.im, 4).Number(o.P0, 1);
  l.IntIfNotZero(std::max(o.IN1, o.IN2));
  l.Number(o.ratio0.re, 3).Number(o.ratio0.im, 3);
  int p = l.column();
  l.AtColumn(p + 1, o.zap1).Put('/').Put(o.zap2);
  l.Number(o.earth1.re, 1).Number(o.earth1.im, 1).Number(o.earth2.re, 1).Number(o.earth2.im, 1);
}

void OwnNameplateData(TextLine& l, const Trafo2Own& o, TextLine& cont) {
  l.Number(o.SN, 1).Number(o.UN1, 1).Number(o.UN2, 1);
  l.Number(o.Ek, 2).Number(o.Pk, 2).Number(o.P0, 2).Number(o.I0, 2);
  if (o.IN1 > 0) l.Int(o.IN1); else l.Blank(kField);
  if (o.IN2 > 0) l.Int(o.IN2); else l.Blank(kField);
  l.Number(o.EOD, 2);
  int p = l.column();
  l.AtColumn(p + 3, o.REG).AtColumn(p + 5, o.zap1).Put('/').Put(o.zap2);
  cont.Blank(2);
  cont.Number(o.ratio0.re, 3).Number(o.ratio0.im, 3);
  cont.Number(o.earth1.re, 1).Number(o.earth1.im, 1).Number(o.earth2.re, 1).Number(o.earth2.im, 1);
}

void WriteTrafo2(const Network& net, int k, Output& out) {
  const Trafo2& t = net.trafo2(k);
  const bool nameplate = t.letter != 'T';
  TextLine l;
  TwoEndHead(l, nameplate ? 't' : 'T', net, t.name, t.STAV, t.saved_state, t.from, t.to);
  if (t.type > 0) l.Int(t.type); else l.Blank(kField);
  if (nameplate) l.Int(t.NODB); else l.Number(t.PREVOD, 3);
  TextLine cont;
  bool own = t.type < 0 && t.type >= -kMaxTrafo2Own;
  if (own) {
    const Trafo2Own& o = net.trafo2_own_rec(-t.type);
    if (nameplate) OwnNameplateData(l, o, cont); else OwnImpedanceData(l, o);
  }
  out.Add(l);
  if (own && nameplate) out.Add(cont);
}

void WriteTrafo2s(const Network& net, Output& out) {
  if (net.c.NT2 <= 0) return;
  const auto& f = net.c.heading_filler;
  out.Add("");
  out.Add("* UDAJE PRO TRAFA");
  out.Add(Format("('* TRAFO ',A,'POC.UZ',A,'KON.UZ',A,'    TYP PREVOD','      R      X   PZT0   IMAX"
                 "  R0/R1  X0/X1 ZAP','   R-Z1   X-Z1   R-Z2   X-Z2',/,'* tRAFO ',A,'POC.UZ',A,"
                 "'KON.UZ',A,'    TYP   NODB','     SN    UN1    UN2     Ek     Pk     P0     I0',"
                 "'    IN1    IN2   E-OD REG ZAP',/,'*   R0/R1  X0/X1   R-Z1   X-Z1   R-Z2   X-Z2',/)",
                 {f, f, f, f, f, f}));
  for (int k = 1; k <= net.c.NT2; ++k) WriteTrafo2(net, k, out);
}

// ---- three-winding transformers -------------------------------------------------------------

// A fixed F7.d field that takes more decimals when d would change the value
// and the field has room for them.
std::string Fixed(double v, int d) {
  char f[kField];
  FormatFixed(f, kField, d, v);
  for (int k = d + 1; !ReadsBackAs(f, v) && k <= 5; ++k) {
    char g[kField];
    FormatFixed(g, kField, k, v);
    if (Overflowed(g)) break;
    if (ReadsBackAs(g, v)) std::memcpy(f, g, kField);
  }
  return std::string(f, kField);
}

void WriteTrafo3(const Network& net, int k, Output& out) {
  const Trafo3& t = net.trafo3(k);
  const int st = StateToWrite(t.STAV, t.saved_state);
  TextLine l;
  l.Put('k').Put(st == 0 ? '-' : ' ').Name(t.name).Put(',');
  const int bits[3] = {kEnd1, kEnd2, kEnd3};
  for (int w = 0; w < 3; ++w) {
    Name9 name = t.node[w] > 0 ? net.node(t.node[w]).name : Name9();
    if (st != 0 && !(st & bits[w])) {
      // An open winding: "-" and the first eight characters of the name.
      Name9 open;
      open.c[0] = '-';
      std::memcpy(open.c + 1, name.c, 8);
      name = open;
    }
    l.Name(name).Put(',');
  }
  const bool own = t.type < 0 && t.type >= -kMaxTrafo3Own;
  l.Int(own ? 0 : t.type).Int(t.NODB);
  out.Add(l);
  if (!own) return;
  const Trafo3Own& o = net.trafo3_own_rec(-t.type);
  TextLine a;
  a.Blank(2);
  for (float x : o.SN) a.Put(Fixed(x, 1));
  for (float x : o.UN) a.Put(Fixed(x, 1));
  for (int16_t x : o.IM) a.Int(x);
  out.Add(a);
  TextLine b;
  b.Blank(2);
  for (float x : o.Ek) b.Put(Fixed(x, 2));
  for (float x : o.Pk) b.Put(Fixed(x, 2));
  b.Put(Fixed(o.P0, 2)).Put(Fixed(o.I0, 2)).Put(Fixed(o.EODB, 2));
  b.Blank(3).Put(o.REG).Blank(1).Put(o.zap[0]).Put('/').Put(o.zap[1]).Put('/').Put(o.zap[2]);
  out.Add(b);
  TextLine c;
  c.Blank(2).Put(Fixed(o.ratio0.re, 3)).Put(Fixed(o.ratio0.im, 3));
  for (const PairF& e : o.earth) c.Put(Fixed(e.re, 1)).Put(Fixed(e.im, 1));
  out.Add(c);
}

void WriteTrafo3s(const Network& net, Output& out) {
  if (net.c.NT3 <= 0) return;
  const auto& f = net.c.heading_filler;
  out.Add("");
  out.Add("* UDAJE PRO TRIVINUTOVA TRAFA");
  out.Add(Format("('* TRAFO ',A,'PRIMAR',A,'SEKUND',A,'TERCIAL',A,'   TYP   NODB',/,'*     SN1    SN2"
                 "    SN3    UN1    UN2    UN3','    IM1    IM2    IM3',/,'*    Ek12   Ek13   Ek23"
                 "   Pk12   Pk13   Pk23','     P0     I0  E/ODB REG   ZAP',/,'*   R0/R1  X0/X1   R-Z1"
                 "   X-Z1   R-Z2   X-Z2   R-Z3   X-Z3')",
                 {f, f, f, f}));
  for (int k = 1; k <= net.c.NT3; ++k) WriteTrafo3(net, k, out);
}

// ---- joined nodes ------------------------------------------------------------------------------

void WriteJoined(const Network& net, Output& out) {
  if (net.c.n_joined <= 0) return;
  out.Add(Format("(/,'* UDAJE O SPOJENYCH UZLECH',/,'*1.UZEL',A,'2.UZEL',/)", {net.c.heading_filler}));
  for (int i = 1; i <= net.c.NUZ; ++i) {
    int head = net.node(i).state;
    if (head <= 0 || head > kMaxNodes) continue;
    TextLine l;
    l.Put("S ").Name(net.node(head).name).Put(',').Name(net.node(i).name).Put(',');
    out.Add(l);
  }
}

}  // namespace

void WriteNumber(char* out, double v, int d) {
  if (v == 0.0) {
    std::memset(out, ' ', kField);
    return;
  }
  if (!std::isfinite(v)) {
    std::memset(out, '*', kField);
    return;
  }
  const double a = std::fabs(v);
  const int E = DecimalExponent(a);
  if (a >= 999999.0 || (a <= 1.0 && E <= -4)) {
    ExponentField(out, v, std::min(kField - 5, d));
    return;
  }
  const int room = kField - 2 - std::max(E, 0);
  int dd = FittingDecimals(out, v, std::min(d, room));
  if (dd <= 0) {
    // Rounded half away from zero, for negative values as well.
    FormatInt(out, kField, std::llround(v));
    return;
  }
  if (ReadsBackAs(out, v)) return;
  // More decimals, up to the room of the field: the fewest that give the
  // value back, or else as many as fit.
  char best[kField];
  std::memcpy(best, out, kField);
  for (int k = dd + 1; k <= room; ++k) {
    char f[kField];
    FormatFixed(f, kField, k, v);
    if (Overflowed(f)) break;
    std::memcpy(best, f, kField);
    if (ReadsBackAs(f, v)) break;
  }
  std::memcpy(out, best, kField);
}

std::string FormatBaseData(const Network& net) {
  Output out;
  WriteHeader(net, out);
  WriteNodes(net, out);
  WriteLines(net, out);
  WriteTrafo2s(net, out);
  WriteTrafo3s(net, out);
  WriteJoined(net, out);
  return std::move(out.text());
}

void StampDateTime(Network& net, int year, int month, int day, int hour, int minute,
                   int second) {
  net.c.date_text.set(Format("(I2,'.',I2,'.',I4,'.')", {day, month, year}).joined());
  net.c.time_text.set(Format("(I2.2,':',I2.2,':',I2.2)", {hour, minute, second}).joined());
}

bool WriteDataFile(Network& net, const std::string& path, std::string* error) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  StampDateTime(net, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  std::string why;
  if (!WriteFileAtomically(path, FormatBaseData(net), why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}

}  // namespace sitcalc
