#pragma once
// Shared pieces of the corrections tests: the recording sink, and reading
// and computing a network of testdata/.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "model/base_data.h"
#include "model/message.h"
#include "model/recording_sink.h"

namespace sitcalc::testing {

inline std::string TestData(const std::string& name) {
  return std::string(SITCALC_TESTDATA) + "/" + name;
}

// The check's messages shown (to the test's sink), nothing of the load flow.
class CheckShown : public ComputeObserver {
 public:
  bool ShowsCheck() const override { return true; }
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
  CheckShown observer;
  if (ComputeNetwork(net, work, kCheckStage | kMatrixStage | kOrderStage, &observer).outcome !=
      ComputeOutcome::Computed)
    return false;
  net.c.check_request = net.c.config_request = net.c.order_request = 0;
  return ComputeNetwork(net, work, kLoadFlowStage, &observer).outcome == ComputeOutcome::Computed;
}

}  // namespace sitcalc::testing
