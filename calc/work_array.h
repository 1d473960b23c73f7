#pragma once
// A working array of the computation: contiguous, value-initialised, sized
// once for a network structure and grown (never shrunk) when a larger one
// comes, so that the iterations over it allocate nothing. The first N
// entries live inside the object (a network within the classic slots uses
// no other memory, laid out with the rest of its working store); a larger
// network moves the array to the heap. Unlike std::vector<bool>, a
// WorkArray<bool, N> is a plain array of bool.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>

namespace sitcalc {

template <class T, int N>
class WorkArray {
 public:
  WorkArray() = default;
  WorkArray(const WorkArray& o) { *this = o; }
  WorkArray& operator=(const WorkArray& o) {
    if (this != &o) {
      Reserve(o.n_);
      std::copy_n(o.p_, o.n_, p_);
    }
    return *this;
  }

  int size() const { return n_; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  T& operator[](int i) {
    assert(i >= 0 && i < n_);
    return p_[i];
  }
  const T& operator[](int i) const {
    assert(i >= 0 && i < n_);
    return p_[i];
  }
  // At least n entries; the entries there keep their values, new ones are
  // value-initialised.
  void Reserve(int n) {
    if (n <= n_) return;
    auto grown = std::make_unique<T[]>(static_cast<std::size_t>(n));
    std::copy_n(p_, n_, grown.get());
    heap_ = std::move(grown);
    p_ = heap_.get();
    n_ = n;
  }

 private:
  T inline_[N] = {};
  std::unique_ptr<T[]> heap_;
  T* p_ = inline_;
  int n_ = N;
};

}  // namespace sitcalc
