// The order of the outage table: worst first.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calc/outages.h"
#include "report/outages_report.h"

namespace sitcalc {
namespace {

// How an outage of the table ended: computed (cut nodes off or not), or
// not computed and why.
enum class Outcome { Ok, Islanded, NotConverged, OutOfBand, Failed };

struct Row {
  Outcome outcome;
  bool computed;
  double loading, min_u;
  int overloaded = 0, out_of_band = 0;
};

// rows in data order, expected the report order (indices into rows).
void ExpectOrder(const std::vector<Row>& rows, const std::vector<int>& expected) {
  auto work = std::make_unique<OutageWork>();
  for (const Row& r : rows) {
    OutageResult& x = work->result[work->count++];
    x.outcome = r.outcome == Outcome::Ok || r.outcome == Outcome::Islanded ? ComputeOutcome::Computed
                : r.outcome == Outcome::NotConverged                     ? ComputeOutcome::NotConverged
                : r.outcome == Outcome::OutOfBand                        ? ComputeOutcome::OutOfBand
                                                                         : ComputeOutcome::DataError;
    x.isolated_nodes = r.outcome == Outcome::Islanded ? 1 : 0;
    x.computed = r.computed;
    x.max_loading = r.loading;
    x.min_u = r.min_u;
    x.overloaded = r.overloaded;
    x.out_of_band = r.out_of_band;
  }
  std::vector<int> order;
  WorstFirst(*work, order);
  ASSERT_EQ(static_cast<int>(expected.size()), work->count);
  for (int k = 0; k < work->count; ++k) EXPECT_EQ(order[k], expected[k]) << k;
}

TEST(OutageScreening, WorstFirstOrdersByOutcomeThenLoadingThenLowestVoltage) {
  ExpectOrder({
                  {Outcome::Ok, true, 50, 0.99},         // 0
                  {Outcome::Islanded, true, 20, 1.00},   // 1
                  {Outcome::Ok, true, 80, 0.98},         // 2
                  {Outcome::NotConverged, false, 0, 0},  // 3
                  {Outcome::Ok, true, 50, 0.95},         // 4
                  {Outcome::Failed, false, 0, 0},        // 5
                  {Outcome::OutOfBand, false, 0, 0},     // 6
                  {Outcome::Islanded, true, 90, 0.97},   // 7
                  {Outcome::Ok, true, 50, 0.99},         // 8
              },
              {5, 3, 6, 7, 1, 2, 4, 0, 8});
}

// An outage whose result leaves the band or overloads a branch comes right
// after those that did not compute, whatever its outcome; among the marked
// ones the same order holds.
TEST(OutageScreening, MarkedOutagesFollowTheFailedOnes) {
  ExpectOrder({
                  {Outcome::Ok, true, 90, 1, 0, 0},          // 0
                  {Outcome::Ok, true, 50, 1, 0, 3},          // 1: marked
                  {Outcome::Islanded, true, 60, 1, 0, 0},    // 2
                  {Outcome::Failed, false, 0, 0, 0, 0},      // 3
                  {Outcome::Ok, true, 120, 1, 1, 0},         // 4: marked
                  {Outcome::Islanded, true, 40, 1, 0, 1},    // 5: marked
                  {Outcome::NotConverged, false, 0, 0, 0, 0},  // 6
              },
              {3, 6, 5, 4, 1, 2, 0});
}

}  // namespace
}  // namespace sitcalc
