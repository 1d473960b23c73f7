// MATPOWER cases against MATPOWER: the small cases of testdata/matpower
// (one for each of several sources on a node, a shunt conductance and a
// charged transformer) are imported, computed and compared with runpf's
// voltages, and keep them through the data file and the variant file. Every
// network of testdata that computes exports as a MATPOWER case that imports
// back to the same computation, and through the data file to the
// resolution of its fields.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_compute.h"
#include "calc/loadflow.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/matpower_case.h"
#include "model/matpower_import.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "report/matpower_export.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

constexpr double kTolPu = 1e-4, kTolDeg = 1e-2;  // against MATPOWER
constexpr double kSame = 1e-6;                   // the same computation

struct Computed {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  testing::QuietSink sink;
  bool computed = false;
  Computed() { net->sink = &sink; }
  void Compute() { computed = ComputeBatch(*net, *work).computed(); }
};

// The case text imported and computed; empty message when it converted.
std::unique_ptr<Computed> ImportAndCompute(const std::string& text, std::string& message) {
  auto r = std::make_unique<Computed>();
  MatpowerCase mpc;
  if (!ParseMatpowerCase(text, mpc, message) || !ConvertMatpowerCase(mpc, *r->net, message))
    return r;
  r->net->sink = &r->sink;
  r->Compute();
  return r;
}

std::unique_ptr<Computed> ReadAndCompute(const std::string& base, const std::string& types) {
  auto r = std::make_unique<Computed>();
  BaseDataSources src;
  src.base_path = base;
  src.type_path = types;
  ReadBaseData(*r->net, src);
  r->Compute();
  return r;
}

// Voltages (p.u., degrees from the reference node) by node name.
struct Voltage {
  double u, deg;
};
std::map<std::string, Voltage> Voltages(const Network& net) {
  std::map<std::string, Voltage> out;
  const double ref = net.node(net.c.ref_node).angle;
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const Node& n = net.node(JoinedNode(net, i));
    if (!NodeInComputation(net, JoinedNode(net, i))) continue;
    out[std::string(net.node(i).name.trimmed())] = {n.U, (n.angle - ref) * 180.0 / std::numbers::pi};
  }
  return out;
}

void ExpectSame(const std::map<std::string, Voltage>& va, const std::map<std::string, Voltage>& vb,
                double tol_pu, double tol_deg) {
  EXPECT_EQ(va.size(), vb.size());
  for (const auto& [name, v] : va) {
    ASSERT_EQ(vb.count(name), 1u) << name;
    EXPECT_NEAR(vb.at(name).u, v.u, tol_pu) << name;
    EXPECT_NEAR(vb.at(name).deg, v.deg, tol_deg) << name;
  }
}

void ExpectSameVoltages(const Network& a, const Network& b, double tol_pu, double tol_deg) {
  ExpectSame(Voltages(a), Voltages(b), tol_pu, tol_deg);
}

// MATPOWER's voltages of CASE.csv (bus,Vm,Va), angles from the bus of our
// reference node.
std::map<std::string, Voltage> Reference(const std::string& path, const std::string& ref_name) {
  std::map<std::string, Voltage> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream s(line);
    long bus = 0;
    Voltage v{};
    char comma = 0;
    if (s >> bus >> comma >> v.u >> comma >> v.deg) out["B" + std::to_string(bus)] = v;
  }
  const double ref = out.count(ref_name) ? out[ref_name].deg : 0.0;
  for (auto& [name, v] : out) v.deg -= ref;
  return out;
}

class MatpowerSuite : public ::testing::TestWithParam<const char*> {};

TEST_P(MatpowerSuite, AgreesWithRunpfAndKeepsItThroughTheFiles) {
  const std::string dir = std::string(SITCALC_TESTDATA) + "/matpower/";
  const std::string name = GetParam();
  std::string message;
  auto imported = ImportAndCompute(FileText(dir + name + ".m"), message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_TRUE(imported->computed);
  const Network& net = *imported->net;
  const auto reference = Reference(dir + name + ".csv", std::string(net.c.ref_name.trimmed()));

  const testing::ScratchDir scratch("sitcalc_suite_");
  const std::string tmp = scratch.str();
  const std::string types = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  // The data file as the import writes it (before the computation), and the
  // variant file of the computed network.
  std::string error;
  auto model = std::make_unique<Network>();
  MatpowerCase mpc;
  ASSERT_TRUE(ParseMatpowerCase(FileText(dir + name + ".m"), mpc, message));
  ASSERT_TRUE(ConvertMatpowerCase(mpc, *model, message));
  ASSERT_TRUE(WriteDataFile(*model, tmp + "/net.dat", &error)) << error;
  auto again = ReadAndCompute(tmp + "/net.dat", types);
  ASSERT_EQ(SaveVariantFile(net, tmp + "/net.var", &error), VariantStatus::kOk) << error;
  auto loaded = ReadAndCompute(tmp + "/net.var", tmp + "/none");
  for (const Computed* c : {imported.get(), again.get(), loaded.get()}) {
    SCOPED_TRACE(c == imported.get() ? "imported" : c == again.get() ? "data file" : "variant file");
    ASSERT_TRUE(c->computed);
    const auto ours = Voltages(*c->net);
    ASSERT_EQ(ours.size(), reference.size());
    for (const auto& [bus, v] : reference) {
      ASSERT_EQ(ours.count(bus), 1u) << bus;
      EXPECT_NEAR(ours.at(bus).u, v.u, kTolPu) << bus;
      EXPECT_NEAR(ours.at(bus).deg, v.deg, kTolDeg) << bus;
    }
  }
  ExpectSameVoltages(net, *loaded->net, kSame, kSame);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatpowerSuite,
                         ::testing::Values("case4gs", "case5", "case9", "case14", "case14_gs",
                                           "komp_frac"));

// Every network file of the test data (base-data and variant files, the
// fuzzers' seeds left out), with the type table beside it or that of the
// test data.
std::vector<std::string> EveryNetworkFile() {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(SITCALC_TESTDATA)) {
    const std::string path = e.path().string();
    if (path.find("/fuzz/") != std::string::npos || !e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".DAT" || ext == ".VAR") out.push_back(path);
  }
  for (const std::string& f : testing_support::NetworkFiles())
    if (f.find("/examples/") != std::string::npos) out.push_back(f);
  std::sort(out.begin(), out.end());
  return out;
}

std::string TypeTableFor(const std::string& base) {
  const std::string beside = base.substr(0, base.rfind('/')) + "/VNTYPY.TAB";
  return std::filesystem::exists(beside) ? beside : std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
}

// Converged far below the networks' own tolerances (ENTRY3.DAT stops at
// 0.25 MW and 0.75 Mvar, the import asks 0.001 of the power unit), with
// the iterations that takes: what is compared is then the network the case
// holds, not where each load flow happened to stop.
void ComputeTightly(Computed& c) {
  const float f = c.net->c.JEDV == 'K' ? 1000.0f : 1.0f;
  c.net->c.EDP = c.net->c.EDQ = 1e-6f * f;
  c.net->c.NIMX = std::max<int16_t>(c.net->c.NIMX, 12);
  c.Compute();
}

// Voltages (p.u., degrees from the reference bus) of the case's buses,
// named as the export names them.
std::map<std::string, Voltage> BusVoltages(const Network& net) {
  std::map<std::string, Voltage> out;
  const double ref = net.node(net.c.ref_node).angle;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    if (!NodeInComputation(net, i)) continue;
    const std::string name = i > net.c.NUZ ? "#F" + std::to_string(i - net.c.NUZ)
                                           : std::string(net.node(i).name.trimmed());
    out[name] = {net.node(i).U, (net.node(i).angle - ref) * 180.0 / std::numbers::pi};
  }
  return out;
}

// Each network of the test data that computes, computed tightly, and its
// export converted back (not yet computed).
template <typename Visit>
void ForEachExportedNetwork(Visit visit) {
  for (const std::string& base : EveryNetworkFile()) {
    SCOPED_TRACE(base);
    Computed first;
    SetComputationDefaults(*first.net);  // as the program starts; a 'P' record overrides them
    BaseDataSources src;
    src.base_path = base;
    src.type_path = TypeTableFor(base);
    ReadBaseData(*first.net, src);
    first.Compute();
    if (!first.computed) continue;  // data errors, no convergence
    ComputeTightly(first);
    ASSERT_TRUE(first.computed);
    std::string message;
    Computed back;
    MatpowerCase mpc;
    ASSERT_TRUE(ParseMatpowerCase(MatpowerCaseText(*first.net, "back"), mpc, message)) << message;
    ASSERT_TRUE(ConvertMatpowerCase(mpc, *back.net, message)) << message;
    back.net->sink = &back.sink;
    visit(first, back);
  }
}

void ExpectSameBuses(const Network& first, const Network& back, double tol_pu, double tol_rad) {
  ExpectSame(BusVoltages(first), BusVoltages(back), tol_pu, tol_rad * 180.0 / std::numbers::pi);
}

// The export holds our nodal admittance matrix (magnetising and the
// sections of three-winding transformers with their winding ratios as taps,
// what their shunts hold beyond that in the buses' Gs and Bs), our loads at
// the computed voltage and the limits as the load flow applies them:
// imported back it computes to the same voltages.
TEST(MatpowerRoundTrip, EveryNetworkExportsAndImportsBackToTheSameComputation) {
  int compared = 0;
  ForEachExportedNetwork([&](Computed& first, Computed& back) {
    ComputeTightly(back);
    ASSERT_TRUE(back.computed);
    ExpectSameBuses(*first.net, *back.net, kSame, kSame);
    ++compared;
  });
  EXPECT_GE(compared, 10);
}

// A section of a three-winding transformer (the delta of its star) may have
// a negative resistance or reactance, which the data file's transformer
// record does not hold (R 0..100, X 0..10000 ohms).
bool HasNegativeImpedance(const Network& net) {
  for (int k = 1; k <= net.c.n_trafo2_own; ++k) {
    const PairF z = net.trafo2_own_rec(k).z;
    if (z.re < 0 || z.im < 0) return true;
  }
  for (int k = 1; k <= net.c.n_line_own; ++k) {
    const PairF z = net.line_own_rec(k).z;
    if (z.re < 0 || z.im < 0) return true;
  }
  return false;
}

// Through the base-data file, as --import-matpower keeps a case: its
// 7-column fields hold impedances, compensation and the magnetising
// shunts to 5 or 6 digits, which moves a voltage by up to 1e-5 p.u.; a
// network whose three-winding transformers give sections of negative
// impedance does not come back (the reader refuses them, and so does
// --import-matpower).
TEST(MatpowerRoundTrip, ThroughTheDataFileToItsFieldsResolution) {
  const std::string path = ::testing::TempDir() + "matpower_round_trip.dat";
  int compared = 0, refused = 0;
  ForEachExportedNetwork([&](Computed& first, Computed& converted) {
    std::string error;
    ASSERT_TRUE(WriteDataFile(*converted.net, path, &error)) << error;
    Computed back;
    SetComputationDefaults(*back.net);
    BaseDataSources src;
    src.base_path = path;
    ReadBaseData(*back.net, src);
    if (HasNegativeImpedance(*converted.net)) {
      back.Compute();
      EXPECT_FALSE(back.computed);
      ++refused;
      return;
    }
    ComputeTightly(back);
    ASSERT_TRUE(back.computed);
    ExpectSameBuses(*first.net, *back.net, 1e-5, 1e-5);
    ++compared;
  });
  std::remove(path.c_str());
  EXPECT_GE(compared, 10);
  EXPECT_GE(refused, 1);
}

}  // namespace
}  // namespace sitcalc
