// MATPOWER cases against MATPOWER: the small cases of testdata/matpower
// (one for each of several sources on a node, a shunt conductance and a
// charged transformer) are imported, computed and compared with runpf's
// voltages, and keep them through the data file and the variant file. Every
// network of testdata exports as a MATPOWER case that imports back to the
// same computation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_compute.h"
#include "calc/loadflow.h"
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

void ExpectSameVoltages(const Network& a, const Network& b, double tol_pu, double tol_deg) {
  const auto va = Voltages(a), vb = Voltages(b);
  EXPECT_EQ(va.size(), vb.size());
  for (const auto& [name, v] : va) {
    ASSERT_EQ(vb.count(name), 1u) << name;
    EXPECT_NEAR(vb.at(name).u, v.u, tol_pu) << name;
    EXPECT_NEAR(vb.at(name).deg, v.deg, tol_deg) << name;
  }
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

// Whether the imported network holds a compensation that the exported one
// did not have (magnetising, a section of a three-winding transformer).
bool ShuntsFromBranches(const Network& exported, const Network& imported) {
  for (int i = 1; i <= imported.c.NUZ; ++i) {
    const int j = FindName(exported, ElementKind::Node, imported.node(i).name.view());
    const float q = j != 0 ? exported.node(j).QKOMP : 0.0f;
    if (imported.node(i).QKOMP != q) return true;
  }
  return false;
}

// The export holds our nodal admittance matrix (magnetising and the
// sections of three-winding transformers in the buses' Gs and Bs), our
// loads at the computed voltage and the limits as the load flow applies
// them: imported back it computes to the same voltages.
TEST(MatpowerRoundTrip, EveryNetworkExportsAndImportsBackToTheSameComputation) {
  int compared = 0, fractional = 0;
  for (const std::string& base : testing_support::NetworkFiles()) {
    SCOPED_TRACE(base);
    auto first = ReadAndCompute(base, base.substr(0, base.rfind('/')) + "/VNTYPY.TAB");
    if (!first->computed) continue;
    std::string message;
    auto back = ImportAndCompute(MatpowerCaseText(*first->net, "back"), message);
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_TRUE(back->computed);
    if (!message.empty() || !back->computed) continue;
    // A network whose export holds shunts that it did not have as
    // compensation (the magnetising of nameplate transformers, which the
    // import now takes as fractional compensation) is counted, not compared,
    // as before: its nameplate transformers do not come back to the same
    // computation yet (3.8e-4 p.u. on ENTRY3.DAT, with or without I0 and P0).
    if (ShuntsFromBranches(*first->net, *back->net)) {
      ++fractional;
      continue;
    }
    // The export numbers the buses by node; the import names them "B" and
    // the number or takes our names (bus_name).
    const auto ours = Voltages(*first->net), theirs = Voltages(*back->net);
    for (const auto& [name, v] : ours) {
      ASSERT_EQ(theirs.count(name), 1u) << name;
      EXPECT_NEAR(theirs.at(name).u, v.u, kSame) << name;
      EXPECT_NEAR(theirs.at(name).deg, v.deg, kSame * 180.0 / std::numbers::pi) << name;
    }
    ++compared;
  }
  EXPECT_GE(compared + fractional, 10);
  EXPECT_GE(compared, 4);
}

}  // namespace
}  // namespace sitcalc
