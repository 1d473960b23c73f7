#include "model/type_table.h"

#include <cctype>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "model/line_reader.h"
#include "model/message.h"
#include "model/branch_fields.h"

namespace sitcalc {

namespace {

constexpr int kCounts = 8;

class TypeTableReader {
 public:
  TypeTableReader(Network& net, ReadLog& log) : net_(net), log_(log) {}

  void Read(const InputSource& in);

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

  // The network and the log are only referenced, so both must outlive the reader.
  Network& net_;
  ReadLog& log_;
  LineReader in_;
  bool stopped_ = false;
  bool title_seen_ = false;
};

// The single place where the end of the file is noticed; callers just return and need no message
// of their own.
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
  // Two-winding records may start with T or t; the other kinds pass the same letter twice.
  if (c != letter && c != other) {
    std::string text = "NESPRAVNA POLOZKA V TYPOVE TABULCE : ";
    text.append(in_.last().columns(1, 45));
    log_.Say(3, text);
    stopped_ = true;
    return false;
  }
  // Done after the letter check, so the error message above quotes the line as it was read.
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
  log_.Sayf(3, "CHYBA V POCTU TYPU %s V TYPOVE TABULCE%5d %d", kind, count, limit);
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
  c.type_count3 = static_cast<int32_t>(counts[2]);
  c.load_char_limit = static_cast<int16_t>(counts[3]);
  c.type_count5 = static_cast<int32_t>(counts[4]);
  c.type_count6 = static_cast<int32_t>(counts[5]);
  c.type_count7 = static_cast<int32_t>(counts[6]);
  bool ok = CheckCount(counts[0], kMaxTableEntries, "VEDENI");
  ok = CheckCount(counts[1], kMaxTableEntries, "TRAF") && ok;
  ok = CheckCount(counts[7], kMaxTableEntries, "3-VIN.TRAF") && ok;
  if (!ok) return false;
  c.n_line_types = static_cast<int32_t>(counts[0]);
  c.n_trafo2_types = static_cast<int32_t>(counts[1]);
  c.n_trafo3_types = static_cast<int32_t>(counts[7]);
  return true;
}

void TypeTableReader::LineTypeRecord(LineType& t) {
  FieldScanner s(log_, in_.last());
  // Clears what an earlier table left in this slot.
  t = LineType{};
  t.name = s.Name();
  ScanLineParameters(s, "TVD", t);
  std::string name(t.name.view());
  // Tested after the whole line is scanned. The entry is kept and counted, and reading goes on, so
  // further errors also get reported.
  if (t.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE V TYPU VEDENI " + name);
  if (DefaultZeroSequenceRatio(t.ratio0, 3.0f))
    log_.Say(1, "NULOVA NETOCIVA REAKTANCE V TYPU VEDENI " + name);
}

// The scanner arrives already past the name. This form fits on one line, so unlike the nameplate
// form it cannot fail for want of a continuation.
void TypeTableReader::Trafo2ImpedanceRecord(Trafo2Type& t, FieldScanner& s) {
  ScanTrafo2Impedance(s, "TT2", {10, 10}, t);
  t.earth1 = ScanEarthing(s, "1", "TT2", 1000, t.zap1);
  t.earth2 = ScanEarthing(s, "2", "TT2", 1000, t.zap2);
  if (t.z.im == 0.0f) log_.Say(3, "NULOVA REAKTANCE V TYPU TRAFA " + t.name.str());
}

bool TypeTableReader::Trafo2NameplateRecord(Trafo2Type& t, FieldScanner& s) {
  ScanTrafo2Nameplate(s, "TT2", {.pk_lo = 1, .zap_offset = 4}, t);
  if (!ContinuationLine()) return false;
  // The continuation has replaced the current line, so its fields need a new scanner.
  FieldScanner c(log_, in_.last());
  t.ratio0.re = c.Real("R01TT2", 0, 10);
  t.ratio0.im = c.Real("X01TT2", 0, 10);
  t.earth1 = ScanEarthing(c, "1", "TT2", 1000, t.zap1);
  t.earth2 = ScanEarthing(c, "2", "TT2", 1000, t.zap2);
  return true;
}

// Uses three lines: ratings and currents, then losses, then zero-sequence data. Returns false only
// when a continuation is missing, never for a bad value.
bool TypeTableReader::Trafo3Record(Trafo3Type& t) {
  FieldScanner s(log_, in_.last());
  t = Trafo3Type{};
  t.name = s.Name();
  ScanTrafo3Ratings(s, "TT3", t);
  // The upper limit keeps the currents within sixteen bits.
  t.IN[0] = s.RealAsInteger("IN1TT3", 0, 32000);
  t.IN[1] = s.RealAsInteger("IN2TT3", 0, 32000);
  t.IN[2] = s.RealAsInteger("IN3TT3", 0, 32000);
  if (!ContinuationLine()) return false;
  FieldScanner s2(log_, in_.last());
  ScanTrafo3Losses(s2, "TT3", t, t.EOD);
  if (!ContinuationLine()) return false;
  FieldScanner s3(log_, in_.last());
  ScanTrafo3ZeroSequence(s3, "TT3", 1000, t);
  if (DefaultZeroSequenceRatio(t.ratio0, 1.0f))
    log_.Say(1, "NULOVA NETOCIVA REAKTANCE TRAFA TYP " + t.name.str());
  return true;
}

void TypeTableReader::Read(const InputSource& input) {
  ControlBlock& c = net_.c;
  c.warning_mark = 'N';
  c.n_line_types = c.n_trafo2_types = c.n_trafo3_types = 0;
  c.type_title.clear();
  if (!in_.Open(input)) {
    log_.Say(3, "NELZE CIST TYPOVOU TABULKU : " + input.name);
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
    Network::Reserve(net_.line_types, k);
    LineTypeRecord(net_.line_type(k));
    c.n_line_types = static_cast<int32_t>(k);
  }
  for (int k = 1; k <= n_trafo2; ++k) {
    if (!NextRecord('T', 't')) return;
    Network::Reserve(net_.trafo2_types, k);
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
    if (DefaultZeroSequenceRatio(t.ratio0, 1.0f))
      log_.Say(1, "NULOVA NETOCIVA REAKTANCE V TYPU TRAFA " + t.name.str());
    c.n_trafo2_types = static_cast<int32_t>(k);
  }
  for (int k = 1; k <= n_trafo3; ++k) {
    if (!NextRecord('k', 'k')) return;
    Network::Reserve(net_.trafo3_types, k);
    if (!Trafo3Record(net_.trafo3_type(k))) return;
    c.n_trafo3_types = static_cast<int32_t>(k);
  }
  log_.EndRecord();
}

}  // namespace

void ReadTypeTable(Network& net, ReadLog& log, const std::string& path) {
  ReadTypeTable(net, log, InputFromFile(path));
}

void ReadTypeTable(Network& net, ReadLog& log, const InputSource& in) {
  TypeTableReader reader(net, log);
  reader.Read(in);
  log.EndRecord();
}

std::string TypeTableTitle(const std::string& path) { return TypeTableTitle(InputFromFile(path)); }

std::string TypeTableTitle(const InputSource& input) {
  LineReader in;
  if (!in.Open(input)) return {};
  while (in.Next()) {
    if (in.last().comment()) continue;
    if (in.last().letter() == 'B') return {};
    std::string_view t = in.last().columns(3, 60);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  }
  return {};
}

namespace {

std::string FindCaseInsensitive(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (ec) return {};
  std::string best;
  for (const auto& entry : it) {
    std::string file = entry.path().filename().string();
    if (file.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < file.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(file[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    if (!same || !ReadableFile(entry.path().string())) continue;
    // The exact spelling wins over other letter cases.
    if (file == name) return entry.path().string();
    if (best.empty() || file < best) best = entry.path().string();
  }
  if (best.empty()) return {};
  return best;
}

// The type table in dir: the exact spelling when it is there and readable
// (the usual case, found without listing the folder), else another letter
// case of the name.
std::string FindTypeTableIn(const std::string& dir) {
  static constexpr std::string_view kName = "VNTYPY.TAB";
  std::string exact = dir.empty() ? "." : dir;  // named as the folder's listing names it
  if (exact.back() != '/') exact += '/';
  exact += kName;
  if (ReadableFile(exact)) return exact;
  return FindCaseInsensitive(dir, kName);
}

}  // namespace

std::string TypeTableFor(const std::string& base) {
  const std::string dir = std::filesystem::path(base).parent_path().string();
  std::string found = FindTypeTableIn(dir);
  if (found.empty()) found = FindTypeTableIn(".");
  if (found.rfind("./", 0) == 0) found.erase(0, 2);
  return found;
}

}  // namespace sitcalc
