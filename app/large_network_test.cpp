// A network far beyond the classic slots, generated here: a 22 kV district
// of 500 nodes (a tree of feeders with a few rings closed), read from its
// base-data file, written back and read again, and refused by the classic
// variant file with a message instead of a cut file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/batch_test_support.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 500;
constexpr int kRings = 20;  // lines that close a ring between two feeders
constexpr int kLines = kNodes - 1 + kRings;
constexpr int kSupplyEvery = 50;  // node 50, 100, ... hold their voltage too
constexpr int kSupplies = 1 + kNodes / kSupplyEvery;

std::string Name(char letter, int k) { return letter + std::to_string(k); }

// Node 1 is the reference supply, every 50th node a supply too; node k > 1
// hangs on node k / 2 by a cable of the type table's first 22 kV cable
// type; ring k joins nodes 100 + k and 300 + k.
void WriteDistrict(const std::string& path) {
  std::ofstream f(path);
  f << "A OKRES 22 KV - " << kNodes << " UZLU\n";
  f << "B GENEROVANA SIT\n";
  char counts[160];
  std::snprintf(counts, sizeof counts, "C N1       ,%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d\n", kNodes, 0,
                kLines, 0, 0, 0, 0, 3, 0, 0, 0);
  f << counts;
  f << "P   0.001  0.001  1.000  0.300      0      3     12     66    132      0      1      0      M"
       "   0.00   0.00\n";
  f << "U N1       ,1,22,1.05,,,,,,,,\n";
  for (int k = 2; k <= kNodes; ++k)
    f << "U " << Name('N', k) << std::string(9 - Name('N', k).size(), ' ') << "," << 1 + k % 3
      << (k % kSupplyEvery == 0 ? ",22,1.01,0.5,,0.02,0.005,,,,\n" : ",22,,,,0.02,0.005,,,,\n");
  int line = 0;
  auto cable = [&](int a, int b) {
    const std::string n = Name('L', ++line), na = Name('N', a), nb = Name('N', b);
    f << "V " << n << std::string(9 - n.size(), ' ') << "," << na << std::string(9 - na.size(), ' ')
      << "," << nb << std::string(9 - nb.size(), ' ') << ",5,0.3\n";
  };
  for (int k = 2; k <= kNodes; ++k) cable(k / 2, k);
  for (int k = 1; k <= kRings; ++k) cable(100 + k, 300 + k);
}

struct Read {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  testing::RecordingSink sink;
  BaseDataOutcome outcome;
  explicit Read(const std::string& path) {
    net->sink = &sink;
    SetComputationDefaults(*net);
    net->c.VERSE = 1;
    BaseDataSources src;
    src.base_path = path;
    src.type_path = "VNTYPY.TAB";
    outcome = ReadBaseData(*net, src);
  }
};

class LargeNetwork : public testing::ScratchDirectoryTest {};

TEST_F(LargeNetwork, ADistrictOfFiveHundredNodesReadsWholeAndWritesBackTheSame) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  WriteDistrict("OKRES.DAT");
  Read first("OKRES.DAT");
  ASSERT_FALSE(first.outcome.error);
  EXPECT_LE(first.outcome.worst_severity, 1);
  const Network& n = *first.net;
  EXPECT_EQ(n.c.NUZ, kNodes);
  EXPECT_EQ(n.c.NVED, kLines);
  EXPECT_EQ(n.c.NAP, kSupplies);
  EXPECT_EQ(n.node(kNodes).name.trimmed(), "N500");
  EXPECT_EQ(n.line(kLines).from, 100 + kRings);
  EXPECT_EQ(n.line(kLines).to, 300 + kRings);
  EXPECT_FLOAT_EQ(n.node(kNodes).PODB, 0.02f);

  // Written back and read again: the same network.
  std::string error;
  ASSERT_TRUE(WriteDataFile(*first.net, "OKRES2.DAT", &error)) << error;
  Read again("OKRES2.DAT");
  ASSERT_FALSE(again.outcome.error);
  ASSERT_EQ(again.net->c.NUZ, kNodes);
  ASSERT_EQ(again.net->c.NVED, kLines);
  ASSERT_EQ(again.net->c.NAP, kSupplies);
  for (int i = 1; i <= kNodes; ++i) {
    EXPECT_EQ(again.net->node(i).name, n.node(i).name) << i;
    EXPECT_EQ(again.net->node(i).area, n.node(i).area) << i;
    EXPECT_EQ(again.net->node(i).PODB, n.node(i).PODB) << i;
  }
  for (int k = 1; k <= kLines; ++k) {
    EXPECT_EQ(again.net->line(k).from, n.line(k).from) << k;
    EXPECT_EQ(again.net->line(k).to, n.line(k).to) << k;
    EXPECT_EQ(again.net->line(k).type, n.line(k).type) << k;
  }
}

TEST_F(LargeNetwork, TheClassicVariantFileRefusesItAndWritesNothing) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  WriteDistrict("OKRES.DAT");
  Read r("OKRES.DAT");
  ASSERT_FALSE(r.outcome.error);
  std::string error;
  EXPECT_EQ(SaveVariantFile(*r.net, "OKRES.VAR", &error), VariantStatus::kDoesNotFit);
  EXPECT_EQ(error, "SIT SE NEVEJDE DO VARIANTNIHO SOUBORU: POCET UZLU = 500 MIMO ROZSAH 0..40");
  EXPECT_FALSE(fs::exists("OKRES.VAR"));
}

}  // namespace
}  // namespace sitcalc
