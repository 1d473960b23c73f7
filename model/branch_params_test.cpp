// The branch parameters kept per network state: a filling takes the kept
// result while the element's data are unchanged, and any change of those
// data gives exactly what a network computed afresh gives.

#include "model/branch_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "model/branch_record.h"
#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

using testing::NetworkBuilder;

// Typed and own line, nameplate and impedance two-winding transformer, and
// a three-winding transformer, over three voltage levels.
std::unique_ptr<Network> Sample() {
  NetworkBuilder nb;
  const int a = nb.Node("A", 110), b = nb.Node("B", 110), c = nb.Node("C", 22);
  const int d = nb.Node("D", 22), e = nb.Node("E", 6);
  nb.TypedLine("L1", a, b, nb.LineType("AL", 0.12f, 0.4f, 2.8f, 400), 12.0f);
  nb.OwnLine("L2", c, d, 0.8f, 0.9f, 0.5f, 300);
  nb.Trafo("T1", b, c, nb.NameplateType("TN", 40, 115, 23, 11, 180, 30, 0.7f, 1.5f, 'S'), 't',
           2);
  nb.Trafo("T2", a, d, nb.ImpedanceType("TI", 2.0f, 40.0f, 25, 600), 'T', 0, 1.05f);
  NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {115, 23, 6.3f}, {11, 18, 6},
                                {150, 110, 90}, 22, 0.6f, 1.5f, 'P', {131, 628, 1470}};
  nb.Trafo3("T3", a, c, e, nb.OwnTrafo3(p), 1);
  Network& n = nb.net();
  // Gives each node its own voltage, 0.99 for node 1 down to 0.97 for node 3, so that losses taken
  // from the wrong node would show.
  for (int i = 1; i <= n.c.NUZ; ++i) n.node(i).U = 1.0 - 0.01 * i;
  return nb.take();
}

// What a filling gives for one (sub-)branch, in one comparable block.
struct Figures {
  double g, b, g1, b1, g2, b2, noload;
  float zr, zx, B, t1, t2, effective_ratio, tap_factor, U1;
  int imax;
  bool ok;
};

// Fills every (sub-)branch through one reused record, in the order of FillBranch's index. The
// sample network has seven: two lines, two two-winding transformers and three sub-branches. The
// caller's 64 entries must hold them all, as nothing here checks the count.
void Collect(Network& net, Figures (&out)[64], int& n) {
  BranchRecord rec;
  n = SubBranchCount(net);
  for (int i = 1; i <= n; ++i) {
    FillBranch(net, i, kFillValues, rec);
    Figures& f = out[i - 1];
    // Clears the padding after ok as well as the fields, since Same compares raw bytes; leftover
    // stack contents there would make equal figures differ.
    std::memset(&f, 0, sizeof f);
    f.g = rec.g, f.b = rec.b, f.g1 = rec.g1, f.b1 = rec.b1, f.g2 = rec.g2, f.b2 = rec.b2;
    f.noload = rec.noload_losses;
    f.zr = rec.z.re, f.zx = rec.z.im, f.B = rec.B, f.t1 = rec.t1, f.t2 = rec.t2;
    f.effective_ratio = rec.effective_ratio, f.tap_factor = rec.tap_factor, f.U1 = rec.U1;
    f.imax = rec.IMAX;
    f.ok = rec.params_ok;
  }
}

bool Same(const Figures (&x)[64], const Figures (&y)[64], int n) {
  // Compares bit for bit with no tolerance: a kept result has to equal the recomputed one exactly.
  return std::memcmp(x, y, sizeof(Figures) * n) == 0;
}

struct ChangeCase {
  const char* what;
  std::function<void(Network&)> change;
};

// Each entry alters one input that a filling depends on: the element itself, its type or own
// record, a node, a level or the control block. Setting a record count to 0 leaves the element's
// reference naming no record. The last entry differs from the others: node voltages are not part
// of the kept data, so the losses must follow them while the kept terms stay valid.
const ChangeCase kChanges[] = {
    {"line type impedance", [](Network& n) { n.line_type(1).z.re = 0.2f; }},
    {"line type charging", [](Network& n) { n.line_type(1).B = 3.1f; }},
    {"line length", [](Network& n) { n.line(1).DELKA = 7.5f; }},
    {"own line record", [](Network& n) { n.line_own_rec(1).z.im = 1.4f; }},
    {"line type reference", [](Network& n) { n.line(1).type = -1; }},
    {"line type count", [](Network& n) { n.c.n_line_types = 0; }},
    {"line first end", [](Network& n) { n.line(1).from = 3; }},
    {"level voltage", [](Network& n) { n.level(1).UJMEN = 118.0f; }},
    {"node level", [](Network& n) { n.node(2).level = n.node(3).level; }},
    {"power unit", [](Network& n) { n.c.JEDV = 'K'; }},
    {"two-winding tap", [](Network& n) { n.trafo2(1).NODB = -3; }},
    {"two-winding ratio", [](Network& n) { n.trafo2(2).PREVOD = 0.98f; }},
    {"two-winding data letter", [](Network& n) { n.trafo2(2).letter = 't'; }},
    {"two-winding type", [](Network& n) { n.trafo2_type(1).Ek = 12.5f; }},
    {"two-winding regulated side", [](Network& n) { n.trafo2_type(1).REG = 'P'; }},
    {"two-winding secondary node", [](Network& n) { n.trafo2(1).to = 5; }},
    {"three-winding tap", [](Network& n) { n.trafo3(1).NODB = -2; }},
    {"three-winding record", [](Network& n) { n.trafo3_own_rec(1).Pk[2] = 120; }},
    {"three-winding winding node", [](Network& n) { n.trafo3(1).node[2] = 4; }},
    {"three-winding own count", [](Network& n) { n.c.n_trafo3_own = 0; }},
    {"node voltages (no-load losses)", [](Network& n) { n.node(3).U = 1.06; }},
};

TEST(BranchParams, AChangeOfAnyInputGivesWhatAFreshNetworkGives) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.what);
    // A new network for each case keeps the changes from adding up.
    auto net = Sample();
    Figures before[64], kept[64], fresh[64];
    int n = 0;
    // This first pass also fills the kept results; without it the pass after the change would have
    // nothing outdated to take by mistake.
    Collect(*net, before, n);
    c.change(*net);
    Collect(*net, kept, n);
    auto copy = std::make_unique<Network>(*net);
    // The copy brings the kept results along, so they are emptied to force every parameter to be
    // computed from the changed data.
    copy->branch_params = BranchParamMemo{};
    Collect(*copy, fresh, n);
    EXPECT_TRUE(Same(kept, fresh, n));
    // Guards the case itself: a change without effect on the figures would pass the check above
    // even if it went unnoticed. None of the changes touches the element counts, so n is the same
    // in all three passes.
    EXPECT_FALSE(Same(kept, before, n));  // the change matters
  }
}

TEST(BranchParams, UnchangedDataTakeTheKeptResult) {
  auto net = Sample();
  Figures first[64], again[64];
  int n = 0;
  Collect(*net, first, n);
  Collect(*net, again, n);
  EXPECT_TRUE(Same(first, again, n));
  // The check and the matrix keep the results; a mark in them shows that
  // the next filling takes them.
  for (int i = 1; i <= n; ++i) {
    BranchRecord kept;
    FillBranch(*net, i, kFillValues, kept, &net->branch_params);
  }
  net->branch_params.line[0].result.g = 1234.5;
  net->branch_params.trafo3[0].sub[2].b2 = -77.0;
  BranchRecord rec;
  FillLineRecord(*net, 1, kFillValues, rec);
  EXPECT_EQ(rec.g, 1234.5);
  rec.subbranch = 3;
  FillThreeWindingRecord(*net, 1, kFillShow, rec);
  EXPECT_EQ(rec.b2, -77.0);
  // Its data changed, the element is computed again; a filling only
  // reads the network, so the kept result stays until it is kept anew.
  net->line(1).DELKA = 12.5f;
  FillLineRecord(*net, 1, kFillValues, rec);
  EXPECT_NE(rec.g, 1234.5);
  EXPECT_EQ(net->branch_params.line[0].result.g, 1234.5);
  const double computed = rec.g;
  FillLineRecord(*net, 1, kFillValues, rec, &net->branch_params);
  EXPECT_EQ(net->branch_params.line[0].result.g, computed);
}

TEST(BranchParams, ThreeWindingSubBranchesInAnyOrderAsComputedAlone) {
  auto net = Sample();
  // Index of the transformer's first sub-branch: 7 - 2 = 5, as the three sub-branches come last in
  // the sequence.
  const int first = SubBranchCount(*net) - 2;
  Figures all[64];
  int n = 0;
  Collect(*net, all, n);
  for (int sub : {3, 1, 2}) {
    SCOPED_TRACE(sub);
    auto alone = std::make_unique<Network>(*net);
    // With nothing kept, the sub-branch asked for is the first one filled, so its figures cannot
    // rely on another having been filled before it.
    alone->branch_params = BranchParamMemo{};
    BranchRecord rec;
    FillBranch(*alone, first + sub - 1, kFillValues, rec);
    // Indices count from 1 and the array from 0: sub-branch 3 is filled as index 5 + 3 - 1 = 7 and
    // compared with all[6].
    EXPECT_EQ(rec.g, all[first + sub - 2].g);
    EXPECT_EQ(rec.b1, all[first + sub - 2].b1);
    EXPECT_EQ(rec.noload_losses, all[first + sub - 2].noload);
  }
}

}  // namespace
}  // namespace sitcalc
