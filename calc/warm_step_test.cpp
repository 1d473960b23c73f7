// A warm step (an outage or a variant re-solved from a converged state):
// it starts from the voltages and the supplies' limit states it is given,
// checks the limits from its first iteration and renews the Jacobian each
// time, so a small change converges in a few iterations, to the state the
// computation with the network's own parameters reaches.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "calc/compute.h"
#include "calc/lf_full_network.h"
#include "model/base_data.h"
#include "model/relative_changes.h"

namespace sitcalc {
namespace {

struct Solved {
  std::unique_ptr<Network> net;
  int iterations = 0;
  ComputeOutcome outcome = ComputeOutcome::DataError;
};

// base with its loads scaled by factor, computed from base's voltages and
// supply states, as a warm step or with the network's parameters.
Solved Resolve(const Network& base, float factor, bool warm) {
  Solved s;
  s.net = std::make_unique<Network>(base);
  s.net->c.start_mode = 'P';
  if (factor != 1.0f) {
    EXPECT_TRUE(ScaleNodePowers(*s.net, 0, factor, factor));
  }
  auto lf = std::make_unique<LoadFlowWork>();
  lf->warm = warm;
  s.outcome = ComputeNetwork(*s.net, *lf).outcome;
  s.iterations = lf->iter;
  return s;
}

int SuppliesAtLimit(const Network& net) {
  int n = 0;
  for (const Supply& s : net.supplies) n += s.source_state == 1 || s.source_state == -1;
  return n;
}

std::unique_ptr<Network> Computed(const char* file) {
  std::unique_ptr<Network> net;
  if (file == nullptr) {
    net = testing::FullCapacityNetwork();
  } else {
    net = std::make_unique<Network>();
    BaseDataSources src;
    src.base_path = std::string(SITCALC_TESTDATA) + "/" + file;
    src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
    ReadBaseData(*net, src);
  }
  auto lf = std::make_unique<LoadFlowWork>();
  EXPECT_EQ(ComputeNetwork(*net, *lf).outcome, ComputeOutcome::Computed);
  return net;
}

// The full-capacity network, and QLIM, whose supplies reach their reactive
// limits (the warm step keeps them there from the start).
TEST(WarmStep, ASmallChangeConvergesInAFewIterationsToTheSameState) {
  struct Case {
    const char* file;  // nullptr: the full-capacity network
    float factor;
    int most_warm_iterations;
  };
  const Case cases[] = {{nullptr, 1.0f, 1}, {nullptr, 1.002f, 2}, {nullptr, 0.99f, 2},
                        {nullptr, 1.02f, 2}, {"QLIM.DAT", 1.0f, 1}, {"QLIM.DAT", 1.01f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "full capacity") + " x " + std::to_string(c.factor));
    auto base = Computed(c.file);
    const Solved warm = Resolve(*base, c.factor, true);
    const Solved own = Resolve(*base, c.factor, false);
    ASSERT_EQ(warm.outcome, ComputeOutcome::Computed);
    ASSERT_EQ(own.outcome, ComputeOutcome::Computed);
    EXPECT_LE(warm.iterations, c.most_warm_iterations);
    EXPECT_LT(warm.iterations, own.iterations);
    EXPECT_EQ(SuppliesAtLimit(*warm.net), SuppliesAtLimit(*own.net));
    for (int i = 1; i <= base->c.NNODES; ++i) {
      EXPECT_NEAR(warm.net->node(i).U, own.net->node(i).U, 1e-5) << i;
      EXPECT_NEAR(warm.net->node(i).angle, own.net->node(i).angle, 1e-5) << i;
    }
  }
}

}  // namespace
}  // namespace sitcalc
