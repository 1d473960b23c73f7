// Networks far beyond the classic slots, generated here: a 22 kV district
// of 500 nodes (a tree of feeders with a few rings closed), read from its
// base-data file and written back and read again, computed to a solution
// of its node balances and screened branch by branch; it and a meshed
// network of nine copies of the full-capacity network (transformers of both
// kinds, own-parameter records beyond an 8-bit reference) are saved in the
// wide variant file and load back to the same computation, bit for bit.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <iterator>
#include <string_view>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/batch_compute.h"
#include "app/batch_test_support.h"
#include "calc/balance_test_support.h"
#include "calc/compute.h"
#include "calc/loadflow.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "test_support/file_text.h"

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

// ---- nine copies of the full-capacity network -----------------------------

const fs::path kTestData = SITCALC_TESTDATA;
constexpr int kCopies = 9;

// A name of the full network with the copy's letter in front.
std::string CopyName(char copy, std::string_view name9) {
  std::string name(name9);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  name.insert(name.begin(), copy);
  name.resize(9, ' ');
  return name;
}

// The records of the full network (a record with the lines that go on it),
// each kind of element in order.
struct Records {
  std::vector<std::string> nodes, lines, trafos, trafo3s;
};

Records ReadFullNetwork() {
  std::ifstream f(kTestData / "capacity" / "PLNA.DAT");
  Records r;
  std::vector<std::string>* last = nullptr;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("  ", 0) == 0 && last != nullptr) {
      last->back() += "\n" + line;
      continue;
    }
    switch (line[0]) {
      case 'U': last = &r.nodes; break;
      case 'V': last = &r.lines; break;
      case 't':
      case 'T': last = &r.trafos; break;
      case 'k': last = &r.trafo3s; break;
      default: last = nullptr; continue;
    }
    last->push_back(line);
  }
  return r;
}

// The record of the copy: the element's and its nodes' names (the 9
// characters after "X " and after each comma that follows) with the copy's
// letter.
std::string CopyRecord(char copy, std::string record, int names) {
  for (int k = 0, at = 2; k < names; ++k, at += 10) record.replace(at, 9, CopyName(copy, record.substr(at, 9)));
  return record;
}

// Nine copies of the full network (copy A holds the reference node), the
// 110 kV nodes of neighbouring copies and of copies two apart joined by
// lines: 360 nodes, 420 lines, 135 two- and 45 three-winding transformers,
// 135 own line records.
int WriteNineCopies(const std::string& path) {
  const Records full = ReadFullNetwork();
  std::vector<std::string> ties;
  for (int c = 0; c + 1 < kCopies; ++c)
    for (int step = 1; step <= 2 && c + step < kCopies; ++step)
      for (int h = 1; h <= 10; ++h) {
        const std::string n = "X" + std::to_string(ties.size() + 1);
        const std::string a = std::string(1, static_cast<char>('A' + c)) + "H" + std::to_string(h);
        const std::string b = std::string(1, static_cast<char>('A' + c + step)) + "H" + std::to_string(h);
        ties.push_back("V " + CopyName(' ', n).substr(1) + " ," + CopyName(' ', a).substr(1) + " ," +
                       CopyName(' ', b).substr(1) + " ,1,30");
      }
  const int lines = kCopies * static_cast<int>(full.lines.size()) + static_cast<int>(ties.size());
  std::ofstream f(path);
  f << "A DEVET KOPII PLNE SITE\nB PROPOJENYCH VEDENIMI 110 KV\n";
  char counts[160];
  std::snprintf(counts, sizeof counts, "C AH1      ,%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d\n",
                kCopies * static_cast<int>(full.nodes.size()), 5, lines,
                kCopies * 15, kCopies * 5, 0, 0, 9, 0, 0, 0);
  f << counts;
  f << "P   0.001  0.001  1.000  0.300      0      3     12     66    132      0      1      0      M"
       "   0.00   0.00\n";
  auto copies = [&](const std::vector<std::string>& records, int names) {
    for (int c = 0; c < kCopies; ++c)
      for (const std::string& r : records) f << CopyRecord(static_cast<char>('A' + c), r, names) << "\n";
  };
  copies(full.nodes, 1);
  copies(full.lines, 3);
  for (const std::string& t : ties) f << t << "\n";
  copies(full.trafos, 3);
  copies(full.trafo3s, 4);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

struct Computed {
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  int outcome = -1;
  void Run(Network& net) { outcome = testing::EndOf(ComputeBatch(net, *work)); }
};

// The computed state of two networks, bit for bit: every voltage and angle,
// the computed deliveries and the supplies' states.
void ExpectSameResults(const Network& a, const Network& b) {
  ASSERT_EQ(a.c.NNODES, b.c.NNODES);
  int differing = 0;
  for (int i = 1; i <= a.c.NNODES; ++i)
    differing += a.node(i).U != b.node(i).U || a.node(i).angle != b.node(i).angle;
  EXPECT_EQ(differing, 0);
  for (int d = 1; d <= a.c.n_delivery; ++d) {
    EXPECT_EQ(a.deliveries[static_cast<std::size_t>(d - 1)].PDOD, b.deliveries[static_cast<std::size_t>(d - 1)].PDOD);
    EXPECT_EQ(a.deliveries[static_cast<std::size_t>(d - 1)].QDOD, b.deliveries[static_cast<std::size_t>(d - 1)].QDOD);
  }
  for (int s = 1; s <= a.c.NAP; ++s) EXPECT_EQ(a.supply(s).source_state, b.supply(s).source_state);
}

// Saved as read and after a computation, each file is a wide one that loads
// into a model of the classic size, saves again to the same bytes and
// computes as the network it was saved from: the same outcome and, when it
// converges, the very same results.
void ExpectWideRoundTrip(Read& original, const std::string& file) {
  std::string error;
  for (const char* point : {"as read", "after computing"}) {
    SCOPED_TRACE(point);
    ASSERT_EQ(SaveVariantFile(*original.net, file, &error), VariantStatus::kOk) << error;
    const std::vector<unsigned char> bytes = testing::FileBytes(file);
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(bytes[1], 0x58);  // the wide file's header, not the classic 0x81
    auto direct = std::make_unique<Network>();
    ASSERT_EQ(LoadVariantFile(*direct, file), VariantStatus::kOk);
    EXPECT_TRUE(EncodeWideVariant(*direct) == bytes);
    Read loaded(file);
    ASSERT_FALSE(loaded.outcome.error) << Joined(loaded.sink.screen);

    Computed from_original, from_loaded;
    auto work_copy = std::make_unique<Network>(*original.net);
    from_original.Run(*work_copy);
    from_loaded.Run(*loaded.net);
    ASSERT_EQ(from_loaded.outcome, from_original.outcome);
    if (from_original.outcome == 0) ExpectSameResults(*work_copy, *loaded.net);
    *original.net = *work_copy;  // the next save point
  }
}

TEST_F(LargeNetwork, TheDistrictIsSavedInTheWideVariantFileAndComputesTheSame) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  WriteDistrict("OKRES.DAT");
  Read r("OKRES.DAT");
  ASSERT_FALSE(r.outcome.error);
  ExpectWideRoundTrip(r, "OKRES.VAR");
}

TEST_F(LargeNetwork, NineCopiesOfTheFullNetworkAreSavedInTheWideVariantFileAndComputeTheSame) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  const int lines = WriteNineCopies("DEVET.DAT");
  Read r("DEVET.DAT");
  ASSERT_FALSE(r.outcome.error) << Joined(r.sink.screen);
  const ControlBlock& c = r.net->c;
  EXPECT_EQ(c.NUZ, 9 * 40);
  EXPECT_EQ(c.NVED, lines);
  EXPECT_EQ(c.NT2, 9 * 15);
  EXPECT_EQ(c.NT3, 9 * 5);
  EXPECT_GT(c.n_line_own, 127);  // beyond the classic file's 8-bit type reference
  ExpectWideRoundTrip(r, "DEVET.VAR");
}

// Computed twice (the second a re-solve of the structure kept): a solution
// of every node's balance, the same both times.
TEST_F(LargeNetwork, ComputesToASolutionOfItsNodeBalances) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  WriteDistrict("OKRES.DAT");
  Read r("OKRES.DAT");
  ASSERT_FALSE(r.outcome.error);
  Network& net = *r.net;
  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_EQ(ComputeNetwork(net, *work).outcome, ComputeOutcome::Computed) << r.sink.screen.back();
  EXPECT_EQ(net.c.NNODES, kNodes);
  EXPECT_EQ(net.c.NEQ, kNodes - 1);
  double dp = 0, dq = 0;
  testing_balance::WorstBalance(net, dp, dq);
  EXPECT_LT(dp, 2 * net.c.EDP);
  EXPECT_LT(dq, 2 * net.c.EDQ);
  std::vector<double> u(kNodes);
  for (int i = 1; i <= kNodes; ++i) {
    u[i - 1] = net.node(i).U;
    EXPECT_TRUE(u[i - 1] > 0.9 && u[i - 1] < 1.1) << i << " " << u[i - 1];
  }
  ASSERT_EQ(ComputeNetwork(net, *work).outcome, ComputeOutcome::Computed);
  for (int i = 1; i <= kNodes; ++i) EXPECT_NEAR(net.node(i).U, u[i - 1], 1e-4) << i;
}

// Every line out in turn: the screening computes each outage (a tree line
// cuts its subtree off) and lists them all.
TEST_F(LargeNetwork, EveryLineOutageIsScreened) {
  Enter("sitcalc-large-", {"VNTYPY.TAB"});
  WriteDistrict("OKRES.DAT");
  ASSERT_EQ(Run({"--batch", "OKRES.DAT", "--types", "VNTYPY.TAB", "--outages", "all", "--csv", "out",
                 "--report", "OKRES.TXT"}),
            0);
  const std::vector<std::string> rows = Lines("out/outages.csv");
  ASSERT_EQ(static_cast<int>(rows.size()), 1 + kLines);
  int islanded = 0, ok = 0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    islanded += rows[k].find(",islanded,") != std::string::npos;
    ok += rows[k].find(",ok,") != std::string::npos;
  }
  // A ring line, or a tree line whose subtree a ring still feeds, leaves
  // every node supplied; any other tree line cuts nodes off.
  EXPECT_GT(ok, kRings);
  EXPECT_GT(islanded, kLines / 2);
  EXPECT_EQ(ok + islanded, kLines) << rows[1];
}

}  // namespace
}  // namespace sitcalc
