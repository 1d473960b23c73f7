#include "model/type_table.h"

#include <limits>

#include "model/line_reader.h"
#include "model/message.h"

namespace sitcalc {

namespace {

constexpr int kCounts = 8;

class TypeTableReader {
 public:
  TypeTableReader(Network& net, ReadLog& log) : net_(net), log_(log) {}

  void Read(const std::string& path);

 private:
  bool NextLine();
  bool NextRecord(char letter, char other);
  bool ContinuationLine();
  void MissingData();
  bool ReadCounts();
  bool CheckCount(int count, int limit, const char* kind);

  void LineTypeRecord(LineType& t);
  void Trafo2ImpedanceRecord(Trafo2Type& t, FieldScanner& s);
  bool Trafo2NameplateRecord(Trafo2Type& t, FieldScanner& s);
  bool Trafo3Record(Trafo3Type& t);

  Network& net_;
  ReadLog& log_;
  LineReader in_;
  bool stopped_ = false;
  bool title_seen_ = false;
};

// Earthing impedance of a neutral: kept only for a winding earthed through
// it (letter 'y').
PairF Earthing(FieldScanner& s, const char* r_name, const char* x_name, double hi,
               char letter) {
  PairF z;
  z.re = s.Real(r_name, 0, hi);
  z.im = s.Real(x_name, 0, hi);
  if (letter != 'y') z = PairF{};
  return z;
}

bool TypeTableReader::NextLine() {
  if (NextLoggedLine(in_, log_)) return true;
  MissingData();
  return false;
}

void TypeTableReader::MissingData() {
  log_.EndRecord();
  log_.Say(3, MissingDataText(in_.last()));
  stopped_ = true;
}

// Reads up to the next line that is not a comment and checks its letter.
bool TypeTableReader::NextRecord(char letter, char other) {
  do {
    if (!NextLine()) return false;
  } while (in_.last().comment());
  char c = in_.last().letter();
  if (c != letter && c != other) {
    std::string text = "NESPRAVNA POLOZKA V TYPOVE TABULCE : ";
    text.append(in_.last().columns(1, 45));
    log_.Say(3, text);
    stopped_ = true;
    return false;
  }
  in_.last().BlankComment();
  return true;
}

// Continuation lines come as they are, comment or not.
bool TypeTableReader::ContinuationLine() {
  if (!NextLine()) return false;
  in_.last().BlankComment();
  return true;
}

bool TypeTableReader::CheckCount(int count, int limit, const char* kind) {
  if (count >= 0 && count <= limit) return true;
  log_.Sayf(3, "CHYBA V POCTU TYPU %s V TYPOVE TABULCE%5d%5d", kind, count, limit);
  return false;
}

bool TypeTableReader::ReadCounts() {
  const TextLine& line = in_.last();
  int counts[kCounts] = {};
  for (int i = 0; i < kCounts; ++i) {
    double v = 0;
    if (!ParseFieldNumber(line.columns(3 + 7 * i, 7), true, v) ||
        v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) {
      std::string text = "CHYBA V POCTECH TYPOVE TABULKY : ";
      text.append(line.columns(1, 45));
      log_.Say(3, text);
      return false;
    }
    counts[i] = static_cast<int>(v);
  }
  ControlBlock& c = net_.c;
  c.type_count3 = static_cast<int16_t>(counts[2]);
  c.load_char_limit = static_cast<int16_t>(counts[3]);
  c.type_count5 = static_cast<int16_t>(counts[4]);
  c.type_count6 = static_cast<int16_t>(counts[5]);
  c.type_count7 = static_cast<int16_t>(counts[6]);
  bool ok = CheckCount(counts[0], kMaxLineTypes, "VEDENI");
  ok = CheckCount(counts[1], kMaxTrafo2Types, "TRAF") && ok;
  ok = CheckCount(counts[7], kMaxTrafo3Types, "3-VIN.TRAF") && ok;
  if (!ok) return false;
  c.n_line_types = static_cast<int16_t>(counts[0]);
  c.n_trafo2_types = static_cast<int16_t>(counts[1]);
  c.n_trafo3_types = static_cast<int16_t>(counts[7]);
  return true;
}

void TypeTableReader::LineTypeRecord(LineType& t) {
  FieldScanner s(log_, in_.last());
  t = LineType{};
  t.name = s.Name();
  t.z.re = s.Real("RTVD", 0, 100);
  t.z.im = s.Real("XTVD", 0, 10000);
  t.B = s.Real("BTVD", 0, 10000);
  t.IMAX = s.RealAsInteger("INTVD", 0, 32000);
  t.ratio0.re = s.Real("R01TVD", 0, 10);
  t.ratio0.im = s.Real("X01TVD", 0, 10);
  std::string name(t.name.view());
  if (t.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE V TYPU VEDENI " + name);
  if (t.ratio0.im == 0.0f) {
    log_.Say(1, "NULOVA NETOCIVA REAKTANCE V TYPU VEDENI " + name);
    if (t.ratio0.re == 0.0f) t.ratio0.re = 3.0f;
    t.ratio0.im = 3.0f;
  }
}

void TypeTableReader::Trafo2ImpedanceRecord(Trafo2Type& t, FieldScanner& s) {
  t.z.re = s.Real("RTT2", 0, 100);
  t.z.im = s.Real("XTT2", 0, 10000);
  t.P0 = s.Real("P0TT2", 0, 1500);
  t.IN2 = s.RealAsInteger("IN2TT2", 0, 32000);
  t.ratio0.re = s.Real("R01TT2", 0, 10);
  t.ratio0.im = s.Real("X01TT2", 0, 10);
  t.zap1 = ConnectionLetter(s.LetterAt(1));
  t.zap2 = ConnectionLetter(s.LetterAt(3));
  s.set_column(s.column() + 4);
  // A comma right after the letters only separates (see the base-data reader).
  if (s.LetterAt(0) == ',') s.set_column(s.column() + 1);
  t.earth1 = Earthing(s, "R-0Z1TT2", "X-0Z1TT2", 1000, t.zap1);
  t.earth2 = Earthing(s, "R-0Z2TT2", "X-0Z2TT2", 1000, t.zap2);
  if (t.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE V TYPU TRAFA " + t.name.str());
}

bool TypeTableReader::Trafo2NameplateRecord(Trafo2Type& t, FieldScanner& s) {
  t.SN = s.Real("SNTT2", 0, 1000);
  t.UN1 = s.Real("UN1TT2", 0, 500);
  t.UN2 = s.Real("UN2TT2", 0, 500);
  t.Ek = s.Real("EkTT2", 1, 30);
  t.Pk = s.Real("PkTT2", 1, 1500);
  t.P0 = s.Real("P0TT2", 0, 1500);
  t.I0 = s.Real("I0TT2", 0, 10);
  t.IN1 = s.RealAsInteger("IN1TT2", 0, 32000);
  t.IN2 = s.RealAsInteger("IN2TT2", 0, 32000);
  t.EOD = s.Real("E/OTT2", 0, 10);
  t.REG = RegulationLetter(s.LetterAt(3), false);
  t.zap1 = ConnectionLetter(s.LetterAt(4));
  t.zap2 = ConnectionLetter(s.LetterAt(6));
  if (!ContinuationLine()) return false;
  FieldScanner c(log_, in_.last());
  t.ratio0.re = c.Real("R01TT2", 0, 10);
  t.ratio0.im = c.Real("X01TT2", 0, 10);
  t.earth1 = Earthing(c, "R-0Z1TT2", "X-0Z1TT2", 1000, t.zap1);
  t.earth2 = Earthing(c, "R-0Z2TT2", "X-0Z2TT2", 1000, t.zap2);
  return true;
}

bool TypeTableReader::Trafo3Record(Trafo3Type& t) {
  FieldScanner s(log_, in_.last());
  t = Trafo3Type{};
  t.name = s.Name();
  t.SN[0] = s.Real("SN1TT3", 0.1, 600);
  t.SN[1] = s.Real("SN2TT3", 0.1, 600);
  t.SN[2] = s.Real("SN3TT3", 0.1, 400);
  t.UN[0] = s.Real("UN1TT3", 1, 400);
  t.UN[1] = s.Real("UN2TT3", 1, 250);
  t.UN[2] = s.Real("UN3TT3", 1, 100);
  t.IN[0] = s.RealAsInteger("IN1TT3", 0, 32000);
  t.IN[1] = s.RealAsInteger("IN2TT3", 0, 32000);
  t.IN[2] = s.RealAsInteger("IN3TT3", 0, 32000);
  if (!ContinuationLine()) return false;
  FieldScanner s2(log_, in_.last());
  t.Ek[0] = s2.Real("Ek12TT3", 1, 70);
  t.Ek[1] = s2.Real("Ek13TT3", 1, 70);
  t.Ek[2] = s2.Real("Ek23TT3", 1, 70);
  t.Pk[0] = s2.Real("Pk12TT3", 0, 1200);
  t.Pk[1] = s2.Real("Pk13TT3", 0, 600);
  t.Pk[2] = s2.Real("Pk23TT3", 0, 600);
  t.P0 = s2.Real("P0TT3", 0, 1000);
  t.I0 = s2.Real("I0TT3", 0, 10);
  t.EOD = s2.Real("EODTT3", 0, 10);
  t.REG = RegulationLetter(s2.LetterAt(3), true);
  for (int w = 0; w < 3; ++w) t.zap[w] = ConnectionLetter(s2.LetterAt(5 + 2 * w));
  if (!ContinuationLine()) return false;
  FieldScanner s3(log_, in_.last());
  t.ratio0.re = s3.Real("R01TT3", 0, 10);
  t.ratio0.im = s3.Real("X01TT3", 0, 10);
  t.earth[0] = Earthing(s3, "R-0Z1TT3", "X-0Z1TT3", 1000, t.zap[0]);
  t.earth[1] = Earthing(s3, "R-0Z2TT3", "X-0Z2TT3", 1000, t.zap[1]);
  t.earth[2] = Earthing(s3, "R-0Z3TT3", "X-0Z3TT3", 1000, t.zap[2]);
  if (t.ratio0.im == 0.0f) {
    log_.Say(1, "NULOVA NETOCIVA REAKTANCE TRAFA TYP " + t.name.str());
    if (t.ratio0.re == 0.0f) t.ratio0.re = 1.0f;
    t.ratio0.im = 1.0f;
  }
  return true;
}

void TypeTableReader::Read(const std::string& path) {
  ControlBlock& c = net_.c;
  c.warning_mark = 'N';
  c.n_line_types = c.n_trafo2_types = c.n_trafo3_types = 0;
  c.type_title.clear();
  if (!in_.Open(path)) {
    log_.Say(3, "NELZE CIST TYPOVOU TABULKU : " + path);
    return;
  }
  log_.set_echo(c.echo_input != 0);
  // Title and comments up to the counts line.
  for (;;) {
    if (!NextLine()) return;
    const TextLine& line = in_.last();
    if (line.letter() == 'B') break;
    if (!title_seen_ && !line.comment()) {
      c.type_title.set(line.columns(3, 60));
      title_seen_ = true;
    }
  }
  if (!ReadCounts()) return;
  log_.EndRecord();
  const int n_lines = c.n_line_types, n_trafo2 = c.n_trafo2_types, n_trafo3 = c.n_trafo3_types;
  // Counts follow what was actually read, so a table cut short holds no
  // entries that were never filled.
  c.n_line_types = c.n_trafo2_types = c.n_trafo3_types = 0;
  for (int k = 1; k <= n_lines; ++k) {
    if (!NextRecord('V', 'V')) return;
    LineTypeRecord(net_.line_type(k));
    c.n_line_types = static_cast<int16_t>(k);
  }
  for (int k = 1; k <= n_trafo2; ++k) {
    if (!NextRecord('T', 't')) return;
    Trafo2Type& t = net_.trafo2_type(k);
    t = Trafo2Type{};
    FieldScanner s(log_, in_.last());
    t.name = s.Name();
    t.letter = in_.last().letter();
    if (t.letter == 'T') {
      Trafo2ImpedanceRecord(t, s);
    } else if (!Trafo2NameplateRecord(t, s)) {
      return;
    }
    if (t.ratio0.im == 0.0f) {
      log_.Say(1, "NULOVA NETOCIVA REAKTANCE V TYPU TRAFA " + t.name.str());
      if (t.ratio0.re == 0.0f) t.ratio0.re = 1.0f;
      t.ratio0.im = 1.0f;
    }
    c.n_trafo2_types = static_cast<int16_t>(k);
  }
  for (int k = 1; k <= n_trafo3; ++k) {
    if (!NextRecord('k', 'k')) return;
    if (!Trafo3Record(net_.trafo3_type(k))) return;
    c.n_trafo3_types = static_cast<int16_t>(k);
  }
  log_.EndRecord();
}

}  // namespace

void ReadTypeTable(Network& net, ReadLog& log, const std::string& path) {
  TypeTableReader reader(net, log);
  reader.Read(path);
  log.EndRecord();
}

std::string TypeTableTitle(const std::string& path) {
  LineReader in;
  if (!in.Open(path)) return {};
  while (in.Next()) {
    if (in.last().comment()) continue;
    if (in.last().letter() == 'B') return {};
    std::string_view t = in.last().columns(3, 60);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  }
  return {};
}

}  // namespace sitcalc
