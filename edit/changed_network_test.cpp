// A network changed through the element operations computes to the same
// voltages as the same network written as a data file and read again, and
// the changes move the voltages where they should.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

#include "edit/element_test_support.h"
#include "edit/line_edit.h"
#include "edit/node_edit.h"
#include "edit/trafo2_edit.h"
#include "edit/trafo3_edit.h"
#include "model/data_writer.h"
#include "test_support/scratch_dir.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;
using edit_testing::TestNet;

double VoltageOf(const Network& net, std::string_view name) {
  return net.node(FindName(net, ElementKind::Node, name)).U;
}

// Writes net (before it is computed) as a data file and reads it back.
std::unique_ptr<TestNet> WrittenAndRead(const Network& net) {
  const testing::ScratchDir dir("sitcalc_changed_");
  const std::string path = (dir / "CHANGED.DAT").string();
  {
    std::ofstream out(path);
    out << FormatBaseData(net);
  }
  auto back = std::make_unique<TestNet>();
  back->net = std::make_unique<Network>();
  back->net->sink = &back->sink;
  BaseDataSources src;
  src.base_path = path;
  src.type_path = testing::TestData("VNTYPY.TAB");
  const BaseDataOutcome r = ReadBaseData(*back->net, src);
  EXPECT_FALSE(r.error);
  EXPECT_LT(r.worst_severity, 2);  // remarks only, no record left out
  return back;
}

// Nodes are matched by name, not by index, because reading the file back may number them
// differently. Equal node counts plus a match for each name of a keep a missing or an extra node
// from passing unnoticed.
void ExpectSameVoltages(const Network& a, const Network& b) {
  ASSERT_EQ(a.c.NUZ, b.c.NUZ);
  for (int i = 1; i <= a.c.NUZ; ++i) {
    const Name9& name = a.node(i).name;
    const int j = FindName(b, ElementKind::Node, name.view());
    ASSERT_NE(j, 0) << name.str();
    EXPECT_NEAR(a.node(i).U, b.node(j).U, 1e-6) << name.str();
    EXPECT_NEAR(a.node(i).angle, b.node(j).angle, 1e-6) << name.str();
  }
}

struct ChangeCase {
  const char* network;
  const char* watched_node;
  std::function<void(Network&)> change;
};

// Each form is loaded, refreshed where it has a refresh step, altered and then applied; the
// network takes the new values from the form at the apply.
void RadialChanges(Network& net) {
  LineForm l;
  LoadLineForm(net, N("V22-1"), l);
  RefreshLine(net, l);
  SetLineLength(l, l.DELKA * 2);
  ASSERT_TRUE(ApplyLine(net, l, EditMode::kCorrection));
  Trafo2Form t;
  LoadTrafo2Form(net, N("TR1"), t);
  RefreshTrafo2(net, t);
  t.NODB = static_cast<int16_t>(t.NODB - 2);
  ASSERT_TRUE(ApplyTrafo2(net, t, EditMode::kCorrection));
  NodeForm n;
  // kNew confirms that the name is not yet in the network, so this apply adds a node. It comes
  // before the line V22-NEW, which ends at that node.
  ASSERT_EQ(LoadNodeForm(net, N("NOVY22"), n), NodeStart::kNew);
  n.PODB = 1.5f, n.QODB = 0.5f;
  ASSERT_TRUE(ApplyNode(net, n, EditMode::kCorrection));
  LineForm nl;
  LoadLineForm(net, N("V22-NEW"), nl);
  nl.end_name[0] = N("DUBI22"), nl.end_name[1] = N("NOVY22");
  SetLineType(net, nl, 0);
  RefreshLine(net, nl);
  ASSERT_TRUE(ApplyLine(net, nl, EditMode::kCorrection));
}

void ThreeWindingChanges(Network& net) {
  Trafo3Form t3;
  LoadTrafo3Form(net, N("T3OPA"), t3);
  RefreshTrafo3(net, t3);
  t3.NODB = 3;
  t3.Ek[0] = 12.0f;
  ASSERT_TRUE(ApplyTrafo3(net, t3, EditMode::kCorrection));
  // The own nameplate transformer turned into impedance data.
  Trafo2Form t2;
  LoadTrafo2Form(net, N("TKY"), t2);
  RefreshTrafo2(net, t2);
  std::string why;
  ASSERT_TRUE(SetTrafo2Kind(t2, 'T', nullptr, nullptr, &why)) << why;
  ASSERT_TRUE(ApplyTrafo2(net, t2, EditMode::kCorrection));
}

TEST(ChangedNetwork, ComputesAsTheSameNetworkWrittenAndRead) {
  const ChangeCase cases[] = {
      {"RADIAL22.DAT", "DUBI22", RadialChanges},
      {"TROJVIN.DAT", "OPAVA22", ThreeWindingChanges},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.network);
    auto base = ReadNet(c.network);
    ASSERT_TRUE(testing::Compute(**base));
    const double before = VoltageOf(**base, c.watched_node);

    auto changed = ReadNet(c.network);
    // Computed once before the change, so the corrections meet a network that already holds a
    // solution, not one just read.
    ASSERT_TRUE(testing::Compute(**changed));
    c.change(**changed);
    // A failed ASSERT inside the change function only leaves that function; without this test the
    // loop would go on with a half-changed network.
    if (HasFatalFailure()) return;
    EXPECT_TRUE((*changed)->c.config_request);
    // Written before the changed network is computed again, so the file carries the corrected
    // input and both copies are then computed separately.
    auto reread = WrittenAndRead(**changed);
    ASSERT_TRUE(testing::Compute(**changed));
    ASSERT_TRUE(testing::Compute(**reread));
    // Guards against corrections that do nothing: the two networks would then agree as well. The
    // threshold of 1e-4 is a hundred times the 1e-6 tolerance of the comparison.
    EXPECT_GT(std::fabs(VoltageOf(**changed, c.watched_node) - before), 1e-4);
    ExpectSameVoltages(**changed, **reread);
  }
}

}  // namespace
}  // namespace sitcalc::edit
