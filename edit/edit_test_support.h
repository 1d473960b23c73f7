#pragma once
// Shared pieces of the corrections tests: the recording sink, and reading
// and computing a network of testdata/.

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

namespace sitcalc::testing {

inline std::string TestData(const std::string& name) {
  return std::string(SITCALC_TESTDATA) + "/" + name;
}

class QuietConsole : public LoadFlowConsole {
 public:
  void Begin(std::string_view) override {}
  void ProtocolLine(std::string_view, bool) override {}
  bool EscPressed() override { return false; }
  bool ContinueIterating() override { return false; }
};

// Reads a base-data file of testdata/ with the type table there; checks
// that it read without an error.
inline std::unique_ptr<Network> ReadNetwork(const std::string& name, MessageSink* sink) {
  auto net = std::make_unique<Network>();
  net->sink = sink;
  BaseDataSources src;
  src.base_path = TestData(name);
  src.type_path = TestData("VNTYPY.TAB");
  const BaseDataOutcome r = ReadBaseData(*net, src);
  EXPECT_FALSE(r.error) << name;
  return net;
}

// Connectivity check, matrix, ordering and load flow, as the work cycle runs
// them. True when the load flow converged.
inline bool Compute(Network& net) {
  static LoadFlowWork work;
  if (net.c.error) return false;
  CheckConnectivity(net, 1);
  if (net.c.error || !BuildAdmittanceMatrix(net) || net.c.error) return false;
  if (!OrderElimination(net) || net.c.error) return false;
  net.c.check_request = net.c.config_request = net.c.order_request = 0;
  QuietConsole console;
  return RunLoadFlow(net, work, console) == LoadFlowResult::Converged;
}

}  // namespace sitcalc::testing
