#pragma once
// Pieces shared by the tests of joining, the reference node and the
// relative changes: the recording sink, the test networks of testdata/join,
// the compute chain of the work cycle and the balance totals of a computed
// network.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/admittance.h"
#include "calc/connectivity.h"
#include "calc/loadflow.h"
#include "calc/ordering.h"
#include "model/base_data.h"
#include "model/message.h"
#include "model/recording_sink.h"
#include "report/capture_target.h"
#include "report/results.h"

namespace sitcalc::testing {

class SilentConsole : public LoadFlowConsole {
 public:
  void Begin(std::string_view) override {}
  void ProtocolLine(std::string_view, bool) override {}
  bool EscPressed() override { return false; }
  bool ContinueIterating() override { return false; }
};

inline std::unique_ptr<Network> ReadJoinNetwork(const std::string& file, MessageSink* sink) {
  auto net = std::make_unique<Network>();
  net->sink = sink;
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/join/" + file;
  src.type_path = std::string(SITCALC_TESTDATA) + "/join/VNTYPY.TAB";
  EXPECT_FALSE(ReadBaseData(*net, src).error) << file;
  return net;
}

// Connectivity check, matrix, ordering and load flow, as the work cycle
// runs them after the corrections. True when the load flow converged.
inline bool ComputeNetwork(Network& net) {
  static LoadFlowWork work;
  if (net.c.error) return false;
  CheckConnectivity(net, 1);
  if (net.c.error || !BuildAdmittanceMatrix(net) || net.c.error) return false;
  if (!OrderElimination(net) || net.c.error) return false;
  net.c.check_request = net.c.config_request = net.c.order_request = 0;
  SilentConsole console;
  return RunLoadFlow(net, work, console) == LoadFlowResult::Converged;
}

// The balance sums the results report collects for the computed network.
inline BalanceSums BalanceOf(Network& net) {
  static ResultsWork work;
  CaptureTarget out;
  EXPECT_TRUE(ResultsReport(net, 'B', out, work));
  return work.sums;
}

inline int NodeNamed(const Network& net, std::string_view name) {
  const int k = FindName(net, ElementKind::Node, name);
  EXPECT_GT(k, 0) << name;
  return k;
}

}  // namespace sitcalc::testing
