// A network that fills every table of the model computes; one element
// beyond a capacity is refused with a message and nothing is computed.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/batch_test_support.h"
#include "app/batch_compute.h"
#include "calc/loadflow.h"
#include "model/base_data.h"
#include "model/message.h"
#include "model/network.h"

namespace sitcalc {
namespace {

// Keeps the screen messages, each ended by a newline, so that a test can search them and print
// them on failure; report and log lines are dropped.
class Collect : public MessageSink {
 public:
  void ScreenLine(std::string_view l) override { screen += std::string(l) + "\n"; }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
  std::string screen;
};

struct CapacityRun {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  Collect sink;
  int computed = -1;

  explicit CapacityRun(const std::string& file) {
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = std::string(SITCALC_TESTDATA) + "/" + file;
    src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
    net->c.VERSE = 1;
    ReadBaseData(*net, src);
    computed = testing::EndOf(ComputeBatch(*net, *work));
  }
};

TEST(FullCapacity, EveryTableFullComputes) {
  CapacityRun r("capacity/PLNA.DAT");
  const ControlBlock& c = r.net->c;
  // The counts are checked against the capacities first: without that, a data file that no longer
  // filled a table would still pass. NNODES covers the fictitious nodes on top of NUZ.
  EXPECT_EQ(c.NUZ, kMaxNodes);
  EXPECT_EQ(c.NNODES, kMaxNodes + kMaxFictitious);
  EXPECT_EQ(c.NVED, kMaxLines);
  EXPECT_EQ(c.n_line_own, kMaxLineOwn);
  EXPECT_EQ(c.NT2, kMaxTrafo2);
  EXPECT_EQ(c.n_trafo2_own, kMaxTrafo2Own);
  EXPECT_EQ(c.NT3, kMaxTrafo3);
  EXPECT_EQ(c.n_trafo3_own, kMaxTrafo3Own);
  EXPECT_EQ(c.NAP, kMaxSupply);
  EXPECT_EQ(c.n_delivery, kMaxDelivery);
  EXPECT_EQ(c.n_levels, kMaxLevels);
  EXPECT_EQ(c.n_load_chars, kMaxLoadChars);
  EXPECT_EQ(c.NOBL, kMaxAreas);
  // Stops here with the collected messages, since voltages of a failed computation would prove
  // nothing.
  ASSERT_EQ(r.computed, 0) << r.sink.screen;
  // Elements are numbered from 1, and the loop runs over the fictitious nodes too.
  for (int i = 1; i <= c.NNODES; ++i) {
    const Node& n = r.net->node(i);
    EXPECT_TRUE(std::isfinite(n.U) && n.U > 0.85 && n.U < 1.15) << i << " " << n.U;
    EXPECT_TRUE(std::isfinite(n.angle)) << i;
  }
}

// A sixth open branch end: the node table grows for its fictitious node
// and the network computes.
TEST(FullCapacity, ASixthFictitiousNodeGrowsTheNodeTable) {
  CapacityRun r("capacity/FICT6.DAT");
  ASSERT_EQ(r.computed, 0) << r.sink.screen;
  EXPECT_EQ(r.net->c.n_fict, kMaxFictitious + 1);
  EXPECT_EQ(r.net->c.NNODES, kMaxNodes + kMaxFictitious + 1);
  EXPECT_EQ(r.sink.screen.find("NELZE DOPLNIT DALSI UZEL"), std::string::npos) << r.sink.screen;
  const Node& f = r.net->node(r.net->c.NNODES);
  EXPECT_TRUE(std::isfinite(f.U) && f.U > 0.85 && f.U < 1.15) << f.U;
}

}  // namespace
}  // namespace sitcalc
