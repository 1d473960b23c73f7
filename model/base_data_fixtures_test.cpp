// One fixture per fault of the base-data reader, and the model each kind of
// record builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/read_test_support.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;
using testing_support::TestData;

// Exact text of the warning that reading the reference type table gives for this line type. Read
// drops it only when the first message equals it character for character, leading blank included.
constexpr const char* kAlFe95 = " ? CHYBA: NULOVA NETOCIVA REAKTANCE V TYPU VEDENI AlFe95";

// Holds one network, the sink that gathers its output and the result of the last read. googletest
// builds a fresh fixture for each test, but a test may call Read several times on the same network
// and so also depends on the reader resetting the model.
struct Fixture : ::testing::Test {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  BaseDataOutcome outcome;
  // The reader reports through the network's sink pointer, so it is attached before the first
  // read; it is not set again for later reads.
  void SetUp() override { net->sink = &sink; }
  // Reads testdata/base/NAME with the reference type table; returns the
  // messages without the one the type table always gives.
  std::vector<std::string> Read(const std::string& name) {
    // Tests that loop over files would otherwise find the messages of the previous file in front
    // of those of the current one.
    sink.screen.clear();
    BaseDataSources src;
    src.base_path = TestData("base/" + name);
    src.type_path = TestData("VNTYPY.TAB");
    // The version number comes from the caller, not from the base-data file, and the input summary
    // prints it.
    net->c.VERSE = 1;
    outcome = ReadBaseData(*net, src);
    std::vector<std::string> m = sink.Messages();
    // The size test comes first because a read may give no message at all. With the table's own
    // warning gone, an empty list means that the base-data file itself caused no message.
    if (!m.empty() && m[0] == kAlFe95) m.erase(m.begin());
    return m;
  }
  // Gives 0 when the network has no such node, which tests use to prove that a record was dropped.
  // Inside the fixture this method hides the type of the same name, hence the qualified
  // sitcalc::Node elsewhere.
  int Node(const char* name) { return FindName(*net, ElementKind::Node, name); }
  const sitcalc::Node& N(const char* name) {
    int i = Node(name);
    // EXPECT_NE records the failure but does not stop the test, so the next line falls back to
    // record 1; node records count from 1 and index 0 stands for no node.
    EXPECT_NE(i, 0) << name;
    return net->node(i == 0 ? 1 : i);
  }
};

// One row: a fixture file, its messages in order without the type table's warning, and the element
// counts left after the read, so a refused record shows up as a count that did not grow.
struct FaultCase {
  const char* file;
  std::vector<std::string> messages;
  // Follows the mark of the gravest message: 0 for plain notes starting with '*', 1 for " ?", 2
  // for " !" and 3 for "!!".
  int worst;  // worst severity of the read
  int nodes, lines, trafo2, trafo3;
};

const FaultCase kFaults[] = {
    {"NODE_DUP.DAT", {" ! CHYBA: UZEL A         JIZ EXISTUJE"}, 2, 2, 0, 0, 0},
    {"REF_ISOLATED.DAT",
     {"!! CHYBA: * ISOLOVAN UZEL  : R  ! VZTAZNY UZEL !", "* ISOLOVAN UZEL  : B"}, 3, 2, 0, 0,
     0},
    {"AREAS.DAT",
     {"!! CHYBA: HODNOTA PARAMETRU IOBL     36    MIMO MEZE      0     35",
      "!! CHYBA: HODNOTA PARAMETRU IOBL     -1    MIMO MEZE      0     35",
      "!! CHYBA: NEPRIPUSTNA OBLAST UZLU M"},
     3, 2, 0, 0, 0},
    {"UJMEN0.DAT",
     {"!! CHYBA: HODNOTA PARAMETRU UJMEN      0.000    MIMO MEZE      0.100   1000.000",
      "!! CHYBA: NEPRIPUSTNE JMENOVITE NAPETI UZLU X"},
     3, 1, 0, 0, 0},
    {"LINE_X0.DAT", {"!! CHYBA: NULOVA REAKTANCE VEDENI L"}, 3, 3, 0, 0, 0},
    {"LINE_X01.DAT", {" ? CHYBA: NULOVA NETOCIVA REAKTANCE VEDENI L"}, 1, 3, 1, 0, 0},
    {"LINE_DUP.DAT", {" ! CHYBA: VEDENI L         JIZ EXISTUJE"}, 2, 3, 1, 0, 0},
    {"LINE_NONODE.DAT",
     {"!! CHYBA: VE VETVI L1        NENI DEFINOVAN UZEL : X",
      "!! CHYBA: VE VETVI L2        NENI DEFINOVAN UZEL : X  Y"},
     3, 3, 0, 0, 0},
    {"LINE_SAME.DAT",
     {"!! CHYBA: VE VETVI L         ZADANY SHODNE UZLY",
      "!! CHYBA: VE VETVI L2        NENI DEFINOVAN UZEL : X  X  ! SHODNE UZLY"},
     3, 3, 0, 0, 0},
    {"LINE_LEVELS.DAT", {" ? CHYBA: RUZNA JMENOVITA NAPETI NA VEDENI L"}, 1, 4, 1, 0, 0},
    {"LINE_TYPE.DAT",
     {" ! CHYBA: NEPRIPUSTNY TYP VEDENI L8", "!! CHYBA: NULOVA REAKTANCE VEDENI LM",
      " ? CHYBA: NULOVA NETOCIVA REAKTANCE VEDENI LM", " ! CHYBA: NEPRIPUSTNY TYP VEDENI LM"},
     3, 3, 0, 0, 0},
    {"LINE_LEN.DAT", {"!! CHYBA: NEPRIPUSTNA DELKA VEDENI L"}, 3, 3, 0, 0, 0},
    {"LINE_STATES.DAT",
     {"* JEDNOSTRANNE VYPNUTO VEDENI : L1         U UZLU : R",
      "* JEDNOSTRANNE VYPNUTO VEDENI : L2         U UZLU : B",
      "* JEDNOSTRANNE VYPNUTO VEDENI : L3         U UZLU : A", "* VYPNUTO VEDENI : L4"},
     0, 3, 4, 0, 0},
    {"TR_X0.DAT", {"!! CHYBA: NULOVA REAKTANCE TRAFA T"}, 3, 4, 0, 0, 0},
    {"TR_X01.DAT", {" ? CHYBA: NULOVA NETOCIVA REAKTANCE TRAFA T"}, 1, 4, 0, 1, 0},
    {"TR_DUP.DAT", {" ! CHYBA: TRANSFORMATORT         JIZ EXISTUJE"}, 2, 4, 0, 1, 0},
    {"TR_SAME.DAT", {" ? CHYBA: SHODNA JMENOVITA NAPETI NA TRAFU T"}, 1, 4, 0, 1, 0},
    {"TR_TYPE.DAT",
     {" ! CHYBA: NEPRIPUSTNY TYP TRAFA T", " ! CHYBA: NEPRIPUSTNY TYP TRAFA TM"}, 2, 4, 0, 0, 0},
    {"TR_STATES.DAT",
     {"* VYPNUTO TRAFO  : T1", "* JEDNOSTRANNE VYPNUTO TRAFO  : T2         U UZLU : H",
      "* JEDNOSTRANNE VYPNUTO TRAFO  : T3         U UZLU : R"},
     0, 6, 0, 3, 0},
    {"TR_EOF.DAT",
     {"!! CHYBA: CHYBI DATA ZA: t T        ,A        ,C        ,0,1,40,115,23,11,180,25"}, 3, 4,
     0, 0, 0},
    {"TR_OWN.DAT", {}, 0, 4, 0, 2, 0},
    {"T3_SAME.DAT", {" ? CHYBA: SHODNA JMENOVITA NAPETI NA TRAFU K"}, 1, 5, 0, 0, 1},
    {"T3_X01.DAT", {" ? CHYBA: NULOVA NETOCIVA REAKTANCE 3V-TRAFA K"}, 1, 5, 0, 0, 1},
    {"T3_DUP.DAT", {" ! CHYBA: 3-VIN.TRANSFORMATORK         JIZ EXISTUJE"}, 2, 5, 0, 0, 1},
    {"T3_TYPE.DAT", {" ! CHYBA: NEPRIPUSTNY TYP 3V-TRAFA K"}, 2, 5, 0, 0, 0},
    {"T3_STATES.DAT",
     {"* VYPNUTO 3-VIN.TRAFO: K1", "* JEDNOSTRANNE VYPNUTO 3TRAFO : K2         U UZLU : C         E"},
     0, 5, 0, 0, 2},
    {"T3_EOF.DAT", {"!! CHYBA: CHYBI DATA ZA:   25,25,16,115,23,6.3,126,628,1470"}, 3, 5, 0, 0, 0},
    {"LETTER_X.DAT", {" ? CHYBA: NEPRIPUSTNY TYP VETY: X neznama veta"}, 1, 2, 0, 0, 0},
    {"NO_C.DAT", {"!! CHYBA: CHYBA V DATECH"}, 3, 0, 0, 0, 0},
    {"SHORT_HEADER.DAT", {"!! CHYBA: CHYBA V DATECH"}, 3, 0, 0, 0, 0},
    {"EMPTY.DAT", {"!! CHYBA: CHYBA V DATECH"}, 3, 0, 0, 0, 0},
    {"COUNTS.DAT",
     {" ? CHYBA:  NESOUHLASI POCET UZLU        NAPOCTENO :    2   ZADANO :    3",
      " ? CHYBA:  NESOUHLASI POCET VEDENI      NAPOCTENO :    0   ZADANO :    2",
      " ? CHYBA:  NESOUHLASI POCET TRAF        NAPOCTENO :    0   ZADANO :    3",
      " ? CHYBA:  NESOUHLASI POCET OBLASTI     NAPOCTENO :    2   ZADANO :    5",
      " ? CHYBA:  NESOUHLASI POCET 3-V.TRAF    NAPOCTENO :    0   ZADANO :    4"},
     1, 2, 0, 0, 0},
    {"JOIN.DAT",
     {"* SPOJENY UZLY : A          B", " ! CHYBA: NEXISTUJICI/SPOJENY UZEL : X",
      " ! CHYBA: NEXISTUJICI/SPOJENY UZEL : B"},
     2, 3, 0, 0, 0},
    {"MANY_FAULTS.DAT",
     {"!! CHYBA: HODNOTA PARAMETRU UJMEN   1200.000    MIMO MEZE      0.100   1000.000",
      "!! CHYBA: CHYBA V ZADANI PARAMETRU : PODB", " ? CHYBA: NEPRIPUSTNY TYP VETY: Y neznama",
      "!! CHYBA: VE VETVI L1        NENI DEFINOVAN UZEL : X",
      " ? CHYBA: RUZNA JMENOVITA NAPETI NA VEDENI L2",
      "!! CHYBA: NEPRIPUSTNA DELKA VEDENI L2"},
     3, 2, 0, 0, 0},
    {"PARAMS_BADUNIT.DAT", {" ? CHYBA: NEPRIPUSTNA JEDNOTKA VYKONU JEDV : k   PLATI M"}, 1, 1, 0,
     0, 0},
    {"CRLF.DAT", {}, 1, 3, 1, 0, 0},
    {"LONG_NUMBER.DAT",
     {"!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU QODB (7 ZNAKU) : 0.30000000000000004",
      "!! CHYBA: HODNOTA PARAMETRU PODVD  12000.000    MIMO MEZE      0.000  10000.000"},
     3, 2, 0, 0, 0},
    // More elements than the classic slots: the tables grow and take them all.
    {"NODES41.DAT", {}, 0, 41, 0, 0, 0},
    {"LEVELS.DAT", {}, 0, 7, 0, 0, 0},
    {"SUPPLY6.DAT", {}, 0, 6, 0, 0, 0},
    {"DELIV11.DAT", {}, 0, 11, 0, 0, 0},
    {"LOADCH6.DAT", {}, 0, 7, 0, 0, 0},
    {"RATING6.DAT", {}, 0, 7, 0, 0, 0},
    {"SHORTIMP6.DAT", {}, 0, 7, 0, 0, 0},
    {"LINES31.DAT", {}, 0, 3, 31, 0, 0},
    {"LINEOWN16.DAT", {}, 0, 3, 16, 0, 0},
    {"TR16.DAT", {}, 0, 4, 0, 16, 0},
    {"TROWN6.DAT", {}, 0, 4, 0, 6, 0},
    {"T3_6.DAT", {}, 0, 5, 0, 0, 6},
};

// All files go through one network, one after another, so a count or flag left from an earlier
// file would spoil a later row. SCOPED_TRACE names the file in a failure.
TEST_F(Fixture, EachFaultGivesItsMessagesInFileOrder) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Read(c.file), c.messages);
    // The type table's warning already gives each of these reads severity 1, although a row may
    // list 0 for its own messages. Raising both sides to at least 1 makes them comparable:
    // LINE_STATES.DAT has 0 in the table and compares as 1 with 1.
    EXPECT_EQ(std::max(outcome.worst_severity, 1), std::max(c.worst, 1));
    // Only severity 3 makes the data unusable. A duplicate node, severity 2, is left out and the
    // error flag stays off.
    EXPECT_EQ(outcome.error, c.worst >= 3);
    // The returned flag and the one in the control block must agree, since code that holds only
    // the network sees just the latter.
    EXPECT_EQ(net->c.error != 0, c.worst >= 3);
    EXPECT_EQ(net->c.NUZ, c.nodes);
    EXPECT_EQ(net->c.NVED, c.lines);
    EXPECT_EQ(net->c.NT2, c.trafo2);
    EXPECT_EQ(net->c.NT3, c.trafo3);
  }
}

// The reported message alone would not show which record won; the loads do, as 5 and 2 belong to
// the first A.
TEST_F(Fixture, ASecondNodeOfTheSameNameIsDroppedAndTheFirstStays) {
  Read("NODE_DUP.DAT");
  EXPECT_FLOAT_EQ(N("A").PODB, 5.0f);
  EXPECT_FLOAT_EQ(N("A").QODB, 2.0f);
}

TEST_F(Fixture, VoltageLevelsShareWithinATenthOfAKilovolt) {
  Read("LEVELS.DAT");
  ASSERT_EQ(net->c.n_levels, 6);
  EXPECT_EQ(N("A").level, N("R").level);  // 110.05
  EXPECT_NE(N("B").level, N("R").level);  // 110.2
  EXPECT_FLOAT_EQ(net->level(N("B").level).UJMEN, 110.2f);
  EXPECT_EQ(N("F").level, 6);  // a sixth level beyond the classic five
}

// A node stores indices into side tables for supply, delivery, short-circuit impedance and rating,
// with 0 for none. Each index is asserted nonzero before it is followed, because a plain EXPECT
// would go on and read a record that does not belong to the node.
TEST_F(Fixture, NodeFieldsGoToTheirTables) {
  Read("NODE_FIELDS.DAT");
  const sitcalc::Node& g = N("G");
  ASSERT_NE(g.supply, 0);
  EXPECT_FLOAT_EQ(net->supply(g.supply).EZAD, 1.05f);
  EXPECT_EQ(net->supply(g.supply).QMIN, -5);
  EXPECT_EQ(net->supply(g.supply).QMAX, 8);  // QDOD 8.4 rounded
  ASSERT_NE(g.delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(g.delivery).PDOD, 12.0f);
  EXPECT_FLOAT_EQ(net->delivery(g.delivery).QDOD, 8.4f);
  EXPECT_FLOAT_EQ(g.PODB, 3.0f);
  EXPECT_EQ(g.QKOMP, 2);
  // No load characteristic of its own, so the network's exponents apply to this node.
  EXPECT_EQ(g.load_char, 0);
  ASSERT_NE(g.short_imp, 0);
  // Only the reactances are kept.
  EXPECT_FLOAT_EQ(net->short_imp(g.short_imp).z1.re, 0.0f);
  EXPECT_FLOAT_EQ(net->short_imp(g.short_imp).z1.im, 40.0f);
  EXPECT_FLOAT_EQ(net->short_imp(g.short_imp).z0.im, 60.0f);
  ASSERT_NE(g.short_rating, 0);
  EXPECT_EQ(net->short_rating(g.short_rating).S3MAX, 800);
  EXPECT_EQ(net->short_rating(g.short_rating).S1MAX, 300);
  // The starting voltage is the float EZAD widened to double. The literal 1.05 would differ from
  // it from about the eighth decimal on and fail EXPECT_DOUBLE_EQ, hence the cast.
  EXPECT_DOUBLE_EQ(g.U, static_cast<double>(1.05f));
  const sitcalc::Node& h = N("H");
  // H delivers power without being a supply node: it gets a delivery record, whose sign is kept,
  // but no set voltage, so its U starts at 1.0.
  EXPECT_EQ(h.supply, 0);
  ASSERT_NE(h.delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(h.delivery).QDOD, -2.0f);
  EXPECT_DOUBLE_EQ(h.U, 1.0);
  EXPECT_EQ(net->c.NAP, 2);
  // G and H account for two of the three delivery records and G for one of the two supply records;
  // the rest belong to another node of the file.
  EXPECT_EQ(net->c.n_delivery, 3);
}

// Area 0 lies inside the permitted range 0 to 9, so the node is kept without a message, yet it has
// no entry among the area states, which are numbered from 1.
TEST_F(Fixture, AreaZeroIsAcceptedAndSetsNoAreaState) {
  EXPECT_TRUE(Read("AREA_ZERO.DAT").empty());
  EXPECT_EQ(N("Z").area, 0);
  EXPECT_EQ(net->area(1).connected, 1);
  // Area 1 is the only one marked connected, which agrees with the area count of 1 below.
  for (int a = 2; a <= 9; ++a) EXPECT_EQ(net->area(a).connected, 0);
  EXPECT_EQ(net->c.NOBL, 1);
}

TEST_F(Fixture, AreasOutsideTheTableAreNeverStored) {
  Read("AREAS.DAT");
  EXPECT_EQ(Node("A"), 0);
  EXPECT_EQ(Node("M"), 0);
  EXPECT_EQ(net->c.NOBL, 1);
}

// A line's load is shared by its connected ends: half each when both are on, the whole at the one
// end that is on, nothing when the line is off.
TEST_F(Fixture, LineLoadsGoToTheConnectedEnds) {
  Read("LINE_LOAD.DAT");
  // L1 both ends: half each; L2 open at B: all to A; L3 off: dropped;
  // L4 own parameters followed by its load.
  EXPECT_FLOAT_EQ(N("R").PODB, 2.0f);
  EXPECT_FLOAT_EQ(N("R").QODB, 1.0f);
  // A is an end of three loaded lines: 2 is half of L1's 4, 6 is all of L2 because B is open
  // there, and 5 is half of L4's 10, together 13. The reactive part is built the same way from 1,
  // 3 and 10.
  EXPECT_FLOAT_EQ(N("A").PODB, 2.0f + 6.0f + 5.0f);
  EXPECT_FLOAT_EQ(N("A").QODB, 1.0f + 3.0f + 10.0f);
  // B gets only its half of L4; had the open end of L2 been given a share, the sum would be above
  // 5.
  EXPECT_FLOAT_EQ(N("B").PODB, 5.0f);
  EXPECT_FLOAT_EQ(N("B").QODB, 10.0f);
}

// STAV marks the ends that are still connected, not the open ones: a line opened at its first end
// keeps kEnd2, and 0 means that both ends are off.
TEST_F(Fixture, OpenEndsAndColumnTwoMarks) {
  Read("LINE_STATES.DAT");
  struct { const char* line; int stav; } cases[] = {
      {"L1", kEnd2}, {"L2", kEnd1}, {"L3", kEnd2}, {"L4", 0}};
  for (auto c : cases) EXPECT_EQ(net->line(FindName(*net, ElementKind::Line, c.line)).STAV, c.stav) << c.line;
  EXPECT_EQ(net->line(1).from, Node("R"));  // the '-' is not part of the name
}

// A transformer is stored with its higher-voltage end first, whatever the order in the record.
// When the ends are exchanged, the open marks must go with them, or the wrong side would be
// disconnected.
TEST_F(Fixture, SwappedTransformerEndsKeepTheirOpenMarks) {
  Read("TR_STATES.DAT");
  const Trafo2& t2 = net->trafo2(FindName(*net, ElementKind::Trafo2, "T2"));
  EXPECT_EQ(t2.from, Node("H"));
  EXPECT_EQ(t2.to, Node("L"));
  EXPECT_EQ(t2.STAV, kEnd2);  // H, written second and open, is now the first end
  // The record names D first and R second. After the exchange R is the first end and open, so the
  // connected D must appear as kEnd2.
  const Trafo2& t3 = net->trafo2(FindName(*net, ElementKind::Trafo2, "T3"));
  EXPECT_EQ(t3.from, Node("R"));
  EXPECT_EQ(t3.to, Node("D"));
  EXPECT_EQ(t3.STAV, kEnd2);  // '>' kept D, written first, connected
  EXPECT_EQ(net->trafo2(FindName(*net, ElementKind::Trafo2, "T1")).STAV, 0);
}

// Covers both ways of giving a transformer's own data: letter 'T' with a ratio and an impedance,
// letter 't' with nameplate values. Both are kept in the same table of own records.
TEST_F(Fixture, TransformerOwnData) {
  Read("TR_OWN.DAT");
  const Trafo2& ti = net->trafo2(1);
  EXPECT_EQ(ti.letter, 'T');
  EXPECT_FLOAT_EQ(ti.PREVOD, 1.05f);
  // A negative type is minus the index of the own record, so -1 leads to record 1 read below; a
  // positive type would point into the type table.
  EXPECT_EQ(ti.type, -1);
  const Trafo2Own& a = net->trafo2_own_rec(1);
  EXPECT_FLOAT_EQ(a.z.re, 1.3f);
  EXPECT_FLOAT_EQ(a.z.im, 33.0f);
  EXPECT_FLOAT_EQ(a.P0, 25.0f);
  EXPECT_EQ(a.IN2, 1050);
  EXPECT_EQ(a.zap1, 'y');
  EXPECT_EQ(a.zap2, 'D');
  EXPECT_FLOAT_EQ(a.earth1.re, 5.0f);
  // The earthing impedance is filled only on the side whose connection is 'y'. In the second
  // transformer the letters are the other way round, and 3 and 4 land in earth2 while earth1 stays
  // 0.
  EXPECT_FLOAT_EQ(a.earth1.im, 6.0f);
  EXPECT_FLOAT_EQ(a.earth2.re, 0.0f);  // 'D' is not earthed
  const Trafo2& tn = net->trafo2(2);
  EXPECT_EQ(tn.letter, 't');
  EXPECT_EQ(tn.NODB, -3);
  EXPECT_EQ(tn.from, Node("R"));  // written 22 kV side first
  const Trafo2Own& b = net->trafo2_own_rec(2);
  EXPECT_EQ(b.REG, 'S');
  EXPECT_EQ(b.zap1, 'D');
  EXPECT_EQ(b.zap2, 'y');
  EXPECT_FLOAT_EQ(b.ratio0.re, 1.2f);
  EXPECT_FLOAT_EQ(b.ratio0.im, 1.4f);
  EXPECT_FLOAT_EQ(b.earth1.re, 0.0f);
  EXPECT_FLOAT_EQ(b.earth2.re, 3.0f);
  EXPECT_FLOAT_EQ(b.earth2.im, 4.0f);
}

// The first three files give the same numbers in differently laid out records and differ only in
// the switches. In the fourth the unit 'k' is refused with a warning and M stays in force.
TEST_F(Fixture, ParameterRecords) {
  struct Case {
    const char* file;
    float edp, rkp, rkq;
    int nimx, nrs;
    uint8_t pjak;
    char qlimit, jedv;
  } cases[] = {
      {"PARAMS.DAT", 0.002f, 1.5f, 2.5f, 10, 60, 0, 'D', 'K'},
      {"PARAMS_COMMA.DAT", 0.002f, 1.5f, 2.5f, 10, 60, 1, 'H', 'K'},
      {"PARAMS_COLS.DAT", 0.002f, 1.5f, 2.5f, 10, 60, 1, 'Z', 'K'},
      {"PARAMS_BADUNIT.DAT", 0.001f, 0.0f, 0.0f, 12, 66, 1, 'O', 'M'},
  };
  // The files follow each other in one network. The last row expects RKP 0 after three files with
  // 1.5, so it also shows that no parameter is carried over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Read(c.file);
    EXPECT_FLOAT_EQ(net->c.EDP, c.edp);
    EXPECT_FLOAT_EQ(net->c.RKP, c.rkp);
    EXPECT_FLOAT_EQ(net->c.RKQ, c.rkq);
    EXPECT_EQ(net->c.NIMX, c.nimx);
    EXPECT_EQ(net->c.NRS, c.nrs);
    EXPECT_EQ(net->c.PJAK, c.pjak);
    EXPECT_EQ(net->c.qlimit_mode, c.qlimit);
    EXPECT_EQ(net->c.JEDV, c.jedv);
  }
}

// B is joined to A, and what B had is added to or taken over by A, the head. B stays in the node
// table.
TEST_F(Fixture, JoinedNodesAddIntoTheirHead) {
  Read("JOIN.DAT");
  const sitcalc::Node& a = N("A");
  const sitcalc::Node& b = N("B");
  // For a joined node, state holds the index of its head instead of one of the connected or
  // isolated values.
  EXPECT_EQ(b.state, Node("A"));
  EXPECT_NE(a.group, 0);
  EXPECT_FLOAT_EQ(a.PODB, 2.0f + 3.0f);
  EXPECT_FLOAT_EQ(a.QODB, 1.0f + 1.5f);
  EXPECT_EQ(a.QKOMP, 2);
  ASSERT_NE(a.delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(a.delivery).PDOD, 1.0f);
  ASSERT_NE(a.short_imp, 0);  // taken over from B
  EXPECT_FLOAT_EQ(net->short_imp(a.short_imp).z1.im, 1.0f);
  // Only one join takes effect: X does not exist, and B is already joined when it is named again.
  EXPECT_EQ(net->c.n_joined, 1);
}

TEST_F(Fixture, ThreeWindingStates) {
  Read("T3_STATES.DAT");
  EXPECT_EQ(net->trafo3(1).STAV, 0);
  // K2 is open at C and E, its second and third ends, so just the first end remains connected.
  EXPECT_EQ(net->trafo3(2).STAV, kEnd1);
}

TEST_F(Fixture, CrlfAndAMissingLastNewlineReadTheSame) {
  Read("CRLF.DAT");
  EXPECT_EQ(net->c.NVED, 1);
  // A carriage return left at the end of the line would become part of the name and make this
  // comparison fail.
  EXPECT_TRUE(net->c.network_name.equals("SIT TESTU"));
  EXPECT_FLOAT_EQ(N("R").PODB, 0.5f);  // the line load on the last line
}

TEST_F(Fixture, AnErrorRecordIsShownWithItsFileAndLine) {
  Read("LINE_LEN.DAT");
  bool shown = false;
  // The offending record goes to the screen as a line of its own and is not among the messages
  // compared elsewhere, so the raw screen lines are searched.
  for (const std::string& l : sink.screen)
    if (l == "  LINE_LEN.DAT(9): V L        ,R        ,A        ,1,0.001") shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(Fixture, EchoShowsEveryLine) {
  // Set before the read, so the expected count also requires that resetting the model leaves this
  // switch alone.
  net->c.echo_input = 1;
  Read("ECHO.DAT");
  int shown = 0;
  for (const std::string& l : sink.screen)
    if (l == "A SIT TESTU") ++shown;
  EXPECT_EQ(shown, 2);  // read by the pass for the reference node and by the main pass
}

// The first byte 'K' selects the variant reader, and an error found there must come back through
// the same outcome and flag.
TEST_F(Fixture, AVariantFileGoesToTheVariantReader) {
  std::vector<std::string> m = Read("VARIANT_BAD.DAT");
  EXPECT_EQ(outcome.kind, BaseDataKind::Variant);
  EXPECT_TRUE(outcome.error);
  ASSERT_FALSE(m.empty());
  // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
  // text is checked by a fragment, without fixing its full wording here.
  EXPECT_EQ(m[0].rfind("!! CHYBA: ", 0), 0u);
  EXPECT_NE(m[0].find("VARIANTNI SOUBOR"), std::string::npos);
}

// Read leaves enter_new_network empty. The reader must then still take the file as a new network
// and set its default names, but end with the error flag, as nothing filled the model.
TEST_F(Fixture, AMissingFileIsANewNetwork) {
  Read("NO_SUCH_FILE.DAT");
  EXPECT_EQ(outcome.kind, BaseDataKind::New);
  EXPECT_TRUE(outcome.error);  // no keyboard entry given
  EXPECT_TRUE(net->c.network_name.equals("Zadavani vstupnich dat : "));
  EXPECT_TRUE(net->c.version_name.equals("Vychozi verze"));
}

}  // namespace
}  // namespace sitcalc
