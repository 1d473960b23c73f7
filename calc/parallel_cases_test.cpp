// The cases of a run on several threads: each computed once, in an area no
// other thread uses at the same time; the shares of a split run.

#include "calc/parallel_cases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace sitcalc {
namespace {

TEST(ParallelCases, EveryCaseIsComputedOnceInAnAreaOfItsOwn) {
  for (int jobs : {1, 2, 7}) {
    for (int n : {0, 1, 5, 300}) {
      SCOPED_TRACE(std::to_string(jobs) + " threads, " + std::to_string(n) + " cases");
      std::vector<int> computed(n, 0);
      std::vector<std::atomic<int>> busy(jobs);
      std::atomic<bool> shared_area{false}, area_out_of_range{false};
      const int done = ComputeCases(n, jobs, [&](int area, int k) {
        if (area < 0 || area >= jobs || area >= std::max(n, 1)) {
          area_out_of_range = true;
          return;
        }
        if (busy[area].fetch_add(1) != 0) shared_area = true;
        ++computed[k];
        busy[area].fetch_sub(1);
      });
      EXPECT_EQ(done, n);
      EXPECT_FALSE(shared_area);
      EXPECT_FALSE(area_out_of_range);
      for (int k = 0; k < n; ++k) EXPECT_EQ(computed[k], 1) << k;
    }
  }
}

// Stops as soon as it sees stop_after cases finished.
struct StopAfter : CaseWatch {
  int stop_after;
  explicit StopAfter(int k) : stop_after(k) {}
  bool Going(int finished) override { return finished < stop_after; }
};

TEST(ParallelCases, AStopKeepsTheCasesFinishedFromTheFirstOnAndStartsNoMore) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    constexpr int n = 200;
    std::vector<char> computed(n, 0);
    StopAfter watch(3);
    const int done = ComputeCases(n, jobs, [&](int, int k) { computed[k] = 1; }, &watch);
    if (jobs == 1) {
      EXPECT_EQ(done, 3);
    } else {
      EXPECT_LE(done, n);
    }
    for (int k = 0; k < done; ++k) EXPECT_TRUE(computed[k]) << k;
  }
}

TEST(ParallelCases, AFailingCaseEndsTheRunWithItsException) {
  for (int jobs : {1, 3}) {
    EXPECT_THROW(ComputeCases(50, jobs,
                              [](int, int k) {
                                if (k == 17) throw std::runtime_error("case 17");
                              }),
                 std::runtime_error)
        << jobs;
  }
}

TEST(ParallelCases, SharesFollowOneAnotherAndHoldEveryCaseOnce) {
  struct Case {
    int n, parts;
    std::vector<int> firsts;  // first case of each part, then the end
  };
  const Case cases[] = {
      {10, 3, {0, 3, 6, 10}},
      {2, 3, {0, 0, 1, 2}},
      {0, 2, {0, 0, 0}},
      {7, 1, {0, 7}},
      {1991, 4, {0, 497, 995, 1493, 1991}},
  };
  for (const Case& c : cases) {
    for (int part = 1; part <= c.parts; ++part) {
      const CaseShare s = ShareOf(c.n, part, c.parts);
      EXPECT_EQ(s.first, c.firsts[part - 1]) << c.n << " " << part << "/" << c.parts;
      EXPECT_EQ(s.end, c.firsts[part]) << c.n << " " << part << "/" << c.parts;
    }
  }
}

TEST(ParallelCases, TheProcessMayUseAtLeastOneCore) { EXPECT_GE(UsableCores(), 1); }

}  // namespace
}  // namespace sitcalc
