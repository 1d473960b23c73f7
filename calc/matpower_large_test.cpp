// The large MATPOWER cases of testdata/large, as the import wrote them:
// each is read, checked and computed, and every node's voltage is compared
// with MATPOWER's runpf of the same case (one generator at a time put to
// its reactive limit, as our load flow does). The model is also saved as a
// variant and loaded back, and computes to the same voltages. The cases and
// how they were made: testdata/large/README.md.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "calc/compute.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"

namespace sitcalc {
namespace {

// The magnitude to 1e-4 p.u.; the angle to 1e-2 degrees (at 1 p.u. an arc
// of 1.7e-4 p.u.), both measured from the reference bus.
constexpr double kTolPu = 1e-4, kTolDeg = 1e-2;

struct BusVoltage {
  long bus;
  double vm, va_deg;
};

// The rows of CASE_simple.csv: bus,Vm,Va (degrees) after a header line.
std::vector<BusVoltage> ReadReference(const std::string& path) {
  std::vector<BusVoltage> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream s(line);
    BusVoltage v{};
    char comma = 0;
    s >> v.bus >> comma >> v.vm >> comma >> v.va_deg;
    if (s) out.push_back(v);
  }
  return out;
}

// Every node of the computed net against the reference; the first ten
// nodes off are named.
void ExpectMatpowerVoltages(const Network& net, const std::vector<BusVoltage>& reference) {
  const int ref = FindName(net, ElementKind::Node, net.c.ref_name.view());
  ASSERT_NE(ref, 0);
  const std::string ref_bus(net.node(ref).name.trimmed());
  double ref_va_deg = 0;
  for (const BusVoltage& v : reference)
    if ("B" + std::to_string(v.bus) == ref_bus) ref_va_deg = v.va_deg;
  const double ref_angle_deg = net.node(ref).angle * 180.0 / std::numbers::pi;
  int off = 0;
  for (const BusVoltage& v : reference) {
    const std::string bus = "B" + std::to_string(v.bus);
    const int i = FindName(net, ElementKind::Node, bus);
    ASSERT_NE(i, 0) << bus;
    const Node& n = net.node(i);
    const double va_deg = n.angle * 180.0 / std::numbers::pi - ref_angle_deg;
    const bool near = std::fabs(n.U - v.vm) <= kTolPu &&
                      std::fabs(va_deg - (v.va_deg - ref_va_deg)) <= kTolDeg;
    if (!near && ++off <= 10)
      ADD_FAILURE() << bus << ": " << n.U << " p.u. " << va_deg << " deg, MATPOWER " << v.vm
                    << " p.u. " << v.va_deg - ref_va_deg << " deg";
  }
  EXPECT_EQ(off, 0) << "nodes off MATPOWER's voltages";
}

class LargeMatpowerCase : public ::testing::TestWithParam<const char*> {};

// Read, checked and computed from the base data; then saved as a variant
// (in memory) and loaded into a fresh model, which computes the same.
TEST_P(LargeMatpowerCase, ComputesToMatpowersVoltagesAlsoFromItsVariant) {
  const std::string name = GetParam();
  const std::vector<BusVoltage> reference =
      ReadReference(testing_support::TestData("large/" + name + "_simple.csv"));
  ASSERT_FALSE(reference.empty());

  testing::RecordingSink sink;
  auto net = std::make_unique<Network>();
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = testing_support::TestData("large/" + name + ".DAT");
  src.without_types = true;
  ASSERT_FALSE(ReadBaseData(*net, src).error);
  ASSERT_EQ(net->c.NUZ, static_cast<int>(reference.size()));
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(*net, *work, kAllStages).outcome, ComputeOutcome::Computed);
  ExpectMatpowerVoltages(*net, reference);

  std::vector<unsigned char> bytes;
  std::string why;
  ASSERT_TRUE(EncodeVariantFile(*net, bytes, why)) << why;
  auto again = std::make_unique<Network>();
  again->sink = &sink;
  ASSERT_TRUE(DecodeVariant(bytes.data(), bytes.size(), *again, why)) << why;
  again->c.start_mode = 'N';
  ASSERT_EQ(ComputeNetwork(*again, *work, kAllStages).outcome, ComputeOutcome::Computed);
  ExpectMatpowerVoltages(*again, reference);
}

INSTANTIATE_TEST_SUITE_P(TestData, LargeMatpowerCase,
                         ::testing::Values("case118", "case1354pegase", "case2869pegase",
                                         "case9241pegase"));

}  // namespace
}  // namespace sitcalc
