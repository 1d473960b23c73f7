#pragma once
// Pieces shared by the tests of joining, the reference node and the
// relative changes: the test networks of testdata/join and the balance
// totals of a computed network (the recording sink and the compute chain
// come from edit_test_support.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/edit_test_support.h"
#include "model/base_data.h"
#include "model/message.h"
#include "report/capture_target.h"
#include "report/results.h"

namespace sitcalc::testing {

inline std::unique_ptr<Network> ReadJoinNetwork(const std::string& file, MessageSink* sink) {
  auto net = std::make_unique<Network>();
  net->sink = sink;
  BaseDataSources src;
  src.base_path = TestData("join/" + file);
  src.type_path = TestData("join/VNTYPY.TAB");
  EXPECT_FALSE(ReadBaseData(*net, src).error) << file;
  return net;
}

// The balance sums the results report collects for the computed network.
inline BalanceSums BalanceOf(Network& net) {
  static ResultsWork work;
  CaptureTarget out;
  EXPECT_TRUE(ResultsReport(net, 'B', out, work, kNoResultsText));
  return work.sums;
}

inline int NodeNamed(const Network& net, std::string_view name) {
  const int k = FindName(net, ElementKind::Node, name);
  EXPECT_GT(k, 0) << name;
  return k;
}

}  // namespace sitcalc::testing
