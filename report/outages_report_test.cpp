// The order of the outage table: worst first.

#include <gtest/gtest.h>

#include <memory>

#include "calc/outages.h"
#include "report/outages_report.h"

namespace sitcalc {
namespace {

TEST(OutageScreening, WorstFirstOrdersByOutcomeThenLoadingThenLowestVoltage) {
  struct Row {
    OutageOutcome outcome;
    bool computed;
    double loading, min_u;
  };
  // In data order; the expected report order below.
  const Row rows[] = {
      {OutageOutcome::Ok, true, 50, 0.99},           // 0
      {OutageOutcome::Islanded, true, 20, 1.00},     // 1
      {OutageOutcome::Ok, true, 80, 0.98},           // 2
      {OutageOutcome::NotConverged, false, 0, 0},    // 3
      {OutageOutcome::Ok, true, 50, 0.95},           // 4
      {OutageOutcome::Failed, false, 0, 0},          // 5
      {OutageOutcome::OutOfBand, false, 0, 0},       // 6
      {OutageOutcome::Islanded, true, 90, 0.97},     // 7
      {OutageOutcome::Ok, true, 50, 0.99},           // 8
  };
  const int expected[] = {5, 3, 6, 7, 1, 2, 4, 0, 8};
  auto work = std::make_unique<OutageWork>();
  for (const Row& r : rows) {
    OutageResult& x = work->result[work->count++];
    x.outcome = r.outcome;
    x.computed = r.computed;
    x.max_loading = r.loading;
    x.min_u = r.min_u;
  }
  int order[kMaxOutages];
  WorstFirst(*work, order);
  for (int k = 0; k < work->count; ++k) EXPECT_EQ(order[k], expected[k]) << k;
}

// An outage whose result leaves the band or overloads a branch comes right
// after those that did not compute, whatever its outcome; among the marked
// ones the same order holds.
TEST(OutageScreening, MarkedOutagesFollowTheFailedOnes) {
  struct Row {
    OutageOutcome outcome;
    bool computed;
    double loading;
    int overloaded, out_of_band;
  };
  const Row rows[] = {
      {OutageOutcome::Ok, true, 90, 0, 0},          // 0
      {OutageOutcome::Ok, true, 50, 0, 3},          // 1: marked
      {OutageOutcome::Islanded, true, 60, 0, 0},    // 2
      {OutageOutcome::Failed, false, 0, 0, 0},      // 3
      {OutageOutcome::Ok, true, 120, 1, 0},         // 4: marked
      {OutageOutcome::Islanded, true, 40, 0, 1},    // 5: marked
      {OutageOutcome::NotConverged, false, 0, 0, 0},  // 6
  };
  const int expected[] = {3, 6, 5, 4, 1, 2, 0};
  auto work = std::make_unique<OutageWork>();
  for (const Row& r : rows) {
    OutageResult& x = work->result[work->count++];
    x.outcome = r.outcome;
    x.computed = r.computed;
    x.max_loading = r.loading;
    x.overloaded = r.overloaded;
    x.out_of_band = r.out_of_band;
  }
  int order[kMaxOutages];
  WorstFirst(*work, order);
  for (int k = 0; k < work->count; ++k) EXPECT_EQ(order[k], expected[k]) << k;
}

}  // namespace
}  // namespace sitcalc
