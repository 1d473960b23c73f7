// The relative changes without the dialogue: the figures they change, the
// limits they keep, and that they show nothing.
#include "model/relative_changes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string_view>

#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"

namespace sitcalc {
namespace {

// Loads the network afresh for each test. The sink is declared before net and so outlives it,
// since net keeps a pointer to it.
class AreaScalingTest : public ::testing::Test {
 protected:
  AreaScalingTest() {
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = testing_support::TestData("join/JOINNET.DAT");
    src.type_path = testing_support::TestData("join/VNTYPY.TAB");
    EXPECT_FALSE(ReadBaseData(*net, src).error);
    // Drops whatever reading reported, so the tests that expect empty channels see only what the
    // scaling itself writes.
    sink.Clear();
  }
  // The found number is used as an index at once, so the name must exist in the loaded network.
  Node& N(std::string_view name) { return net->node(FindName(*net, ElementKind::Node, name)); }
  const Delivery& DeliveryOf(std::string_view name) { return net->delivery(N(name).delivery); }
  float Ezad(std::string_view name) { return net->supply(N(name).supply).EZAD; }

  testing::RecordingSink sink;
  std::unique_ptr<Network> net = std::make_unique<Network>();
};

TEST_F(AreaScalingTest, PowersOfOneAreaChangeSilently) {
  // Unequal factors, one halving and one doubling, would reveal active and reactive power being
  // swapped.
  ASSERT_TRUE(ScaleNodePowers(*net, 2, 0.5f, 2.0f));
  EXPECT_FLOAT_EQ(N("A").PODB, 20.0f);  // area 1
  EXPECT_FLOAT_EQ(N("D").PODB, 6.0f);
  EXPECT_FLOAT_EQ(N("D").QODB, 12.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("C").PDOD, 15.0f);
  EXPECT_FLOAT_EQ(DeliveryOf("C").QDOD, 20.0f);
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_TRUE(sink.report.empty());
  EXPECT_TRUE(sink.log.empty());
}

TEST_F(AreaScalingTest, SupplyVoltagesOfAllAreasChangeSilently) {
  ASSERT_TRUE(ScaleAreaSupplyVoltages(*net, 0, 0.98f));
  // The expected value is written as loaded voltage times factor; a record scaled twice would give
  // 1.02 * 0.98 * 0.98.
  EXPECT_FLOAT_EQ(Ezad("R"), 1.02f * 0.98f);
  EXPECT_FLOAT_EQ(Ezad("G"), 1.01f * 0.98f);
  EXPECT_TRUE(sink.screen.empty());
  EXPECT_TRUE(sink.report.empty());
}

TEST(FactorLimits, TheCorrectionsBoundsHold) {
  struct Case {
    // A double, as the functions take it. The limits 0.5, 1.5 and 10 are exact in float as well,
    // so the cases on the bounds are not upset by rounding.
    double k;
    bool power, voltage;
  } cases[] = {
      {0.0, true, false},   {0.5, true, true},  {1.5, true, true},   {1.51, true, false},
      {10.0, true, false},  {10.01, false, false}, {-0.01, false, false},
      {std::numeric_limits<double>::quiet_NaN(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PowerFactorAllowed(c.k), c.power) << c.k;
    EXPECT_EQ(VoltageFactorAllowed(c.k), c.voltage) << c.k;
  }
}

}  // namespace
}  // namespace sitcalc
