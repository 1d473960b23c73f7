#include "calc/params.h"

#include <gtest/gtest.h>

#include <memory>

namespace sitcalc {
namespace {

TEST(Parameters, StartUpDefaults) {
  auto net = std::make_unique<Network>();
  SetComputationDefaults(*net);
  const ControlBlock& c = net->c;
  EXPECT_FLOAT_EQ(c.EDP, 0.25f);
  EXPECT_FLOAT_EQ(c.EDQ, 0.75f);
  EXPECT_FLOAT_EQ(c.EPSU, 0.3f);
  EXPECT_FLOAT_EQ(c.EDS, 1.0f);
  EXPECT_EQ(c.NTM, 1);
  EXPECT_EQ(c.NIMN, 4);
  EXPECT_EQ(c.NIMX, 8);
  EXPECT_EQ(c.NRS, 66);
  EXPECT_EQ(c.NZR, 132);
  EXPECT_EQ(c.PJAK, 1);
  EXPECT_EQ(c.JEDV, 'M');
  EXPECT_EQ(c.log_on, 0);
}

}  // namespace
}  // namespace sitcalc
