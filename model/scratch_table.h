#pragma once
// A working table of n entries, all value-initialised, for a pass over a
// network: up to N entries it lives inside the object (no allocation, as the
// computation needs for a network within the classic slots), beyond that on
// the heap. Indexed from 0.

#include <cassert>
#include <memory>

namespace sitcalc {

template <class T, int N>
class ScratchTable {
 public:
  explicit ScratchTable(int n) : n_(n < 0 ? 0 : n) {
    if (n_ > N) heap_ = std::make_unique<T[]>(static_cast<std::size_t>(n_));
  }
  int size() const { return n_; }
  T& operator[](int i) {
    assert(i >= 0 && i < n_);
    return n_ > N ? heap_[i] : inline_[i];
  }
  const T& operator[](int i) const {
    assert(i >= 0 && i < n_);
    return n_ > N ? heap_[i] : inline_[i];
  }

 private:
  int n_;
  T inline_[N] = {};
  std::unique_ptr<T[]> heap_;
};

}  // namespace sitcalc
