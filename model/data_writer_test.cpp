#include "model/data_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/test_network_builder.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

// WriteNumber fills exactly seven characters and adds no terminating zero, so the string is built
// with an explicit length.
std::string Field(double v, int d) {
  char f[7];
  WriteNumber(f, v, d);
  return std::string(f, 7);
}

TEST(WriteNumber, FieldForms) {
  struct Case {
    double v;
    int d;
    // All seven columns are compared, leading blanks included, so alignment is part of the
    // expectation.
    const char* want;
  };
  // Two traces: 1.2e6 with d=3 is scaled by 10^-2 to 12000, printed as "0.12E+05", and loses its
  // point to become "012E+05", which reads as 12E5. For -1234567 the same route gives -1200000;
  // the whole number needs eight columns, so the nearest candidate that fits is "-1235E3", off by
  // 433.
  const Case cases[] = {
      {0.0, 3, "       "},            // zero stays blank
      {12345.0, 1, "  12345"},        // no room for decimals: integer
      {0.5, 3, "  0.500"},
      {2.5, 1, "    2.5"},
      {110.0, 1, "  110.0"},
      {0.7f, 1, "    0.7"},          // single precision value, one decimal
      {-0.5, 3, " -0.500"},
      {1e7, 1, " 01E+07"},            // exponent form from 999 999 on
      {1.2e6, 3, "012E+05"},
      {-1.2e6, 3, "-12E+05"},
      {0.00005, 3, "050E-06"},        // below 0.0001: exponent form
      {0.0001, 3, " 0.0001"},
      // Where those forms would change the value, another form that the
      // seven columns hold gives it back: whole, or in an exponent form
      // with more digits, or else as near as seven columns come.
      {12345.6f, 1, "12345.6"},
      {99999.5, 1, "99999.5"},
      {999999.0, 1, " 999999"},
      {999999.0, 3, " 999999"},
      {1234567.0, 3, "1234567"},
      {-1234567.0, 3, "-1235E3"},
      {1.05123f, 3, "1.05123"},
      {1.23e-9f, 3, "1.23E-9"},
      {3.3e7, 1, "  3.3E7"},
      // Rounded half away from zero for negative values too: the integer
      // part of v + 0.5 would give -12344 and -12345.
      {-12345.4, 1, " -12345"},
      {-12345.6, 1, " -12346"},
      // Rounding that carries into one more digit than the field holds.
      {-9999.96, 1, " -10000"},
      {-999.996, 2, "-1000.0"},
      // More decimals where d would change the value and there is room.
      {1.0375, 3, " 1.0375"},
      {12.345f, 1, " 12.345"},
      {1.0 / 3.0, 3, "0.33333"},
      {36.75, 1, "  36.75"},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(c.v, c.d), c.want) << c.v << " d=" << c.d;
}

// Runs each magnitude with both signs and four decimal counts, because the minus sign takes a
// column and can force a different form than the positive value gets.
TEST(WriteNumber, EveryFieldReadsBackCloseToItsValue) {
  const double values[] = {1e-7, 3.3e-5, 0.00012, 0.049, 0.5, 0.999, 1.0, 1.2345678, 9.99,
                           99.99, 999.9, 5432.1, 65432.1, 654321.0, 999998.0, 1e6, 3.3e7};
  for (double v : values) {
    for (double s : {1.0, -1.0}) {
      for (int d = 1; d <= 4; ++d) {
        std::string f = Field(s * v, d);
        // Asterisks mark an overflowed or non-finite field. strtod would turn them into 0, which
        // for a small value such as 0.049 would still lie within the 0.5 tolerance, so they are
        // ruled out first.
        ASSERT_EQ(f.find('*'), std::string::npos) << f;
        // strtod skips the leading blanks and accepts an exponent without a decimal point, so it
        // gives a check independent of the reader's own field parser.
        double back = std::strtod(f.c_str(), nullptr);
        // Two significant digits in the exponent form, otherwise at least
        // the decimals the field has room for.
        // The exponent form keeps min(2, d) significant digits.
        double tol = std::fabs(v) >= 999999 || std::fabs(v) < 1e-4
                         ? (d >= 2 ? 0.05 : 0.5) * std::fabs(v)
                         : 0.5;
        EXPECT_NEAR(back, s * v, tol) << "field '" << f << "' for " << s * v << " d=" << d;
      }
    }
  }
}

// A network with something of every kind the writer has a rule for.
std::unique_ptr<Network> SampleNetwork() {
  testing::NetworkBuilder b;
  Network& n = b.net();
  n.c.network_name.set("ZKOUSKA");
  n.c.version_name.set("V1");
  n.c.JEDV = 'K';
  // Mode 'D' comes out as the number 2 in the PNAP column.
  n.c.qlimit_mode = 'D';
  n.c.EDP = n.c.EDQ = 0.001f;
  n.c.EDS = 1;
  n.c.EPSU = 0.3f;
  n.c.NIMN = 3;
  n.c.NIMX = 12;
  n.c.NRS = 66;
  n.c.NZR = 132;
  n.c.PJAK = 1;
  n.c.RKP = 1;
  n.c.RKQ = 2;
  int a = b.Node("ZDROJ", 110);
  int c = b.Node("UZELDLOUH", 110);
  int d = b.Node("NN", 22, 2);
  // An EZAD of 1.0375 needs a fourth decimal although the column is written with d=3. Being above
  // 0.001, it also makes the writer treat the QDOD column as the place of the upper reactive
  // limit.
  b.Supply(a, 1.0375f);
  n.node(a).delivery = 1;
  n.c.n_delivery = 1;
  n.delivery(1).PDOD = 5;
  // The delivery of 3 does not round to the upper limit of 40, so SupplyQdodField writes the
  // limit: the expected record shows 40.0 and the 3 appears nowhere in the file.
  n.delivery(1).QDOD = 3;
  n.supply(1).QMIN = 0;
  n.supply(1).QMAX = 40;
  n.node(d).PODB = 12.345f;
  n.node(d).QODB = -4;
  n.node(d).QKOMP = 3;
  // Isolated without auto_isolated set, which is what puts "-" in column 2 of the node record.
  n.node(d).state = kNodeIsolated;
  b.Reference("ZDROJ");
  int lt = b.LineType("AL", 0.1f, 0.4f, 2.8f, 400);
  // The last argument is the switching state: 1 is written as ">" here, and 2 as "<" for V3 below.
  b.TypedLine("V1", a, c, lt, 12.5f, 1);
  b.OwnLine("V2", a, c, 1.44f, 4.8f, 33, 500, 12, 0);
  n.line(2).saved_state = 3;  // switched off by the connectivity check
  b.TypedLine("V3", c, a, lt, 2, 2);
  // State 0 with no saved state, so StateToWrite keeps the 0 and the record gets "-". V2 also has
  // state 0 but a saved 3, and is written with a blank mark.
  b.TypedLine("V4", c, a, lt, 2, 0);
  int tt = b.NameplateType("T40", 40, 115, 23, 11, 200, 30, 0.5f, 1.5f, 'S');
  b.Trafo("T1", c, d, tt, 't', 3);
  n.c.n_trafo2_own = 2;
  // A negative type points to the element's own data: type -1 of T2 uses record 1, type -2 of T3
  // uses record 2.
  Trafo2Own& o = n.trafo2_own_rec(1);
  o.SN = 25, o.UN1 = 110, o.UN2 = 22.5f, o.Ek = 10.5f, o.Pk = 120, o.P0 = 20, o.I0 = 0.6f;
  // IN2 is left unset, so its column stays blank beside the 131 of IN1.
  o.EOD = 1.5f, o.REG = 'P', o.zap1 = 'Y', o.zap2 = 'D', o.IN1 = 131, o.ratio0 = {1, 1};
  b.Trafo("T2", c, d, -1, 't', -2);
  Trafo2Own& z = n.trafo2_own_rec(2);
  // The impedance record has a single IMAX column, which takes the larger of the two currents:
  // 1000 here.
  z.z = {2.5f, 48.125f}, z.P0 = 30, z.IN1 = 200, z.IN2 = 1000, z.ratio0 = {1, 0.9f};
  z.zap1 = 'Y', z.zap2 = 'y', z.earth2 = {0, 25};
  b.Trafo("T3", c, d, -2, 'T', 0, 1.05f);
  int k3 = b.OwnTrafo3({{25, 25, 16}, {115, 23, 6.3f}, {10.8f, 17.6f, 6.2f}, {140, 105, 88},
                        21, 0.6f, 1.5f, 'P', {126, 628, 1470}});
  n.trafo3_own_rec(1).zap[0] = 'Y', n.trafo3_own_rec(1).zap[1] = 'y', n.trafo3_own_rec(1).zap[2] = 'D';
  n.trafo3_own_rec(1).ratio0 = {1, 1};
  // State 3 has the bits of the first two ends only, so the third winding is open and its node is
  // written as "-NN".
  b.Trafo3("K1", a, c, d, k3, -3, 3);
  // A fixed stamp keeps the heading line constant. The month is written in I2 and shows as " 3",
  // while the time uses I2.2 and keeps its zeros, as in "09:05:00".
  StampDateTime(n, 2024, 3, 12, 9, 5, 0);
  return b.take();
}

// Keeps empty lines as empty strings. The newline that ends the last record adds no extra element,
// so the count equals the number of lines the writer added.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(DataWriter, WritesEveryRecordInItsColumns) {
  auto net = SampleNetwork();
  // Output::Add strips trailing blanks, so each expected record ends at its last filled column,
  // not at the full record width.
  const std::vector<std::string> want = {
      "",
      "* FORMATOVANA DATA VYTVORENA PROGRAMEM SITCALC",
      "* VERZE: V2.40  DNE: 12. 3.2024.   CAS: 09:05:00",
      "",
      "*  OBECNE UDAJE SITE",
      "",
      "A ZKOUSKA",
      "B V1",
      "",
      "* VZTAZ        UZLU    NAP    VED   TRAF    TR3    GEN    MOT   NOBL    NSR    NTW   NVAZ",
      "C ZDROJ    ,      3      1      4      3      1      0      0      2      0      0      0",
      "",
      "*     EDP    EDQ    EDS   EPSU    NTM   NIMN   NIMX    NRS    NZR    CZV   PJAK   PNAP"
      "   JEDV    RKP    RKQ",
      "P   0.001  0.001  1.000  0.300      0      3     12     66    132      0      1      2"
      "      K   1.00   2.00",
      "",
      "* UDAJE PRO UZLY",
      "* UZEL       OBLAST  UJMEN   EZAD   PDOD   QDOD   PODB   QODB   QMIN  QKOMP     KP     KQ"
      "    RN1    XN1    RN0    XN0  S3MAX  S1MAX  CZODB",
      "",
      // Supply node: the upper limit in the QDOD column, a lower limit of 0
      // written as 0.
      "U ZDROJ    ,      1  110.0 1.0375    5.0   40.0                    0",
      "U UZELDLOUH,      1  110.0",
      "U-NN       ,      2   22.0                      12.345   -4.0             3",
      "",
      "* UDAJE PRO VEDENI",
      "* VEDENI    POC.UZ    KON.UZ        TYP  DELKA      R      X      B   IMAX  R0/R1  X0/X1",
      "",
      "V>V1       ,ZDROJ    ,UZELDLOUH,      1 12.500",
      // Off by the check only: written as the user left it.
      "V V2       ,ZDROJ    ,UZELDLOUH,        12.000  1.440  4.800 33.000    500  3.000  3.000",
      "V<V3       ,UZELDLOUH,ZDROJ    ,      1  2.000",
      "V-V4       ,UZELDLOUH,ZDROJ    ,      1  2.000",
      "",
      "* UDAJE PRO TRAFA",
      "* TRAFO     POC.UZ    KON.UZ        TYP PREVOD      R      X   PZT0   IMAX  R0/R1  X0/X1 ZAP"
      "   R-Z1   X-Z1   R-Z2   X-Z2",
      "* tRAFO     POC.UZ    KON.UZ        TYP   NODB     SN    UN1    UN2     Ek     Pk     P0     I0"
      "    IN1    IN2   E-OD REG ZAP",
      "*   R0/R1  X0/X1   R-Z1   X-Z1   R-Z2   X-Z2",
      "",
      "t T1       ,UZELDLOUH,NN       ,      1      3",
      "t T2       ,UZELDLOUH,NN       ,            -2   25.0  110.0   22.5  10.50 120.00  20.00   0.60"
      "    131          1.50   P Y/D",
      "    1.000  1.000",
      "T T3       ,UZELDLOUH,NN       ,         1.050 2.5000 48.125   30.0   1000  1.000  0.900"
      " Y/y                        25.0",
      "",
      "* UDAJE PRO TRIVINUTOVA TRAFA",
      "* TRAFO     PRIMAR    SEKUND    TERCIAL       TYP   NODB",
      "*     SN1    SN2    SN3    UN1    UN2    UN3    IM1    IM2    IM3",
      "*    Ek12   Ek13   Ek23   Pk12   Pk13   Pk23     P0     I0  E/ODB REG   ZAP",
      "*   R0/R1  X0/X1   R-Z1   X-Z1   R-Z2   X-Z2   R-Z3   X-Z3",
      "k K1       ,ZDROJ    ,UZELDLOUH,-NN      ,      0     -3",
      "     25.0   25.0   16.0  115.0   23.0    6.3    126    628   1470",
      "    10.80  17.60   6.20 140.00 105.00  88.00  21.00   0.60   1.50   P Y/y/D",
      "    1.000  1.000    0.0    0.0    0.0    0.0    0.0    0.0",
  };
  std::vector<std::string> got = Lines(FormatBaseData(*net));
  // The sizes must agree before the loop, which indexes got by the length of want.
  ASSERT_EQ(got.size(), want.size()) << FormatBaseData(*net);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST(DataWriter, PowerUnitLetterStandsInColumn93) {
  auto net = SampleNetwork();
  for (std::string& l : Lines(FormatBaseData(*net)))
    if (l.rfind("P ", 0) == 0) {
      // Column 93 follows from the record's layout: 2 characters of "P ", twelve 7-column fields
      // (84) and 6 blanks make 92, so the letter has index 92. at() throws on a shorter line
      // instead of reading past its end.
      EXPECT_EQ(l.at(92), 'K');
    }
}

TEST(DataWriter, JoinedHeadIsWrittenWithItsOwnPartAndJoinRecords) {
  testing::NetworkBuilder b;
  Network& n = b.net();
  int h = b.Node("HLAVA", 22);
  int m = b.Node("CLEN", 22);
  b.Reference("HLAVA");
  // After joining, the head carries the sums of the group.
  n.node(h).PODB = 10 + 4;
  n.node(h).QODB = 5 + 2;
  n.node(h).QKOMP = 3 + 1;
  n.node(m).PODB = 4;
  n.node(m).QODB = 2;
  n.node(m).QKOMP = 1;
  n.c.n_short_imp = 2;
  n.node(h).short_imp = 1;
  n.node(m).short_imp = 2;
  // 1/j2 + 1/j2 = 1/j1: the head's equivalent is j1, its own part j2.
  n.short_imp(1).z1 = {0, 1};
  n.short_imp(2).z1 = {0, 2};
  n.node(h).group = 1;
  n.node(m).state = static_cast<int32_t>(h);
  n.c.n_joined = 1;
  std::string text = FormatBaseData(n);
  const std::string blank7(7, ' ');
  auto node_line = [&](const char* head, const char* p, const char* q, const char* komp) {
    return std::string(head) + "      1   22.0" + blank7 + blank7 + blank7 + p + q + blank7 + komp +
           blank7 + blank7 + blank7 + "  2.000\n";
  };
  EXPECT_NE(text.find(node_line("U HLAVA    ,", "   10.0", "    5.0", "      3")), std::string::npos)
      << text;
  EXPECT_NE(text.find(node_line("U CLEN     ,", "    4.0", "    2.0", "      1")), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n* UDAJE O SPOJENYCH UZLECH\n*1.UZEL    2.UZEL\n\nS HLAVA    ,CLEN     ,\n"),
            std::string::npos)
      << text;
}

TEST(DataWriter, WriteDataFileStampsTheDateAndReplacesTheFile) {
  const testing::ScratchDir dir("sitcalc_writer_");
  const std::string path = (dir / "out.dat").string();
  { std::ofstream(path) << "old"; }
  auto net = SampleNetwork();
  net->c.date_text.clear();
  std::string error;
  ASSERT_TRUE(WriteDataFile(*net, path, &error)) << error;
  EXPECT_FALSE(net->c.date_text.blank());
  EXPECT_EQ(FileText(path), FormatBaseData(*net));
  unlink(path.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "temporary file left behind";
}

// A network the file cannot give back is not written at all: the old file
// stays and the message names the element and the field.
TEST(DataWriter, RefusesANetworkTheFileWouldNotGiveBack) {
  struct Case {
    const char* what;
    std::function<void(Network&, int node)> spoil;
    const char* names;
  };
  const Case cases[] = {
      {"a load that is not a number",
       [](Network& n, int i) { n.node(i).PODB = std::numeric_limits<float>::quiet_NaN(); },
       "(UZEL ODBER, POLE PODB: HODNOTA NENI CISLO)"},
      {"an infinite line length",
       [](Network& n, int) { n.line(1).DELKA = std::numeric_limits<float>::infinity(); },
       "(VEDENI V1, POLE DELKA: HODNOTA NENI CISLO)"},
      // Exponents 0 and 0 in a node record stand for the network's 1 and 2.
      {"a load independent of the voltage against RKP 1, RKQ 2",
       [](Network& n, int i) {
         n.c.RKP = 1;
         n.c.RKQ = 2;
         n.c.n_load_chars = 1;
         n.load_char(1) = LoadChar{0, 0};
         n.node(i).load_char = 1;
       },
       "(UZEL ODBER, POLE KP, KQ: EXPONENTY 0 A 0 SE V DATECH CTOU JAKO RKP A RKQ SITE)"},
  };
  const testing::ScratchDir dir("sitcalc_refuse_");
  const std::string path = (dir / "out.dat").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(path) << "old"; }
    testing::NetworkBuilder b;
    int a = b.Node("ZDROJ", 110);
    int o = b.Node("ODBER", 110);
    b.Supply(a, 1.0f);
    b.Reference("ZDROJ");
    b.OwnLine("V1", a, o, 1, 4, 2, 300, 10);
    c.spoil(b.net(), o);
    std::string error;
    EXPECT_FALSE(WriteDataFile(b.net(), path, &error));
    EXPECT_EQ(error, "NELZE ZAPSAT SOUBOR " + path + " " + c.names +
                         ", PUVODNI SOUBOR ZUSTAL BEZE ZMENY");
    EXPECT_EQ(FileText(path), "old");
  }
  unlink(path.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "temporary file left behind";
}

}  // namespace
}  // namespace sitcalc
