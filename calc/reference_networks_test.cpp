// Branch parameters and the connectivity check on the reference networks.
// The reference solutions come from an independent load-flow program; at
// their converged voltages the pi-equivalents of our branch working record
// must give the same branch flows and no-load losses, which checks the
// element parameters (scales, ratios, taps, the three-winding reduction) and
// the fictitious nodes of open ends independently of our own load flow.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calc/connectivity.h"
#include "model/base_data.h"
#include "model/branch_record.h"
#include "model/message.h"
#include "model/recording_sink.h"

namespace sitcalc {
namespace {

using Complex = std::complex<double>;

std::string TestData(const std::string& name) { return std::string(SITCALC_TESTDATA) + "/" + name; }

// The rows of all networks share one table; net holds the name of the case that a row belongs to.
// u is per unit.
struct RefNode {
  const char* net;
  const char* name;
  double u, angle_deg;
};
// Both ends count power into the branch as positive, so p_from + p_to is the active loss: for
// V110-1, 17.51897 - 17.45457 = 0.0644 MW. The from and to ends follow the reference solution and
// may be the reverse of the stored order. p0 is compared for transformers only; lines carry 0.
struct RefBranch {
  const char* net;
  const char* name;
  const char* from;
  const char* to;
  double p_from, q_from, p_to, q_to, p0;
};
// One row per winding, numbered from 1. p0 belongs to the whole transformer and is repeated on its
// three rows.
struct RefWinding {
  const char* net;
  const char* name;
  int winding;
  double p, q, p0;
};

// Converged voltages of the reference solutions (angle in degrees as
// radians x 57.2958); '#Fn' is the n-th fictitious node.
const RefNode kRefNodes[] = {
    {"RADIAL22", "TRNOVA", 1.02, 0},
    {"RADIAL22", "HAJEK110", 1.01226666477, -0.514221727444},
    {"RADIAL22", "BOR22", 1.03433650965, -3.36122577082},
    {"RADIAL22", "LIPA22", 0.972052779154, -5.33685414001},
    {"RADIAL22", "DUBI22", 0.957442374986, -5.89431049576},
    {"RADIAL22", "HAJEK22", 0.993089690222, -2.91302099416},
    {"RADIAL22", "OLSINY22", 0.986198761814, -3.13482254763},
    {"OKRUH110", "SOKOLOV", 1.03, 0},
    {"OKRUH110", "VRESOVA", 1.02041282097, -0.746931693262},
    {"OKRUH110", "TISOVA", 1.00289584458, -1.9745121989},
    {"OKRUH110", "CHODOV", 1.00155057619, -2.104811506},
    {"OKRUH110", "LOKET", 1.00595592016, -1.85658142432},
    {"OKRUH110", "HORNI", 1.00427712111, -2.10554050748},
    {"TROJVIN", "VITKOV", 1.01, 0},
    {"TROJVIN", "VITKOV35", 1.04095615747, -4.36427950338},
    {"TROJVIN", "VITKOV22", 0.930180278865, -7.30079548967},
    {"TROJVIN", "OPAVA110", 1.00467052446, -0.705179429583},
    {"TROJVIN", "OPAVA22", 0.948052511099, -5.24355373541},
    {"TROJVIN", "OPAVA6", 0.941293624512, -7.88202765549},
    {"TROJVIN", "KYLESO22", 0.954856969633, -5.64461755642},
    {"ODPOJ", "NACHOD", 1.02, 0},
    {"ODPOJ", "KRCIN", 1.01458289865, -0.455749853759},
    {"ODPOJ", "HRONOV", 1.01742582817, -0.20854982361},
    {"ODPOJ", "KRCIN35", 1.0595814344, -1.57017547958},
    {"ODPOJ", "KRCIN22", 0.98678498888, -2.30991565314},
    {"ODPOJ", "ZLICE22", 1.00573999053, -1.63576362874},
    {"ODPOJ", "#F1", 1.01481366747, -0.460752456331},
    {"ODPOJ", "#F2", 1.00582193418, -1.63961408269},
    {"ODPOJ", "#F3", 1.06328019007, -0.209669750589},
    {"ODPOJ", "#F4", 1.00542238585, -1.96061721834},
    {"ZATEZ", "HODONIN", 1, 0},
    {"ZATEZ", "HOD22", 0.996474966934, -5.82666874669},
    {"ZATEZ", "RATISKOV", 0.93185961902, -8.96752432432},
    {"ZATEZ", "MUTENICE", 0.907419774386, -9.68870268475},
    {"ZATEZ", "DUBNANY", 0.942257170594, -7.72480577315},
    {"ZATEZ", "VACENOV", 0.927361714808, -8.91061478483},
};

// Flows into each branch end (MW, Mvar) and no-load losses at those voltages.
const RefBranch kRefBranches[] = {
    {"RADIAL22", "V110-1", "TRNOVA", "HAJEK110", 17.51896659, 7.431237614, -17.45457049, -7.871219949, 0},
    {"RADIAL22", "V22-1", "BOR22", "LIPA22", 10.54592062, 4.346447196, -10.0459795, -3.749975441, 0},
    {"RADIAL22", "V22-2", "LIPA22", "DUBI22", 3.845979497, 1.249975441, -3.8, -1.2, 0},
    {"RADIAL22", "V22-3", "HAJEK22", "OLSINY22", 2.413251434, 0.9113564442, -2.4, -0.9, 0},
    {"RADIAL22", "TR1", "TRNOVA", "BOR22", 20.12868629, 10.1259183, -20.04592062, -8.446447196, 0.02309703656},
    {"RADIAL22", "TR2", "HAJEK110", "HAJEK22", 9.454570493, 4.871219949, -9.413251434, -4.211356444, 0.0166154861},
    {"OKRUH110", "VS1", "SOKOLOV", "VRESOVA", 38.50221538, 13.31383414, -38.315377, -13.12443683, 0},
    {"OKRUH110", "VS2", "SOKOLOV", "VRESOVA", 38.50221538, 13.31383414, -38.315377, -13.12443683, 0},
    {"OKRUH110", "VT1", "VRESOVA", "TISOVA", 34.63075401, 11.24887366, -34.27323459, -11.05772935, 0},
    {"OKRUH110", "VC1", "TISOVA", "CHODOV", 8.00165178, 1.157882281, -7.99387299, -1.441795806, 0},
    {"OKRUH110", "VC2", "TISOVA", "CHODOV", 8.271582805, 1.899847066, -8.265135986, -2.190652358, 0},
    {"OKRUH110", "VL1", "CHODOV", "LOKET", -11.24099102, -6.367551836, 11.26367428, 5.956928516, 0},
    {"OKRUH110", "VL2", "SOKOLOV", "LOKET", 42.92571578, 11.85692868, -42.29151041, -11.1112068, 0},
    {"OKRUH110", "VH1", "LOKET", "HORNI", 11.02783613, -2.345721716, -11, 2, 0},
    {"TROJVIN", "VO110", "VITKOV", "OPAVA110", 17.77774041, 1.781280269, -17.70913765, -2.321879027, 0},
    {"TROJVIN", "VK22", "OPAVA22", "KYLESO22", -0.3585273859, -5.849898751, 0.4017957157, 5.734874978, 0},
    {"TROJVIN", "TKY", "VITKOV35", "KYLESO22", 3.471222372, 7.336689469, -3.401795716, -6.734874978, 0.01263541621},
    {"ODPOJ", "VNK1", "NACHOD", "KRCIN", 34.2544192, 10.57025344, -34.15618744, -10.52750085, 0},
    {"ODPOJ", "VNH", "NACHOD", "HRONOV", 9.030684152, 2.72036347, -9.018622385, -3.181085738, 0},
    {"ODPOJ", "VKB", "BELOVES", "KRCIN", -1.35455597e-12, -3.450347525e-12, 3.023968369e-05, -0.6926034083, 0},
    {"ODPOJ", "VZP", "ZLICE22", "PROVODOV", 6.021326849e-07, -0.01791907456, 3.035320628e-13, 3.630970995e-13, 0},
    {"ODPOJ", "VZK", "ZLICE22", "KRCIN22", 6.090876133, 2.105051272, -6, -2, 0},
    {"ODPOJ", "TKZ", "KRCIN", "ZLICE22", 7.121163581, 2.881008749, -7.090876735, -2.487132197, 0.02333480877},
    {"ODPOJ", "THR", "HRONOV", "RYZBURK", 0.01862238461, 0.1810857381, -3.898277323e-14, -8.460297474e-13, 0.01862072055},
    {"ZATEZ", "VR", "HOD22", "RATISKOV", 9.069635346, 2.048186808, -8.574066987, -1.459715254, 0},
    {"ZATEZ", "VM", "RATISKOV", "MUTENICE", 3.815070884, 1.815925072, -3.737022896, -1.728790448, 0},
    {"ZATEZ", "VD", "HOD22", "DUBNANY", 8.439058287, 3.199261431, -8.075877036, -2.768651422, 0},
    {"ZATEZ", "VV", "DUBNANY", "VACENOV", 2.893462598, -0.07246401988, -2.845742949, 0.1199995002, 0},
    {"ZATEZ", "THOD", "HODONIN", "HOD22", 23.6255971, 11.25679913, -23.46646779, -8.226335318, 0.01717165391},
};

// Three-winding transformers: power into each winding and no-load losses.
const RefWinding kRefWindings[] = {
    {"TROJVIN", "T3VIT", 1, 23.60902059, 17.70654989, 0.02350740866},
    {"TROJVIN", "T3VIT", 2, -15.47122237, -11.33668947, 0.02350740866},
    {"TROJVIN", "T3VIT", 3, -8, -3, 0.02350740866},
    {"TROJVIN", "T3OPA", 1, 13.70913765, 1.321879027, 0.01733720148},
    {"TROJVIN", "T3OPA", 2, -8.641472614, 2.349898751, 0.01733720148},
    {"TROJVIN", "T3OPA", 3, -5, -2.2, 0.01733720148},
    {"ODPOJ", "T3KR", 1, 7.034993614, 2.339095513, 0.02753568467},
    {"ODPOJ", "T3KR", 2, -7, -2, 0.02753568467},
    {"ODPOJ", "T3KR", 3, -2.202682481e-13, -1.508126957e-12, 0.02753568467},
};

// Agreement with the reference flows: the data are read in single precision,
// which leaves differences of about 1e-6 MW.
constexpr double kFlowTolerance = 5e-5;  // MW, Mvar
// The no-load losses in the tables lie between about 0.012 and 0.028 MW, so this allows a
// deviation of less than 0.1 %.
constexpr double kLossTolerance = 1e-5;  // MW

// A network read from its data file and passed through the connectivity check, ready to be given
// the reference voltages. The network holds the address of the sink member, so a Case must stay
// where it was built.
struct Case {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  testing::RecordingSink sink;
  explicit Case(const std::string& name) {
    sink.log_on = false;
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = TestData(name + ".DAT");
    src.type_path = TestData("VNTYPY.TAB");
    ReadBaseData(*net, src);
    // Messages from reading are dropped here, so that what the sink holds afterwards comes from
    // the connectivity check alone and can be compared line by line.
    sink.report.clear();
    sink.screen.clear();
    // This has to run before SetVoltages: it creates the fictitious nodes that the '#Fn' rows
    // refer to.
    CheckConnectivity(*net, 1);
  }
  // Fictitious nodes follow the network nodes: with NUZ 10, '#F2' is node 12. Other names are
  // looked up, and a name that is not found fails the range check in SetVoltages.
  int NodeNumber(const std::string& name) const {
    if (name.rfind("#F", 0) == 0) return net->c.NUZ + std::stoi(name.substr(2));
    return FindName(*net, ElementKind::Node, name);
  }
  // Nodes without a row, such as the isolated ones, keep the voltage they had. A failed ASSERT
  // leaves only this method, not the test that called it.
  void SetVoltages(const std::string& case_name) {
    for (const RefNode& n : kRefNodes) {
      if (case_name != n.net) continue;
      int i = NodeNumber(n.name);
      ASSERT_GE(i, 1) << n.name;
      ASSERT_LE(i, net->c.NNODES) << n.name;
      net->node(i).U = n.u;
      // The same rounded constant that the table was written with, so that the conversion is
      // undone exactly; a more precise one would turn the angles slightly.
      net->node(i).angle = n.angle_deg / 57.2958;
    }
  }
  Complex Voltage(int node) const {
    return std::polar(net->node(node).U, net->node(node).angle);
  }
};

// Powers into the (sub-)branch at its two ends.
void EndPowers(const Case& c, const BranchRecord& r, Complex& s1, Complex& s2) {
  // The pi-equivalent: y is the series admittance between the ends, sh1 and sh2 the shunts at each
  // end. They are scaled so that per-unit voltages give MW and Mvar directly.
  const Complex y(r.g, r.b), sh1(r.g1, r.b1), sh2(r.g2, r.b2);
  // Both end nodes must be nonzero here, since they index the node table.
  const Complex u1 = c.Voltage(r.end_node[0]), u2 = c.Voltage(r.end_node[1]);
  // The power is the voltage times the conjugate of the current entering at that end. With y =
  // 100, no shunts and voltages 1.02 and 1, s1 = 1.02 x 2 = 2.04 and s2 = -2; their sum 0.04 is
  // the loss, 100 x 0.02 squared.
  s1 = u1 * std::conj((y + sh1) * u1 - y * u2);
  s2 = u2 * std::conj((y + sh2) * u2 - y * u1);
}

// The networks that have reference voltages and flows. BAD_TYP is used by the connectivity check
// alone and has none.
const char* const kCases[] = {"RADIAL22", "OKRUH110", "TROJVIN", "ODPOJ", "ZATEZ"};

// No load flow is run: the reference voltages are put into the network and each branch record is
// evaluated at them, so a deviation points to the branch parameters or the end nodes and not to
// the iteration.
TEST(ReferenceNetworks, BranchFlowsAtTheReferenceVoltages) {
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    Case c(name);
    ASSERT_EQ(c.net->c.error, 0);
    c.SetVoltages(name);
    int checked = 0;
    for (const RefBranch& ref : kRefBranches) {
      if (std::strcmp(ref.net, name) != 0) continue;
      SCOPED_TRACE(ref.name);
      BranchRecord rec;
      // The table does not say what kind of element a row is. The name is tried as a line first
      // and then as a two-winding transformer; FindName gives 0 when there is none.
      if (int k = FindName(*c.net, ElementKind::Line, ref.name); k != 0) {
        FillLineRecord(*c.net, k, kFillValues, rec);
      } else {
        k = FindName(*c.net, ElementKind::Trafo2, ref.name);
        ASSERT_NE(k, 0);
        FillTransformerRecord(*c.net, k, kFillValues, rec);
        EXPECT_NEAR(rec.noload_losses, ref.p0, kLossTolerance);
      }
      ASSERT_TRUE(rec.in_service);
      ASSERT_TRUE(rec.params_ok);
      // A branch open at one end, such as VKB at BELOVES, must still have a node at both ends: the
      // open one is a fictitious node, whose voltage comes from a '#Fn' row.
      ASSERT_NE(rec.end_node[0], 0);
      ASSERT_NE(rec.end_node[1], 0);
      Complex s1, s2;
      EndPowers(c, rec, s1, s2);
      // Ends are matched by name, because the record may hold them in the other order than the
      // reference; the powers are then swapped. An open end still answers to the name of its
      // network node, although its voltage is that of the fictitious one.
      const bool as_stored = rec.end_name[0].equals(ref.from);
      EXPECT_TRUE(as_stored || rec.end_name[1].equals(ref.from));
      const Complex from = as_stored ? s1 : s2, to = as_stored ? s2 : s1;
      EXPECT_NEAR(from.real(), ref.p_from, kFlowTolerance);
      EXPECT_NEAR(from.imag(), ref.q_from, kFlowTolerance);
      EXPECT_NEAR(to.real(), ref.p_to, kFlowTolerance);
      EXPECT_NEAR(to.imag(), ref.q_to, kFlowTolerance);
      ++checked;
    }
    // If no row matched the case name, the loop would pass without comparing anything.
    EXPECT_GT(checked, 0);
  }
}

// The transformer is computed as a triangle of three sub-branches, one between each pair of
// windings. A winding's power is the sum of the powers entering the two sub-branches that meet at
// it.
TEST(ReferenceNetworks, ThreeWindingFlowsAtTheReferenceVoltages) {
  for (const char* name : {"TROJVIN", "ODPOJ"}) {
    SCOPED_TRACE(name);
    Case c(name);
    c.SetVoltages(name);
    // The loop runs over the transformers in the data and not over the table, so one without
    // reference rows fails the count at the end.
    for (int k = 1; k <= c.net->c.NT3; ++k) {
      SCOPED_TRACE(k);
      // The windings, from 0, at the two ends of sub-branches 1, 2 and 3. Winding 1, for example,
      // collects s1 of sub-branches 1 and 2, and winding 3 collects s2 of sub-branches 2 and 3.
      static constexpr int kEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      Complex winding[3];
      double p0 = 0;
      BranchRecord rec;
      for (int sub = 1; sub <= 3; ++sub) {
        // The sub-branch number is an input of the fill and selects which side of the triangle the
        // record gets, so it is set before each call.
        rec.subbranch = static_cast<int16_t>(sub);
        rec.winding = 1;
        FillThreeWindingRecord(*c.net, k, kFillValues, rec);
        ASSERT_TRUE(rec.params_ok);
        Complex s1, s2;
        EndPowers(c, rec, s1, s2);
        winding[kEnds[sub - 1][0]] += s1;
        winding[kEnds[sub - 1][1]] += s2;
        // Assigned and not added up: the record's figure is compared as that of the whole
        // transformer, and the value left by the last sub-branch is used.
        p0 = rec.noload_losses;
      }
      int checked = 0;
      for (const RefWinding& ref : kRefWindings) {
        if (std::strcmp(ref.net, name) != 0 || !c.net->trafo3(k).name.equals(ref.name)) continue;
        SCOPED_TRACE(ref.winding);
        EXPECT_NEAR(winding[ref.winding - 1].real(), ref.p, kFlowTolerance);
        EXPECT_NEAR(winding[ref.winding - 1].imag(), ref.q, kFlowTolerance);
        EXPECT_NEAR(p0, ref.p0, kLossTolerance);
        ++checked;
      }
      EXPECT_EQ(checked, 3);
    }
  }
}

// ---- the check on the reference networks --------------------------------------------

struct CheckCase {
  // The expected outcome of the check for one network. nnodes includes the fictitious nodes, and
  // fictitious_kv lists their rated voltages in the order of their numbers.
  const char* net;
  std::vector<std::string> report;   // the check's lines in the report
  std::vector<std::string> isolated;
  int nnodes;
  std::vector<float> fictitious_kv;
};

// In ODPOJ ten network nodes and four fictitious ones make 14. STUDNICE is isolated but has no
// line in the report; it appears on the screen in a question instead.
const CheckCase kCheckCases[] = {
    {"RADIAL22", {}, {}, 7, {}},
    {"TROJVIN", {}, {}, 7, {}},
    {"ODPOJ",
     {"   IZOLOVAN UZEL    : BELOVES", "   IZOLOVAN UZEL    : PROVODOV",
      "   IZOLOVAN UZEL    : RYZBURK", "   VYPNUTO VEDENI   : VZS"},
     {"BELOVES", "STUDNICE", "PROVODOV", "RYZBURK"},
     14,
     {110, 22, 22, 22}},
    {"BAD_TYP", {"   IZOLOVAN UZEL    : BYSTRICE"}, {"BYSTRICE"}, 3, {}},
};

TEST(ReferenceNetworks, ConnectivityCheck) {
  for (const CheckCase& cc : kCheckCases) {
    SCOPED_TRACE(cc.net);
    Case c(cc.net);
    EXPECT_EQ(c.net->c.error, 0);
    EXPECT_EQ(c.sink.report, cc.report);
    EXPECT_EQ(c.net->c.NNODES, cc.nnodes);
    std::vector<std::string> isolated;
    // Only network nodes are searched, in number order, so the expected names must stand in that
    // order too.
    for (int i = 1; i <= c.net->c.NUZ; ++i)
      if (c.net->node(i).state == kNodeIsolated)
        isolated.emplace_back(c.net->node(i).name.trimmed());
    EXPECT_EQ(isolated, cc.isolated);
    // The sizes must agree before the loop below, which indexes the expected voltages by the
    // number of the fictitious node.
    ASSERT_EQ(c.net->c.n_fict, static_cast<int>(cc.fictitious_kv.size()));
    for (int f = 1; f <= c.net->c.n_fict; ++f) {
      const int node = c.net->c.NUZ + f;
      EXPECT_FLOAT_EQ(c.net->UJMEN(node), cc.fictitious_kv[f - 1]);
      EXPECT_EQ(c.net->node(node).state, kNodeConnected);
      // Fictitious nodes are expected in the area with the highest number, NOBL.
      EXPECT_EQ(c.net->node(node).area, c.net->c.NOBL);
    }
  }
}

// The heading and the question among these lines: report/check_lines_test.cpp.
TEST(ReferenceNetworks, OdpojShowsTheChangesInNodeOrder) {
  Case c("ODPOJ");
  const std::vector<std::string> want = {
      "  IZOLOVAN UZEL    : BELOVES",
      "  IZOLOVAN UZEL    : PROVODOV",
      "  IZOLOVAN UZEL    : RYZBURK",
      "  VYPNUTO VEDENI   : VZS"};
  EXPECT_EQ(c.sink.screen, want);
}

}  // namespace
}  // namespace sitcalc
