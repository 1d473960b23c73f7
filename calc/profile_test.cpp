// One step of a load profile: factors from the base values, the base never
// written to, the start from the previous step.
#include "calc/profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calc/compute.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"

namespace sitcalc {
namespace {

class ProfileStepTest : public ::testing::Test {
 protected:
  ProfileStepTest() {
    base->sink = &sink;
    BaseDataSources src;
    src.base_path = testing_support::TestData("OKRUH110.DAT");
    src.type_path = testing_support::TestData("VNTYPY.TAB");
    EXPECT_FALSE(ReadBaseData(*base, src).error);
    auto lf = std::make_unique<LoadFlowWork>();
    EXPECT_EQ(ComputeNetwork(*base, *lf).outcome, ComputeOutcome::Computed);
    StartProfile(*base, *work);
    sink.Clear();
  }
  testing::RecordingSink sink;
  std::unique_ptr<Network> base = std::make_unique<Network>();
  std::unique_ptr<ProfileWork> work = std::make_unique<ProfileWork>();
};

TEST_F(ProfileStepTest, EachStepScalesTheBaseValuesNotThePreviousStep) {
  StepFactors up;
  up.p = up.q = 1.2f;
  const auto before = std::make_unique<Network>(*base);
  ASSERT_EQ(ComputeProfileStep(*base, up, *work).outcome, ComputeOutcome::Computed);
  const double first = work->net.node(3).U;
  ASSERT_EQ(ComputeProfileStep(*base, up, *work).outcome, ComputeOutcome::Computed);
  EXPECT_NEAR(work->net.node(3).U, first, 1e-5);
  for (int i = 1; i <= base->c.NUZ; ++i) {
    EXPECT_FLOAT_EQ(work->net.node(i).PODB, 1.2f * before->node(i).PODB) << i;
    EXPECT_EQ(base->node(i).PODB, before->node(i).PODB) << i;
    EXPECT_EQ(base->node(i).U, before->node(i).U) << i;
  }
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_TRUE(sink.report.empty());
}

TEST_F(ProfileStepTest, AStepStartsFromTheLastStepThatComputed) {
  StepFactors heavy;
  heavy.p = heavy.q = 10.0f;
  StepFactors same;
  ASSERT_EQ(ComputeProfileStep(*base, same, *work).outcome, ComputeOutcome::Computed);
  EXPECT_LE(work->lf.iter, 3);
  EXPECT_NE(ComputeProfileStep(*base, heavy, *work).outcome, ComputeOutcome::Computed);
  // The failure is forgotten: the next step computes from the last result.
  ASSERT_EQ(ComputeProfileStep(*base, same, *work).outcome, ComputeOutcome::Computed);
  EXPECT_LE(work->lf.iter, 3);
}

// Within a block a step starts from the limit states of the step before:
// the same factors again need no limit found afresh, and give the same
// voltages and the same supplies at their limits.
TEST(ProfileStepLimits, AStepAfterTheFirstKeepsTheLimitStatesOfTheStepBefore) {
  testing::RecordingSink sink;
  auto base = std::make_unique<Network>();
  base->sink = &sink;
  BaseDataSources src;
  src.base_path = testing_support::TestData("QLIM.DAT");
  src.type_path = testing_support::TestData("VNTYPY.TAB");
  ASSERT_FALSE(ReadBaseData(*base, src).error);
  auto lf = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*base, *lf).outcome, ComputeOutcome::Computed);
  auto work = std::make_unique<ProfileWork>();
  StartProfile(*base, *work);
  StepFactors heavier;
  heavier.p = 1.1f;
  ASSERT_EQ(ComputeProfileStep(*base, heavier, *work).outcome, ComputeOutcome::Computed);
  const auto first = std::make_unique<Network>(work->net);
  int at_limit = 0;
  for (const Supply& s : first->supplies) at_limit += AtReactiveLimit(s);
  ASSERT_GT(at_limit, 0);
  ASSERT_EQ(ComputeProfileStep(*base, heavier, *work).outcome, ComputeOutcome::Computed);
  EXPECT_LE(work->lf.iter, 2);
  for (int i = 1; i <= base->c.NUZ; ++i) EXPECT_NEAR(work->net.node(i).U, first->node(i).U, 1e-5) << i;
  for (std::size_t s = 0; s < first->supplies.size(); ++s)
    EXPECT_EQ(work->net.supplies[s].source_state, first->supplies[s].source_state) << s;
  // A new block finds the limits afresh, as the first step did.
  StartBlock(*base, *work);
  ASSERT_EQ(ComputeProfileStep(*base, heavier, *work).outcome, ComputeOutcome::Computed);
  for (int i = 1; i <= base->c.NUZ; ++i) EXPECT_EQ(work->net.node(i).U, first->node(i).U) << i;
}

TEST(StepFactorsApplied, AreaFactorsOverrideTheAllAreaFactorsOnlyThere) {
  Network net;
  net.c.NUZ = 2;
  net.c.NOBL = 2;
  net.node(1).area = 1;
  net.node(1).PODB = 10;
  net.node(2).area = 2;
  net.node(2).PODB = 10;
  net.node(1).QODB = net.node(2).QODB = 4;
  StepFactors f;
  f.p = 1.5f;
  f.area_p[1] = 0.5f;
  ASSERT_TRUE(ApplyStepFactors(net, f));
  EXPECT_FLOAT_EQ(net.node(1).PODB, 15.0f);
  EXPECT_FLOAT_EQ(net.node(2).PODB, 5.0f);
  EXPECT_FLOAT_EQ(net.node(1).QODB, 1.5f * 4);  // Q follows P where no Q factor is given
  EXPECT_FLOAT_EQ(net.node(2).QODB, 0.5f * 4);
  StepFactors beyond;
  beyond.area_p[2] = 1.1f;  // area 3 of a network with two
  EXPECT_FALSE(ApplyStepFactors(net, beyond));
}

// The blocks of a profile and the steps of each part: whole blocks of 24
// from the first step, the parts following one another, every step once.
TEST(ProfileBlocks, PartsTakeWholeBlocksInTheirOrder) {
  struct Case {
    std::size_t n;
    int parts;
    std::vector<std::size_t> firsts;  // first step of each part, then the end
  };
  const Case cases[] = {
      {24, 1, {0, 24}},
      {24, 2, {0, 0, 24}},                 // one block: the first part is empty
      {25, 2, {0, 24, 25}},                // the last block holds one step
      {168, 3, {0, 48, 96, 168}},          // 7 blocks: 2, 2, 3
      {8760, 4, {0, 2184, 4368, 6552, 8760}},  // 365 blocks: 91, 91, 91, 92
      {0, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int part = 1; part <= c.parts; ++part) {
      const StepRange r = ShareOfSteps(c.n, part, c.parts);
      EXPECT_EQ(r.first, c.firsts[part - 1]) << c.n << " " << part << "/" << c.parts;
      EXPECT_EQ(r.end, c.firsts[part]) << c.n << " " << part << "/" << c.parts;
    }
  }
  EXPECT_EQ(BlockCount(0), 0u);
  EXPECT_EQ(BlockCount(24), 1u);
  EXPECT_EQ(BlockCount(8760), 365u);
  EXPECT_EQ(BlockSteps(364, 8760).first, 8736u);
  EXPECT_EQ(BlockSteps(2, 50).first, 48u);
  EXPECT_EQ(BlockSteps(2, 50).end, 50u);
}

}  // namespace
}  // namespace sitcalc
