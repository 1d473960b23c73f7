#include "model/base_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/branch_ends.h"
#include "model/line_reader.h"
#include "model/message.h"
#include "model/name_index.h"
#include "model/node_sources.h"
#include "model/node_join.h"
#include "model/branch_fields.h"
#include "model/type_table.h"
#include "model/variant_file.h"

namespace sitcalc {

namespace {

constexpr int kAreaLimit = kMaxAreaNumber;

// Expected counts of the count record ('C').
using ExpectedCounts = PlannedCounts;

// State of one end of a branch while its record is read.
struct EndMark {
  bool open = false;
};

// What every branch record starts with: column 2 (the switching mark), the
// branch name and its ends, each with its open mark.
struct BranchHeadFields {
  // '-' switches the whole branch off; '<' opens the first end and '>' the second. Three-winding
  // records act on '-' alone.
  char col2 = ' ';
  Name9 name;
  // Two-ended branches use the first two; an unused mark stays closed and is not looked at.
  EndMark marks[3];
  BranchEnds ends;
};

std::string Str(const Name9& n) { return n.str(); }

// The end of a read (and of an entry from the keyboard): NOBL from the
// highest area of the nodes, then the counts compared with those expected.
void FinishCounts(Network& net, ReadLog& log, int highest_area, const ExpectedCounts& expected) {
  ControlBlock& c = net.c;
  if (highest_area > kAreaLimit)
    log.Sayf(3, "PREKROCEN POCET OBLASTI   MAXIMUM :%5d", kAreaLimit);
  c.NOBL = static_cast<int32_t>(std::min(highest_area, kAreaLimit));
  c.NNODES = c.NUZ;
  if (c.error != 0) return;
  struct { const char* kind; int counted, given; } counts[] = {
      {"UZLU", c.NUZ, expected.nodes},      {"VEDENI", c.NVED, expected.lines},
      {"TRAF", c.NT2, expected.trafo2},     {"OBLASTI", c.NOBL, expected.areas},
      {"3-V.TRAF", c.NT3, expected.trafo3},
  };
  for (const auto& k : counts) {
    if (k.counted == k.given) continue;
    // The counts start in column 30 of the message.
    std::string kind = std::string(" NESOUHLASI POCET ") + k.kind;
    if (kind.size() < 29) kind.resize(29, ' ');
    char text[64];
    std::snprintf(text, sizeof text, " NAPOCTENO :%5d   ZADANO :%5d", k.counted, k.given);
    log.Say(1, kind + text);
  }
}

// A count as read, kept within the 16 bits the planned counts hold (the
// range test has reported a count beyond the tables' limit).
int16_t CountAsRead(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The highest area number of the nodes entered.
int HighestArea(const Network& net) {
  int highest = 0;
  for (int i = 1; i <= net.c.NUZ && i <= net.network_node_slots(); ++i) highest = std::max<int>(highest, net.node(i).area);
  return highest;
}

class BaseDataReader {
 public:
  BaseDataReader(Network& net, ReadLog& log) : net_(net), c_(net.c), log_(log) {}

  void Read(const InputSource& in);
  // Whether a branch record named a type of the type table.
  bool refers_to_types() const { return refers_to_types_; }

 private:
  // Lines.
  bool NextLine();
  bool NextNonComment();
  bool ContinuationLine();
  void DataError();

  // Passes.
  bool Open(const InputSource& in);
  bool FindReferenceNode(const InputSource& in);
  bool ReadHeaderLines();
  void CountRecord();
  void Dispatch();
  void Finish();

  // Records.
  void ParameterRecord();
  char PowerUnitLetter(FieldScanner& s);
  void NodeRecord();
  void LineRecord();
  void Trafo2Record();
  void Trafo3Record();
  void JoinRecord();
  void SourceRecord();

  // Node record parts.
  bool NodeOverflow(const Name9& name, int count, int limit, const char* what);
  int NodeLevel(const Name9& name, float ujmen);
  int NodeLoadChar(const Name9& name, float kp, float kq);
  int NodeShortRating(const Name9& name, int s3, int s1);

  // Branch record parts.
  BranchHeadFields BranchHead(FieldScanner& s, int n_ends);
  Name9 EndName(FieldScanner& s, int end, EndMark& mark, BranchEnds& ends);
  bool OwnTableFull(int count, int limit, const char* prefix, const Name9& name);
  void OneSidedMessage(const char* what, const Name9& name, const BranchEnds& ends, int n_ends,
                       int stav);
  void StateMessage(int stav, int all_on, const char* off, const char* one_sided,
                    const Name9& name, const BranchEnds& ends, int n_ends);
  void AddLineLoad(int stav, float p, float q, const BranchEnds& ends);
  struct TableRoom;
  bool MayStoreTransformer(const Name9& name, int typ, const TableRoom& room);

  Network& net_;
  ControlBlock& c_;
  ReadLog& log_;
  LineReader in_;
  // The elements read so far by name: a file of many records looks each
  // name up without scanning the tables.
  NameIndex nodes_{ElementKind::Node}, lines_{ElementKind::Line};
  NameIndex trafo2s_{ElementKind::Trafo2}, trafo3s_{ElementKind::Trafo3};
  ExpectedCounts expected_;
  int highest_area_ = 0;
  bool stop_ = false;
  bool refers_to_types_ = false;
};

// ---- lines ----------------------------------------------------------------------

bool BaseDataReader::NextLine() {
  // False means either end of file or a read failure. The failure is reported here and sets stop_,
  // which is how callers tell the two apart.
  if (NextLoggedLine(in_, log_)) return true;
  if (in_.failed()) DataError();
  return false;
}

bool BaseDataReader::NextNonComment() {
  do {
    if (!NextLine()) return false;
  } while (in_.last().comment());
  return true;
}

// The continuation lines of 't' and 'k' records are read as they come.
bool BaseDataReader::ContinuationLine() {
  // Comment lines are not skipped here: the very next line is taken as the continuation, whatever
  // it holds.
  if (NextLine()) {
    in_.last().BlankComment();
    return true;
  }
  // With stop_ set, NextLine has already reported a read failure, so the missing-line message
  // would only repeat it.
  if (!stop_) log_.Say(3, MissingDataText(in_.last()));
  return false;
}

void BaseDataReader::DataError() {
  // Callers may report the same failure again, as ReadHeaderLines does after NextLine; the first
  // call wins and later ones do nothing.
  if (stop_) return;
  log_.EndRecord();
  log_.Say(3, "CHYBA V DATECH");
  stop_ = true;
}

// ---- passes ---------------------------------------------------------------------

bool BaseDataReader::Open(const InputSource& in) {
  if (in_.Open(in)) return true;
  log_.Say(3, "NELZE CIST SOUBOR : " + in.name);
  return false;
}

bool BaseDataReader::FindReferenceNode(const InputSource& in) {
  if (!Open(in)) {
    stop_ = true;
    return false;
  }
  while (NextLine()) {
    if (in_.last().letter() != 'C') continue;
    FieldScanner s(log_, in_.last());
    c_.ref_name = s.Name();
    in_.Close();
    log_.EndRecord();
    return true;
  }
  DataError();
  in_.Close();
  return false;
}

bool BaseDataReader::ReadHeaderLines() {
  // The header goes by position, not by letter: the first line that is not a comment gives the
  // network name, the second the version name, and the third is scanned as the count record.
  for (int k = 0; k < 3; ++k) {
    if (!NextNonComment()) {
      DataError();
      return false;
    }
    if (k == 0) c_.network_name.set(in_.last().columns(3, 60));
    if (k == 1) c_.version_name.set(in_.last().columns(3, 60));
  }
  CountRecord();
  log_.EndRecord();
  return true;
}

void BaseDataReader::CountRecord() {
  FieldScanner s(log_, in_.last());
  c_.ref_name = s.Name();
  expected_.nodes = CountAsRead(s.Integer("NUZ", 0, kMaxTableEntries));
  s.Integer("NUZN", 0, kMaxTableEntries);  // the supply count as the writer puts it
  expected_.lines = CountAsRead(s.Integer("NVED", 0, kMaxTableEntries));
  expected_.trafo2 = CountAsRead(s.Integer("NT2", 0, kMaxTableEntries));
  expected_.trafo3 = CountAsRead(s.Integer("NT3", 0, kMaxTableEntries));
  c_.NGN = static_cast<int32_t>(s.Integer("NGN", 0, 0));
  c_.NMT = static_cast<int32_t>(s.Integer("NMT", 0, 0));
  expected_.areas = CountAsRead(s.Integer("NOBL", 0, kAreaLimit));
  c_.NSR = static_cast<int32_t>(s.Integer("NSR", 0, 0));
  c_.NTW = static_cast<int32_t>(s.Integer("NTW", 0, 0));
  c_.NVAZ = static_cast<int32_t>(s.Integer("NVZ", 0, 0));
  s.Integer("NBO", 0, 0);
  s.Integer("NKQ", 0, 0);
}

void BaseDataReader::Dispatch() {
  TextLine& line = in_.last();
  c_.warning_mark = 'N';
  c_.record_letter = line.letter();
  switch (line.letter()) {
    case 'P': ParameterRecord(); break;
    case 'U': NodeRecord(); break;
    case 'V': LineRecord(); break;
    case 'T':
    case 't': Trafo2Record(); break;
    case 'k': Trafo3Record(); break;
    case 'S': JoinRecord(); break;
    case 'N': SourceRecord(); break;
    // Records of other programs sharing this format.
    case 'D': case 'G': case 'H': case 'L': case 'O':
    case 'Q': case 'R': case 'W': case 'Z': case 'E': break;
    default: {
      std::string text = "NEPRIPUSTNY TYP VETY: ";
      text.append(line.columns(1, 50));
      log_.Say(1, text);
    }
  }
  log_.EndRecord();
}

void BaseDataReader::Finish() { FinishCounts(net_, log_, highest_area_, expected_); }

void BaseDataReader::Read(const InputSource& in) {
  if (!FindReferenceNode(in)) return;
  ShowMessage(net_, 0, kToScreen, "VSTUP ZAKLADNICH DAT ZE SOUBORU : " + in.name);
  if (!Open(in)) return;
  if (!ReadHeaderLines()) return;
  while (!stop_ && NextLine()) {
    if (in_.last().comment()) continue;
    Dispatch();
  }
  in_.Close();
  log_.EndRecord();
  Finish();
}

// ---- parameter record -------------------------------------------------------------

// The power unit letter stands in the column after a 6-column field (fixed
// columns). In comma-separated form the letter is the field itself
// ("...,3,K,1.5"): taking the column after it would read the next number's
// first digit and silently turn a kW network into MW.
char BaseDataReader::PowerUnitLetter(FieldScanner& s) {
  // Remembered because Skip moves the scanner, and the skipped columns may have to be searched for
  // the letter afterwards.
  const int start = s.column();
  s.Skip(6);
  char letter = ' ';
  if (s.given()) {
    // Blanks and the separating comma are passed over, so a field "K," yields 'K'. If several
    // characters stand there, the last one counts.
    for (int col = start; col < s.column(); ++col)
      if (in_.last().at(col) != ' ' && in_.last().at(col) != ',') letter = in_.last().at(col);
  } else {
    letter = s.LetterAt(0);
    // Steps over the letter, so that RKP is read from the column after it.
    s.set_column(s.column() + 1);
  }
  // A blank gives 'M' silently. Another letter, such as 'X', is reported first and then treated as
  // 'M' too, so the caller gets one of two values.
  if (letter == 'K' || letter == 'M') return letter;
  if (letter != ' ') {
    std::string text = "NEPRIPUSTNA JEDNOTKA VYKONU JEDV : ";
    text += letter;
    log_.Say(1, text + "   PLATI M");
  }
  return 'M';
}

// The values of a parameter record. They reach the control block only when
// the record holds no error: a record left out leaves every parameter as it
// was before it.
struct ParameterFields {
  float EDP = 0, EDQ = 0, EDS = 0, EPSU = 0;
  int16_t NTM = 0, NIMN = 0, NIMX = 0, NRS = 0, NZR = 0, CZV = 0;
  uint8_t PJAK = 0;
  char qlimit_mode = 'O', JEDV = 'M';
  float RKP = 0, RKQ = 0;

  void ApplyTo(ControlBlock& c) const {
    c.EDP = EDP;
    c.EDQ = EDQ;
    c.EDS = EDS;
    c.EPSU = EPSU;
    c.NTM = NTM;
    c.NIMN = NIMN;
    c.NIMX = NIMX;
    c.NRS = NRS;
    c.NZR = NZR;
    c.CZV = CZV;
    c.PJAK = PJAK;
    c.qlimit_mode = qlimit_mode;
    c.JEDV = JEDV;
    c.RKP = RKP;
    c.RKQ = RKQ;
  }
};

void BaseDataReader::ParameterRecord() {
  in_.last().BlankComment(3);
  FieldScanner s(log_, in_.last());
  ParameterFields p;
  p.EDP = s.Real("EDP", 0, 20);
  p.EDQ = s.Real("EDQ", 0, 20);
  p.EDS = s.Real("EDS", 0, 50);
  p.EPSU = s.Real("EPSU", 0, 0.5);
  p.NTM = static_cast<int16_t>(s.Integer("NTM", 0, 3));
  p.NIMN = static_cast<int16_t>(s.Integer("NIMN", 0, 7));
  p.NIMX = static_cast<int16_t>(s.Integer("NIMX", 0, 12));
  p.NRS = static_cast<int16_t>(s.Integer("NRS", 0, 99));
  p.NZR = static_cast<int16_t>(s.Integer("NZR", 0, 200));
  p.CZV = static_cast<int16_t>(s.Integer("CZV", 0, 30));
  p.PJAK = s.Integer("PJAK", 0, 1) == 1 ? 1 : 0;
  switch (s.Integer("PNAP", 0, 3)) {
    case 1: p.qlimit_mode = 'Z'; break;
    case 2: p.qlimit_mode = 'D'; break;
    case 3: p.qlimit_mode = 'H'; break;
    default: p.qlimit_mode = 'O';
  }
  p.JEDV = PowerUnitLetter(s);
  p.RKP = s.Real("RKP", 0, 13);
  p.RKQ = s.Real("RKQ", 0, 13);
  if (c_.warning_mark == 'N') p.ApplyTo(c_);
}

// ---- node record ----------------------------------------------------------------

bool BaseDataReader::NodeOverflow(const Name9& name, int count, int limit, const char* what) {
  // The counters are fill levels, so a count equal to the limit already means that there is no
  // free row. True tells the caller not to take one.
  if (count < limit) return false;
  log_.Sayf(3, "UZLEM %s PREKROCEN PRIPUSTNY POCET %s%5d", Str(name).c_str(), what, limit);
  return true;
}

int BaseDataReader::NodeLevel(const Name9& name, float ujmen) {
  for (int l = 1; l <= c_.n_levels; ++l)
    if (std::fabs(net_.level(l).UJMEN - ujmen) <= 0.1f + 1e-6f) return l;
  if (c_.n_levels < kMaxTableEntries) {
    if (c_.warning_mark != 'N') return 0;
    Network::Reserve(net_.levels, c_.n_levels + 1);
    net_.level(++c_.n_levels).UJMEN = ujmen;
    return c_.n_levels;
  }
  NodeOverflow(name, c_.n_levels, kMaxTableEntries, "NAPETOVYCH HLADIN");
  return 0;
}

int BaseDataReader::NodeLoadChar(const Name9& name, float kp, float kq) {
  if (!LoadCharNeeded(kp, kq, c_.RKP, c_.RKQ)) return 0;
  for (int i = 1; i <= c_.n_load_chars; ++i)
    if (net_.load_char(i).KP == kp && net_.load_char(i).KQ == kq) return i;
  if (NodeOverflow(name, c_.n_load_chars, kMaxTableEntries, "NAPET.ZAVISLOSTI ODBERU")) return 0;
  if (c_.warning_mark != 'N') return 0;
  Network::Reserve(net_.load_chars, c_.n_load_chars + 1);
  net_.load_char(++c_.n_load_chars) = LoadChar{kp, kq};
  return c_.n_load_chars;
}

int BaseDataReader::NodeShortRating(const Name9& name, int s3, int s1) {
  if (s3 == 0 && s1 == 0) return 0;
  for (int i = 1; i <= c_.n_short_rating; ++i)
    if (net_.short_rating(i).S3MAX == s3 && net_.short_rating(i).S1MAX == s1) return i;
  if (NodeOverflow(name, c_.n_short_rating, kMaxTableEntries, "ZKRATOVYCH DIMENSOVANI")) return 0;
  if (c_.warning_mark != 'N') return 0;
  Network::Reserve(net_.short_ratings, c_.n_short_rating + 1);
  ShortRating& r = net_.short_rating(++c_.n_short_rating);
  r.S3MAX = static_cast<int16_t>(s3);
  r.S1MAX = static_cast<int16_t>(s1);
  return c_.n_short_rating;
}

// A further source of a node read before it ("N"): the node's EZAD, PDOD,
// QDOD and QMIN fields, as in its node record (EZAD 0: a delivery only),
// except that the QDOD of a holding source is its upper limit as written,
// whole or not.
void BaseDataReader::SourceRecord() {
  TextLine& line = in_.last();
  FieldScanner s(log_, line);
  const Name9 name = s.Name();
  line.BlankComment(s.column());
  const float ezad = s.Real("EZAD", 0, 1.2);
  const float pdod = s.Real("PDOD", -10000, 10000);
  const float qdod = s.Real("QDOD", -10000, 10000);
  const bool qdod_given = s.given();
  const float qmin = s.IntegerOrReal("IQMIN", -10000, 10000);
  const bool qmin_given = s.given();
  const int node = nodes_.Find(net_, name.view());
  if (node == 0) log_.Say(2, "ZDROJ NEZNAMEHO UZLU " + Str(name));
  if (c_.warning_mark != 'N') return;
  Source src;
  src.node = static_cast<int32_t>(node);
  src.PDOD = pdod;
  src.QDOD = qdod;
  src.holds = ezad > 0.001f;
  if (src.holds) {
    if (qmin_given) src.QMIN = qmin;
    if (qdod_given) src.QMAX = qdod;
  }
  std::string conflict;
  if (!AddNodeSource(net_, src, ezad, conflict)) log_.Say(3, conflict);
}

void BaseDataReader::NodeRecord() {
  TextLine& line = in_.last();
  FieldScanner s(log_, line);
  const Name9 name = s.Name();
  line.BlankComment(s.column());
  const int area = s.Integer("IOBL", 0, kAreaLimit);
  const float ujmen = s.Real("UJMEN", 0.1, 1000);
  const float ezad = s.Real("EZAD", 0, 1.2);
  const float pdod = s.Real("PDOD", -10000, 10000);
  const float qdod = s.Real("QDOD", -10000, 10000);
  const bool qdod_given = s.given();
  const float podb = s.Real("PODB", -10000, 10000);
  const float qodb = s.Real("QODB", -10000, 10000);
  const float qmin = s.IntegerOrReal("IQMIN", -10000, 10000);
  const bool qmin_given = s.given();
  const float qkomp = s.IntegerOrReal("IQKOMP", -10000, 10000);
  const float kp = s.Real("RKPU", -12.7, 12.7);
  const float kq = s.Real("RKQU", -12.7, 12.7);
  const float rn1 = s.Real("ZR1UZL", 0, 500);
  const float xn1 = s.Real("ZX1UZL", 0, 5000);
  const float rn0 = s.Real("ZR0UZL", 0, 500);
  const float xn0 = s.Real("ZX0UZL", 0, 5000);
  const int s3 = s.Integer("S3MAX", 0, 10000);
  const int s1 = s.Integer("S1MAX", 0, 10000);
  s.Integer("ICZO", 0, c_.load_char_limit);
  const float gkomp = s.Real("GKOMP", -10000, 10000);
  // An upper reactive limit of its own (optional, for a limit that is not
  // whole); without it a supply node keeps its QDOD rounded as the upper
  // limit, a 16-bit integer.
  const float qmax = s.Real("QMAX", -10000, 10000);
  const bool qmax_given = s.given();
  if (ezad > 0.001f && qdod_given && !qmax_given)
    s.BeyondStorage("QDOD", std::round(qdod), std::numeric_limits<int16_t>::min(),
                    std::numeric_limits<int16_t>::max());

  const std::string n = Str(name);
  if (nodes_.Find(net_, name.view()) != 0)
    log_.Say(2, "UZEL " + n + " JIZ EXISTUJE");
  if (NodeOverflow(name, c_.NUZ, kMaxTableEntries, "UZLU")) return;
  // An area outside the area table or a nominal voltage that scales nothing
  // would make a network that cannot be computed.
  if (area < 0) log_.Say(3, "NEPRIPUSTNA OBLAST UZLU " + n);
  if (!NominalVoltageUsable(ujmen)) log_.Say(3, "NEPRIPUSTNE JMENOVITE NAPETI UZLU " + n);

  const int level = NodeLevel(name, ujmen);
  int supply = 0;
  if (ezad > 0.001f && !NodeOverflow(name, c_.NAP, kMaxTableEntries, "NAPAJECICH UZLU") &&
      c_.warning_mark == 'N') {
    Network::Reserve(net_.supplies, c_.NAP + 1);
    supply = ++c_.NAP;
  }
  int delivery = 0;
  if ((pdod != 0.0f || qdod != 0.0f || supply != 0) &&
      !NodeOverflow(name, c_.n_delivery, kMaxTableEntries, "UZLU S DODAVKOU") &&
      c_.warning_mark == 'N') {
    Network::Reserve(net_.deliveries, c_.n_delivery + 1);
    delivery = ++c_.n_delivery;
  }
  const int load_char = NodeLoadChar(name, kp, kq);
  const int rating = NodeShortRating(name, s3, s1);
  int short_imp = 0;
  if ((rn1 != 0.0f || xn1 != 0.0f || rn0 != 0.0f || xn0 != 0.0f) &&
      !NodeOverflow(name, c_.n_short_imp, kMaxTableEntries, "ZKRATOVYCH REAKTANCI") &&
      c_.warning_mark == 'N') {
    Network::Reserve(net_.short_imps, c_.n_short_imp + 1);
    short_imp = ++c_.n_short_imp;
    // Only the reactances are kept.
    net_.short_imp(short_imp) = ShortImp{PairF{0.0f, xn1}, PairF{0.0f, xn0}};
  }
  if (c_.warning_mark != 'N') return;

  net_.ReserveNodes(c_.NUZ + 1);
  const int k = ++c_.NUZ;
  Node& node = net_.node(k);
  node = Node{};
  node.name = name;
  node.state = kNodeConnected;
  if (line.at(2) == '-') {
    node.state = kNodeIsolated;
    if (name == c_.ref_name) {
      std::string text = "* ISOLOVAN UZEL  : " + n;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      log_.Say(3, text + "  ! VZTAZNY UZEL !");
    } else {
      log_.Say(0, "* ISOLOVAN UZEL  : " + n);
    }
  }
  node.auto_isolated = 0;
  node.PODB = podb;
  node.QODB = qodb;
  node.QKOMP = qkomp;
  node.GKOMP = gkomp;
  // Areas beyond the table are reported at the end of the file; the stored
  // number stays an index of the table.
  highest_area_ = std::max(highest_area_, area);
  node.area = static_cast<int8_t>(std::clamp(area, 0, kAreaLimit));
  node.level = static_cast<int32_t>(level);
  node.load_char = static_cast<int32_t>(load_char);
  node.short_rating = static_cast<int32_t>(rating);
  node.short_imp = static_cast<int32_t>(short_imp);
  node.supply = static_cast<int32_t>(supply);
  node.delivery = static_cast<int32_t>(delivery);
  if (supply != 0) {
    Supply& sp = net_.supply(supply);
    sp = Supply{};
    sp.EZAD = ezad;
    sp.QMIN = qmin_given ? qmin : -kNoReactiveLimit;
    if (qmax_given) sp.QMAX = qmax;
    else sp.QMAX = qdod_given ? static_cast<float>(std::lround(qdod)) : kNoReactiveLimit;
    node.U = ezad;
  } else {
    node.U = 1.0;
  }
  if (delivery != 0) net_.delivery(delivery) = Delivery{pdod, qdod};
  node.angle = 0.0;
  if (node.state == kNodeConnected && node.area >= 1) net_.area(node.area).connected = 1;
}

// ---- branch records -------------------------------------------------------------

// The head of a branch record: its name (the comment after it blanked) and
// the names of its ends with their open marks.
BranchHeadFields BaseDataReader::BranchHead(FieldScanner& s, int n_ends) {
  // Fills the names and open marks only. The node numbers in ends are usable once
  // BranchEndFindings has returned an empty text, so callers test that before indexing nodes with
  // them.
  BranchHeadFields h;
  h.col2 = in_.last().at(2);
  h.name = s.Name();
  in_.last().BlankComment(s.column());
  for (int e = 0; e < n_ends; ++e) EndName(s, e, h.marks[e], h.ends);
  return h;
}

// An end node name written with a leading '-' means the branch is open at
// that end; the '-' is removed and the name shifted left. A name of nine
// characters comes whole after the '-', with the comma after it.
Name9 BaseDataReader::EndName(FieldScanner& s, int end, EndMark& mark, BranchEnds& ends) {
  Name9 n;
  mark.open = s.MarkedFullName('-', n);
  if (!mark.open) {
    n = s.Name();
    // For the ordinary form, "-ABC" gives an open end and the name "ABC"; a name without the sign
    // is left as it is and the end counts as closed.
    mark.open = n.c[0] == '-';
    if (mark.open) {
      const std::string rest(n.view().substr(1));
      n.set(rest);
    }
  }
  ends.name[end] = n;
  return n;
}

bool BaseDataReader::OwnTableFull(int count, int limit, const char* prefix, const Name9& name) {
  // Reports and returns true when no row is left. Callers here ignore the result and go by
  // warning_mark afterwards.
  if (count < limit) return false;
  log_.Sayf(3, "%s%s PREKROCEN PRIPUSTNY POCET :%3d", prefix, Str(name).c_str(), limit);
  return true;
}

void BaseDataReader::OneSidedMessage(const char* what, const Name9& name, const BranchEnds& ends,
                                     int n_ends, int stav) {
  std::string text = what + Str(name) + "  U UZLU :";
  if (n_ends == 2) text += ' ';
  for (int e = 0; e < n_ends; ++e) {
    // A set bit is a connected end, so only the open ones are listed. For a three-winding
    // transformer a state of 5 has bits 0 and 2 set, and the message names just the second end.
    if (stav & (1 << e)) continue;
    if (n_ends == 3) text += ' ';
    text += Str(ends.name[e]);
  }
  log_.Say(0, text);
}

// The note of a stored branch's switching state: off, or open at some ends.
void BaseDataReader::StateMessage(int stav, int all_on, const char* off, const char* one_sided,
                                  const Name9& name, const BranchEnds& ends, int n_ends) {
  // A branch connected at all its ends produces no message.
  if (stav == 0)
    log_.Say(0, off + Str(name));
  else if (stav != all_on)
    OneSidedMessage(one_sided, name, ends, n_ends, stav);
}

// The tables a transformer record goes into, with the texts of its checks.
struct BaseDataReader::TableRoom {
  // Both transformer methods fill this struct by position, so a change in the field order must be
  // repeated in their initializer lists.
  const char* bad_type;  // text of a type reference outside the type table
  int n_types;
  int count, limit;      // elements stored, capacity
  const char* full;
  int own_count, own_limit;  // own-parameter records stored, capacity
  const char* own_full;
};

// The last checks before a transformer is stored: its type reference, room
// in its table and, for own data, in the own-parameter table. False when the
// record is left out.
bool BaseDataReader::MayStoreTransformer(const Name9& name, int typ, const TableRoom& room) {
  // Type 0 means own data and 1 to n_types refer to the type table; a negative number is refused
  // here, which TypeReference relies on.
  if (typ < 0 || typ > room.n_types) log_.Say(2, room.bad_type + Str(name));
  if (room.count >= room.limit) OwnTableFull(room.count, room.limit, room.full, name);
  // Own-parameter room matters only for type 0, and only for a record that is otherwise still
  // accepted.
  if (c_.warning_mark == 'N' && typ == 0)
    OwnTableFull(room.own_count, room.own_limit, room.own_full, name);
  return c_.warning_mark == 'N';
}

// Type reference of a stored branch: the type number, or for own data the
// next own-parameter record (as a negative number), which receives them.
template <class Own>
int32_t TypeReference(int typ, int32_t& own_count, std::vector<Own>& table, const Own& own) {
  if (typ > 0) return typ;
  const int r = ++own_count;
  Network::Reserve(table, r);
  table[static_cast<std::size_t>(r - 1)] = own;
  return -r;
}

void BaseDataReader::AddLineLoad(int stav, float p, float q, const BranchEnds& ends) {
  // The load goes to the connected ends: with both connected, a load of 10 and 4 adds 5 and 2 to
  // each node, and with one connected that node takes it all. With both ends open the load is
  // dropped.
  const bool first = stav & kEnd1, second = stav & kEnd2;
  if (!first && !second) return;
  const float share = (first && second) ? 0.5f : 1.0f;
  for (int e = 0; e < 2; ++e) {
    if (!(stav & (1 << e))) continue;
    Node& n = net_.node(ends.node[e]);
    n.PODB += share * p;
    n.QODB += share * q;
  }
}

void BaseDataReader::LineRecord() {
  FieldScanner s(log_, in_.last());
  BranchHeadFields h = BranchHead(s, 2);
  auto& [col2, name, marks, ends] = h;
  const int typ = s.Integer("TYPVD", 0, 0);
  if (typ > 0) refers_to_types_ = true;
  const float delka = s.Real("LVD", 0, 999);
  const std::string n = Str(name);
  LineOwn own;
  if (typ <= 0) {
    ScanLineParameters(s, "VD", own);
    if (own.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE VEDENI " + n);
    if (own.ratio0.im == 0.0f) log_.Say(1, "NULOVA NETOCIVA REAKTANCE VEDENI " + n);
    if (own.ratio0.re == 0.0f) own.ratio0.re = 3.0f;
    if (own.ratio0.im == 0.0f) own.ratio0.im = 3.0f;
  }
  float load_p = 0.0f, load_q = 0.0f;
  bool has_load = false;
  if (!s.RestBlank()) {
    s.SkipBlanks();
    load_p = s.Real("PODVD", 0, 10000);
    load_q = s.Real("QODVD", 0, 10000);
    has_load = true;
  }
  if (lines_.Find(net_, name.view()) != 0)
    log_.Say(2, "VEDENI " + n + " JIZ EXISTUJE");
  int stav = 0;
  if (!marks[0].open && col2 != '<') stav |= kEnd1;
  if (!marks[1].open && col2 != '>') stav |= kEnd2;
  if (col2 == '-') stav = 0;
  std::string findings = BranchEndFindings(net_, ElementKind::Line, name.view(), ends, nodes_);
  NoteBranchEnds(c_, ends, 2);
  if (!findings.empty()) log_.Say(3, findings);
  if (findings.empty() && net_.node(ends.node[0]).level != net_.node(ends.node[1]).level)
    log_.Say(1, "RUZNA JMENOVITA NAPETI NA VEDENI " + n);
  if (typ < 0 || typ > c_.n_line_types) log_.Say(2, "NEPRIPUSTNY TYP VEDENI " + n);
  if (!(delka > 0.001f)) log_.Say(3, "NEPRIPUSTNA DELKA VEDENI " + n);
  if (c_.NVED >= kMaxTableEntries) OwnTableFull(c_.NVED, kMaxTableEntries, "VEDENIM ", name);
  // A line whose own parameters have no place is left out, so that no type
  // reference points outside the table.
  if (c_.warning_mark == 'N' && typ == 0)
    OwnTableFull(c_.n_line_own, kMaxTableEntries, "NETYP.VEDENIM ", name);
  if (c_.warning_mark != 'N') return;

  net_.ReserveLines(c_.NVED + 1);
  const int k = ++c_.NVED;
  Line& l = net_.line(k);
  l = Line{};
  l.name = name;
  l.from = ends.node[0];
  l.to = ends.node[1];
  l.saved_state = 0;
  l.DELKA = delka;
  l.STAV = static_cast<int8_t>(stav);
  l.type = TypeReference(typ, c_.n_line_own, net_.line_own, own);
  StateMessage(stav, kBranchOn, "* VYPNUTO VEDENI : ", "* JEDNOSTRANNE VYPNUTO VEDENI : ", name,
               ends, 2);
  if (has_load) AddLineLoad(stav, load_p, load_q, ends);
}

void BaseDataReader::Trafo2Record() {
  const char letter = in_.last().letter();
  FieldScanner s(log_, in_.last());
  BranchHeadFields h = BranchHead(s, 2);
  auto& [col2, name, marks, ends] = h;
  const int typ = s.Integer("TYPT2", 0, 0);
  if (typ > 0) refers_to_types_ = true;
  float prevod = 1.0f;
  int nodb = 0;
  if (letter == 'T')
    prevod = s.Real("PREVT2", 0.8, 1.2);
  else
    nodb = s.Integer("NodbTr", -11, 11);
  const std::string n = Str(name);
  Trafo2Own own;
  if (typ == 0) {
    if (letter == 'T') {
      ScanTrafo2Impedance(s, "T2", {100, 10000}, own);
    } else {
      ScanTrafo2Nameplate(s, "T2", {.pk_lo = 0, .zap_offset = 5}, own);
    }
    // 't' records go on in a continuation line; 'T' records on the same one.
    FieldScanner* rest = &s;
    FieldScanner cont(log_, in_.last());
    if (letter == 't') {
      if (!ContinuationLine()) return;
      rest = &cont;
      own.ratio0.re = cont.Real("R01T2", 0, 100);
      own.ratio0.im = cont.Real("X01T2", 0, 10000);
    }
    own.earth1 = ScanEarthing(*rest, "1", "T2", 100, own.zap1);
    own.earth2 = ScanEarthing(*rest, "2", "T2", 100, own.zap2);
    if (letter == 'T' && own.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE TRAFA " + n);
    if (own.ratio0.im == 0.0f) log_.Say(1, "NULOVA NETOCIVA REAKTANCE TRAFA " + n);
    if (own.ratio0.re == 0.0f) own.ratio0.re = 1.0f;
    if (own.ratio0.im == 0.0f) own.ratio0.im = 1.0f;
  }
  if (trafo2s_.Find(net_, name.view()) != 0)
    log_.Say(2, "TRANSFORMATOR" + n + " JIZ EXISTUJE");
  // Column 2 names the connected end as written; fold it into the end marks
  // before a swap so that it travels with its node.
  if (col2 == '>') marks[1].open = true;
  if (col2 == '<') marks[0].open = true;
  std::string findings = BranchEndFindings(net_, ElementKind::Trafo2, name.view(), ends, nodes_);
  if (!findings.empty()) log_.Say(3, findings);
  if (findings.empty() && c_.warning_mark == 'N' &&
      net_.UJMEN(ends.node[0]) < net_.UJMEN(ends.node[1])) {
    // The first end of a stored transformer is its higher-voltage side.
    std::swap(ends.node[0], ends.node[1]);
    std::swap(ends.name[0], ends.name[1]);
    std::swap(marks[0], marks[1]);
  }
  NoteBranchEnds(c_, ends, 2);
  if (findings.empty() && net_.node(ends.node[0]).level == net_.node(ends.node[1]).level)
    log_.Say(1, "SHODNA JMENOVITA NAPETI NA TRAFU " + n);
  if (!MayStoreTransformer(name, typ,
                           {"NEPRIPUSTNY TYP TRAFA ", c_.n_trafo2_types, c_.NT2, kMaxTableEntries,
                            "TRAFEM ", c_.n_trafo2_own, kMaxTableEntries, "NETYP.TRAFEM "}))
    return;

  int stav = 0;
  if (!marks[0].open) stav |= kEnd1;
  if (!marks[1].open) stav |= kEnd2;
  if (col2 == '-') stav = 0;
  net_.ReserveTrafo2s(c_.NT2 + 1);
  const int k = ++c_.NT2;
  Trafo2& t = net_.trafo2(k);
  t = Trafo2{};
  t.name = name;
  t.from = ends.node[0];
  t.to = ends.node[1];
  t.STAV = static_cast<int8_t>(stav);
  t.saved_state = 0;
  t.letter = letter;
  t.PREVOD = prevod;
  t.NODB = static_cast<int16_t>(nodb);
  t.type = TypeReference(typ, c_.n_trafo2_own, net_.trafo2_own, own);
  StateMessage(stav, kBranchOn, "* VYPNUTO TRAFO  : ", "* JEDNOSTRANNE VYPNUTO TRAFO  : ", name,
               ends, 2);
}

void BaseDataReader::Trafo3Record() {
  FieldScanner s(log_, in_.last());
  BranchHeadFields h = BranchHead(s, 3);
  auto& [col2, name, marks, ends] = h;
  const int typ = s.Integer("TYPT3", 0, 0);
  if (typ > 0) refers_to_types_ = true;
  const int nodb = s.Integer8("NODB", -10, 10);
  const std::string n = Str(name);
  Trafo3Own own;
  if (typ == 0) {
    if (!ContinuationLine()) return;
    FieldScanner s1(log_, in_.last());
    ScanTrafo3Ratings(s1, "T3", own);
    own.IM[0] = static_cast<int16_t>(s1.Integer("IN1T3", 0, 5000));
    own.IM[1] = static_cast<int16_t>(s1.Integer("IN2T3", 0, 5000));
    own.IM[2] = static_cast<int16_t>(s1.Integer("IN3T3", 0, 10000));
    if (!ContinuationLine()) return;
    FieldScanner s2(log_, in_.last());
    ScanTrafo3Losses(s2, "T3", own, own.EODB);
    if (!ContinuationLine()) return;
    FieldScanner s3(log_, in_.last());
    ScanTrafo3ZeroSequence(s3, "T3", 100, own);
    if (DefaultZeroSequenceRatio(own.ratio0, 1.0f))
      log_.Say(1, "NULOVA NETOCIVA REAKTANCE 3V-TRAFA " + n);
  }
  if (trafo3s_.Find(net_, name.view()) != 0)
    log_.Say(2, "3-VIN.TRANSFORMATOR" + n + " JIZ EXISTUJE");
  std::string findings = BranchEndFindings(net_, ElementKind::Trafo3, name.view(), ends, nodes_);
  NoteBranchEnds(c_, ends, 3);
  if (!findings.empty()) log_.Say(3, findings);
  if (findings.empty()) {
    const int l1 = net_.node(ends.node[0]).level, l2 = net_.node(ends.node[1]).level,
              l3 = net_.node(ends.node[2]).level;
    if (l1 == l2 || l1 == l3 || l2 == l3) log_.Say(1, "SHODNA JMENOVITA NAPETI NA TRAFU " + n);
  }
  if (!MayStoreTransformer(name, typ,
                           {"NEPRIPUSTNY TYP 3V-TRAFA ", c_.n_trafo3_types, c_.NT3, kMaxTableEntries,
                            "3-VIN.TRAFEM ", c_.n_trafo3_own, kMaxTableEntries, "3-V.NETYP.TRAFEM "}))
    return;

  int stav = 0;
  for (int e = 0; e < 3; ++e)
    if (!marks[e].open) stav |= 1 << e;
  if (col2 == '-') stav = 0;
  net_.ReserveTrafo3s(c_.NT3 + 1);
  const int k = ++c_.NT3;
  Trafo3& t = net_.trafo3(k);
  t = Trafo3{};
  t.name = name;
  for (int e = 0; e < 3; ++e) t.node[e] = ends.node[e];
  t.STAV = static_cast<int8_t>(stav);
  t.saved_state = 0;
  t.NODB = static_cast<int8_t>(nodb);
  t.type = TypeReference(typ, c_.n_trafo3_own, net_.trafo3_own, own);
  StateMessage(stav, kTrafo3On, "* VYPNUTO 3-VIN.TRAFO: ", "* JEDNOSTRANNE VYPNUTO 3TRAFO : ",
               name, ends, 3);
}

void BaseDataReader::JoinRecord() {
  TextLine& line = in_.last();
  FieldScanner s(log_, line);
  const Name9 head_name = s.Name();
  line.BlankComment(s.column());
  const Name9 member_name = s.Name();
  const int head = nodes_.Find(net_, head_name.view());
  const int member = nodes_.Find(net_, member_name.view());
  std::string full;
  if (JoinNode(net_, head, member, &full) != JoinResult::Joined) {
    const Name9& bad = (head == 0 || (member != 0 && net_.node(head).state > 0)) ? head_name
                                                                                : member_name;
    log_.Say(2, "NEXISTUJICI/SPOJENY UZEL : " + Str(bad));
    return;
  }
  log_.Say(0, "* SPOJENY UZLY : " + Str(head_name) + "  " + Str(member_name));
  if (!full.empty()) log_.Say(3, full);
}

}  // namespace

// ---- public -----------------------------------------------------------------------

bool NominalVoltageUsable(float ujmen) { return ujmen > 0.0f && std::isfinite(ujmen); }

bool LoadCharNeeded(float kp, float kq, float rkp, float rkq) {
  // A zero means "not given" and never asks for a row by itself. With network values 1 and 2, the
  // pairs (1, 2) and (0, 2) need none, but (1.5, 2) does.
  return (kp != rkp && kp != 0.0f) || (kq != rkq && kq != 0.0f);
}

void InputSummaryLines(const Network& net, std::string (&lines)[kSummaryLines]) {
  const ControlBlock& c = net.c;
  const std::string rule = " " + std::string(53, '-');
  auto text = [](auto& f) { return std::string(f.trimmed()); };
  char verse[8];
  std::snprintf(verse, sizeof verse, "%3d", static_cast<int>(c.VERSE));
  lines[0] = rule;
  lines[1] = "  VSTUPNI SOUBOR : " + text(c.base_file);
  lines[2] = "  TYPOVA TABULKA : " + text(c.type_file);
  // The leading blanks right-align the labels, so the colon falls in column 18 on every line
  // between the rules.
  lines[3] = std::string(13, ' ') + "SIT : " + text(c.network_name);
  lines[4] = std::string(9, ' ') + "TABULKA : " + text(c.type_title);
  lines[5] = std::string(11, ' ') + "VERSE : " + text(c.version_name);
  lines[6] = std::string(5, ' ') + "CISLO VERSE : " + verse;
  lines[7] = rule;
}

namespace {

// Columns 3 to 62 of the first and second lines that are not comments.
void NamesFromBaseData(Network& net, const InputSource& base) {
  LineReader in;
  if (!in.Open(base)) return;
  int k = 0;
  while (k < 2 && in.Next()) {
    if (in.last().comment()) continue;
    (k == 0 ? net.c.network_name : net.c.version_name).set(in.last().columns(3, 60));
    ++k;
  }
}

// The input named by path, or the text that stands for it.
InputSource HoldInput(const std::string& path, const std::optional<std::string>& text) {
  return text ? InputFromText(*text, path) : InputFromFile(path);
}

}  // namespace

void SetSummaryNames(Network& net, char mode, const InputSource& base, const InputSource& types) {
  ControlBlock& c = net.c;
  if (mode == kSummaryExisting) {
    c.network_name.clear();
    c.version_name.clear();
    NamesFromBaseData(net, base);
  } else if (mode == kSummaryNew) {
    c.network_name.set("Zadavani vstupnich dat : ");
    c.version_name.set("Vychozi verze");
  }
  if (mode != kSummaryVariant) c.type_title.set(TypeTableTitle(types));
}

void ShowInputSummary(Network& net) {
  std::string lines[kSummaryLines];
  InputSummaryLines(net, lines);
  for (const std::string& l : lines) ShowMessage(net, 0, kToScreen | kToReport, l);
}

// Same lines as ShowInputSummary, but sent to the report alone and without refreshing any of the
// names.
void WriteVariantHeader(Network& net) {
  std::string lines[kSummaryLines];
  InputSummaryLines(net, lines);
  for (const std::string& l : lines) ShowMessage(net, 0, kToReport, l);
}

BaseDataOutcome ReadBaseData(Network& net, const BaseDataSources& src) {
  ControlBlock& c = net.c;
  BaseDataOutcome out;
  ReadLog log(net);
  log.set_echo(c.echo_input != 0);
  c.warning_mark = 'N';
  c.error = 0;
  c.base_file.set(src.base_path);
  c.type_file.set(src.type_path);
  const InputSource base = HoldInput(src.base_path, src.base_text);
  const bool exists = base.readable;

  if (exists && IsVariantInput(base)) {
    out.kind = BaseDataKind::Variant;
    ShowMessage(net, 0, kToScreen, "VSTUP BINARNICH DAT ZE SOUBORU : " + src.base_path);
    if (LoadVariantInput(net, base) == VariantStatus::kOk) {
      FinishVariantLoad(net);
      if (src.show_summary) ShowInputSummary(net);
    }
    out.worst_severity = std::max(log.worst(), c.error ? 3 : 0);
    out.error = c.error != 0;
    return out;
  }

  c.start_mode = 'N';
  const InputSource types = HoldInput(src.type_path, src.type_text);
  SetSummaryNames(net, exists ? kSummaryExisting : kSummaryNew, base, types);
  if (src.show_summary) ShowInputSummary(net);
  // The model is rebuilt before the type table is read, so that the type
  // counts the table sets are the ones the records are checked against.
  const FixedText<60> network_name = c.network_name, version_name = c.version_name;
  const FixedText<60> title = c.type_title;
  net.Reset();
  c.ref_node = 0;
  c.network_name = network_name;
  c.version_name = version_name;
  if (src.without_types) {
    // The caller knows that the data name no type.
  } else if (src.type_path.empty()) {
    ShowMessage(net, 0, kToScreen, kNoTypeTableText);
  } else {
    ShowMessage(net, 0, kToScreen, "VSTUP TYPOVE TABULKY ZE SOUBORU : " + src.type_path);
    ReadTypeTable(net, log, types);
    ShowMessage(net, 0, kToScreen, "KONEC VSTUPU TYPOVE TABULKY");
  }
  if (c.type_title.blank()) c.type_title = title;
  const bool type_error = c.error != 0;
  c.error = 0;

  if (!exists) {
    out.kind = BaseDataKind::New;
    if (src.enter_new_network) {
      PlannedCounts planned;
      src.enter_new_network(net, planned);
      FinishCounts(net, log, HighestArea(net), planned);
    } else {
      log.Say(3, "NELZE CIST SOUBOR : " + src.base_path);
    }
  } else {
    BaseDataReader reader(net, log);
    reader.Read(base);
    out.refers_to_types = reader.refers_to_types();
  }
  if (type_error) c.error = 1;
  out.worst_severity = log.worst();
  out.error = c.error != 0;
  return out;
}

}  // namespace sitcalc
