#include "calc/parallel_cases.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sitcalc {

namespace {

int InOrder(int n, CaseFunction compute, CaseWatch* watch) {
  for (int k = 0; k < n; ++k) {
    if (watch != nullptr && !watch->Going(k)) return k;
    compute(0, k);
  }
  return n;
}

// The state the threads share: which case is next, how many finished, which
// finished, whether to stop, the first failure. Only the watcher's wake-up
// takes the mutex, never a case's computation.
class SharedCases {
 public:
  SharedCases(int n, CaseFunction compute)
      : n_(n), compute_(compute), done_(n, 0) {}

  void Work(int area) {
    for (;;) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const int k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= n_) return;
      try {
        compute_(area, k);
      } catch (...) {
        Fail(std::current_exception());
        return;
      }
      done_[k] = 1;
      finished_.fetch_add(1, std::memory_order_release);
      woken_.notify_one();
    }
  }

  // On the calling thread while the threads work.
  void Watch(CaseWatch& watch) {
    int seen = finished_.load(std::memory_order_acquire);
    while (seen < n_ && !stop_.load()) {
      if (!watch.Going(seen)) {
        stop_ = true;
        return;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      woken_.wait_for(lock, std::chrono::milliseconds(40), [&] {
        return finished_.load(std::memory_order_acquire) != seen || stop_.load();
      });
      seen = finished_.load(std::memory_order_acquire);
    }
  }

  // After the threads ended.
  int Computed() const {
    if (failure_) std::rethrow_exception(failure_);
    int k = 0;
    while (k < n_ && done_[k]) ++k;
    return k;
  }

 private:
  void Fail(std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = e;
    stop_ = true;
  }

  const int n_;
  const CaseFunction compute_;
  std::vector<char> done_;  // each written by the thread that computed the case
  std::atomic<int> next_{0}, finished_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable woken_;
  std::exception_ptr failure_;
};

}  // namespace

CaseShare ShareOf(int n, int part, int parts) {
  const auto at = [&](int k) { return static_cast<int>(static_cast<long long>(k) * n / parts); };
  return {at(part - 1), at(part)};
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

int ThreadsFor(int jobs) { return jobs > 0 ? jobs : UsableCores(); }

int ComputeCases(int n, int jobs, CaseFunction compute, CaseWatch* watch) {
  const int threads = std::min(jobs, n);
  if (threads <= 1) return InOrder(n, compute, watch);
  if (watch != nullptr && !watch->Going(0)) return 0;
  SharedCases shared(n, compute);
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int a = 0; a < threads; ++a) pool.emplace_back([&shared, a] { shared.Work(a); });
  if (watch != nullptr) shared.Watch(*watch);
  for (std::thread& t : pool) t.join();
  return shared.Computed();
}

}  // namespace sitcalc
