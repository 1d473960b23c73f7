#include "model/data_writer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "model/atomic_file.h"
#include "model/base_data.h"
#include "model/field_scanner.h"
#include "model/format.h"
#include "model/node_sources.h"
#include "model/node_join.h"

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

// The value the reader takes from a 7-column field, as it stores it.
bool FieldValue(const char* field, double& back) {
  if (!ParseFieldNumber(std::string_view(field, kField), false, back)) return false;
  back = static_cast<float>(back);
  return true;
}

bool ReadsBackAs(const char* field, double v) {
  double back = 0.0;
  return FieldValue(field, back) && back == static_cast<float>(v);
}

bool Overflowed(const char* field) { return field[0] == '*'; }

// text right-aligned in the 7 columns; false when it is wider.
bool FitText(char* out, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(kField)) return false;
  const std::size_t pad = static_cast<std::size_t>(kField) - text.size();
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text.data(), text.size());
  return true;
}

// Keeps the candidate the reader takes back as v, or else the one nearest
// to v; returns true once a candidate gives v exactly.
class NearestField {
 public:
  NearestField(char* out, double v) : out_(out), v_(static_cast<float>(v)) {}
  bool Offer(const char* field) {
    double back = 0.0;
    if (!FieldValue(field, back)) return false;
    const double miss = std::fabs(back - v_);
    if (!found_ || miss < miss_) {
      std::memcpy(out_, field, kField);
      miss_ = miss;
      found_ = true;
    }
    return miss == 0.0;
  }
  bool OfferText(std::string_view text) {
    char f[kField];
    return FitText(f, text) && Offer(f);
  }

 private:
  char* out_;
  double v_;
  double miss_ = 0.0;
  bool found_ = false;
};

// The exponent forms of v with n significant digits: "1.2345E5" and, one
// column shorter, "12345E1".
bool OfferExponentForms(NearestField& best, double v, int n) {
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.*E", n - 1, v);
  const char* e = std::strchr(sci, 'E');
  if (e == nullptr) return false;
  const std::string mantissa(sci, static_cast<std::size_t>(e - sci));
  const int exponent = std::atoi(e + 1);
  if (best.OfferText(mantissa + "E" + std::to_string(exponent))) return true;
  std::string digits;
  for (char ch : mantissa)
    if (ch != '.') digits += ch;
  return best.OfferText(digits + "E" + std::to_string(exponent - (n - 1)));
}

// A field that the preferred form (already in out) does not give back
// exactly: the first of the other 7-column forms that does, else the
// nearest of all. Tried in turn: the fixed form with d decimals down to
// none (for a value too wide for d decimals), with more decimals, then the
// exponent forms with a growing number of digits. Any finite value gets a
// text; only its precision can be limited by the 7 columns.
void ExactOrNearestField(char* out, double v, int d) {
  if (ReadsBackAs(out, v)) return;
  NearestField best(out, v);
  if (best.Offer(out)) return;
  char text[48];
  for (int k = std::min(d, 6); k >= 0; --k) {
    std::snprintf(text, sizeof text, "%.*f", k, v);
    if (best.OfferText(text)) return;
  }
  for (int k = d + 1; k <= 6; ++k) {
    std::snprintf(text, sizeof text, "%.*f", k, v);
    if (best.OfferText(text)) return;
  }
  for (int n = 1; n <= 7; ++n)
    if (OfferExponentForms(best, v, n)) return;
}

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

// The first value of the model that the file cannot hold so that it reads
// back, named by its element and field; empty while there is none.
class Refusal {
 public:
  void Note(std::string_view element, std::string_view field, std::string_view why) {
    if (!text_.empty()) return;
    text_.append(element).append(", POLE ").append(field).append(": ").append(why);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class RecordLine {
 public:
  RecordLine() = default;
  // A record of the element named (as "UZEL ZDROJ"); its numbers that are
  // not finite are noted in refusal.
  RecordLine(Refusal& refusal, std::string element)
      : refusal_(&refusal), element_(std::move(element)) {}

  std::string& text() { return s_; }
  RecordLine& Put(std::string_view t) {
    s_ += t;
    return *this;
  }
  RecordLine& Put(char c) {
    s_ += c;
    return *this;
  }
  RecordLine& Name(const Name9& n) { return Put(n.view()); }
  // A field in the number rule of the data file.
  RecordLine& Number(double v, int d, const char* field) {
    char f[kField];
    if (Finite(v, field)) WriteNumber(f, v, d); else std::memset(f, '*', kField);
    return Put(std::string_view(f, kField));
  }
  // A field of the fixed layouts: F7.d, zeros written, other forms only
  // where F7.d would not give the value back.
  RecordLine& Fixed(double v, int d, const char* field) {
    char f[kField];
    if (Finite(v, field)) FixedField(f, v, d); else std::memset(f, '*', kField);
    return Put(std::string_view(f, kField));
  }
  RecordLine& Int(long long v) {
    char f[kField];
    FormatInt(f, kField, v);
    return Put(std::string_view(f, kField));
  }
  RecordLine& IntIfNotZero(long long v) { return v == 0 ? Blank(kField) : Int(v); }
  RecordLine& Blank(int n) {
    s_.append(static_cast<std::size_t>(n), ' ');
    return *this;
  }
  // Column (from 1) where the next character goes.
  int column() const { return static_cast<int>(s_.size()) + 1; }
  RecordLine& AtColumn(int c, char ch) {
    while (column() < c) s_ += ' ';
    return Put(ch);
  }

 private:
  static void FixedField(char* out, double v, int d) {
    FormatFixed(out, kField, d, v);
    // More decimals when d would change the value and the field has room.
    for (int k = d + 1; !ReadsBackAs(out, v) && k <= 5; ++k) {
      char g[kField];
      FormatFixed(g, kField, k, v);
      if (Overflowed(g)) break;
      if (ReadsBackAs(g, v)) std::memcpy(out, g, kField);
    }
    ExactOrNearestField(out, v, d);
  }
  bool Finite(double v, const char* field) {
    if (std::isfinite(v)) return true;
    if (refusal_ != nullptr) refusal_->Note(element_, field, "HODNOTA NENI CISLO");
    return false;
  }

  std::string s_;
  Refusal* refusal_ = nullptr;
  std::string element_;
};

}  // namespace

float AsWrittenInField(double v) {
  RecordLine l;
  l.Fixed(v, 1, "");
  double back = 0.0;
  return FieldValue(l.text().c_str(), back) ? static_cast<float>(back) : static_cast<float>(v);
}

namespace {

std::string Element(const char* kind, const Name9& name) {
  return std::string(kind) + " " + std::string(name.trimmed());
}

class Output {
 public:
  void Add(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == ' ') --n;
    text_.append(line.data(), n);
    text_ += '\n';
  }
  void Add(RecordLine& line) { Add(line.text()); }
  void Add(const FormattedLines& lines) {
    for (std::string_view l : lines) Add(l);
  }
  std::string& text() { return text_; }
  Refusal& refusal() { return refusal_; }

 private:
  std::string text_;
  Refusal refusal_;
};

// ---- load characteristics -----------------------------------------------------------

// A node's exponents are read against the RKP and RKQ in force at its
// record, and an exponent of 0 there stands for the network's. Entries that
// the network's own RKP and RKQ do not call for (a 0 in the pair, which the
// computation takes as a load independent of the voltage, or the pair RKP,
// RKQ itself) are carried by reading the nodes against RKP = RKQ = 0 and
// giving the network's values in a second parameter record after them. Only
// the pair (0, 0) has no form in the file when RKP, RKQ are not both 0.
struct ExponentPlan {
  bool nodes_against_zero = false;
};

ExponentPlan PlanExponents(const Network& net, Refusal& refusal) {
  const ControlBlock& c = net.c;
  ExponentPlan plan;
  for (int i = 1; i <= c.NUZ; ++i) {
    const Node& n = net.node(i);
    if (n.load_char < 1 || n.load_char > Slots(net.load_chars)) continue;
    const LoadChar& k = net.load_chars[n.load_char - 1];
    if (LoadCharNeeded(k.KP, k.KQ, c.RKP, c.RKQ)) continue;
    if (LoadCharNeeded(k.KP, k.KQ, 0.0f, 0.0f))
      plan.nodes_against_zero = true;
    else if (c.RKP != 0.0f || c.RKQ != 0.0f)
      refusal.Note(Element("UZEL", n.name), "KP, KQ",
                   "EXPONENTY 0 A 0 SE V DATECH CTOU JAKO RKP A RKQ SITE");
  }
  return plan;
}

// ---- header -----------------------------------------------------------------------

void WriteParameterRecord(const Network& net, float rkp, float rkq, Output& out) {
  const ControlBlock& c = net.c;
  int pnap = c.qlimit_mode == 'Z' ? 1 : c.qlimit_mode == 'D' ? 2 : c.qlimit_mode == 'H' ? 3 : 0;
  out.Add("*     EDP    EDQ    EDS   EPSU    NTM   NIMN   NIMX    NRS    NZR    CZV   PJAK   PNAP"
          "   JEDV    RKP    RKQ");
  RecordLine l(out.refusal(), "PARAMETRY");
  l.Put("P ");
  l.Fixed(c.EDP, 3, "EDP").Fixed(c.EDQ, 3, "EDQ").Fixed(c.EDS, 3, "EDS").Fixed(c.EPSU, 3, "EPSU");
  for (int v : {int(c.NTM), int(c.NIMN), int(c.NIMX), int(c.NRS), int(c.NZR), int(c.CZV),
                c.PJAK ? 1 : 0, pnap})
    l.Int(v);
  l.Blank(6).Put(c.JEDV);
  l.Fixed(rkp, 2, "RKP").Fixed(rkq, 2, "RKQ");
  out.Add(l);
}

void WriteHeader(const Network& net, const ExponentPlan& plan, Output& out) {
  const ControlBlock& c = net.c;
  out.Add("");
  out.Add("* FORMATOVANA DATA VYTVORENA PROGRAMEM SITCALC");
  out.Add(Format("('*',T3,'VERZE: V2.40',2X,'DNE: ',A,2X,'CAS: ',A)", {c.date_text, c.time_text}));
  out.Add("");
  out.Add(Format(
      "('*  OBECNE UDAJE SITE',/,/,'A ',A,/,'B ',A,/,/,'* VZTAZ',A,'    UZLU    NAP    VED   TRAF"
      "    TR3    GEN','    MOT   NOBL    NSR    NTW   NVAZ',/,'C ',A,',',11I7)",
      {c.network_name, c.version_name, c.heading_filler, c.ref_name, c.NUZ, c.NAP, c.NVED,
       c.NT2, c.NT3, c.NGN, c.NMT, c.NOBL, c.NSR, c.NTW, c.NVAZ}));
  out.Add("");
  if (plan.nodes_against_zero)
    WriteParameterRecord(net, 0.0f, 0.0f, out);
  else
    WriteParameterRecord(net, c.RKP, c.RKQ, out);
}

// The network's RKP and RKQ after nodes that were written against 0.
void WriteParametersAfterNodes(const Network& net, const ExponentPlan& plan, Output& out) {
  if (!plan.nodes_against_zero) return;
  out.Add("");
  out.Add("* PARAMETRY S RKP A RKQ SITE (EXPONENTY UZLU VYSE JSOU ZAPSANY PROTI RKP = RKQ = 0)");
  WriteParameterRecord(net, net.c.RKP, net.c.RKQ, out);
}

// ---- nodes ------------------------------------------------------------------------

struct NodeValues {
  double PODB = 0, QODB = 0, QKOMP = 0, PDOD = 0, QDOD = 0;
  double EZAD = 0, QMIN = 0, QMAX = 0;
  double GKOMP = 0;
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
  v.GKOMP = n.GKOMP;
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
  const std::complex<double> y1_group = Admittance(v.z1), y0_group = Admittance(v.z0);
  std::complex<double> y1 = y1_group, y0 = y0_group;
  for (int j = 1; j <= net.c.NUZ; ++j) {
    if (net.node(j).state != head) continue;
    const Node& m = net.node(j);
    NodeValues mv = OwnValues(net, j);
    v.PODB -= mv.PODB;
    v.QODB -= mv.QODB;
    v.QKOMP -= mv.QKOMP;
    v.GKOMP -= mv.GKOMP;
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
    v.z1 = OnlyRoundingLeft(y1, std::abs(y1_group)) ? 0.0 : Admittance(y1);
    v.z0 = OnlyRoundingLeft(y0, std::abs(y0_group)) ? 0.0 : Admittance(y0);
  }
}

// The QDOD column of a supply node: the reader takes the delivery from it
// and the upper reactive limit as its value rounded (no limit, 9999, when it
// is blank). The delivery is written when it gives back both; otherwise the
// limit stands there (the delivery then holds a computed figure).
void SupplyQdodField(RecordLine& l, const NodeValues& v) {
  if (v.QDOD == 0.0 && v.QMAX == 9999) {
    l.Blank(kField);
  } else if (std::isfinite(v.QDOD) && std::fabs(v.QDOD) < 32767.0 &&
             std::lround(v.QDOD) == std::lround(v.QMAX)) {
    l.Fixed(v.QDOD, 1, "QDOD");
  } else if (v.QMAX != 9999) {
    l.Fixed(v.QMAX, 1, "QDOD");
  } else {
    l.Blank(kField);
  }
}

bool Whole(double v) { return v == std::trunc(v); }

// QMIN and QKOMP: a whole value as the integer it always was, a fractional
// one with the decimals that give it back.
RecordLine& WholeOrFixed(RecordLine& l, double v, const char* field) {
  return Whole(v) ? l.Int(std::llround(v)) : l.Fixed(v, 1, field);
}

// The fields after CZODB, each only where a node has it (so the node
// records of other networks stay as they are); the fields start after the
// name (columns 3..11) and its comma.
constexpr int FieldColumn(int field) { return 13 + (field - 1) * kField; }

// Field 19: the shunt conductance.
void ShuntConductanceField(RecordLine& l, double gkomp) {
  if (gkomp == 0.0) return;
  while (l.column() < FieldColumn(19)) l.Blank(1);
  l.Number(gkomp, 3, "GKOMP");
}

// Field 20: a supply's upper limit that is not whole; the QDOD column then
// holds the delivery alone.
bool OwnUpperLimit(const Node& n, const NodeValues& v) {
  return n.supply > 0 && v.EZAD > 0.001 && std::isfinite(v.QMAX) && !Whole(v.QMAX);
}

void UpperLimitField(RecordLine& l, const NodeValues& v) {
  while (l.column() < FieldColumn(20)) l.Blank(1);
  l.Fixed(v.QMAX, 1, "QMAX");
}

// What a node's record holds: its own part, without the members of its
// group and without its further sources.
NodeValues RecordValues(const Network& net, int i) {
  NodeValues v = OwnValues(net, i);
  if (net.node(i).group != 0) SeparateMembers(net, i, v);
  TakeOutFurtherSources(net, i, v.PDOD, v.QDOD, v.QMIN, v.QMAX);
  return v;
}

void WriteNode(const Network& net, int i, Output& out) {
  const Node& n = net.node(i);
  const NodeValues v = RecordValues(net, i);
  const bool supply = n.supply > 0;
  RecordLine l(out.refusal(), Element("UZEL", n.name));
  l.Put('U').Put(n.state == kNodeIsolated && !n.auto_isolated ? '-' : ' ').Name(n.name).Put(',');
  l.Int(n.area).Number(net.UJMEN(i), 1, "UJMEN").Number(v.EZAD, 3, "EZAD");
  l.Number(v.PDOD, 1, "PDOD");
  // The upper reactive limit stands in the QDOD column of a supply node.
  const bool own_upper = OwnUpperLimit(n, v);
  if (supply && v.EZAD > 0.001 && !own_upper) SupplyQdodField(l, v); else l.Number(v.QDOD, 1, "QDOD");
  l.Number(v.PODB, 1, "PODB").Number(v.QODB, 1, "QODB");
  // A lower limit of 0 is a real limit (no absorption): it is written as 0
  // so that it does not come back as "no limit" (-9999, a blank field).
  if (supply && v.QMIN != -kNoReactiveLimit) WholeOrFixed(l, v.QMIN, "QMIN"); else l.Blank(kField);
  if (v.QKOMP != 0.0) WholeOrFixed(l, v.QKOMP, "QKOMP"); else l.Blank(kField);
  if (n.load_char > 0) {
    const LoadChar& k = net.load_chars[n.load_char - 1];
    l.Number(k.KP, 1, "KP").Number(k.KQ, 1, "KQ");
  } else {
    l.Blank(2 * kField);
  }
  l.Number(v.z1.real(), 3, "RN1").Number(v.z1.imag(), 3, "XN1");
  l.Number(v.z0.real(), 3, "RN0").Number(v.z0.imag(), 3, "XN0");
  if (n.short_rating > 0) {
    const ShortRating& r = net.short_ratings[n.short_rating - 1];
    l.IntIfNotZero(r.S3MAX).IntIfNotZero(r.S1MAX);
  }
  ShuntConductanceField(l, v.GKOMP);
  if (own_upper) UpperLimitField(l, v);
  out.Add(l);
}

// Whether a supply node's record has the field of an upper limit of its own.
bool AnyOwnUpperLimit(const Network& net) {
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const Node& n = net.node(i);
    if (n.supply > 0 && OwnUpperLimit(n, RecordValues(net, i))) return true;
  }
  return false;
}

void WriteNodes(const Network& net, Output& out) {
  out.Add("");
  out.Add("* UDAJE PRO UZLY");
  // The headings of the fields after CZODB that some node has.
  const bool own_upper = AnyOwnUpperLimit(net);
  const std::string_view shunt_heading =
      AnyShuntConductance(net) ? "  GKOMP" : own_upper ? "       " : "";
  const std::string_view qmax_heading = own_upper ? "   QMAX" : "";
  out.Add(Format("('* UZEL',A,'   OBLAST  UJMEN   EZAD   PDOD   QDOD   PODB','   QODB   QMIN  QKOMP"
                 "     KP     KQ','    RN1    XN1    RN0    XN0  S3MAX  S1MAX  CZODB',A,A,/)",
                 {net.c.heading_filler, shunt_heading, qmax_heading}));
  for (int i = 1; i <= net.c.NUZ; ++i) WriteNode(net, i, out);
}

// The further sources of nodes, each after the nodes as an "N" record with
// its EZAD (the node's, for a source that holds it), PDOD, QDOD (the upper
// limit of a holding source, kept as written, whole or not) and QMIN.
void WriteSource(const Network& net, const Source& s, Output& out) {
  const Node& n = net.node(s.node);
  const bool holds = s.holds && n.supply > 0 && HoldsVoltage(net.supply(n.supply));
  RecordLine l(out.refusal(), Element("UZEL", n.name));
  l.Put('N').Put(' ').Name(n.name).Put(',');
  if (holds) l.Number(net.supply(n.supply).EZAD, 3, "EZAD"); else l.Blank(kField);
  l.Number(s.PDOD, 1, "PDOD");
  if (!holds) {
    l.Number(s.QDOD, 1, "QDOD");
  } else {
    if (s.QMAX < kNoUpperLimit) l.Fixed(s.QMAX, 1, "QDOD"); else l.Blank(kField);
    if (s.QMIN > kNoLowerLimit) WholeOrFixed(l, s.QMIN, "QMIN"); else l.Blank(kField);
  }
  out.Add(l);
}

void WriteSources(const Network& net, Output& out) {
  const int count = ClampCount(net.c.n_sources, net.sources);
  if (count == 0) return;
  out.Add("");
  out.Add("* DALSI ZDROJE UZLU");
  out.Add("* UZEL        EZAD   PDOD   QDOD   QMIN");
  out.Add("");
  for (int k = 0; k < count; ++k) WriteSource(net, net.sources[static_cast<std::size_t>(k)], out);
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
void TwoEndHead(RecordLine& l, char letter, const Network& net, const Name9& name, int stav,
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
  RecordLine l(out.refusal(), Element("VEDENI", ln.name));
  TwoEndHead(l, 'V', net, ln.name, ln.STAV, ln.saved_state, ln.from, ln.to);
  if (ln.type > 0) l.Int(ln.type); else l.Blank(kField);
  l.Number(ln.DELKA, 3, "DELKA");
  if (ln.type < 0 && ln.type >= -Slots(net.line_own)) {
    const LineOwn& o = net.line_own_rec(-ln.type);
    l.Number(o.z.re, 3, "R").Number(o.z.im, 3, "X").Number(o.B, 3, "B").IntIfNotZero(o.IMAX);
    l.Number(o.ratio0.re, 3, "R0/R1").Number(o.ratio0.im, 3, "X0/X1");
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

void EarthingPairs(RecordLine& l, const Trafo2Own& o) {
  l.Number(o.earth1.re, 1, "R-Z1").Number(o.earth1.im, 1, "X-Z1");
  l.Number(o.earth2.re, 1, "R-Z2").Number(o.earth2.im, 1, "X-Z2");
}

void OwnImpedanceData(RecordLine& l, const Trafo2Own& o) {
  l.Number(o.z.re, 4, "R").Number(o.z.im, 4, "X").Number(o.P0, 1, "PZT0");
  l.IntIfNotZero(std::max(o.IN1, o.IN2));
  l.Number(o.ratio0.re, 3, "R0/R1").Number(o.ratio0.im, 3, "X0/X1");
  int p = l.column();
  l.AtColumn(p + 1, o.zap1).Put('/').Put(o.zap2);
  EarthingPairs(l, o);
}

void OwnNameplateData(RecordLine& l, const Trafo2Own& o, RecordLine& cont) {
  l.Number(o.SN, 1, "SN").Number(o.UN1, 1, "UN1").Number(o.UN2, 1, "UN2");
  l.Number(o.Ek, 2, "Ek").Number(o.Pk, 2, "Pk").Number(o.P0, 2, "P0").Number(o.I0, 2, "I0");
  if (o.IN1 > 0) l.Int(o.IN1); else l.Blank(kField);
  if (o.IN2 > 0) l.Int(o.IN2); else l.Blank(kField);
  l.Number(o.EOD, 2, "E-OD");
  int p = l.column();
  l.AtColumn(p + 3, o.REG).AtColumn(p + 5, o.zap1).Put('/').Put(o.zap2);
  cont.Blank(2);
  cont.Number(o.ratio0.re, 3, "R0/R1").Number(o.ratio0.im, 3, "X0/X1");
  EarthingPairs(cont, o);
}

void WriteTrafo2(const Network& net, int k, Output& out) {
  const Trafo2& t = net.trafo2(k);
  const bool nameplate = t.letter != 'T';
  const std::string element = Element("TRAFO", t.name);
  RecordLine l(out.refusal(), element);
  TwoEndHead(l, nameplate ? 't' : 'T', net, t.name, t.STAV, t.saved_state, t.from, t.to);
  if (t.type > 0) l.Int(t.type); else l.Blank(kField);
  if (nameplate) l.Int(t.NODB); else l.Number(t.PREVOD, 3, "PREVOD");
  RecordLine cont(out.refusal(), element);
  bool own = t.type < 0 && t.type >= -Slots(net.trafo2_own);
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

// The end name of a winding: an open winding as "-" and the node's name. A
// name of nine characters does not leave room for the "-" in its field and
// is written whole, ten characters before the comma, as the reader takes it.
void WindingName(RecordLine& l, const Name9& name, bool open) {
  if (!open) {
    l.Name(name).Put(',');
    return;
  }
  std::string text = "-";
  text.append(name.trimmed());
  if (text.size() < Name9::size()) text.resize(Name9::size(), ' ');
  l.Put(text).Put(',');
}

void WriteTrafo3(const Network& net, int k, Output& out) {
  const Trafo3& t = net.trafo3(k);
  const int st = StateToWrite(t.STAV, t.saved_state);
  const std::string element = Element("3-VIN.TRAFO", t.name);
  RecordLine l(out.refusal(), element);
  l.Put('k').Put(st == 0 ? '-' : ' ').Name(t.name).Put(',');
  const int bits[3] = {kEnd1, kEnd2, kEnd3};
  for (int w = 0; w < 3; ++w) {
    Name9 name = t.node[w] > 0 ? net.node(t.node[w]).name : Name9();
    WindingName(l, name, st != 0 && !(st & bits[w]));
  }
  const bool own = t.type < 0 && t.type >= -Slots(net.trafo3_own);
  l.Int(own ? 0 : t.type).Int(t.NODB);
  out.Add(l);
  if (!own) return;
  const Trafo3Own& o = net.trafo3_own_rec(-t.type);
  RecordLine a(out.refusal(), element);
  a.Blank(2);
  static const char* const kSN[3] = {"SN1", "SN2", "SN3"};
  static const char* const kUN[3] = {"UN1", "UN2", "UN3"};
  for (int w = 0; w < 3; ++w) a.Fixed(o.SN[w], 1, kSN[w]);
  for (int w = 0; w < 3; ++w) a.Fixed(o.UN[w], 1, kUN[w]);
  for (int16_t x : o.IM) a.Int(x);
  out.Add(a);
  RecordLine b(out.refusal(), element);
  b.Blank(2);
  static const char* const kEk[3] = {"Ek12", "Ek13", "Ek23"};
  static const char* const kPk[3] = {"Pk12", "Pk13", "Pk23"};
  for (int w = 0; w < 3; ++w) b.Fixed(o.Ek[w], 2, kEk[w]);
  for (int w = 0; w < 3; ++w) b.Fixed(o.Pk[w], 2, kPk[w]);
  b.Fixed(o.P0, 2, "P0").Fixed(o.I0, 2, "I0").Fixed(o.EODB, 2, "E/ODB");
  b.Blank(3).Put(o.REG).Blank(1).Put(o.zap[0]).Put('/').Put(o.zap[1]).Put('/').Put(o.zap[2]);
  out.Add(b);
  RecordLine c(out.refusal(), element);
  c.Blank(2).Fixed(o.ratio0.re, 3, "R0/R1").Fixed(o.ratio0.im, 3, "X0/X1");
  static const char* const kEarth[3][2] = {{"R-Z1", "X-Z1"}, {"R-Z2", "X-Z2"}, {"R-Z3", "X-Z3"}};
  for (int w = 0; w < 3; ++w)
    c.Fixed(o.earth[w].re, 1, kEarth[w][0]).Fixed(o.earth[w].im, 1, kEarth[w][1]);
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
    if (head <= 0 || head > net.network_node_slots()) continue;
    RecordLine l;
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
  } else {
    const int room = kField - 2 - std::max(E, 0);
    int dd = FittingDecimals(out, v, std::min(d, room));
    if (dd <= 0) {
      // Rounded half away from zero, for negative values as well.
      FormatInt(out, kField, std::llround(v));
    } else if (!ReadsBackAs(out, v)) {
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
  }
  // Where this form does not give the value back, another that the field
  // can hold does (12345.6 in full rather than 12346).
  ExactOrNearestField(out, v, d);
}

bool FormatBaseDataChecked(const Network& net, std::string& text, std::string& why) {
  Output out;
  const ExponentPlan plan = PlanExponents(net, out.refusal());
  WriteHeader(net, plan, out);
  WriteNodes(net, out);
  WriteSources(net, out);
  WriteParametersAfterNodes(net, plan, out);
  WriteLines(net, out);
  WriteTrafo2s(net, out);
  WriteTrafo3s(net, out);
  WriteJoined(net, out);
  text = std::move(out.text());
  why = out.refusal().text();
  return why.empty();
}

std::string FormatBaseData(const Network& net) {
  std::string text, why;
  FormatBaseDataChecked(net, text, why);
  return text;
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
  std::string text, why;
  if (!FormatBaseDataChecked(net, text, why)) {
    // Nothing is written: a file that reads back as another network is no
    // copy of this one.
    if (error != nullptr) {
      *error = "NELZE ZAPSAT SOUBOR " + path + " (" + why + ")";
      if (FileExists(path)) *error += ", PUVODNI SOUBOR ZUSTAL BEZE ZMENY";
    }
    return false;
  }
  if (!WriteFileAtomically(path, text, why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}

}  // namespace sitcalc
