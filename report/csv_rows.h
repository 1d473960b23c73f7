#pragma once
// The tables of the CSV files as rows of typed fields. Each table names its
// columns once and hands its rows, field by field, to a CsvRows; the CSV
// text is one such receiver, the column arrays of a scripting interface
// another, so both hold the same columns with the same figures.

#include <span>
#include <string>
#include <string_view>

namespace sitcalc {

enum class CsvKind {
  kText,
  kInteger,  // never empty
  kNumber,   // empty where there is no figure (integers that may be empty, too)
};

struct CsvColumn {
  std::string_view name;
  CsvKind kind;
};

// Receives the fields of a table row by row, in the order of its columns.
class CsvRows {
 public:
  virtual ~CsvRows() = default;
  virtual void Text(std::string_view text) = 0;
  virtual void Integer(long long v) = 0;
  // A figure; one that is not finite leaves the field empty.
  virtual void Number(double v) = 0;
  // A field left empty, of any kind.
  virtual void Empty() = 0;
  virtual void EndRow() = 0;
};

// The header line of a table: its column names, comma-separated, with the
// line end.
std::string CsvHeader(std::span<const CsvColumn> columns);

}  // namespace sitcalc
