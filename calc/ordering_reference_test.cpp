// The elimination ordering against the reference algorithm it replaced: a
// full scan for the minimum-degree pivot and the simulated factor pattern
// kept as one array whose later rows move up on each fill-in that finds no
// free slot. The reference is kept here, as the definition of the order and
// of the factor layout (which the variant file stores), and compared with
// the ordering on every test network and on random connected graphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/admittance.h"
#include "calc/connectivity.h"
#include "calc/elimination_program.h"
#include "calc/matrix_test_support.h"
#include "calc/ordering.h"
#include "model/base_data.h"
#include "model/format.h"
#include "model/message.h"
#include "model/recording_sink.h"

namespace sitcalc {
namespace {

// ---- the reference algorithm -------------------------------------------------------

namespace reference {

constexpr int kScratchPositions = kMaxCompNodes * (kMaxCompNodes - 1);

struct Pattern {
  int row[kOrderSlots + 1];
  int col[kScratchPositions];
  int degree[kMaxCompNodes];
  bool eligible[kMaxCompNodes];
};

void CopyAdmittanceRows(const Network& net, Pattern& pat) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  int next = 0;
  for (int i = 1; i <= nn; ++i) {
    pat.row[i - 1] = next;
    pat.degree[i - 1] = 0;
    for (int p = m.adm_row[i - 1] - 1; p < m.adm_row[i] - 1; ++p) {
      const int k = m.adm_col[p];
      if (k < 1 || k > nn || !pat.eligible[k - 1]) continue;
      pat.col[next++] = k;
      ++pat.degree[i - 1];
    }
  }
  pat.row[nn] = next;
}

int MinimumDegreeNode(const Pattern& pat, int nn) {
  int best = 0, bound = 100;
  for (int i = 1; i <= nn; ++i)
    if (pat.eligible[i - 1] && pat.degree[i - 1] < bound) {
      bound = pat.degree[i - 1];
      best = i;
    }
  return best;
}

bool RowHas(const Pattern& pat, int j, int node) {
  for (int k = pat.row[j - 1]; k < pat.row[j]; ++k)
    if (pat.col[k] == node) return true;
  return false;
}

void RemoveFromRow(Pattern& pat, int j, int node) {
  for (int k = pat.row[j - 1]; k < pat.row[j]; ++k)
    if (pat.col[k] == node) {
      pat.col[k] = 0;
      --pat.degree[j - 1];
      return;
    }
}

void AddToRow(Pattern& pat, int j, int node, int nn) {
  for (int k = pat.row[j] - 1; k >= pat.row[j - 1]; --k)
    if (pat.col[k] == 0) {
      pat.col[k] = node;
      ++pat.degree[j - 1];
      return;
    }
  const int at = pat.row[j];
  for (int k = pat.row[nn]; k > at; --k) pat.col[k] = pat.col[k - 1];
  pat.col[at] = node;
  for (int r = j; r <= nn; ++r) ++pat.row[r];
  ++pat.degree[j - 1];
}

int EliminateSymbolically(Pattern& pat, int p, int nn) {
  int nb[kMaxCompNodes];
  int count = 0;
  for (int k = pat.row[p - 1]; k < pat.row[p]; ++k)
    if (pat.col[k] != 0) nb[count++] = pat.col[k];
  for (int a = 0; a < count; ++a) {
    const int j = nb[a];
    RemoveFromRow(pat, j, p);
    for (int b = 0; b < count; ++b) {
      const int mm = nb[b];
      if (mm == j || RowHas(pat, j, mm)) continue;
      AddToRow(pat, j, mm, nn);
    }
  }
  return count;
}

// The reference keeps the classic stores: 120 factor positions, 92 lower
// factors.
constexpr int kClassicFactorEntries = 92;

void ReportOverflow(Network& net, int positions, int entries) {
  FormattedLines f = Format("('PREKROCEN ROZSAH V OPTEL ',4I8)",
                            {positions, kMaxOffDiag, entries, kClassicFactorEntries});
  ShowMessage(net, 3, kToScreen | kToReport, f.count() > 0 ? f.line(0) : std::string_view());
}

bool OrderElimination(Network& net) {
  const int nn = net.c.NNODES;
  const int ref = net.c.ref_node;
  MatrixBlock& m = net.matrix;
  auto pat = std::make_unique<Pattern>();
  int neq = 0;
  for (int i = 1; i <= nn; ++i) {
    pat->eligible[i - 1] = i != ref && NodeInComputation(net, i);
    if (pat->eligible[i - 1]) ++neq;
  }
  CopyAdmittanceRows(net, *pat);
  int entries = 0;
  for (int s = 0; s < neq; ++s) {
    const int p = MinimumDegreeNode(*pat, nn);
    pat->eligible[p - 1] = false;
    m.order[s] = p;
    entries += EliminateSymbolically(*pat, p, nn);
  }
  const int positions = pat->row[nn];
  if (positions > kMaxOffDiag || entries > kClassicFactorEntries) {
    ReportOverflow(net, positions, entries);
    return false;
  }
  net.c.NEQ = neq;
  m.order[neq] = ref;
  for (int i = 0; i <= nn; ++i) m.fac_row[i] = pat->row[i] + 1;
  for (int k = 0; k < positions; ++k) m.fac_col[k] = pat->col[k];
  m.n_factor = positions;
  return true;
}

}  // namespace reference

// ---- comparison ------------------------------------------------------------------------

// The ordering and the reference on copies of net: the same order and
// factor structure. Where the reference's classic stores end, the ordering
// goes on (its stores grow): it orders without a message.
// Returns whether the reference succeeded.
bool ExpectSameOrdering(const Network& net, const std::string& what) {
  auto ours = std::make_unique<Network>(net);
  auto ref = std::make_unique<Network>(net);
  testing::RecordingSink our_sink, ref_sink;
  ours->sink = &our_sink;
  ref->sink = &ref_sink;
  EXPECT_TRUE(OrderElimination(*ours)) << what;
  const bool ok = reference::OrderElimination(*ref);
  EXPECT_TRUE(our_sink.screen.empty()) << what;
  EXPECT_EQ(ours->c.error, 0) << what;
  const MatrixBlock& a = ours->matrix;
  const MatrixBlock& b = ref->matrix;
  const int nn = net.c.NNODES;
  // The reference writes the order before it finds its stores too small.
  EXPECT_EQ(std::vector<int>(a.order.begin(), a.order.begin() + ours->c.NEQ),
            std::vector<int>(b.order.begin(), b.order.begin() + ours->c.NEQ))
      << what;
  if (!ok) return false;
  EXPECT_EQ(ours->c.NEQ, ref->c.NEQ) << what;
  EXPECT_EQ(a.n_factor, b.n_factor) << what;
  EXPECT_EQ(std::vector<int>(a.adm_row.begin(), a.adm_row.begin() + nn + 1),
            std::vector<int>(b.adm_row.begin(), b.adm_row.begin() + nn + 1))
      << what;
  EXPECT_EQ(std::vector<int>(a.adm_col.begin(), a.adm_col.begin() + a.adm_row[nn] - 1),
            std::vector<int>(b.adm_col.begin(), b.adm_col.begin() + b.adm_row[nn] - 1))
      << what;
  EXPECT_EQ(std::vector<int>(a.fac_row.begin(), a.fac_row.begin() + nn + 1),
            std::vector<int>(b.fac_row.begin(), b.fac_row.begin() + nn + 1))
      << what;
  EXPECT_EQ(std::vector<int>(a.fac_col.begin(), a.fac_col.begin() + b.n_factor),
            std::vector<int>(b.fac_col.begin(), b.fac_col.begin() + b.n_factor))
      << what;
  return true;
}

// Every network file of the test data that reads, checks and gives a
// matrix within the classic slots (with the type table beside it, else the
// common one).
TEST(OrderingReference, SameOrderOnEveryTestNetwork) {
  const std::filesystem::path root = SITCALC_TESTDATA;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".DAT") files.push_back(e.path());
  for (const auto& e : std::filesystem::directory_iterator(root.parent_path() / "examples"))
    if (e.path().extension() == ".DAT") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int compared = 0;
  for (const std::filesystem::path& file : files) {
    auto net = std::make_unique<Network>();
    testing::RecordingSink sink;
    sink.log_on = false;
    net->sink = &sink;
    BaseDataSources src;
    src.base_path = file.string();
    const std::filesystem::path beside = file.parent_path() / "VNTYPY.TAB";
    src.type_path = std::filesystem::exists(beside) ? beside.string() : (root / "VNTYPY.TAB").string();
    ReadBaseData(*net, src);
    if (net->c.error) continue;
    CheckConnectivity(*net, 0);
    if (net->c.error || !BuildAdmittanceMatrix(*net) || net->c.error) continue;
    if (net->c.NNODES > kMaxCompNodes) continue;  // beyond the reference's tables
    ExpectSameOrdering(*net, file.string());
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

// A random connected graph on n nodes with the given number of edges
// (a random spanning tree first), written into the admittance structure
// with each row's neighbours in random order; a few nodes out of service.
void RandomStructure(std::mt19937& rng, int n, int edges, Network& net) {
  std::vector<std::vector<int>> adj(n + 1);
  auto joined = [&](int a, int b) { return std::find(adj[a].begin(), adj[a].end(), b) != adj[a].end(); };
  auto join = [&](int a, int b) {
    adj[a].push_back(b);
    adj[b].push_back(a);
  };
  std::vector<int> nodes(n);
  for (int i = 0; i < n; ++i) nodes[i] = i + 1;
  std::shuffle(nodes.begin(), nodes.end(), rng);
  for (int i = 1; i < n; ++i) join(nodes[i], nodes[std::uniform_int_distribution<int>(0, i - 1)(rng)]);
  std::uniform_int_distribution<int> any(1, n);
  for (int e = n - 1, tries = 0; e < edges && tries < 100 * edges; ++tries) {
    const int a = any(rng), b = any(rng);
    if (a == b || joined(a, b)) continue;
    join(a, b);
    ++e;
  }
  net.c.NNODES = n;
  net.c.ref_node = any(rng);
  for (int i = 1; i <= n; ++i) {
    net.node(i).state = kNodeConnected;
    net.node(i).auto_isolated = 0;
  }
  if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) net.node(any(rng)).state = kNodeIsolated;
  MatrixBlock& m = net.matrix;
  m.adm_row[0] = 1;
  int next = 0;
  for (int i = 1; i <= n; ++i) {
    std::shuffle(adj[i].begin(), adj[i].end(), rng);
    for (int k : adj[i]) m.adm_col[next++] = k;
    m.adm_row[i] = next + 1;
  }
}

TEST(OrderingReference, SameOrderOnRandomConnectedGraphs) {
  std::mt19937 rng(20270103);
  auto net = std::make_unique<Network>();
  int ordered = 0, overflowing = 0;
  for (int round = 0; round < 5000; ++round) {
    const int n = std::uniform_int_distribution<int>(1, kMaxCompNodes)(rng);
    // Up to as many edges as the admittance positions hold.
    const int most = std::min(n * (n - 1) / 2, kMaxOffDiag / 2);
    const int edges = std::uniform_int_distribution<int>(std::max(n - 1, 0), std::max(most, n - 1))(rng);
    if (2 * edges > kMaxOffDiag) continue;
    net->Reset();
    RandomStructure(rng, n, edges, *net);
    ++(ExpectSameOrdering(*net, "round " + std::to_string(round)) ? ordered : overflowing);
    if (HasFailure()) return;
  }
  // Both outcomes are met often.
  EXPECT_GT(ordered, 1000);
  EXPECT_GT(overflowing, 300);
}

}  // namespace
}  // namespace sitcalc
