#include "python/columns.h"

#include <cmath>
#include <iterator>
#include <stdexcept>

namespace sitcalc::script {

Columns::Columns(std::span<const CsvColumn> columns) {
  columns_.reserve(columns.size());
  for (const CsvColumn& c : columns) columns_.push_back(Column{std::string(c.name), c.kind, {}, {}, {}});
}

Column& Columns::Next() {
  if (at_ >= columns_.size()) throw std::logic_error("a table row has more fields than columns");
  return columns_[at_++];
}

void Columns::Text(std::string_view text) {
  Column& c = Next();
  if (c.kind != CsvKind::kText) throw std::logic_error("text in the column " + c.name);
  c.text.emplace_back(text);
}

void Columns::Integer(long long v) {
  Column& c = Next();
  if (c.kind == CsvKind::kInteger)
    c.integer.push_back(v);
  else if (c.kind == CsvKind::kNumber)
    c.number.push_back(static_cast<double>(v));
  else
    throw std::logic_error("a number in the text column " + c.name);
}

void Columns::Number(double v) {
  Column& c = Next();
  if (c.kind != CsvKind::kNumber) throw std::logic_error("a figure in the column " + c.name);
  c.number.push_back(std::isfinite(v) ? v : NAN);
}

void Columns::Empty() {
  Column& c = Next();
  switch (c.kind) {
    case CsvKind::kText: c.text.emplace_back(); break;
    case CsvKind::kNumber: c.number.push_back(NAN); break;
    case CsvKind::kInteger: throw std::logic_error("an empty field in the column " + c.name);
  }
}

void Columns::EndRow() {
  if (at_ != columns_.size()) throw std::logic_error("a table row has fewer fields than columns");
  at_ = 0;
  ++rows_;
}

void Columns::TakeRows(Columns& part) {
  if (part.columns_.size() != columns_.size() || part.at_ != 0)
    throw std::logic_error("rows of another table");
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    Column& to = columns_[k];
    Column& from = part.columns_[k];
    to.text.insert(to.text.end(), std::make_move_iterator(from.text.begin()),
                   std::make_move_iterator(from.text.end()));
    to.integer.insert(to.integer.end(), from.integer.begin(), from.integer.end());
    to.number.insert(to.number.end(), from.number.begin(), from.number.end());
    from.text.clear();
    from.integer.clear();
    from.number.clear();
  }
  rows_ += part.rows_;
  part.rows_ = 0;
}

}  // namespace sitcalc::script
