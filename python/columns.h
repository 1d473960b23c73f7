#pragma once
// A table of the CSV files held as columns: the receiver of its rows
// (report/csv_rows.h) that keeps every field as the value it is, in full
// precision, instead of as text. A script turns the columns into arrays.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv_rows.h"

namespace sitcalc::script {

struct Column {
  std::string name;
  CsvKind kind = CsvKind::kNumber;
  std::vector<std::string> text;  // kText
  std::vector<long long> integer; // kInteger
  std::vector<double> number;     // kNumber; NaN where the file's field is empty
};

class Columns : public CsvRows {
 public:
  explicit Columns(std::span<const CsvColumn> columns);

  void Text(std::string_view text) override;
  void Integer(long long v) override;
  void Number(double v) override;
  void Empty() override;
  void EndRow() override;

  // Moves the rows of part (a table of the same columns, its last row
  // ended) to the end of this one; part is left empty.
  void TakeRows(Columns& part);

  const std::vector<Column>& columns() const { return columns_; }
  std::size_t rows() const { return rows_; }

 private:
  Column& Next();
  std::vector<Column> columns_;
  std::size_t at_ = 0;
  std::size_t rows_ = 0;
};

}  // namespace sitcalc::script
