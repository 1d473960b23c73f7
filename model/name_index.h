#pragma once
// The first element of one kind with each name, for the many look-ups of a
// reader against a table that only grows while it reads (each record adds
// its element at the end and names it there). Before each look-up the
// index takes in the elements added since the one before, so it answers
// exactly as FindName does, the first element with the name. Where names
// change or elements go (the corrections, the entry), one look-up per
// action scans the table with FindName.

#include <string_view>
#include <vector>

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
  // The slot of name: the one holding the first element with it, or the
  // free one where that element would go.
  std::size_t SlotOf(const Network& net, const Name9& name) const;
  void Insert(const Network& net, int element);

  ElementKind kind_;
  int indexed_ = 0;
  // An open-addressed table of element numbers (0 free) by the hash of
  // their names, never more than half full.
  std::vector<int> slots_;
  int used_ = 0;
};

}  // namespace sitcalc
