// Selection rules: masks, area and level filters, out-of-service clearing.
#include "report/selection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/test_network_builder.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

// Checks how report masks and filters become selection flags, from a single name match up to a
// selection saved in a variant file. The first tests work on bare names and flag arrays. The later
// ones put masks and filters into a small network, clear its flags, run ApplySelectionRules and
// compare the flagged elements with expected names. Clearing has to come first, because a rule
// pass only adds flags and a leftover one would look like a hit.
struct MaskCase {
  const char* mask;
  const char* name;
  bool selects;
};

// A leading '*' selects any name, even an empty one, while a blank mask selects nothing. A '?'
// makes the match positional: "U?" is compared from the first character over the mask's own
// length, so "U10" matches and "XU1" does not. Without '?' the mask is a case-sensitive substring,
// so "U1" is found in "XU1". Trailing blanks of such a mask are ignored, but an inner blank must
// occur in the name.
TEST(MaskMatches, FollowsTheMaskForms) {
  const MaskCase cases[] = {
      {"******", "ANY", true},     {"*", "", true},           {"*U", "X", true},
      {"      ", "U1", false},     {"", "", false},
      {"U?", "U1", true},          {"U?", "U2", true},        {"U?", "XU1", false},
      {"U?", "U10", true},         {"?1", "U1", true},        {"?1", "U21", false},
      {"U??", "U1", true},         // the name's padding counts as characters
      {"?????????", "U1", true},   {"U?0", "U10", true},      {"U?0", "U11", false},
      {"U1", "U1", true},          {"U1", "XU1", true},       {"U1", "U10", true},
      {"U1", "U2", false},         {"u1", "U1", false},       {"110", "R110KV", true},
      {"U1  ", "XU1", true},       {"A B", "XA B", true},     {"A B", "AB", false},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(MaskMatches(Mask6(c.mask), Name9(c.name)), c.selects)
        << "mask '" << c.mask << "' name '" << c.name << "'";
}

// The result counts the names the mask selects, not the flags that end up set: "U?" gives 2 while
// three flags are 1 afterwards.
TEST(MarkByMask, SetsButNeverClearsAndCounts) {
  const Name9 names[] = {Name9("U1"), Name9("U2"), Name9("XU1")};
  uint8_t flags[] = {0, 0, 1};
  EXPECT_EQ(MarkByMask(names, flags, Mask6("U?")), 2);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 1);  // kept although the mask does not select it
  EXPECT_EQ(MarkByMask(names, flags, Mask6("")), 0);
  EXPECT_EQ(MarkByMask(names, flags, Mask6("Q")), 0);
}

// Nodes:  U1 110 kV area 1, U2 110 kV area 1, XU1 22 kV area 2,
//         U10 22.5 kV area 2, N235 23.5 kV area 3, OFF 110 kV area 1
//         (isolated), J joined into U2.
// Lines:  V12 U1-U2, V2X U2-XU1, VOFF U1-OFF switched off.
// Trafos: T1 U2-XU1, T2 U2-N235 (switched off); three-winding W3 U1/XU1/N235.
class SelectionRules : public ::testing::Test {
 protected:
  SelectionRules() {
    testing::NetworkBuilder b;
    const int u1 = b.Node("U1", 110, 1), u2 = b.Node("U2", 110, 1);
    const int xu1 = b.Node("XU1", 22, 2);
    b.Node("U10", 22.5f, 2);
    const int n235 = b.Node("N235", 23.5f, 3);
    const int off = b.Node("OFF", 110, 1);
    const int j = b.Node("J", 22, 3);
    b.TypedLine("V12", u1, u2, 1, 1);
    b.TypedLine("V2X", u2, xu1, 1, 1);
    b.TypedLine("VOFF", u1, off, 1, 1, 0);
    b.Trafo("T1", u2, xu1, 1, 'T');
    b.Trafo("T2", u2, n235, 1, 'T', 0, 1.0f, 0);
    b.Trafo3("W3", u1, xu1, n235, 1);
    net_ = b.take();
    net_->node(off).state = kNodeIsolated;
    net_->node(j).state = static_cast<int32_t>(u2);
  }

  // The names whose flags are set, blank-separated.
  template <typename Get>
  static std::string Selected(int n, const std::vector<uint8_t>& flags, Get name) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      if (flags[i - 1]) s += (s.empty() ? "" : " ") + std::string(name(i).trimmed());
    return s;
  }
  std::string Nodes() const {
    return Selected(net_->c.NUZ, net_->selection.node, [&](int i) { return net_->node(i).name; });
  }
  std::string Lines() const {
    return Selected(net_->c.NVED, net_->selection.line, [&](int i) { return net_->line(i).name; });
  }
  std::string Trafos() const {
    std::string two = Selected(net_->c.NT2, net_->selection.trafo2,
                               [&](int i) { return net_->trafo2(i).name; });
    std::string three = Selected(net_->c.NT3, net_->selection.trafo3,
                                 [&](int i) { return net_->trafo3(i).name; });
    return two + "|" + three;
  }

  std::unique_ptr<Network> net_;
};

struct RuleCase {
  const char* what;
  const char* masks[3];
  // The three array positions stand for nodes, lines and transformers, as in the masks. A zero
  // area or level switches that filter off.
  int area[3];
  int level[3];
  bool print_switched_off;
  const char* nodes;
  const char* lines;
  const char* trafos;
};

// Masks and filters form a union. In the last case "N" brings N235, area 1 brings U1, U2 and OFF,
// and level 22 brings XU1, U10 and J, which makes all seven nodes. The level tolerance is 1 kV
// inclusive: filter 23 takes 22 kV, filter 22 rejects 23.5 kV. Switched-off branches and isolated
// nodes are left out when print_switched_off is false, whichever rule selected them.
TEST_F(SelectionRules, TurnMasksAndFiltersIntoFlags) {
  const RuleCase cases[] = {
      {"all masks, switched off printed", {"******", "******", "******"}, {}, {}, true,
       "U1 U2 XU1 U10 N235 OFF J", "V12 V2X VOFF", "T1 T2|W3"},
      {"all masks, switched off left out", {"******", "******", "******"}, {}, {}, false,
       "U1 U2 XU1 U10 N235 J", "V12 V2X", "T1|W3"},
      {"blank masks, no filters", {"", "", ""}, {}, {}, true, "", "", "|"},
      {"positional node mask", {"U?", "", ""}, {}, {}, true, "U1 U2 U10", "", "|"},
      {"substring node mask", {"U1", "", ""}, {}, {}, true, "U1 XU1 U10", "", "|"},
      {"transformer mask over both kinds", {"", "", "W"}, {}, {}, true, "", "", "|W3"},
      {"isolated node left out although its mask selects it", {"OFF", "", ""}, {}, {}, false,
       "", "", "|"},
      {"node area 2", {"", "", ""}, {2, 0, 0}, {}, true, "XU1 U10", "", "|"},
      {"line area 2: either end", {"", "", ""}, {0, 2, 0}, {}, true, "", "V2X", "|"},
      {"trafo area 3: any winding", {"", "", ""}, {0, 0, 3}, {}, true, "", "", "T2|W3"},
      {"trafo area 3 without switched-off", {"", "", ""}, {0, 0, 3}, {}, false, "", "", "|W3"},
      {"node level 22: 22 and 22.5 kV, not 23.5", {"", "", ""}, {}, {22, 0, 0}, true,
       "XU1 U10 J", "", "|"},
      {"node level 23: all three within 1 kV", {"", "", ""}, {}, {23, 0, 0}, true,
       "XU1 U10 N235 J", "", "|"},
      {"line level 110", {"", "", ""}, {}, {0, 110, 0}, false, "", "V12 V2X", "|"},
      {"trafo level 24: 23.5 kV winding", {"", "", ""}, {}, {0, 0, 24}, true, "", "", "T2|W3"},
      {"mask and filters add up", {"N", "", ""}, {1, 0, 0}, {22, 0, 0}, true,
       "U1 U2 XU1 U10 N235 OFF J", "", "|"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSelection& s = net_->selection;
    for (int k = 0; k < 3; ++k) {
      s.mask[k].set(c.masks[k]);
      s.area_filter[k] = static_cast<int16_t>(c.area[k]);
      s.level_filter[k] = static_cast<int16_t>(c.level[k]);
    }
    // The cases share one network, so without this the flags of the previous case would remain.
    ClearSelectionFlags(*net_);
    const MaskFindings f = ApplySelectionRules(*net_, c.print_switched_off);
    // A blank mask is not reported as finding nothing, and neither is "OFF", whose only match is
    // then left out as isolated.
    EXPECT_FALSE(f.any());
    EXPECT_EQ(Nodes(), c.nodes);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Trafos(), c.trafos);
  }
}

// The transformer mask serves both kinds, so it counts as not found only because neither T1, T2
// nor W3 starts with Q.
TEST_F(SelectionRules, MaskThatFindsNothingIsBlankedAndReported) {
  ReportSelection& s = net_->selection;
  s.mask[kSelNodes].set("ZZ");
  s.mask[kSelLines].set("V?");  // compared over its own length: every line
  s.mask[kSelTrafos].set("Q?");
  ClearSelectionFlags(*net_);
  const MaskFindings f = ApplySelectionRules(*net_, true);
  EXPECT_TRUE(f.not_found[kSelNodes]);
  EXPECT_FALSE(f.not_found[kSelLines]);
  EXPECT_TRUE(f.not_found[kSelTrafos]);
  EXPECT_TRUE(s.mask[kSelNodes].blank());
  EXPECT_EQ(s.mask[kSelLines].trimmed(), "V?");
  EXPECT_TRUE(s.mask[kSelTrafos].blank());
  EXPECT_EQ(Lines(), "V12 V2X VOFF");
}

// With no transformers there is nothing to search, so the default mask must stay and not be
// blanked as a miss. The builder still owns the network here and has to outlive the reference.
TEST(SelectionRulesEmpty, KindWithoutElementsKeepsItsMaskSilently) {
  testing::NetworkBuilder b;
  b.Node("A", 22);
  Network& net = b.net();
  ClearSelectionFlags(net);
  const MaskFindings f = ApplySelectionRules(net, false);
  EXPECT_FALSE(f.any());
  EXPECT_EQ(net.selection.mask[kSelTrafos].trimmed(), "******");
  EXPECT_EQ(net.selection.node[0], 1);
}

// The first pass flags U1, U2 and U10, and the second adds only XU1. Nothing is cleared between
// them.
TEST_F(SelectionRules, RepeatedPassesGiveTheUnion) {
  ReportSelection& s = net_->selection;
  ClearSelectionFlags(*net_);
  s.mask[kSelNodes].set("U?");
  ApplySelectionRules(*net_, false);
  s.mask[kSelNodes].set("XU");
  ApplySelectionRules(*net_, false);
  EXPECT_EQ(Nodes(), "U1 U2 XU1 U10");
}

// The flags at the very end of the arrays lie beyond the elements in use, so they show that
// clearing stops at the current counts.
TEST_F(SelectionRules, ClearingTouchesOnlyTheElementsInUse) {
  ReportSelection& s = net_->selection;
  s.node[kMaxNodes - 1] = 1;
  s.line[kMaxLines - 1] = 1;
  ClearSelectionFlags(*net_);
  EXPECT_EQ(Nodes(), "");
  EXPECT_EQ(s.node[kMaxNodes - 1], 1);
  EXPECT_EQ(s.line[kMaxLines - 1], 1);
}

}  // namespace
}  // namespace sitcalc

namespace sitcalc {
namespace {

// A selection made by the rules, with bands, survives a variant file.
TEST_F(SelectionRules, SavedVariantRestoresTheSelection) {
  ReportSelection& s = net_->selection;
  s.mask[kSelNodes].set("U?");
  s.mask[kSelLines].set("");
  s.mask[kSelTrafos].set("W3");
  s.area_filter[kSelLines] = 2;
  s.level_filter[kSelNodes] = 22;
  s.level_filter[kSelTrafos] = 110;
  const int16_t bands[6] = {95, 105, 80, 100, 85, 110};
  for (int k = 0; k < 6; ++k) s.band[k] = bands[k];
  ClearSelectionFlags(*net_);
  ApplySelectionRules(*net_, false);
  const std::string nodes = Nodes(), lines = Lines(), trafos = Trafos();

  const testing::ScratchDir dir("sitcalc_selection_");
  const std::string path = (dir / "SELECTION.VAR").string();
  ASSERT_EQ(SaveVariantFile(*net_, path), VariantStatus::kOk);
  std::unique_ptr<Network> saved = std::move(net_);
  net_ = std::make_unique<Network>();
  net_->Reset();
  ASSERT_EQ(LoadVariantFile(*net_, path), VariantStatus::kOk);

  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(Trafos(), trafos);
  const ReportSelection& r = net_->selection;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.mask[k], saved->selection.mask[k]) << k;
    EXPECT_EQ(r.area_filter[k], saved->selection.area_filter[k]) << k;
    EXPECT_EQ(r.level_filter[k], saved->selection.level_filter[k]) << k;
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.band[k], bands[k]) << k;
  EXPECT_EQ(r.node, saved->selection.node);
  EXPECT_EQ(r.line, saved->selection.line);
  EXPECT_EQ(r.trafo2, saved->selection.trafo2);
  EXPECT_EQ(r.trafo3, saved->selection.trafo3);

  // A formatted read starts again from everything selected (bands kept).
  net_->Reset();
  EXPECT_EQ(net_->selection.mask[kSelNodes].trimmed(), "******");
  EXPECT_EQ(net_->selection.node[0], 1);
  EXPECT_EQ(net_->selection.level_filter[kSelNodes], 0);
  EXPECT_EQ(net_->selection.band[1], 105);
}

}  // namespace
}  // namespace sitcalc
