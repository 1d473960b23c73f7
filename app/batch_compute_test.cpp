// The reference networks of testdata/ computed end to end (read,
// connectivity check, matrix, ordering, load flow) against the results of an independent solver of the
// same network model. Tolerances: 0.005 kV, 0.005 degrees, 0.01 MW/Mvar.

#include "app/batch_compute.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "report/nodes_csv.h"
#include "model/base_data.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

// Marks a node expected outside the computation. A real voltage magnitude is not negative, so the
// value cannot clash with a result.
constexpr double kIsolated = -1.0;
constexpr double kTolKv = 0.005, kTolDeg = 0.005, kTolPower = 0.01;

// Voltage in kV and angle in degrees, while the network holds per unit and radians; the test
// converts before comparing. A node without a delivery is expected to generate zero.
struct NodeExpect {
  const char* name;
  double u_kv, angle_deg, p_gen, q_gen;
};
// The exchange of one area in MW and Mvar, found by the area's own number and not by its place in
// the table.
struct AreaExpect {
  int area;
  double saldo_p, saldo_q;
};

// OKRUH110
const NodeExpect kOkruh110Nodes[] = {
    {"SOKOLOV", 113.300000, 0.000000, 124.930147, 40.484597},
    {"VRESOVA", 112.245410, -0.746932, 0.000000, 0.000000},
    {"TISOVA", 110.318543, -1.974512, 12.000000, 3.000000},
    {"CHODOV", 110.170563, -2.104812, 0.000000, 0.000000},
    {"LOKET", 110.655151, -1.856581, 0.000000, 0.000000},
    {"HORNI", 110.470483, -2.105541, 0.000000, 0.000000},
};
// The exchanges of a network balance out: 77.060607 - 45.704327 - 31.356280 = 0 MW, and likewise
// 22.654481 - 17.323017 - 5.331464 = 0 Mvar. The area with the large supply has the positive sign.
const AreaExpect kOkruh110Areas[] = {
    {1, 77.060607, 22.654481},
    {2, -45.704327, -17.323017},
    {3, -31.356280, -5.331464},
};
// RADIAL22
const NodeExpect kRadial22Nodes[] = {
    {"TRNOVA", 112.200000, 0.000000, 37.647653, 17.557156},
    {"HAJEK110", 111.349333, -0.514222, 0.000000, 0.000000},
    {"BOR22", 22.755403, -3.361226, 0.000000, 0.000000},
    {"LIPA22", 21.385161, -5.336854, 0.000000, 0.000000},
    {"DUBI22", 21.063732, -5.894310, 0.000000, 0.000000},
    {"HAJEK22", 21.847973, -2.913021, 0.000000, 0.000000},
    {"OLSINY22", 21.696373, -3.134823, 0.000000, 0.000000},
};
const AreaExpect kRadial22Areas[] = {
    {1, 0.000000, 0.000000},
};
// TROJVIN
const NodeExpect kTrojvinNodes[] = {
    {"VITKOV", 111.100000, 0.000000, 41.386761, 19.487830},
    {"VITKOV35", 36.433466, -4.364280, 0.000000, 0.000000},
    {"VITKOV22", 20.463966, -7.300795, 0.000000, 0.000000},
    {"OPAVA110", 110.513758, -0.705179, 0.000000, 0.000000},
    {"OPAVA22", 20.857155, -5.243554, 0.000000, 0.000000},
    {"OPAVA6", 5.647762, -7.882028, 0.000000, 0.000000},
    {"KYLESO22", 21.006853, -5.644618, 0.000000, 0.000000},
};
// With two areas, what one gives the other takes, so the rows differ only in sign.
const AreaExpect kTrojvinAreas[] = {
    {1, 37.249670, 17.414550},
    {2, -37.249670, -17.414550},
};
// ZATEZ
const NodeExpect kZatezNodes[] = {
    {"HODONIN", 110.000000, 0.000000, 23.625597, 11.256799},
    {"HOD22", 21.922449, -5.826669, 0.000000, 0.000000},
    {"RATISKOV", 20.500912, -8.967524, 0.000000, 0.000000},
    {"MUTENICE", 19.963235, -9.688703, 0.000000, 0.000000},
    {"DUBNANY", 20.729658, -7.724806, 0.000000, 0.000000},
    {"VACENOV", 20.401958, -8.910615, 0.000000, 0.000000},
};
const AreaExpect kZatezAreas[] = {
    {1, 0.000000, 0.000000},
};

// ODPOJ
const NodeExpect kOdpojNodes[] = {
    {"NACHOD", 112.200000, 0.000000, 43.285103, 13.290617},
    {"KRCIN", 111.604119, -0.455750, 0.000000, 0.000000},
    {"HRONOV", 111.916841, -0.208550, 0.000000, 0.000000},
    {"BELOVES", kIsolated, 0, 0, 0},
    {"KRCIN35", 37.085350, -1.570175, 0.000000, 0.000000},
    {"KRCIN22", 21.709270, -2.309916, 0.000000, 0.000000},
    {"ZLICE22", 22.126280, -1.635764, 0.000000, 0.000000},
    {"STUDNICE", kIsolated, 0, 0, 0},
    {"PROVODOV", kIsolated, 0, 0, 0},
    {"RYZBURK", kIsolated, 0, 0, 0},
};
const AreaExpect kOdpojAreas[] = {
    {1, 0.000000, 0.000000},
};
// BAD_TYP
const NodeExpect kBadTypNodes[] = {
    {"ZDAR", 110.000000, 0.000000, 10.021397, 2.384403},
    {"VELKEMEZ", 109.584419, -0.350886, 0.000000, 0.000000},
    {"BYSTRICE", kIsolated, 0, 0, 0},
};
const AreaExpect kBadTypAreas[] = {
    {1, 0.000000, 0.000000},
};
// KOMP2: 150 Mvar of compensation at the end of a line lifts it to 1.118 pu.
const NodeExpect kKomp2Nodes[] = {
    {"ZDROJ", 110.000000, 0.000000, 51.344329, -74.141432},
    {"ODBER", 123.011522, -4.982328, 0.000000, 0.000000},
};
const AreaExpect kKomp2Areas[] = {
    {1, 0.000000, 0.000000},
};

// Points into the static tables above and owns nothing, so copies made by the test framework stay
// valid.
struct CaseExpect {
  const char* file;
  const NodeExpect* nodes;
  int n_nodes;
  const AreaExpect* areas;
  int n_areas;
};

// Pastes id into the table names: CASE("OKRUH110.DAT", Okruh110) takes kOkruh110Nodes with 6
// entries and kOkruh110Areas with 3. Both must be real arrays for std::size; the sizes are
// constants, which lets them narrow to int inside the braces.
#define CASE(file, id) \
  CaseExpect { file, k##id##Nodes, std::size(k##id##Nodes), k##id##Areas, std::size(k##id##Areas) }

const CaseExpect kCases[] = {
    CASE("OKRUH110.DAT", Okruh110),
    CASE("RADIAL22.DAT", Radial22),
    CASE("TROJVIN.DAT", Trojvin),
    CASE("ZATEZ.DAT", Zatez),
    CASE("ODPOJ.DAT", Odpoj),
    CASE("BAD_TYP.DAT", BadTyp),
    CASE("KOMP2.DAT", Komp2),
};

std::unique_ptr<Network> ReadCase(const char* file) {
  auto net = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/" + file;
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ReadBaseData(*net, src);
  return net;
}

class ReferenceCases : public ::testing::TestWithParam<CaseExpect> {};

TEST_P(ReferenceCases, VoltagesAnglesPowersAndExchangeMatch) {
  const CaseExpect& k = GetParam();
  auto net = ReadCase(k.file);
  ASSERT_EQ(net->c.error, 0) << k.file;
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_TRUE(ComputeBatch(*net, *work).computed()) << k.file;
  for (int n = 0; n < k.n_nodes; ++n) {
    const NodeExpect& e = k.nodes[n];
    const int i = FindName(*net, ElementKind::Node, e.name);
    ASSERT_GT(i, 0) << e.name;
    const Node& node = net->node(JoinedNode(*net, i));
    if (e.u_kv == kIsolated) {
      EXPECT_FALSE(NodeInComputation(*net, i)) << e.name;
      continue;
    }
    EXPECT_NEAR(node.U * net->UJMEN(i), e.u_kv, kTolKv) << k.file << " " << e.name;
    EXPECT_NEAR(node.angle * 57.2958, e.angle_deg, kTolDeg) << k.file << " " << e.name;
    const int d = net->node(i).delivery;
    const double pg = d ? net->delivery(d).PDOD : 0.0, qg = d ? net->delivery(d).QDOD : 0.0;
    EXPECT_NEAR(pg, e.p_gen, kTolPower) << k.file << " " << e.name;
    EXPECT_NEAR(qg, e.q_gen, kTolPower) << k.file << " " << e.name;
  }
  for (int a = 0; a < k.n_areas; ++a) {
    const AreaExpect& e = k.areas[a];
    EXPECT_NEAR(net->area(e.area).exchange_p, e.saldo_p, kTolPower) << k.file << " " << e.area;
    EXPECT_NEAR(net->area(e.area).exchange_q, e.saldo_q, kTolPower) << k.file << " " << e.area;
  }
}

INSTANTIATE_TEST_SUITE_P(Testdata, ReferenceCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension goes: "OKRUH110.DAT" becomes "OKRUH110". File names must
                           // therefore differ before the dot.
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

// Newton converges quadratically once the mismatch is small: a few
// iterations from the supply voltage, also where compensation (which
// grows with U squared) dominates the reactive balance of a node.
TEST(ReferenceCases, ConvergeInAFewIterations) {
  struct Row {
    const char* file;
    int most_iterations;
  } rows[] = {{"KOMP2.DAT", 5}, {"ZATEZ.DAT", 4}, {"OKRUH110.DAT", 4}};
  for (const Row& r : rows) {
    auto net = ReadCase(r.file);
    auto work = std::make_unique<LoadFlowWork>();
    ASSERT_TRUE(ComputeBatch(*net, *work).computed()) << r.file;
    EXPECT_LE(work->iter, r.most_iterations) << r.file;
  }
}

TEST(ReferenceCases, RecomputingFromTheResultsKeepsThem) {
  auto net = ReadCase("OKRUH110.DAT");
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_TRUE(ComputeBatch(*net, *work).computed());
  const double u = net->node(4).U;
  net->c.start_mode = 'P';
  net->c.NIMN = 3;
  net->c.PJAK = 0;
  ASSERT_TRUE(ComputeBatch(*net, *work).computed());
  EXPECT_NEAR(net->node(4).U, u, 1e-5);
}

// ---- the batch program -----------------------------------------------------------

struct RunResult {
  // The program's exit status, or -1 when the command did not end by a normal exit.
  int status;
  // The whole file as text; empty when the run left none.
  std::string nodes_csv;
};

RunResult RunSitcalc(const std::string& args, const std::string& out_dir) {
  std::filesystem::remove_all(out_dir);
  const std::string cmd = std::string(SITCALC_BIN_DIR) + "/sitcalc " + args + " --csv " + out_dir +
                          " >/dev/null 2>&1";
  const int raw = std::system(cmd.c_str());
  RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}};
  r.nodes_csv = FileText(out_dir + "/nodes.csv");
  return r;
}

TEST(BatchProgram, ExitStatusAndNodesCsv) {
  const testing::ScratchDir scratch("sitcalc_lf_batch_");
  const std::string dir = scratch.str() + "/out";
  const std::string data = std::string(SITCALC_TESTDATA) + "/";
  struct Row {
    const char* file;
    int status;
    const char* row;  // start of the first node row
  } rows[] = {
      {"OKRUH110.DAT", 0, "SOKOLOV,1,110,1.029999971,113.2999969,0,124.93"},
      // An overloaded node: no convergence, the result fields stay empty.
      {"NEKONV.DAT", 2, "SOKOLOV,1,110,,,,,,5,2,connected"},
  };
  for (const Row& r : rows) {
    const RunResult res = RunSitcalc("--batch " + data + r.file, dir);
    EXPECT_EQ(res.status, r.status) << r.file;
    ASSERT_EQ(res.nodes_csv.rfind(
                  "name,area,ujmen_kv,u_pu,u_kv,angle_deg,p_gen,q_gen,p_load,q_load,state\n", 0),
              0u)
        << r.file;
    const std::size_t second = res.nodes_csv.find('\n') + 1;
    EXPECT_EQ(res.nodes_csv.substr(second, std::strlen(r.row)), r.row) << r.file;
    EXPECT_EQ(std::count(res.nodes_csv.begin(), res.nodes_csv.end(), '\n'), 7) << r.file;
  }
}

// EZAD12: the reference node at 1.2 p.u. (band 0.9-1.1); the load node
// follows it, so the run converges to a state outside the band at once.
TEST(BatchProgram, AResultOutsideTheVoltageBandExitsTwoAndNamesTheNode) {
  const testing::ScratchDir scratch("sitcalc_lf_band_");
  const std::string dir = scratch.str();
  const std::string messages = dir + "/stderr.txt";
  const std::string cmd = std::string(SITCALC_BIN_DIR) + "/sitcalc --batch " + SITCALC_TESTDATA +
                          "/EZAD12.DAT --report " + dir + "/report.txt 2>" + messages;
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  const std::string shown = FileText(messages);
  EXPECT_NE(shown.find("!! CHYBA:       2 ODBER        MIMO MEZ ,U=     1.19"), std::string::npos)
      << shown;
}

TEST(NodesCsv, QuotesNamesAndLeavesIsolatedVoltagesEmpty) {
  auto net = ReadCase("OKRUH110.DAT");
  // A comma inside the name would split the row unless the field is quoted.
  net->node(2).name.set("VR,ES");
  net->node(3).state = kNodeIsolated;
  // Nothing has been computed, so the expected voltages are those present after reading: 1 per
  // unit, 110 kV, angle 0. The isolated node loses voltage and angle but keeps its generation 12
  // and 3 and its load 30 and 11.
  const std::string csv = NodesCsv(*net);
  EXPECT_NE(csv.find("\n\"VR,ES\",1,110,1,110,0,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nTISOVA,2,110,,,,12,3,30,11,isolated\n"), std::string::npos) << csv;
}

// A value that is not a finite number leaves its field empty, as in
// branches.csv: the file never says "nan" or "inf".
TEST(NodesCsv, NonFiniteValuesLeaveTheirFieldsEmpty) {
  auto net = ReadCase("OKRUH110.DAT");
  // One bad voltage has to empty two fields, u_pu and u_kv, because the second is derived from the
  // first.
  net->node(1).U = std::numeric_limits<double>::quiet_NaN();
  // The load is a float and the angle a double, so both widths are covered. Only p_load and
  // angle_deg become empty in this row; the voltages between them stay.
  net->node(2).PODB = std::numeric_limits<float>::infinity();
  net->node(2).angle = -std::numeric_limits<double>::infinity();
  const std::string csv = NodesCsv(*net);
  EXPECT_NE(csv.find("\nSOKOLOV,1,110,,,0,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nVRESOVA,1,110,1,110,,0,0,,"), std::string::npos) << csv;
  // The whole text can be searched, since neither the header nor a node name of this network
  // contains these words.
  for (const char* word : {"nan", "inf", "NAN", "INF"})
    EXPECT_EQ(csv.find(word), std::string::npos) << word << "\n" << csv;
}

}  // namespace
}  // namespace sitcalc
