#pragma once
// branches.csv of batch runs: the branch flows of the results report as a
// table for other programs.
//
//   name,kind,winding,from,to,p_from,q_from,i_from_a,p_to,q_to,i_to_a,losses,loading_pct
//
// Lines and two-winding transformers give one row (winding 0, from/to the
// stored end nodes); a three-winding transformer one row per winding 1-3
// (from = the winding's node, the power into the transformer there, the
// to-columns empty, the transformer's losses on every row). A switched-off
// branch keeps its row(s) with the flow columns empty. Powers in the
// network's unit, currents in A.

#include <cstddef>
#include <string>
#include <string_view>

#include "calc/flows.h"
#include "model/network.h"
#include "report/csv_rows.h"

namespace sitcalc {

inline constexpr CsvColumn kBranchesCsvColumns[] = {
    {"name", CsvKind::kText},       {"kind", CsvKind::kText},       {"winding", CsvKind::kInteger},
    {"from", CsvKind::kText},       {"to", CsvKind::kText},         {"p_from", CsvKind::kNumber},
    {"q_from", CsvKind::kNumber},   {"i_from_a", CsvKind::kNumber}, {"p_to", CsvKind::kNumber},
    {"q_to", CsvKind::kNumber},     {"i_to_a", CsvKind::kNumber},   {"losses", CsvKind::kNumber},
    {"loading_pct", CsvKind::kNumber},
};

std::string BranchesCsv(const FlowTable& flows);
// The rows of branches.csv.
void BranchesCsvRows(const FlowTable& flows, CsvRows& out);

// One field in RFC 4180 form: quoted when it holds a comma, a quote or a
// line break, quotes doubled.
std::string CsvField(std::string_view text);
// The same, appended to out.
void AppendCsvField(std::string& out, std::string_view text);

// Rows of a CSV table put together in a small buffer and appended to the
// table's text a few rows at a time, not field by field. The text is
// complete when the writer is flushed or gone.
class CsvWriter {
 public:
  explicit CsvWriter(std::string& out) : out_(out) {}
  ~CsvWriter() { Flush(); }
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // A text field, quoted as CsvField quotes it.
  void Field(std::string_view text);
  // Characters as they are: separators, line ends, fixed words.
  void Put(char c) {
    *Room(1) = c;
    ++n_;
  }
  void Put(std::string_view text);
  // v with ten significant digits (printf's "%.10g"); nothing when it is
  // not finite, so that the field stays empty.
  void Number(double v);
  void Integer(long long v);
  void Flush();

 private:
  static constexpr std::size_t kSize = 512;
  char* Room(std::size_t n) {
    if (n_ + n > kSize) Flush();
    return buf_ + n_;
  }
  std::string& out_;
  std::size_t n_ = 0;
  char buf_[kSize];
};

// Rows of a table as CSV text appended to out (the header is the caller's).
class CsvTextRows : public CsvRows {
 public:
  explicit CsvTextRows(std::string& out) : row_(out) {}
  void Text(std::string_view text) override;
  void Integer(long long v) override;
  void Number(double v) override;
  void Empty() override { Separate(); }
  void EndRow() override;
  void Flush() { row_.Flush(); }

 private:
  void Separate() {
    if (!first_) row_.Put(',');
    first_ = false;
  }
  CsvWriter row_;
  bool first_ = true;
};

}  // namespace sitcalc
