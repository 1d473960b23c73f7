#pragma once
// Independent cases of one run (the outages of a screening, ...) computed
// on several threads. Each thread has a work area of its own, numbered from
// 0; a case is computed in one area alone, so the computation needs no
// lock. Each case's result goes to a slot of its own, so what the cases
// give does not depend on how many threads computed them or in which order
// they finished.

#include <type_traits>

namespace sitcalc {

// The share of n cases that part (1..parts) of a run split over parts
// runs computes: cases [first, end), where first is (part - 1) * n / parts
// and end part * n / parts, rounded down. The shares follow one another in
// the order of the cases and together hold each case once.
struct CaseShare {
  int first = 0, end = 0;
};
CaseShare ShareOf(int n, int part, int parts);

// The cores this process may run on (its CPU affinity), at least 1.
int UsableCores();

// The threads of a run asked for jobs of them: jobs, or every core the
// process may use when jobs is 0 (not given) or less.
int ThreadsFor(int jobs);

// What computes one case: a reference to a callable f(area, k) that lives
// while the cases are computed (made without allocating).
class CaseFunction {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CaseFunction>>>
  CaseFunction(const F& f)  // taken implicitly, as a lambda is passed
      : f_(&f), call_([](const void* g, int area, int k) { (*static_cast<const F*>(g))(area, k); }) {}
  void operator()(int area, int k) const { call_(f_, area, k); }

 private:
  const void* f_;
  void (*call_)(const void*, int, int);
};

// Who watches the cases: asked on the calling thread before the first case
// and then as cases finish (at least every few hundredths of a second when
// any are still computed), with the number finished so far; false stops
// the run: no case starts after it, those started are finished.
class CaseWatch {
 public:
  virtual ~CaseWatch() = default;
  virtual bool Going(int finished) = 0;
};

// Computes compute(area, k) for every case k of 0..n-1 on min(jobs, n)
// threads (jobs 1 or less: on the calling thread, in the order of k, with
// watch asked before each case). Returns how many cases from 0 on were
// computed: n, or fewer when watch stopped the run (cases finished after
// the first one left out are not counted).
int ComputeCases(int n, int jobs, CaseFunction compute, CaseWatch* watch = nullptr);

}  // namespace sitcalc
