#include "report/branches_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/format.h"

namespace sitcalc {

namespace {

// A field with a comma, a quote or a line end has to be quoted.
bool NeedsQuotes(std::string_view text) {
  for (char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  // A"B comes out as "A""B", so a reader can tell inner quotes from the closing one.
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string CsvField(std::string_view text) {
  std::string out;
  AppendCsvField(out, text);
  return out;
}

void CsvWriter::Flush() {
  out_.append(buf_, n_);
  n_ = 0;
}

void CsvWriter::Put(std::string_view text) {
  // Such a text would not fit even an empty buffer, so it bypasses it.
  if (text.size() > kSize) {
    Flush();
    out_ += text;
    return;
  }
  std::memcpy(Room(text.size()), text.data(), text.size());
  n_ += text.size();
}

void CsvWriter::Field(std::string_view text) {
  if (NeedsQuotes(text)) {
    Flush();
    AppendCsvField(out_, text);
    return;
  }
  Put(text);
}

void CsvWriter::Number(double v) {
  if (!std::isfinite(v)) return;
  // Room may flush and set n_ to zero, so n_ must be read after that call; += evaluates its right
  // side first since C++17.
  n_ += static_cast<std::size_t>(FormatTenDigits(Room(24), v));
}

void CsvWriter::Integer(long long v) {
  // A 64-bit value takes at most 20 characters with its sign, so to_chars has room enough.
  char* at = Room(24);
  n_ += static_cast<std::size_t>(std::to_chars(at, at + 24, v).ptr - at);
}

std::string CsvHeader(std::span<const CsvColumn> columns) {
  std::string out;
  for (const CsvColumn& c : columns) {
    if (!out.empty()) out += ',';
    out += c.name;
  }
  out += '\n';
  return out;
}

void CsvTextRows::Text(std::string_view text) {
  Separate();
  row_.Field(text);
}

void CsvTextRows::Integer(long long v) {
  Separate();
  row_.Integer(v);
}

void CsvTextRows::Number(double v) {
  Separate();
  row_.Number(v);  // an empty field rather than "nan"
}

void CsvTextRows::EndRow() {
  row_.Put('\n');
  first_ = true;
}

namespace {

// No "-0" in the table.
void Number(CsvRows& row, double v) { row.Number(v == 0 ? 0.0 : v); }

void Empty(CsvRows& row, int n) {
  for (int k = 0; k < n; ++k) row.Empty();
}

void Head(CsvRows& row, const BranchInput& in, const char* kind, int winding, const Name9& from,
          const Name9* to) {
  row.Text(in.name.trimmed());
  row.Text(kind);
  row.Integer(winding);  // 0 for two ends, 1-3 for the windings
  row.Text(from.trimmed());
  if (to)
    row.Text(to->trimmed());
  else
    row.Empty();
}

void TwoEnded(CsvRows& row, const BranchInput& in, const BranchResult& r, const char* kind) {
  Head(row, in, kind, 0, in.stored_name[0], &in.stored_name[1]);
  if (!r.in_service) {
    Empty(row, 8);
  } else {
    const TerminalResult& a = r.t[0];
    const TerminalResult& b = r.t[1];
    for (double v : {a.p, a.q, a.current_a, b.p, b.q, b.current_a, r.losses, r.loading}) Number(row, v);
  }
  row.EndRow();
}

void ThreeWinding(CsvRows& row, const BranchInput& in, const BranchResult& r) {
  for (int w = 0; w < 3; ++w) {
    Head(row, in, "trafo3", w + 1, in.stored_name[w], nullptr);
    if (!r.in_service) {
      Empty(row, 8);
    } else {
      const TerminalResult& t = r.t[w];
      for (double v : {t.p, t.q, t.current_a}) Number(row, v);
      Empty(row, 3);
      Number(row, r.losses);
      Number(row, t.loading);
    }
    row.EndRow();
  }
}

}  // namespace

void BranchesCsvRows(const FlowTable& f, CsvRows& row) {
  for (int k = 0; k < f.n_lines; ++k) TwoEnded(row, f.line_in[k], f.line[k], "line");
  for (int k = 0; k < f.n_trafo2; ++k) TwoEnded(row, f.trafo2_in[k], f.trafo2[k], "trafo2");
  for (int k = 0; k < f.n_trafo3; ++k) ThreeWinding(row, f.trafo3_in[k], f.trafo3[k]);
}

std::string BranchesCsv(const FlowTable& f) {
  std::string out;
  // About 110 characters a row: one allocation for the whole table.
  out.reserve(128 + 128 * static_cast<std::size_t>(f.n_lines + f.n_trafo2 + 3 * f.n_trafo3));
  out += CsvHeader(kBranchesCsvColumns);
  CsvTextRows rows(out);
  BranchesCsvRows(f, rows);
  rows.Flush();
  return out;
}

}  // namespace sitcalc
