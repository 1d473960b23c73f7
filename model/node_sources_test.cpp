// Several sources on one node and the shunt conductance in the files: the
// "N" records add to their node's records, refuse a second set point and an
// unknown node, and come back from the data file the writer makes; the
// shunt conductance GKOMP after CZODB likewise; both travel in the wide
// variant file, and a file without them leaves none behind.

#include "model/node_sources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/read_test_support.h"
#include "model/relative_changes.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;
using testing_support::TestData;

constexpr const char* kHead =
    "A ZDROJE\nB ZAKLADNI\nC SIT      ,      3      0      2      0\n"
    "P   0.001  0.001  1.000  0.300      0      3     12     66    132      0      1      0      M\n"
    "U SIT      ,1,110,1.02,,,,,,,,\n"
    "U G        ,1,110,1.01,10,20,,,-5,,,,,,,,,,,2.5\n"
    "U ODBER    ,1,110,,,,30,10,,,,\n"
    "V V1       ,SIT      ,G        ,0,1,1,10,,300,3,3\n"
    "V V2       ,G        ,ODBER    ,0,1,1,10,,300,3,3\n";

struct NodeSourceFiles : ::testing::Test {
  testing::ScratchDir scratch{"sitcalc_sources_"};
  std::string dir = scratch.str();
  ReaderSink sink;
  std::unique_ptr<Network> Read(const std::string& path) {
    auto net = std::make_unique<Network>();
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = path;
    src.type_path = TestData("VNTYPY.TAB");
    ReadBaseData(*net, src);
    return net;
  }
  std::unique_ptr<Network> ReadText(const std::string& text) {
    std::ofstream(dir + "/net.dat") << text;
    sink.screen.clear();
    return Read(dir + "/net.dat");
  }
  bool Said(const std::string& message) const {
    for (const std::string& m : sink.Messages())
      if (m == message) return true;
    return false;
  }
};

struct NodeTotals {
  float pdod, qdod, ezad;
  double qmin, qmax;
};
NodeTotals TotalsOf(const Network& net, const char* name) {
  const Node& n = net.node(FindName(net, ElementKind::Node, name));
  NodeTotals t{};
  if (n.delivery) t.pdod = net.deliveries[n.delivery - 1].PDOD, t.qdod = net.deliveries[n.delivery - 1].QDOD;
  if (n.supply) t.ezad = net.supply(n.supply).EZAD, t.qmin = net.supply(n.supply).QMIN, t.qmax = net.supply(n.supply).QMAX;
  return t;
}

TEST_F(NodeSourceFiles, FurtherSourcesAddToTheirNodeAndComeBackFromTheDataFile) {
  const struct {
    const char* what;
    const char* sources;
    NodeTotals g;
    int n_sources;
  } cases[] = {
      {"a holding source and a delivery",
       "N G        ,1.01,5,8,-3\nN G        ,,2,1\n", {17, 29, 1.01f, -8, 28}, 2},
      {"a source without an upper limit", "N G        ,1.01,5,,-3\n", {15, 20, 1.01f, -8, 9999}, 1},
      {"a source without a lower limit", "N G        ,1.01,5,8\n", {15, 28, 1.01f, -9999, 28}, 1},
      {"a holding source on a delivery node", "N ODBER    ,1.00,4,6,-2\n", {10, 20, 1.01f, -5, 20}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto net = ReadText(std::string(kHead) + c.sources);
    ASSERT_EQ(net->c.error, 0) << sink.Messages().size();
    EXPECT_EQ(net->c.n_sources, c.n_sources);
    const NodeTotals g = TotalsOf(*net, "G");
    EXPECT_FLOAT_EQ(g.pdod, c.g.pdod);
    EXPECT_FLOAT_EQ(g.qdod, c.g.qdod);
    EXPECT_FLOAT_EQ(g.ezad, c.g.ezad);
    EXPECT_EQ(g.qmin, c.g.qmin);
    EXPECT_EQ(g.qmax, c.g.qmax);
    ASSERT_TRUE(WriteDataFile(*net, dir + "/back.dat"));
    auto back = Read(dir + "/back.dat");
    ASSERT_EQ(back->c.error, 0);
    EXPECT_EQ(back->c.n_sources, c.n_sources);
    for (const char* node : {"G", "ODBER"}) {
      const NodeTotals a = TotalsOf(*net, node), b = TotalsOf(*back, node);
      EXPECT_FLOAT_EQ(a.pdod, b.pdod) << node;
      EXPECT_FLOAT_EQ(a.qdod, b.qdod) << node;
      EXPECT_FLOAT_EQ(a.ezad, b.ezad) << node;
      EXPECT_EQ(a.qmin, b.qmin) << node;
      EXPECT_EQ(a.qmax, b.qmax) << node;
    }
  }
}

TEST_F(NodeSourceFiles, ASecondSetPointOrAnUnknownNodeIsRefused) {
  auto net = ReadText(std::string(kHead) + "N G        ,1.03,5,8,-3\n");
  EXPECT_TRUE(Said("!! CHYBA: RUZNA ZADANA NAPETI ZDROJU UZLU G : 1.010 A 1.030"));
  EXPECT_NE(net->c.error, 0);
  EXPECT_EQ(net->c.n_sources, 0);
  net = ReadText(std::string(kHead) + "N NIKDE    ,,5,8\n");
  EXPECT_TRUE(Said(" ! CHYBA: ZDROJ NEZNAMEHO UZLU NIKDE"));
  EXPECT_EQ(net->c.n_sources, 0);
}

TEST_F(NodeSourceFiles, TheShuntConductanceFollowsCzodbAndComesBack) {
  auto net = ReadText(kHead);
  ASSERT_EQ(net->c.error, 0);
  EXPECT_FLOAT_EQ(net->node(FindName(*net, ElementKind::Node, "G")).GKOMP, 2.5f);
  const std::string text = FormatBaseData(*net);
  EXPECT_NE(text.find("CZODB  GKOMP"), std::string::npos);
  auto back = ReadText(text);
  EXPECT_FLOAT_EQ(back->node(FindName(*back, ElementKind::Node, "G")).GKOMP, 2.5f);
  // Without a shunt conductance the heading is the one of every other file.
  back->node(FindName(*back, ElementKind::Node, "G")).GKOMP = 0;
  EXPECT_EQ(FormatBaseData(*back).find("GKOMP"), std::string::npos);
}

// The wide file holds both in records after its 35; a classic file read
// after such a network leaves neither behind.
TEST_F(NodeSourceFiles, TheWideVariantFileKeepsSourcesAndShuntConductance) {
  auto net = ReadText(std::string(kHead) + "N G        ,1.01,5,8,-3\n");
  ASSERT_EQ(net->c.error, 0);
  std::string why;
  EXPECT_FALSE(FitsVariantFile(*net, why));
  ASSERT_EQ(SaveVariantFile(*net, dir + "/net.var"), VariantStatus::kOk);
  auto loaded = std::make_unique<Network>();
  loaded->sink = &sink;
  ASSERT_EQ(LoadVariantFile(*loaded, dir + "/net.var"), VariantStatus::kOk);
  EXPECT_EQ(loaded->c.n_sources, 1);
  EXPECT_FLOAT_EQ(loaded->sources[0].PDOD, 5.0f);
  EXPECT_EQ(loaded->sources[0].QMIN, -3);
  EXPECT_FLOAT_EQ(loaded->node(FindName(*loaded, ElementKind::Node, "G")).GKOMP, 2.5f);

  auto plain = Read(TestData("RADIAL22.DAT"));
  ASSERT_TRUE(FitsVariantFile(*plain, why)) << why;
  ASSERT_EQ(SaveVariantFile(*plain, dir + "/net.var"), VariantStatus::kOk);
  ASSERT_EQ(LoadVariantFile(*loaded, dir + "/net.var"), VariantStatus::kOk);
  EXPECT_EQ(loaded->c.n_sources, 0);
  for (int i = 1; i <= loaded->c.NUZ; ++i) EXPECT_EQ(loaded->node(i).GKOMP, 0.0f) << i;
}

// Scaling the deliveries scales each source, so the file keeps the split.
TEST_F(NodeSourceFiles, ScalingDeliveriesScalesEverySource) {
  auto net = ReadText(std::string(kHead) + "N G        ,,4,2\n");
  ASSERT_EQ(net->c.error, 0);
  ASSERT_TRUE(ScaleNodePowers(*net, 0, 2.0f, 2.0f));
  EXPECT_FLOAT_EQ(TotalsOf(*net, "G").pdod, 28.0f);
  EXPECT_FLOAT_EQ(net->sources[0].PDOD, 8.0f);
  const std::string text = FormatBaseData(*net);
  EXPECT_NE(text.find("N G        ,           8.0    4.0"), std::string::npos) << text;
}

// A further source of a node the file does not hold is a damaged file:
// refused, the model in memory as it was.
TEST_F(NodeSourceFiles, ASourceOfNoNodeIsADamagedFile) {
  auto net = ReadText(std::string(kHead) + "N G        ,1.01,5,8,-3\n");
  std::vector<unsigned char> bytes;
  std::string why;
  ASSERT_TRUE(EncodeVariantFile(*net, bytes, why)) << why;
  // The last record (one source of 24 bytes) ends before its length byte
  // and the end mark; its node comes first.
  ASSERT_EQ(bytes[bytes.size() - 2], 24);
  bytes[bytes.size() - 26] = 99;
  auto other = ReadText(kHead);
  EXPECT_FALSE(DecodeVariant(bytes.data(), bytes.size(), *other, why));
  EXPECT_EQ(why, "NEPLATNY ZDROJ NEBO VODIVOST UZLU (ZAZNAM 37)") << why;
  EXPECT_EQ(other->c.n_sources, 0);
}

}  // namespace
}  // namespace sitcalc
