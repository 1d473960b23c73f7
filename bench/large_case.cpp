#include "bench/large_case.h"

#include "model/base_data.h"

namespace sitcalc::bench {

bool ReadLargeCase(Network& net, const std::string& name) {
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/large/" + name + ".DAT";
  src.without_types = true;
  net.Reset();
  net.c.error = 0;
  return !ReadBaseData(net, src).error;
}

bool ReadComputedLargeCase(Network& net, LoadFlowWork& lf, const std::string& name) {
  return ReadLargeCase(net, name) && ComputeNetwork(net, lf).outcome == ComputeOutcome::Computed;
}

}  // namespace sitcalc::bench
