#pragma once
// The first element of one kind with each name, for the many look-ups of a
// reader against a table that only grows while it reads (each record adds
// its element at the end and names it there). Before each look-up the
// index takes in the elements added since the one before, so it answers
// exactly as FindName does, the first element with the name. Where names
// change or elements go (the corrections, the entry), one look-up per
// action scans the table with FindName.

#include <string>
#include <string_view>
#include <unordered_map>

#include "model/network.h"

namespace sitcalc {

class NameIndex {
 public:
  explicit NameIndex(ElementKind kind) : kind_(kind) {}

  // The number of the first element with name (blank-padded to 9
  // characters), 0 when there is none.
  int Find(const Network& net, std::string_view name);

 private:
  // Takes in the elements added since the last look-up; a table that is
  // shorter than the index (read anew) is indexed from its start.
  void CatchUp(const Network& net);

  ElementKind kind_;
  int indexed_ = 0;
  std::unordered_map<std::string, int> first_;
};

}  // namespace sitcalc
