// libFuzzer target: any text read as a base-data file (with a fixed type
// table) leaves a model whose counts fit the tables and whose indices all
// point into them, whatever was reported.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/base_data.h"

namespace {

// A small type table with at least one type of each kind, so that records naming L1, T1, t1 or k1
// can resolve and the positive type indices get exercised. The indented lines continue the record
// above them.
constexpr const char* kTypes =
    "A TYPY\n"
    "B       2      2      0      3      0      0      0      1\n"
    "V L1       ,0.1,0.4,2.8,600,3,3\n"
    "V L2       ,0.2,0.4,2.8,400,3,0\n"
    "T T1       ,1.3,33.2,25,1050,1,1, Y/D\n"
    "t t1       ,40,115,23,11,180,25,0.6,201,1004,1.5,   SY/D\n  1.0,1.0\n"
    "k k1       ,40,40,25,115,38.5,23,201,600,628\n"
    "  10.5,17.5,6.5,200,160,130,30,0.5,1.78,   S Y/y/D\n  1.0,1.0\n";

// Calls abort directly because assert vanishes under NDEBUG; libFuzzer records the abort as a
// crash and saves the input.
void Require(bool ok) {
  if (!ok) std::abort();
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The bound is the number of nodes read, not the table size: an index to an unused slot is as
// wrong as one outside the table.
void CheckNodeIndex(const sitcalc::Network& net, int node, bool allow_zero) {
  Require(InRange(node, allow_zero ? 0 : 1, net.c.NUZ));
}

void CheckModel(const sitcalc::Network& net) {
  using namespace sitcalc;
  const ControlBlock& c = net.c;
  // Every count within the table it counts (the tables grow with the
  // network, up to kMaxTableEntries).
  auto fits = [](int count, std::size_t slots) {
    return InRange(count, 0, static_cast<int>(std::min<std::size_t>(slots, kMaxTableEntries)));
  };
  Require(fits(c.NUZ, static_cast<std::size_t>(net.network_node_slots())) && c.NNODES == c.NUZ);
  Require(fits(c.NVED, net.lines.size()) && fits(c.NT2, net.trafo2s.size()));
  Require(fits(c.NT3, net.trafo3s.size()) && InRange(c.NOBL, 0, kMaxAreaNumber));
  Require(fits(c.n_levels, net.levels.size()) && fits(c.NAP, net.supplies.size()));
  Require(fits(c.n_delivery, net.deliveries.size()) && fits(c.n_load_chars, net.load_chars.size()));
  Require(fits(c.n_short_imp, net.short_imps.size()) &&
          fits(c.n_short_rating, net.short_ratings.size()));
  Require(fits(c.n_line_own, net.line_own.size()) && fits(c.n_trafo2_own, net.trafo2_own.size()));
  Require(fits(c.n_trafo3_own, net.trafo3_own.size()));
  Require(fits(c.n_line_types, net.line_types.size()) &&
          fits(c.n_trafo2_types, net.trafo2_types.size()));
  Require(fits(c.n_trafo3_types, net.trafo3_types.size()));
  for (int i = 1; i <= c.NUZ; ++i) {
    const Node& n = net.node(i);
    Require(InRange(n.area, 0, kMaxAreaNumber) && InRange(n.level, 1, c.n_levels));
    Require(net.level(n.level).UJMEN > 0.0f);
    Require(InRange(n.supply, 0, c.NAP) && InRange(n.delivery, 0, c.n_delivery));
    Require(InRange(n.load_char, 0, c.n_load_chars) && InRange(n.short_imp, 0, c.n_short_imp));
    Require(InRange(n.short_rating, 0, c.n_short_rating));
    Require(n.state == kNodeConnected || n.state == kNodeIsolated || InRange(n.state, 1, c.NUZ));
  }
  for (int i = 1; i <= c.NVED; ++i) {
    const Line& l = net.line(i);
    CheckNodeIndex(net, l.from, false);
    CheckNodeIndex(net, l.to, false);
    Require(l.type > 0 ? l.type <= c.n_line_types : InRange(-l.type, 1, c.n_line_own));
    Require(InRange(l.STAV, 0, 3) && l.DELKA > 0.001f);
  }
  for (int i = 1; i <= c.NT2; ++i) {
    const Trafo2& t = net.trafo2(i);
    CheckNodeIndex(net, t.from, false);
    CheckNodeIndex(net, t.to, false);
    Require(t.type > 0 ? t.type <= c.n_trafo2_types : InRange(-t.type, 1, c.n_trafo2_own));
    Require(net.UJMEN(t.from) >= net.UJMEN(t.to));
  }
  for (int i = 1; i <= c.NT3; ++i) {
    const Trafo3& t = net.trafo3(i);
    for (int e = 0; e < 3; ++e) CheckNodeIndex(net, t.node[e], false);
    Require(t.type > 0 ? t.type <= c.n_trafo3_types : InRange(-t.type, 1, c.n_trafo3_own));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Variant files have their own target.
  if (size > 0 && data[0] == 'K') return 0;
  static auto net = std::make_unique<sitcalc::Network>();
  sitcalc::BaseDataSources src;
  src.base_path = "FUZZ.DAT";
  src.type_path = "VNTYPY.TAB";
  src.base_text.emplace(reinterpret_cast<const char*>(data), size);
  src.type_text = kTypes;
  sitcalc::ReadBaseData(*net, src);
  CheckModel(*net);
  return 0;
}
