#include "model/profile_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/fixed_text.h"
#include "model/relative_changes.h"

namespace sitcalc {

namespace {

// One field of a record and where it began.
struct Field {
  std::string text;
  std::int64_t line = 0;
  bool quoted = false;
};

// Splits the text into records of fields, RFC 4180, keeping the line each
// field starts on.
class CsvRecords {
 public:
  explicit CsvRecords(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // The next record into fields; false at the end of the text or on a
  // fault (then fault is filled).
  bool Next(std::vector<Field>& fields, ProfileFault& fault) {
    fields.clear();
    if (pos_ >= text_.size()) return false;
    for (;;) {
      Field f;
      f.line = line_;
      if (!ReadField(f, static_cast<int>(fields.size()) + 1, fault)) return false;
      fields.push_back(std::move(f));
      if (pos_ >= text_.size()) return true;
      const char c = text_[pos_++];
      if (c == ',') continue;
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
      return true;
    }
  }

 private:
  bool ReadField(Field& f, int column, ProfileFault& fault) {
    if (pos_ < text_.size() && text_[pos_] == '"') return ReadQuoted(f, column, fault);
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ',' || c == '\n' || c == '\r') break;
      if (c == '"') {
        fault = {line_, column, "a quote inside a field that does not begin with one"};
        return false;
      }
      f.text += c;
      ++pos_;
    }
    return true;
  }

  bool ReadQuoted(Field& f, int column, ProfileFault& fault) {
    f.quoted = true;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) {
        fault = {f.line, column, "a quoted field is not closed"};
        return false;
      }
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          f.text += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c == '\n') ++line_;
      f.text += c;
    }
    if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r') {
      fault = {line_, column, "text after the closing quote of a field"};
      return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::int64_t line_ = 1;
};

bool Blank(const std::vector<Field>& fields) {
  return fields.size() == 1 && !fields[0].quoted && fields[0].text.empty();
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What a column holds.
struct Column {
  enum Kind { kUnused, kP, kQ, kU, kAreaP, kAreaQ } kind = kUnused;
  int area = 0;
  std::string name;
};

// The area K of a column pK or qK (1..kMaxAreaNumber, written without a
// leading zero); 0 for any other name.
int AreaOfColumn(const std::string& n) {
  if (n.size() < 2 || n.size() > 3 || (n[0] != 'p' && n[0] != 'q') || n[1] == '0') return 0;
  int area = 0;
  for (std::size_t k = 1; k < n.size(); ++k) {
    if (n[k] < '0' || n[k] > '9') return 0;
    area = area * 10 + (n[k] - '0');
  }
  return area <= kMaxAreaNumber ? area : 0;
}

bool NameColumn(std::string_view name, Column& col) {
  col.name = Lower(Trimmed(name));
  const std::string& n = col.name;
  if (n == "p") col.kind = Column::kP;
  else if (n == "q") col.kind = Column::kQ;
  else if (n == "u") col.kind = Column::kU;
  else if (const int area = AreaOfColumn(n); area != 0) {
    col.kind = n[0] == 'p' ? Column::kAreaP : Column::kAreaQ;
    col.area = area;
  } else {
    return false;
  }
  return true;
}

bool ReadHeader(const std::vector<Field>& fields, std::vector<Column>& columns, ProfileFault& fault) {
  const std::int64_t line = fields.empty() ? 1 : fields[0].line;
  if (Lower(Trimmed(fields[0].text)) != "step") {
    fault = {line, 1, "the first column of the header must be step"};
    return false;
  }
  columns.assign(fields.size(), Column{});
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const int column = static_cast<int>(k) + 1;
    if (!NameColumn(fields[k].text, columns[k])) {
      fault = {line, column,
               "unknown column \"" + PrintableText(fields[k].text) + "\" (step, p, q, p1..p35, q1..q35, u)"};
      return false;
    }
    for (std::size_t j = 1; j < k; ++j) {
      if (columns[j].name != columns[k].name) continue;
      fault = {line, column, "column " + columns[k].name + " given twice"};
      return false;
    }
  }
  return true;
}

std::string Shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A factor cell: empty gives keep (true, cell not given), a number within
// the limits of its kind its value.
bool ReadFactor(const Field& f, const Column& col, int column, bool& given, float& value,
                ProfileFault& fault) {
  std::string_view s = Trimmed(f.text);
  given = !s.empty();
  if (!given) return true;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || s.empty()) {
    fault = {f.line, column, col.name + ": \"" + PrintableText(f.text) + "\" is not a number"};
    return false;
  }
  const bool voltage = col.kind == Column::kU;
  if (voltage ? !VoltageFactorAllowed(v) : !PowerFactorAllowed(v)) {
    fault = {f.line, column,
             col.name + ": factor " + Shown(v) + " outside " +
                 (voltage ? Shown(kMinVoltageFactor) + " to " + Shown(kMaxVoltageFactor)
                          : Shown(kMinPowerFactor) + " to " + Shown(kMaxPowerFactor))};
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

bool ReadStep(const std::vector<Field>& fields, const std::vector<Column>& columns,
              LoadProfile& profile, ProfileFault& fault) {
  if (fields.size() != columns.size()) {
    const int column = static_cast<int>(std::min(fields.size(), columns.size())) + 1;
    fault = {fields.back().line, column,
             std::to_string(fields.size()) + " fields where the header has " +
                 std::to_string(columns.size())};
    return false;
  }
  StepFactors f;
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const Column& col = columns[k];
    bool given = false;
    float v = 1.0f;
    if (!ReadFactor(fields[k], col, static_cast<int>(k) + 1, given, v, fault)) return false;
    if (!given) continue;
    if (col.area > 0 && profile.area_line[col.area - 1] == 0) {
      profile.area_line[col.area - 1] = fields[k].line;
      profile.area_column[col.area - 1] = static_cast<int>(k) + 1;
    }
    switch (col.kind) {
      case Column::kP: f.p = v; break;
      case Column::kQ: f.q = v; break;
      case Column::kU: f.u = v; break;
      case Column::kAreaP: f.area_p[col.area - 1] = v; break;
      case Column::kAreaQ: f.area_q[col.area - 1] = v; break;
      case Column::kUnused: break;
    }
  }
  profile.labels.push_back(PrintableText(fields[0].text));
  profile.steps.push_back(f);
  return true;
}

}  // namespace

bool ParseProfile(std::string_view text, LoadProfile& profile, ProfileFault& fault) {
  profile = LoadProfile{};
  CsvRecords records(text);
  std::vector<Field> fields;
  std::vector<Column> columns;
  bool header = false, ok = true;
  fault = {};
  while (ok && records.Next(fields, fault)) {
    if (Blank(fields)) continue;
    ok = header ? ReadStep(fields, columns, profile, fault)
                : ReadHeader(fields, columns, fault);
    header = true;
  }
  if (ok && fault.what.empty() && !header) fault = {1, 0, "no header row (step,p,q,...)"};
  if (ok && fault.what.empty() && profile.steps.empty()) fault = {2, 0, "no steps after the header"};
  if (fault.what.empty()) return true;
  profile = LoadProfile{};
  return false;
}

bool CheckProfileAreas(const LoadProfile& profile, int areas, ProfileFault& fault) {
  for (int a = 1; a <= kMaxAreaNumber; ++a) {
    if (profile.area_line[a - 1] == 0 || a <= areas) continue;
    fault = {profile.area_line[a - 1], profile.area_column[a - 1],
             "area " + std::to_string(a) + ": the network has " +
                 (areas == 0 ? std::string("no areas") : std::to_string(areas) + " area(s)")};
    return false;
  }
  return true;
}

std::string DescribeProfileFault(const std::string& file, const ProfileFault& fault) {
  std::string out = file + ":" + std::to_string(fault.line);
  if (fault.column > 0) out += ":" + std::to_string(fault.column);
  return out + ": " + fault.what;
}

}  // namespace sitcalc
