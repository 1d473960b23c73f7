#include "model/branch_record.h"

#include <gtest/gtest.h>

#include <string>

#include "model/test_network_builder.h"

namespace sitcalc {
namespace {

using testing::NetworkBuilder;

// Four 110 kV nodes and one 22 kV node; lines of one type.
struct Fixture {
  NetworkBuilder nb;
  int a, b, c, d, lv, type;
  Fixture() {
    a = nb.Node("ALPHA", 110, 1);
    b = nb.Node("BETA", 110, 2);
    c = nb.Node("GAMMA", 110, 1);
    d = nb.Node("DELTA", 110, 3);
    lv = nb.Node("LOWSIDE22", 22, 2);
    type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
  }
  Network& net() { return nb.net(); }
  // As the connectivity check leaves it: n fictitious nodes after NUZ.
  void Fictitious(int n) { net().c.NNODES = static_cast<int32_t>(net().c.NUZ + n); }
};

TEST(FillLineRecord, OpenEndsTakeFictitiousNodesInLineOrder) {
  Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 1);  // open at its second end
  f.nb.TypedLine("L2", f.a, f.c, f.type, 5, 3);
  f.nb.TypedLine("L3", f.c, f.d, f.type, 5, 2);  // open at its first end
  // L1 and L3 are open at one end, L2 is on at both, hence two fictitious nodes. Fictitious sets
  // NNODES from NUZ, so it has to come after the last node has been added.
  f.net().c.n_fict_lines = 2;
  f.Fictitious(2);
  const int nuz = f.net().c.NUZ;
  BranchRecord rec;

  FillLineRecord(f.net(), 1, kFillTopology, rec);
  EXPECT_TRUE(rec.in_service);
  EXPECT_FALSE(rec.fully_connected);
  EXPECT_EQ(rec.end_node[0], f.a);
  EXPECT_EQ(rec.end_node[1], nuz + 1);
  EXPECT_EQ(rec.fict_node[1], nuz + 1);
  EXPECT_EQ(rec.fict_node[0], 0);

  FillLineRecord(f.net(), 3, kFillTopology, rec);
  // L2 is fully on and uses up no number, so L3, the third line, gets the second fictitious node.
  // Its open end is the first one, as state 2 has just the bit of the second end.
  EXPECT_EQ(rec.end_node[0], nuz + 2);
  EXPECT_EQ(rec.fict_node[0], nuz + 2);
  EXPECT_EQ(rec.end_node[1], f.d);
  EXPECT_FALSE(rec.end_connected[0]);
  EXPECT_TRUE(rec.end_connected[1]);
  EXPECT_EQ(rec.end_name[0].trimmed(), "GAMMA");
  EXPECT_EQ(rec.end_name[1].trimmed(), "DELTA");
}

TEST(FillLineRecord, FictitiousNodesThatDoNotExistGiveNoNode) {
  Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 1);
  BranchRecord rec;
  FillLineRecord(f.net(), 1, kFillValues, rec);  // no check has run: NNODES = NUZ
  // The open end would be numbered NUZ + 1, which lies beyond NNODES. The filling has to give 0
  // for it, since a caller would otherwise index a node that does not exist.
  EXPECT_EQ(rec.end_node[1], 0);
  EXPECT_EQ(rec.fict_node[1], 0);
  EXPECT_EQ(rec.end_node[0], f.a);
}

// stav and saved are what the line holds before the filling; used is the state expected in
// rec.STAV, from which in_service (not 0) and fully (3) follow.
struct StateCase {
  const char* what;
  char mode;
  int stav, saved;
  int used;
  bool in_service, fully;
};

// The pair 0 and 3 appears under three modes: topology and values keep 0, check mode takes the
// saved 3. With nothing saved, check mode falls back on STAV, so 2 and 0 give 2.
const StateCase kStateCases[] = {
    {"on", kFillTopology, 3, 0, 3, true, true},
    {"off", kFillTopology, 0, 0, 0, false, false},
    {"switched off by the check, topology", kFillTopology, 0, 3, 0, false, false},
    {"switched off by the check, check mode", kFillCheck, 0, 3, 3, true, true},
    {"one end, check mode without saved state", kFillCheck, 2, 0, 2, true, false},
    {"switched off by the check, values", kFillValues, 0, 3, 0, false, false},
};

TEST(FillLineRecord, ModesChooseTheSwitchingState) {
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    int k = f.nb.TypedLine("L1", f.a, f.b, f.type, 5, c.stav);
    f.net().line(k).saved_state = static_cast<int8_t>(c.saved);
    // A fictitious node belongs to a line whose STAV is open at one side. States 0 and 3 get none,
    // whatever the saved state is.
    if (c.stav == 1 || c.stav == 2) {
      f.net().c.n_fict_lines = 1;
      f.Fictitious(1);
    }
    BranchRecord rec;
    FillLineRecord(f.net(), k, c.mode, rec);
    EXPECT_EQ(rec.STAV, c.used);
    EXPECT_EQ(rec.saved_state, c.saved);
    EXPECT_EQ(rec.in_service, c.in_service);
    EXPECT_EQ(rec.fully_connected, c.fully);
  }
}

TEST(FillLineRecord, SavedOneSidedStateHasNoFictitiousNode) {
  // Switched off by the check while it was open at one end: the check made
  // no fictitious node for it, so the open end leads nowhere.
  Fixture f;
  int k = f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 0);
  // L2 owns the one fictitious node, NUZ + 1. A numbering that went by the saved state 1 of the
  // first line would hand it this node, and the expected 0 below would fail.
  f.nb.TypedLine("L2", f.c, f.d, f.type, 5, 1);
  f.net().line(k).saved_state = 1;
  f.net().c.n_fict_lines = 1;
  f.Fictitious(1);
  BranchRecord rec;
  FillLineRecord(f.net(), k, kFillCheck, rec);
  EXPECT_EQ(rec.STAV, 1);
  EXPECT_EQ(rec.end_node[0], f.a);
  EXPECT_EQ(rec.end_node[1], 0);
}

TEST(FillLineRecord, JoinedEndReportsItsHead) {
  Fixture f;
  int k = f.nb.TypedLine("L1", f.a, f.b, f.type, 5);
  f.net().node(f.b).state = static_cast<int32_t>(f.d);  // BETA joined into DELTA
  BranchRecord rec;
  FillLineRecord(f.net(), k, kFillShow, rec);
  EXPECT_EQ(rec.end_node[1], f.d);
  EXPECT_EQ(rec.stored_node[1], f.b);
  EXPECT_EQ(rec.end_name[1].trimmed(), "BETA");
}

TEST(FillLineRecord, ShowModeFillsThePrintedTexts) {
  Fixture f;
  f.nb.TypedLine("L1", f.lv, f.b, f.type, 5, 0);
  f.nb.TypedLine("L2", f.a, f.lv, f.type, 5, 1);
  f.net().c.n_fict_lines = 1;
  f.Fictitious(1);
  BranchRecord rec;
  FillLineRecord(f.net(), 1, kFillShow, rec);
  EXPECT_EQ(rec.state_mark, '-');
  // LOWSIDE22 fills all nine characters of a name, so the leading '-' pushes out its last one.
  // BETA is shorter and keeps its padding, which is why view() is compared here and not trimmed().
  EXPECT_EQ(rec.printed_end_name[0].view(), "-LOWSIDE2");
  EXPECT_EQ(rec.printed_end_name[1].view(), "-BETA    ");
  EXPECT_EQ(rec.type_name.trimmed(), "AlFe240");

  FillLineRecord(f.net(), 2, kFillShow, rec);
  EXPECT_EQ(rec.state_mark, ' ');
  EXPECT_EQ(rec.printed_end_name[0].trimmed(), "ALPHA");
  EXPECT_EQ(rec.printed_end_name[1].view(), "-LOWSIDE2");
  // The open end, which has the fictitious node, takes the other end's area.
  EXPECT_EQ(rec.end_area[0], 1);
  // LOWSIDE22 itself has area 2; the expected 1 is that of ALPHA at the connected end.
  EXPECT_EQ(rec.end_area[1], 1);
  EXPECT_EQ(rec.fict_node[1], f.net().c.NUZ + 1);
}

TEST(FillTransformerRecord, FictitiousNodesFollowThoseOfTheLines) {
  Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 2);
  int t = f.nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
  f.nb.Trafo("T1", f.a, f.lv, t, 't', 0, 1.0f, 1);
  f.nb.Trafo("T2", f.b, f.lv, t, 't', 0, 1.0f, 3);
  f.nb.Trafo("T3", f.c, f.lv, t, 't', 0, 1.0f, 1);
  f.net().c.n_fict_lines = 1;
  f.net().c.n_fict_trafo2 = 2;
  f.Fictitious(3);
  const int nuz = f.net().c.NUZ;
  // The line takes the first number, T1 the second, and T3 the third because T2 is on at both
  // ends. A line opened or closed therefore shifts the numbers of the transformers after it.
  EXPECT_EQ(LineFictitiousNode(f.net(), 1), nuz + 1);
  EXPECT_EQ(TransformerFictitiousNode(f.net(), 1), nuz + 2);
  EXPECT_EQ(TransformerFictitiousNode(f.net(), 2), 0);
  EXPECT_EQ(TransformerFictitiousNode(f.net(), 3), nuz + 3);
  BranchRecord rec;
  FillTransformerRecord(f.net(), 3, kFillValues, rec);
  EXPECT_EQ(rec.kind, BranchKind::Trafo2);
  EXPECT_EQ(rec.end_node[0], f.c);
  EXPECT_EQ(rec.end_node[1], nuz + 3);
  EXPECT_TRUE(rec.params_ok);
  EXPECT_EQ(rec.IMAX, 500);
}

// Three-winding transformer on ALPHA / LOWSIDE22 / a 6 kV node.
struct Trafo3Fixture : Fixture {
  // Tertiary node, added after the five nodes of the base fixture and before any test calls
  // Fictitious, so NUZ already counts it.
  int t6;
  int type3;
  Trafo3Fixture() {
    t6 = nb.Node("TERT6", 6, 3);
    NetworkBuilder::Trafo3Plate p{{25, 25, 16}, {110, 22, 6}, {11, 18, 6},
                                  {150, 110, 90}, 22, 0.6f, 1.5f, 'S', {131, 628, 1470}};
    // Own parameters instead of a named type: a filled record then has a blank type_name and
    // own_number 1.
    type3 = nb.OwnTrafo3(p);
  }
};

TEST(FillThreeWindingRecord, OpenTertiaryEndsBothOfItsSubBranchesInItsNode) {
  Trafo3Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 1);
  int k = f.nb.Trafo3("TT", f.a, f.lv, f.t6, f.type3, 0, 3);
  f.net().c.n_fict_lines = 1;
  f.net().c.n_fict_trafo3 = 1;
  f.Fictitious(2);
  const int fict = f.net().c.NUZ + 2;
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), k, 3), fict);
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), k, 1), 0);
  BranchRecord rec;
  const int want_second[3] = {f.lv, fict, fict};
  const int want_first[3] = {f.a, f.a, f.lv};
  for (int sub = 1; sub <= 3; ++sub) {
    SCOPED_TRACE(sub);
    rec.subbranch = static_cast<int16_t>(sub);
    rec.winding = 3;
    FillThreeWindingRecord(f.net(), k, kFillValues, rec);
    EXPECT_TRUE(rec.in_service);
    EXPECT_TRUE(rec.fully_connected);
    EXPECT_EQ(rec.end_node[0], want_first[sub - 1]);
    EXPECT_EQ(rec.end_node[1], want_second[sub - 1]);
    EXPECT_EQ(rec.winding_node, fict);
    EXPECT_FALSE(rec.winding_connected);
    EXPECT_EQ(rec.winding_nodes[2], fict);
    NoteWindingNodes(f.net().c, rec);
    EXPECT_EQ(f.net().c.end_nodes[2], fict);
    EXPECT_EQ(rec.n_subbranches, 3);
  }
  // The open winding's area is that of the first connected other winding.
  EXPECT_EQ(rec.winding_area[0], 1);
  EXPECT_EQ(rec.winding_area[1], 2);
  EXPECT_EQ(rec.winding_area[2], 1);
}

TEST(FillThreeWindingRecord, FictitiousNodesCountOpenWindingsOfEarlierTransformers) {
  Trafo3Fixture f;
  int t = f.nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
  f.nb.Trafo("T1", f.a, f.lv, t, 't', 0, 1.0f, 2);
  f.nb.Trafo3("TA", f.a, f.lv, f.t6, f.type3, 0, 1);  // windings 2 and 3 open
  f.nb.Trafo3("TB", f.a, f.lv, f.t6, f.type3, 0, 5);  // winding 2 open
  f.net().c.n_fict_trafo2 = 1;
  // The count is of open windings, not transformers: two in TA and one in TB. With the node of T1
  // first, TA gets NUZ + 2 and NUZ + 3, and TB gets NUZ + 4.
  f.net().c.n_fict_trafo3 = 3;
  f.Fictitious(4);
  const int nuz = f.net().c.NUZ;
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), 1, 2), nuz + 2);
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), 1, 3), nuz + 3);
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), 2, 2), nuz + 4);
  BranchRecord rec;
  rec.subbranch = 1;
  rec.winding = 1;
  FillThreeWindingRecord(f.net(), 1, kFillTopology, rec);
  // TA has a single winding on, so it is in service but carries nothing through.
  EXPECT_FALSE(rec.fully_connected);
  EXPECT_TRUE(rec.in_service);
}

TEST(FillThreeWindingRecord, ShowModePutsTheSelectedWindingFirst) {
  Trafo3Fixture f;
  int k = f.nb.Trafo3("TT", f.a, f.lv, f.t6, f.type3, 0, 3);
  f.net().c.n_fict_trafo3 = 1;
  f.Fictitious(1);
  BranchRecord rec;
  rec.subbranch = 1;
  rec.winding = 3;
  FillThreeWindingRecord(f.net(), k, kFillShow, rec);
  EXPECT_EQ(rec.printed_end_name[0].view(), "-TERT6   ");
  EXPECT_EQ(rec.printed_end_name[1].trimmed(), "LOWSIDE22");
  // The limit is that of the selected winding, the third current of the fixture's plate, although
  // sub-branch 1 does not touch winding 3.
  EXPECT_EQ(rec.IMAX, 1470);
  EXPECT_EQ(rec.end_area[0], 1);
  EXPECT_TRUE(rec.type_name.blank());
  EXPECT_EQ(rec.own_number, 1);
}

TEST(FillBranch, WalksLinesTransformersAndSubBranches) {
  Trafo3Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5);
  int t = f.nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
  f.nb.Trafo("T1", f.a, f.lv, t, 't');
  f.nb.Trafo3("TT", f.a, f.lv, f.t6, f.type3);
  // One line, one two-winding transformer and three sub-branches make 5.
  ASSERT_EQ(SubBranchCount(f.net()), 5);
  BranchRecord rec;
  const BranchKind kinds[5] = {BranchKind::Line, BranchKind::Trafo2, BranchKind::Trafo3,
                               BranchKind::Trafo3, BranchKind::Trafo3};
  const int sub[5] = {1, 1, 1, 2, 3};
  const int first[5] = {f.a, f.a, f.a, f.a, f.lv};
  const int second[5] = {f.b, f.lv, f.lv, f.t6, f.t6};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    FillBranch(f.net(), i, kFillValues, rec);
    EXPECT_EQ(rec.kind, kinds[i - 1]);
    // The entries of sub for the line and the two-winding transformer are fillers and are not
    // compared. FillBranch chooses the sub-branch itself, so the loop sets none.
    if (rec.kind == BranchKind::Trafo3) {
      EXPECT_EQ(rec.subbranch, sub[i - 1]);
    }
    EXPECT_EQ(rec.end_node[0], first[i - 1]);
    EXPECT_EQ(rec.end_node[1], second[i - 1]);
    EXPECT_TRUE(rec.params_ok);
  }
}

// Everything a filling of a three-winding sub-branch puts into the record.
void ExpectSameRecord(const BranchRecord& x, const BranchRecord& y) {
  // Floating-point values are compared exactly, so a selection must go through the same arithmetic
  // as a filling; a nearly equal result fails. A field not listed here goes unchecked in the tests
  // that use this function.
  EXPECT_EQ(x.kind, y.kind);
  EXPECT_EQ(x.element, y.element);
  EXPECT_EQ(x.name, y.name);
  EXPECT_EQ(x.STAV, y.STAV);
  EXPECT_EQ(x.saved_state, y.saved_state);
  EXPECT_EQ(x.in_service, y.in_service);
  EXPECT_EQ(x.fully_connected, y.fully_connected);
  EXPECT_EQ(x.subbranch, y.subbranch);
  EXPECT_EQ(x.winding, y.winding);
  EXPECT_EQ(x.winding_node, y.winding_node);
  EXPECT_EQ(x.winding_connected, y.winding_connected);
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(x.end_connected[e], y.end_connected[e]);
    EXPECT_EQ(x.end_node[e], y.end_node[e]);
    EXPECT_EQ(x.fict_node[e], y.fict_node[e]);
    EXPECT_EQ(x.stored_node[e], y.stored_node[e]);
    EXPECT_EQ(x.end_area[e], y.end_area[e]);
  }
  for (int w = 0; w < 3; ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(x.winding_nodes[w], y.winding_nodes[w]);
    EXPECT_EQ(x.winding_area[w], y.winding_area[w]);
    EXPECT_EQ(x.end_name[w], y.end_name[w]);
    EXPECT_EQ(x.printed_end_name[w], y.printed_end_name[w]);
    EXPECT_EQ(x.plate.IN[w], y.plate.IN[w]);
  }
  EXPECT_EQ(x.type_name, y.type_name);
  EXPECT_EQ(x.own_number, y.own_number);
  EXPECT_EQ(x.state_mark, y.state_mark);
  EXPECT_EQ(x.IMAX, y.IMAX);
  EXPECT_EQ(x.params_ok, y.params_ok);
  EXPECT_EQ(x.z.re, y.z.re);
  EXPECT_EQ(x.z.im, y.z.im);
  EXPECT_EQ(x.t1, y.t1);
  EXPECT_EQ(x.t2, y.t2);
  EXPECT_EQ(x.tap_factor, y.tap_factor);
  EXPECT_EQ(x.g, y.g);
  EXPECT_EQ(x.b, y.b);
  EXPECT_EQ(x.g1, y.g1);
  EXPECT_EQ(x.b1, y.b1);
  EXPECT_EQ(x.g2, y.g2);
  EXPECT_EQ(x.b2, y.b2);
  EXPECT_EQ(x.noload_losses, y.noload_losses);
}

struct Trafo3StateCase {
  const char* what;
  int stav, saved;
};

// The two rows with 7 saved are there for check mode, which reads the saved state and so sees
// other windings connected than the remaining modes do.
const Trafo3StateCase kTrafo3States[] = {
    {"all windings on", 7, 0},
    {"tertiary open", 3, 0},
    {"secondary open", 5, 0},
    {"only the primary on", 1, 0},
    {"switched off by the check", 0, 7},
    {"partly restored by the check", 3, 7},
    {"off", 0, 0},
};

const char kAllModes[] = {kFillTopology, kFillCheck, kFillValues, kFillShow};

TEST(SelectThreeWindingSubBranch, GivesTheRecordOfAFillingWithThatSelection) {
  for (const Trafo3StateCase& c : kTrafo3States) {
    SCOPED_TRACE(c.what);
    Trafo3Fixture f;
    f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 1);
    f.nb.Trafo3("TA", f.a, f.lv, f.t6, f.type3, 0, 1);  // windings 2 and 3 open
    const int k = f.nb.Trafo3("TT", f.a, f.lv, f.t6, f.type3, 2);
    f.net().trafo3(k).STAV = static_cast<int8_t>(c.stav);
    f.net().trafo3(k).saved_state = static_cast<int8_t>(c.saved);
    // Losses depend on the current voltages. Unequal values at windings 2 and 3 help to reveal a
    // selection that kept a figure from the wrong node.
    f.net().node(f.lv).U = 1.03;
    f.net().node(f.t6).U = 0.98;
    f.net().c.n_fict_lines = 1;
    // Sized for the largest case: two open windings in TA and two in TT when just its primary is
    // on. With L1 that makes five; in the other cases the last nodes stay unused.
    f.net().c.n_fict_trafo3 = 4;
    f.Fictitious(5);
    for (char mode : kAllModes) {
      SCOPED_TRACE(mode);
      for (int m = 1; m <= 3; ++m) {
        for (int w = 1; w <= 3; ++w) {
          SCOPED_TRACE(::testing::Message() << "sub-branch " << m << ", winding " << w);
          BranchRecord filled, selected;
          filled.subbranch = static_cast<int16_t>(m);
          filled.winding = static_cast<int16_t>(w);
          FillThreeWindingRecord(f.net(), k, mode, filled);
          // The start is the mirrored selection: 3 for 1, 1 for 3. For 2 it is 2 again, which
          // checks that selecting what is already selected changes nothing.
          selected.subbranch = static_cast<int16_t>(4 - m);
          selected.winding = static_cast<int16_t>(4 - w);
          FillThreeWindingRecord(f.net(), k, mode, selected);
          SelectThreeWindingSubBranch(f.net(), k, m, w, mode, selected);
          ExpectSameRecord(selected, filled);
        }
      }
    }
  }
}

TEST(SelectThreeWindingSubBranch, FillsARecordOfAnotherElementAnew) {
  Trafo3Fixture f;
  f.nb.Trafo3("TA", f.a, f.lv, f.t6, f.type3, 0, 3);
  const int k = f.nb.Trafo3("TB", f.b, f.lv, f.t6, f.type3);
  f.net().c.n_fict_trafo3 = 1;
  f.Fictitious(1);
  BranchRecord filled, selected;
  filled.subbranch = 2;
  filled.winding = 1;
  FillThreeWindingRecord(f.net(), k, kFillShow, filled);
  // The record holds TA, which differs from TB in name, primary node and open tertiary. Anything
  // left over from it after the selection fails the comparison.
  FillThreeWindingRecord(f.net(), 1, kFillShow, selected);
  SelectThreeWindingSubBranch(f.net(), k, 2, 1, kFillShow, selected);
  ExpectSameRecord(selected, filled);
}

TEST(FillNextBranch, AWalkInOrderFillsEachBranchAsFillBranchDoes) {
  Trafo3Fixture f;
  f.nb.TypedLine("L1", f.a, f.b, f.type, 5, 1);
  int t = f.nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
  f.nb.Trafo("T1", f.a, f.lv, t, 't');
  f.nb.Trafo3("TA", f.a, f.lv, f.t6, f.type3, 0, 5);  // winding 2 open
  f.nb.Trafo3("TB", f.b, f.lv, f.t6, f.type3, 1);
  f.net().c.n_fict_lines = 1;
  f.net().c.n_fict_trafo3 = 1;
  f.Fictitious(2);
  const int n = SubBranchCount(f.net());
  // One line, one two-winding transformer and twice three sub-branches. Index 6 is the first
  // sub-branch of TB, reached with a record that still holds TA, so the windings must be resolved
  // anew there.
  ASSERT_EQ(n, 8);
  for (char mode : kAllModes) {
    SCOPED_TRACE(mode);
    // Kept through the whole walk, since FillNextBranch builds on the previous filling, but
    // started afresh for each mode because a record filled in another mode cannot be carried on.
    BranchRecord walked;
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE(i);
      BranchRecord filled;
      FillBranch(f.net(), i, mode, filled);
      FillNextBranch(f.net(), i, mode, walked);
      if (filled.kind == BranchKind::Trafo3) {
        ExpectSameRecord(walked, filled);
        continue;
      }
      EXPECT_EQ(walked.kind, filled.kind);
      EXPECT_EQ(walked.element, filled.element);
      EXPECT_EQ(walked.end_node[0], filled.end_node[0]);
      EXPECT_EQ(walked.end_node[1], filled.end_node[1]);
      EXPECT_EQ(walked.g, filled.g);
      EXPECT_EQ(walked.b2, filled.b2);
    }
  }
}

// A walk counts the fictitious nodes on from the element before: with
// several open ends of each kind it numbers them as the filling of each
// element alone does, also when the walk starts at an element whose record
// before is of another element.
TEST(FillNextBranch, AWalkNumbersTheFictitiousNodesAsEachFillingAlone) {
  Trafo3Fixture f;
  const int line_states[] = {3, 1, 3, 2, 2};
  for (int k = 0; k < 5; ++k)
    f.nb.TypedLine(("L" + std::to_string(k + 1)).c_str(), f.a, f.b, f.type, 5, line_states[k]);
  int t = f.nb.NameplateType("T", 40, 115, 23, 11, 180, 25, 0.6f, 1.5f, 'S');
  f.nb.Trafo("T1", f.a, f.lv, t, 't', 0, 1.0f, 2);
  f.nb.Trafo("T2", f.b, f.lv, t, 't', 0, 1.0f, 3);
  f.nb.Trafo("T3", f.c, f.lv, t, 't', 0, 1.0f, 1);
  f.nb.Trafo3("TA", f.a, f.lv, f.t6, f.type3, 0, 5);  // winding 2 open
  f.nb.Trafo3("TB", f.b, f.lv, f.t6, f.type3, 0, 1);  // windings 2 and 3 open
  f.net().c.n_fict_lines = 3;
  f.net().c.n_fict_trafo2 = 2;
  f.net().c.n_fict_trafo3 = 3;
  f.Fictitious(8);
  const int n = SubBranchCount(f.net());
  ASSERT_EQ(n, 14);
  for (int start : {1, 3, 7, 10}) {
    SCOPED_TRACE(start);
    BranchRecord walked;
    FillBranch(f.net(), n, kFillTopology, walked);  // a record of another element
    for (int i = start; i <= n; ++i) {
      SCOPED_TRACE(i);
      BranchRecord filled;
      FillBranch(f.net(), i, kFillTopology, filled);
      FillNextBranch(f.net(), i, kFillTopology, walked);
      for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(walked.fict_node[e], filled.fict_node[e]);
        EXPECT_EQ(walked.end_node[e], filled.end_node[e]);
      }
      if (filled.kind != BranchKind::Trafo3) continue;
      for (int w = 0; w < 3; ++w) EXPECT_EQ(walked.winding_nodes[w], filled.winding_nodes[w]);
    }
  }
  const int nuz = f.net().c.NUZ;
  EXPECT_EQ(LineFictitiousNode(f.net(), 5), nuz + 3);
  EXPECT_EQ(TransformerFictitiousNode(f.net(), 3), nuz + 5);
  EXPECT_EQ(ThreeWindingFictitiousNode(f.net(), 2, 3), nuz + 8);
}

}  // namespace
}  // namespace sitcalc
