#include "model/base_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/read_test_support.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;
using testing_support::TestData;

// Unlike a filtered list, the expectations below contain this warning, so they also fix its place:
// the type table is read before the base data and its message comes first.
constexpr const char* kAlFe95 = " ? CHYBA: NULOVA NETOCIVA REAKTANCE V TYPU VEDENI AlFe95";

struct Reader : ::testing::Test {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  BaseDataOutcome outcome;
  void SetUp() override { net->sink = &sink; }
  bool show_summary = false;
  void Read(const std::string& base, const std::string& types = TestData("VNTYPY.TAB")) {
    BaseDataSources src;
    src.base_path = base;
    src.type_path = types;
    src.show_summary = show_summary;
    net->c.VERSE = 1;
    outcome = ReadBaseData(*net, src);
  }
  const Node& NodeNamed(const char* name) {
    int i = FindName(*net, ElementKind::Node, name);
    EXPECT_NE(i, 0) << name;
    return net->node(i == 0 ? 1 : i);
  }
};

// ---- the reference networks -------------------------------------------------------

struct ReferenceCase {
  const char* file;
  // The full list in order, including the type table's warning.
  std::vector<std::string> messages;
  int nodes, lines, trafo2, trafo3, areas;
  bool error;
  // Never below 1 in these rows, because that warning alone has severity 1.
  int worst;
};

const ReferenceCase kReferenceCases[] = {
    {"RADIAL22.DAT", {kAlFe95}, 7, 4, 2, 0, 1, false, 1},
    {"OKRUH110.DAT", {kAlFe95}, 6, 8, 0, 0, 3, false, 1},
    {"TROJVIN.DAT", {kAlFe95}, 7, 2, 1, 2, 2, false, 1},
    {"ZATEZ.DAT", {kAlFe95}, 6, 4, 1, 0, 1, false, 1},
    {"ODPOJ.DAT",
     {kAlFe95, "* ISOLOVAN UZEL  : STUDNICE", "* VYPNUTO VEDENI : VHB",
      "* JEDNOSTRANNE VYPNUTO VEDENI : VKB        U UZLU : BELOVES",
      "* JEDNOSTRANNE VYPNUTO VEDENI : VZP        U UZLU : PROVODOV",
      "* JEDNOSTRANNE VYPNUTO TRAFO  : THR        U UZLU : RYZBURK",
      "* JEDNOSTRANNE VYPNUTO 3TRAFO : T3KR       U UZLU : KRCIN22"},
     10, 7, 2, 1, 1, false, 1},
    {"BAD_TYP.DAT",
     {kAlFe95, " ! CHYBA: NEPRIPUSTNY TYP VEDENI VVB",
      " ? CHYBA:  NESOUHLASI POCET VEDENI      NAPOCTENO :    1   ZADANO :    2"},
     3, 1, 0, 0, 1, false, 2},
};

TEST_F(Reader, ReferenceNetworksReadWithTheirMessages) {
  for (const ReferenceCase& c : kReferenceCases) {
    SCOPED_TRACE(c.file);
    // Keeps the messages of the previous network out of this comparison.
    sink.screen.clear();
    Read(TestData(c.file));
    EXPECT_EQ(sink.Messages(), c.messages);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.worst_severity, c.worst);
    EXPECT_EQ(outcome.kind, BaseDataKind::Formatted);
    EXPECT_EQ(net->c.NUZ, c.nodes);
    EXPECT_EQ(net->c.NVED, c.lines);
    EXPECT_EQ(net->c.NT2, c.trafo2);
    EXPECT_EQ(net->c.NT3, c.trafo3);
    EXPECT_EQ(net->c.NOBL, c.areas);
  }
}

// The first network has 8 lines, 3 of them with own parameters; the second has 4 and 1. Any table
// that was appended to instead of reset would show a larger count.
TEST_F(Reader, ReadingAgainRebuildsTheModel) {
  Read(TestData("OKRUH110.DAT"));
  Read(TestData("RADIAL22.DAT"));
  EXPECT_EQ(net->c.NUZ, 7);
  EXPECT_EQ(net->c.NVED, 4);
  EXPECT_EQ(net->c.n_levels, 2);
  EXPECT_EQ(net->c.NAP, 1);
  EXPECT_EQ(net->c.n_line_own, 1);
  // A node of the first network only; finding it would mean that old names survived the reset.
  EXPECT_EQ(FindName(*net, ElementKind::Node, "SOKOLOV"), 0);
}

TEST_F(Reader, Radial22Model) {
  Read(TestData("RADIAL22.DAT"));
  EXPECT_EQ(net->c.network_name.trimmed(), "RADIALNI SIT 110/22 KV - ODBOCKY TRANSFORMATORU");
  EXPECT_EQ(net->c.version_name.trimmed(), "ZAKLADNI STAV");
  EXPECT_TRUE(net->c.ref_name.equals("TRNOVA"));
  EXPECT_FLOAT_EQ(net->c.EDP, 0.001f);
  EXPECT_EQ(net->c.NIMX, 12);
  EXPECT_EQ(net->c.NRS, 66);
  EXPECT_EQ(net->c.NZR, 132);
  EXPECT_EQ(net->c.PJAK, 1);
  EXPECT_EQ(net->c.qlimit_mode, 'O');
  EXPECT_EQ(net->c.JEDV, 'M');
  // 110.05 kV shares the 110 kV level.
  ASSERT_EQ(net->c.n_levels, 2);
  EXPECT_FLOAT_EQ(net->level(1).UJMEN, 110.0f);
  EXPECT_FLOAT_EQ(net->level(2).UJMEN, 22.0f);
  EXPECT_EQ(NodeNamed("HAJEK110").level, 1);
  // The record in fixed 7-column fields.
  const Node& bor = NodeNamed("BOR22");
  EXPECT_EQ(bor.area, 1);
  EXPECT_EQ(bor.level, 2);
  EXPECT_FLOAT_EQ(bor.PODB, 9.5f);
  EXPECT_FLOAT_EQ(bor.QODB, 4.1f);
  // The supply node: limits not given, a delivery record of zeros.
  const Node& trnova = NodeNamed("TRNOVA");
  ASSERT_NE(trnova.supply, 0);
  EXPECT_FLOAT_EQ(net->supply(trnova.supply).EZAD, 1.02f);
  EXPECT_EQ(net->supply(trnova.supply).QMIN, -9999);
  EXPECT_EQ(net->supply(trnova.supply).QMAX, 9999);
  ASSERT_NE(trnova.delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(trnova.delivery).PDOD, 0.0f);
  // This is 1.02 rounded to float and then widened to double, the exact value of the stored EZAD,
  // so the starting voltage must be taken from that field and not parsed again.
  EXPECT_DOUBLE_EQ(trnova.U, 1.0199999809265137);
  EXPECT_EQ(trnova.state, kNodeConnected);
  // The own-parameter line.
  const Line& v223 = net->line(FindName(*net, ElementKind::Line, "V22-3"));
  // Minus the index of the own-parameter record, here record 1.
  EXPECT_EQ(v223.type, -1);
  EXPECT_FLOAT_EQ(net->line_own_rec(1).z.re, 0.95f);
  EXPECT_FLOAT_EQ(net->line_own_rec(1).z.im, 1.12f);
  EXPECT_FLOAT_EQ(net->line_own_rec(1).B, 9.0f);
  EXPECT_EQ(net->line_own_rec(1).IMAX, 290);
  EXPECT_EQ(v223.STAV, kBranchOn);
  // TR2 was written low-voltage side first and is stored swapped.
  const Trafo2& tr2 = net->trafo2(FindName(*net, ElementKind::Trafo2, "TR2"));
  EXPECT_EQ(tr2.from, FindName(*net, ElementKind::Node, "HAJEK110"));
  EXPECT_EQ(tr2.to, FindName(*net, ElementKind::Node, "HAJEK22"));
  EXPECT_EQ(tr2.NODB, -2);
  // A positive type is an index into the type table; only transformers with own data have a
  // negative one.
  EXPECT_EQ(tr2.type, 3);
  EXPECT_EQ(tr2.letter, 't');
  EXPECT_EQ(tr2.STAV, kBranchOn);
  const Trafo2& tr1 = net->trafo2(FindName(*net, ElementKind::Trafo2, "TR1"));
  EXPECT_EQ(tr1.from, FindName(*net, ElementKind::Node, "TRNOVA"));
  EXPECT_EQ(tr1.NODB, 3);
}

TEST_F(Reader, Okruh110LineLoadGoesToTheEndNodes) {
  Read(TestData("OKRUH110.DAT"));
  EXPECT_FLOAT_EQ(NodeNamed("CHODOV").PODB, 27.5f);
  EXPECT_FLOAT_EQ(NodeNamed("CHODOV").QODB, 10.0f);
  EXPECT_FLOAT_EQ(NodeNamed("LOKET").PODB, 20.0f);
  EXPECT_FLOAT_EQ(NodeNamed("LOKET").QODB, 7.5f);
  const Node& tisova = NodeNamed("TISOVA");
  // TISOVA has a delivery but no set voltage, so it must not take a place in the supply table.
  EXPECT_EQ(tisova.supply, 0);
  ASSERT_NE(tisova.delivery, 0);
  EXPECT_FLOAT_EQ(net->delivery(tisova.delivery).PDOD, 12.0f);
  EXPECT_FLOAT_EQ(net->delivery(tisova.delivery).QDOD, 3.0f);
  EXPECT_EQ(tisova.area, 2);
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(net->area(a).connected, 1) << a;
  EXPECT_EQ(net->c.n_line_own, 3);
}

TEST_F(Reader, OdpojSwitchingStates) {
  Read(TestData("ODPOJ.DAT"));
  auto line_state = [&](const char* n) { return net->line(FindName(*net, ElementKind::Line, n)).STAV; };
  EXPECT_EQ(line_state("VHB"), 0);
  // The message names BELOVES as the open end. It is the line's first end, so the bit of the
  // second one remains; for VZP it is the other way round.
  EXPECT_EQ(line_state("VKB"), kEnd2);
  EXPECT_EQ(line_state("VZP"), kEnd1);
  EXPECT_EQ(line_state("VNK1"), kBranchOn);
  const Trafo2& thr = net->trafo2(FindName(*net, ElementKind::Trafo2, "THR"));
  EXPECT_EQ(thr.STAV, kEnd1);
  EXPECT_EQ(thr.to, FindName(*net, ElementKind::Node, "RYZBURK"));
  const Trafo3& t3 = net->trafo3(1);
  // The bits of the connected ends are combined: with the third end, KRCIN22, open, the first and
  // second remain.
  EXPECT_EQ(t3.STAV, kEnd1 | kEnd2);
  EXPECT_EQ(t3.node[2], FindName(*net, ElementKind::Node, "KRCIN22"));
  EXPECT_EQ(NodeNamed("STUDNICE").state, kNodeIsolated);
}

TEST_F(Reader, TrojvinOwnData) {
  Read(TestData("TROJVIN.DAT"));
  const Trafo3& opa = net->trafo3(FindName(*net, ElementKind::Trafo3, "T3OPA"));
  // Leads to own record 1, while T3VIT below takes its data from the type table through the
  // positive type 1.
  EXPECT_EQ(opa.type, -1);
  EXPECT_EQ(opa.NODB, -3);
  const Trafo3Own& o = net->trafo3_own_rec(1);
  // Windings are indexed from 0 within a record, whereas the records themselves count from 1.
  EXPECT_FLOAT_EQ(o.SN[2], 16.0f);
  EXPECT_FLOAT_EQ(o.UN[0], 115.0f);
  EXPECT_FLOAT_EQ(o.UN[2], 6.3f);
  EXPECT_EQ(o.IM[2], 1470);
  EXPECT_FLOAT_EQ(o.Ek[1], 17.6f);
  EXPECT_FLOAT_EQ(o.Pk[2], 88.0f);
  EXPECT_FLOAT_EQ(o.P0, 21.0f);
  EXPECT_FLOAT_EQ(o.I0, 0.6f);
  EXPECT_FLOAT_EQ(o.EODB, 1.5f);
  EXPECT_EQ(o.REG, 'P');
  EXPECT_EQ(o.zap[0], 'Y');
  EXPECT_EQ(o.zap[1], 'y');
  EXPECT_EQ(o.zap[2], 'D');
  EXPECT_FLOAT_EQ(o.ratio0.im, 1.0f);
  const Trafo3& vit = net->trafo3(FindName(*net, ElementKind::Trafo3, "T3VIT"));
  EXPECT_EQ(vit.type, 1);
  EXPECT_EQ(vit.NODB, 2);
  // The nameplate transformer with its continuation line, stored with its
  // 35 kV end first.
  const Trafo2& tky = net->trafo2(1);
  EXPECT_EQ(tky.from, FindName(*net, ElementKind::Node, "VITKOV35"));
  EXPECT_EQ(tky.to, FindName(*net, ElementKind::Node, "KYLESO22"));
  EXPECT_EQ(tky.type, -1);
  EXPECT_EQ(tky.NODB, 1);
  const Trafo2Own& t = net->trafo2_own_rec(1);
  EXPECT_FLOAT_EQ(t.SN, 10.0f);
  EXPECT_FLOAT_EQ(t.UN1, 36.75f);
  EXPECT_FLOAT_EQ(t.UN2, 22.0f);
  EXPECT_FLOAT_EQ(t.Ek, 8.2f);
  EXPECT_FLOAT_EQ(t.Pk, 90.0f);
  EXPECT_FLOAT_EQ(t.P0, 13.0f);
  EXPECT_FLOAT_EQ(t.I0, 0.9f);
  // Both currents fit the rating: 10 MVA over the square root of 3 times 36.75 kV gives 157 A, and
  // with 22 kV it gives 262 A. Exchanged ends would show here.
  EXPECT_EQ(t.IN1, 157);
  EXPECT_EQ(t.IN2, 262);
  EXPECT_FLOAT_EQ(t.EOD, 2.5f);
  EXPECT_EQ(t.REG, 'P');
  EXPECT_EQ(t.zap1, 'Y');
  EXPECT_EQ(t.zap2, 'D');
  EXPECT_FLOAT_EQ(t.ratio0.re, 1.0f);
}

TEST_F(Reader, ZatezLoadCharacteristics) {
  Read(TestData("ZATEZ.DAT"));
  EXPECT_FLOAT_EQ(net->c.RKP, 1.0f);
  EXPECT_FLOAT_EQ(net->c.RKQ, 2.0f);
  // Four nodes have a characteristic but only three records exist: RATISKOV and MUTENICE have the
  // same pair 0.7 and 1.5 and share record 2. VACENOV has the same KP but a KQ of 0, which is
  // enough for a record of its own.
  ASSERT_EQ(net->c.n_load_chars, 3);
  struct { const char* node; int lc; float kp, kq; int qkomp; } cases[] = {
      {"HOD22", 1, 2.0f, 2.0f, 0},     {"RATISKOV", 2, 0.7f, 1.5f, 3},
      {"MUTENICE", 2, 0.7f, 1.5f, 0},  {"DUBNANY", 0, 0, 0, -1},
      {"VACENOV", 3, 0.7f, 0.0f, 2},   {"HODONIN", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    const Node& n = NodeNamed(c.node);
    EXPECT_EQ(n.load_char, c.lc);
    EXPECT_EQ(n.QKOMP, c.qkomp);
    // Index 0 means that the network's exponents apply, so there is no record to compare.
    if (c.lc) {
      EXPECT_FLOAT_EQ(net->load_char(c.lc).KP, c.kp);
      EXPECT_FLOAT_EQ(net->load_char(c.lc).KQ, c.kq);
    }
  }
}

// The summary is shown when the caller asks for it; the names it shows are
// set either way.
TEST_F(Reader, InputSummaryGoesToScreenAndReport) {
  const std::string rule = " " + std::string(53, '-');
  Read(TestData("RADIAL22.DAT"), TestData("VNTYPY.TAB"));
  EXPECT_EQ(std::count(sink.report.begin(), sink.report.end(), " " + rule), 0);
  EXPECT_EQ(std::count(sink.screen.begin(), sink.screen.end(), rule), 0);
  EXPECT_EQ(net->c.network_name.trimmed(), "RADIALNI SIT 110/22 KV - ODBOCKY TRANSFORMATORU");
  show_summary = true;
  sink.report.clear();
  sink.screen.clear();
  Read(TestData("RADIAL22.DAT"), TestData("VNTYPY.TAB"));
  EXPECT_EQ(std::count(sink.screen.begin(), sink.screen.end(), rule), 2);
  std::string lines[kSummaryLines];
  InputSummaryLines(*net, lines);
  EXPECT_EQ(lines[0], " -----------------------------------------------------");
  EXPECT_EQ(lines[3], "             SIT : RADIALNI SIT 110/22 KV - ODBOCKY TRANSFORMATORU");
  EXPECT_EQ(lines[4], "         TABULKA : TYPOVA TABULKA VVN/VN - OVEROVACI SADA 2024");
  EXPECT_EQ(lines[5], "           VERSE : ZAKLADNI STAV");
  EXPECT_EQ(lines[6], "     CISLO VERSE :   1");
  ASSERT_GE(sink.report.size(), 8u);
  EXPECT_EQ(sink.report[0], "  -----------------------------------------------------");
  EXPECT_EQ(sink.report[6], "      CISLO VERSE :   1");
  sink.report.clear();
  sink.screen.clear();
  WriteVariantHeader(*net);
  EXPECT_EQ(sink.report.size(), 8u);
  EXPECT_TRUE(sink.screen.empty());
}

// A compensation beyond its 16-bit field, or the QDOD of a supply node
// whose rounded value is its upper reactive limit, is no number the node can
// keep: the message names the field and the limits, and the node is left out
// as for any field that does not convert.
TEST_F(Reader, AnIntegerBeyondItsFieldNamesTheFieldAndItsLimits) {
  struct Case {
    const char* record;
    std::vector<std::string> messages;
  } cases[] = {
      {"U ODBER    ,1,110,,,,10,5,,40000,,",
       {kAlFe95, "!! CHYBA: CHYBA V ZADANI PARAMETRU : IQKOMP = 40000 MIMO ROZSAH -32768..32767"}},
      // The range test of QDOD has its say first: the value was read whole.
      {"U ODBER    ,1,110,1.02,,-40000,,,,,,",
       {kAlFe95,
        "!! CHYBA: HODNOTA PARAMETRU QDOD -40000.000    MIMO MEZE -10000.000  10000.000",
        "!! CHYBA: CHYBA V ZADANI PARAMETRU : QDOD = -40000 MIMO ROZSAH -32768..32767"}},
  };
  const testing::ScratchDir dir("sitcalc_int16_");
  const std::string path = (dir / "KOMP.DAT").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    {
      std::ofstream out(path);
      out << "A KOMPENZACE\nB V1\nC ZDROJ    ,2,0,0,0,0,0,0,1\n"
             "U ZDROJ    ,1,110,1.05,,,,,,,,\n"
          << c.record << "\n";
    }
    sink.screen.clear();
    Read(path);
    EXPECT_EQ(sink.Messages(), c.messages);
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(FindName(*net, ElementKind::Node, "ODBER"), 0);
  }
}

// A record with a number longer than its field, or with a value beyond its
// limits, is an error: the record is shown with its file and line, the
// message names the field, and nothing of the record reaches the model (a
// parameter record left out leaves the parameters as they were).
TEST_F(Reader, ARecordWithAnOverlongOrOutOfRangeValueIsLeftOut) {
  struct Case {
    const char* record;
    const char* message;
  } cases[] = {
      {"U ODBER    ,1,22,,,,0.8,0.30000000000000004,,,,",
       "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU QODB (7 ZNAKU) : 0.30000000000000004"},
      {"U ODBER    ,1,22,1.5,,,0.8,0.3,,,,",
       "!! CHYBA: HODNOTA PARAMETRU EZAD      1.500    MIMO MEZE      0.000      1.200"},
      {"V V1       ,ZDROJ    ,ODBER    ,0,1500,0.1,0.4,2.8,300,3,3",
       "!! CHYBA: HODNOTA PARAMETRU LVD   1500.000    MIMO MEZE      0.000    999.000"},
      {"P 0.01,0.01,1000,0.3,0,3,12,66,132,0,1,0,M,0,0",
       "!! CHYBA: HODNOTA PARAMETRU EDS   1000.000    MIMO MEZE      0.000     50.000"},
  };
  const testing::ScratchDir dir("sitcalc_range_");
  const std::string path = (dir / "LONG.DAT").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const bool node = c.record[0] == 'U';
    {
      std::ofstream out(path);
      out << "A DLOUHE CISLO\nB V1\nC ZDROJ    ,2,0,1,0,0,0,0,1\n"
             "U ZDROJ    ,1,22,1.05,,,,,,,,\n"
          << (node ? "" : "U ODBER    ,1,22,,,,0.8,0.3,,,,\n") << c.record << "\n";
    }
    sink.screen.clear();
    net->c.EDS = 7.0f;
    Read(path);
    EXPECT_EQ(sink.Messages(), (std::vector<std::string>{kAlFe95, c.message}));
    const std::string shown = std::string("  LONG.DAT(") + (node ? "5" : "6") + "): " + c.record;
    EXPECT_TRUE(sink.ScreenHas(shown)) << shown;
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(FindName(*net, ElementKind::Node, "ODBER") != 0, !node);
    EXPECT_EQ(net->c.NVED, 0);
    EXPECT_FLOAT_EQ(net->c.EDS, 7.0f);
  }
}

}  // namespace
}  // namespace sitcalc
