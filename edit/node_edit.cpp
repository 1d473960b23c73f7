#include "edit/node_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/data_writer.h"
#include "model/format.h"
#include "model/message.h"
#include "model/node_join.h"

namespace sitcalc::edit {

namespace {

constexpr float kLevelTolerance = 0.1f + 1e-4f;

// One side table as the store sees it.
struct SideTable {
  int32_t& count;
  int capacity;
  std::function<int(const Node&)> index_of;
  std::function<bool(int)> holds_values;   // entry e already has the wanted values
  bool shared;                             // equal values share one entry
  const char* full_text;
};

int UsersOf(const Network& net, const SideTable& t, int e, int except) {
  int users = 0;
  for (int i = 1; i <= net.c.NUZ; ++i)
    if (i != except && t.index_of(net.node(i)) == e) ++users;
  return users;
}

// The entry node f.index should point to: the current one when it already
// holds the values, an equal shared one, the current one changed in place
// when no other node uses it, a new one (count + 1), or -1 when that needs
// a new entry and the table is full. 0 when no entry is needed.
int ChooseEntry(const Network& net, const SideTable& t, const NodeForm& f, bool needed) {
  if (!needed) return 0;
  const int current = f.is_new ? 0 : t.index_of(net.node(f.index));
  const int count = std::clamp<int>(t.count, 0, t.capacity);
  if (current >= 1 && current <= count && t.holds_values(current)) return current;
  if (t.shared)
    for (int e = 1; e <= count; ++e)
      if (t.holds_values(e)) return e;
  if (current >= 1 && current <= count && UsersOf(net, t, current, f.index) == 0) return current;
  if (count < t.capacity) return count + 1;
  return -1;
}

// Frees the entries no node points to and renumbers the rest.
template <typename Entry, typename F>
void CompactTable(Network& net, std::vector<Entry>& table, int32_t& count, F Node::*field, int n_nodes) {
  const int N = static_cast<int>(table.size());
  const int n = std::clamp<int>(count, 0, N);
  std::vector<bool> used(static_cast<std::size_t>(N) + 1);
  for (int i = 1; i <= n_nodes; ++i) {
    const int e = net.node(i).*field;
    if (e >= 1 && e <= n) used[static_cast<std::size_t>(e)] = true;
  }
  std::vector<int> map(static_cast<std::size_t>(N) + 1);
  int next = 0;
  for (int e = 1; e <= n; ++e) {
    if (!used[static_cast<std::size_t>(e)]) continue;
    map[static_cast<std::size_t>(e)] = ++next;
    table[static_cast<std::size_t>(next - 1)] = table[static_cast<std::size_t>(e - 1)];
  }
  for (int e = next + 1; e <= N; ++e) table[static_cast<std::size_t>(e - 1)] = Entry{};
  for (int i = 1; i <= n_nodes; ++i) {
    F& e = net.node(i).*field;
    if (e >= 1 && e <= n) e = static_cast<F>(map[static_cast<std::size_t>(e)]);
  }
  count = next;
}

void CompactSideTables(Network& net) {
  ControlBlock& c = net.c;
  const int nodes = c.NUZ;
  const int comp_nodes = std::max<int>(c.NNODES, c.NUZ);
  CompactTable(net, net.levels, c.n_levels, &Node::level, std::min(comp_nodes, net.node_slots()));
  CompactTable(net, net.supplies, c.NAP, &Node::supply, nodes);
  CompactTable(net, net.deliveries, c.n_delivery, &Node::delivery, nodes);
  CompactTable(net, net.load_chars, c.n_load_chars, &Node::load_char, nodes);
  CompactTable(net, net.short_imps, c.n_short_imp, &Node::short_imp, nodes);
  CompactTable(net, net.short_ratings, c.n_short_rating, &Node::short_rating, nodes);
}

bool NeedsLoadChar(const Network& net, const NodeForm& f) {
  return f.KPU != net.c.RKP || f.KQU != net.c.RKQ;
}
bool NeedsDelivery(const NodeForm& f) { return f.PDOD != 0.0f || f.QDOD != 0.0f || f.supply(); }
bool NeedsShortImp(const NodeForm& f) {
  return f.RN1 != 0.0f || f.XN1 != 0.0f || f.RN0 != 0.0f || f.XN0 != 0.0f;
}
bool NeedsRating(const NodeForm& f) { return f.S3MAX != 0 || f.S1MAX != 0; }

// Compensation and reactive limits as the data file holds them: to the
// resolution of its 7-column fields (whole values stay whole).
float Kept(float v) { return AsWrittenInField(v); }

// The six tables, with the tests of the form's values.
struct Tables {
  SideTable level, supply, delivery, load_char, short_imp, rating;
};

Tables MakeTables(Network& net, const NodeForm& f) {
  ControlBlock& c = net.c;
  return Tables{
      {c.n_levels, kMaxTableEntries, [](const Node& n) { return int(n.level); },
       [&net, &f](int e) { return std::fabs(net.level(e).UJMEN - f.UJMEN) < kLevelTolerance; },
       true, "PREKROCEN POCET NAPETOVYCH HLADIN"},
      {c.NAP, kMaxTableEntries, [](const Node& n) { return int(n.supply); },
       [&net, &f](int e) {
         const Supply& s = net.supply(e);
         return s.EZAD == f.EZAD && s.QMIN == Kept(f.QMIN) && s.QMAX == Kept(f.QMAX);
       },
       false, "PREKROCEN POCET NAPAJECICH UZLU"},
      {c.n_delivery, kMaxTableEntries, [](const Node& n) { return int(n.delivery); },
       [&net, &f](int e) {
         const Delivery& d = net.delivery(e);
         return d.PDOD == f.PDOD && d.QDOD == f.QDOD;
       },
       false, "PREKROCEN POCET DODAVEK UZLOVYCH VYKONU"},
      {c.n_load_chars, kMaxTableEntries, [](const Node& n) { return int(n.load_char); },
       [&net, &f](int e) {
         const LoadChar& k = net.load_char(e);
         return k.KP == f.KPU && k.KQ == f.KQU;
       },
       true, "PREKROCEN POCET NAPET.ZAVISLOSTI ODBERU"},
      {c.n_short_imp, kMaxTableEntries, [](const Node& n) { return int(n.short_imp); },
       [&net, &f](int e) {
         const ShortImp& z = net.short_imp(e);
         return z.z1.re == f.RN1 && z.z1.im == f.XN1 && z.z0.re == f.RN0 && z.z0.im == f.XN0;
       },
       false, "PREKROCEN POCET ZKRATOVYCH REAKTANCI"},
      {c.n_short_rating, kMaxTableEntries, [](const Node& n) { return int(n.short_rating); },
       [&net, &f](int e) {
         const ShortRating& r = net.short_rating(e);
         return r.S3MAX == f.S3MAX && r.S1MAX == f.S1MAX;
       },
       true, "PREKROCEN POCET ZKRATOVYCH DIMENSOVANI"},
  };
}

std::string FullMessage(const SideTable& t) {
  return LimitText(std::string("! ") + t.full_text + " :", t.capacity);
}

// The entry for one table, and whether the form's values go into it: a
// new entry is counted; a full table (-1) keeps what the node had, values
// and all.
struct Taken {
  int index;
  bool write;
};
Taken TakeEntry(const Network& net, SideTable& t, const NodeForm& f, bool needed) {
  const int e = ChooseEntry(net, t, f, needed);
  if (e < 0) return {f.is_new ? 0 : t.index_of(net.node(f.index)), false};
  if (e > t.count) t.count = static_cast<int32_t>(e);
  return {e, e > 0};
}

void LoadSideValues(const Network& net, int i, NodeForm& f) {
  const Node& n = net.node(i);
  f.UJMEN = n.level > 0 ? net.level(n.level).UJMEN : 0.0f;
  if (n.supply > 0) {
    const Supply& s = net.supply(n.supply);
    f.EZAD = s.EZAD, f.QMIN = s.QMIN, f.QMAX = s.QMAX;
  }
  if (n.delivery > 0) {
    const Delivery& d = net.deliveries[n.delivery - 1];
    f.PDOD = d.PDOD, f.QDOD = d.QDOD;
  }
  const LoadExponents ex = NodeLoadExponents(net, i);
  f.KPU = static_cast<float>(ex.kp), f.KQU = static_cast<float>(ex.kq);
  if (n.short_imp > 0) {
    const ShortImp& z = net.short_imps[n.short_imp - 1];
    f.RN1 = z.z1.re, f.XN1 = z.z1.im, f.RN0 = z.z0.re, f.XN0 = z.z0.im;
  }
  if (n.short_rating > 0) {
    const ShortRating& r = net.short_ratings[n.short_rating - 1];
    f.S3MAX = r.S3MAX, f.S1MAX = r.S1MAX;
  }
}

// The node that heads the group the stored node f.index is joined into, or 0.
int HeadOf(const Network& net, const NodeForm& f) {
  if (f.is_new) return 0;
  const int head = net.node(f.index).state;
  return head >= 1 && head <= net.c.NUZ ? head : 0;
}

// A member's delivery or reactances reach the computation through its
// head: a head without an entry of that table gets one when the member
// brings values, so the member's own new entry and the head's must both
// fit.
bool HeadEntryFits(const Network& net, const SideTable& t, const NodeForm& f, int head,
                   bool needed) {
  if (head == 0 || !needed || t.index_of(net.node(head)) != 0) return true;
  const int count = std::clamp<int>(t.count, 0, t.capacity);
  const int own = ChooseEntry(net, t, f, needed);
  if (own < 0) return true;  // the member keeps what it had
  return (own > count ? count + 1 : count) < t.capacity;
}

}  // namespace

std::string NodeLimitMessage() { return LimitText("! PREKROCEN POCET UZLU :", kMaxTableEntries); }

NodeStart LoadNodeForm(const Network& net, const Name9& name, NodeForm& f) {
  f = NodeForm{};
  f.name = name;
  const int i = FindName(net, ElementKind::Node, name.view());
  if (i != 0) {
    const Node& n = net.node(i);
    f.index = i;
    f.PODB = n.PODB, f.QODB = n.QODB, f.QKOMP = n.QKOMP;
    f.GKOMP = n.GKOMP;
    f.OBL = n.area;
    if (n.state > 0)
      f.joined_into = n.state;
    else
      f.state = n.state == kNodeIsolated ? kNodeIsolatedChoice : kNodeConnectedChoice;
    LoadSideValues(net, i, f);
    return NodeStart::kExisting;
  }
  if (net.c.NUZ >= kMaxTableEntries) return NodeStart::kFull;
  f.is_new = true;
  f.index = net.c.NUZ + 1;
  f.KPU = net.c.RKP, f.KQU = net.c.RKQ;
  if (net.c.NUZ == 0) {
    f.UJMEN = 110.0f;
    f.OBL = 1;
    return NodeStart::kNew;
  }
  // A later node starts on the level, load characteristic, rating and area
  // of the node before it.
  const Node& prev = net.node(net.c.NUZ);
  NodeForm p;
  LoadSideValues(net, net.c.NUZ, p);
  f.UJMEN = p.UJMEN;
  f.KPU = p.KPU, f.KQU = p.KQU;
  f.S3MAX = p.S3MAX, f.S1MAX = p.S1MAX;
  f.OBL = std::max<int8_t>(prev.area, 1);
  return NodeStart::kNew;
}

void SetNodeEZAD(NodeForm& f, float ezad) {
  const bool was = f.supply();
  f.EZAD = ezad;
  if (!was && f.supply()) {
    f.QMIN = -9999.0f;
    f.QMAX = 9999.0f;
  }
}

Verdict CheckNode(const Network& net, const NodeForm& f) {
  Verdict v;
  if (f.is_new && net.c.NUZ >= kMaxTableEntries) {
    v.refusal = NodeLimitMessage();
    return v;
  }
  Network& scratch = const_cast<Network&>(net);  // the tables are only read
  Tables t = MakeTables(scratch, f);
  const std::pair<SideTable*, bool> needs[] = {
      {&t.level, true},
      {&t.supply, f.supply()},
      {&t.delivery, NeedsDelivery(f)},
      {&t.load_char, NeedsLoadChar(net, f)},
      {&t.short_imp, NeedsShortImp(f)},
      {&t.rating, NeedsRating(f)},
  };
  for (const auto& [table, needed] : needs) {
    if (ChooseEntry(net, *table, f, needed) >= 0) continue;
    // An existing node keeps its entry; a new node without a voltage level
    // would have no nominal voltage at all, so it is not added.
    if (f.is_new && table == &t.level) {
      v.refusal = FullMessage(*table);
      return v;
    }
    v.warnings.push_back(FullMessage(*table));
  }
  const int head = HeadOf(net, f);
  for (const auto& [table, needed] :
       {std::pair{&t.delivery, NeedsDelivery(f)}, std::pair{&t.short_imp, NeedsShortImp(f)}}) {
    if (HeadEntryFits(net, *table, f, head, needed)) continue;
    v.refusal = FullMessage(*table);
    return v;
  }
  return v;
}

bool StoreNode(Network& net, const NodeForm& f) {
  ControlBlock& c = net.c;
  if (f.is_new) {
    if (c.NUZ >= kMaxTableEntries) return false;
    net.ReserveNodes(f.index);
    Node& n = net.node(f.index);
    n = Node{};
    n.state = kNodeConnected;
    n.U = 1.0;
  }
  // The head of a joined member carries the member's figures in its sums:
  // the old ones go out before the store, the new ones in after it.
  const int head = HeadOf(net, f);
  if (head != 0) TakeFromHead(net, head, f.index);
  Tables t = MakeTables(net, f);
  const Taken level = TakeEntry(net, t.level, f, true);
  const Taken supply = TakeEntry(net, t.supply, f, f.supply());
  const Taken delivery = TakeEntry(net, t.delivery, f, NeedsDelivery(f));
  const Taken load_char = TakeEntry(net, t.load_char, f, NeedsLoadChar(net, f));
  const Taken short_imp = TakeEntry(net, t.short_imp, f, NeedsShortImp(f));
  const Taken rating = TakeEntry(net, t.rating, f, NeedsRating(f));
  // A new entry of a side table gets its slot.
  Network::Reserve(net.levels, c.n_levels);
  Network::Reserve(net.supplies, c.NAP);
  Network::Reserve(net.deliveries, c.n_delivery);
  Network::Reserve(net.load_chars, c.n_load_chars);
  Network::Reserve(net.short_imps, c.n_short_imp);
  Network::Reserve(net.short_ratings, c.n_short_rating);

  if (f.is_new) {
    c.NUZ = static_cast<int32_t>(f.index);
    // Fictitious nodes follow the nodes; the connectivity check lays them
    // out again.
    c.NNODES = c.NUZ;
  }
  Node& n = net.node(f.index);
  const bool was_supply = n.supply > 0;
  n.name = f.name;
  n.PODB = f.PODB, n.QODB = f.QODB;
  n.QKOMP = Kept(f.QKOMP);
  n.GKOMP = f.GKOMP;
  n.area = static_cast<int8_t>(std::clamp<int>(f.OBL, 1, kMaxAreaNumber));
  if (n.area > c.NOBL) c.NOBL = n.area;
  if (n.state <= 0 && f.joined_into == 0) {
    const int16_t state = f.state == kNodeIsolatedChoice ? kNodeIsolated : kNodeConnected;
    if (state != n.state || f.is_new) n.auto_isolated = 0;
    n.state = state;
  }
  if (n.state == kNodeConnected) net.area(n.area).connected = 1;

  n.level = static_cast<int32_t>(level.index);
  // A level within 0.1 kV is used as it is.
  if (level.write && !(std::fabs(net.level(level.index).UJMEN - f.UJMEN) < kLevelTolerance))
    net.level(level.index).UJMEN = f.UJMEN;
  n.supply = static_cast<int32_t>(supply.index);
  if (supply.write) {
    Supply& s = net.supply(supply.index);
    s.EZAD = f.EZAD;
    s.QMIN = Kept(f.QMIN);
    s.QMAX = Kept(f.QMAX);
    if (!was_supply || f.is_new) {
      s.source_state = 0;
      n.U = f.EZAD;
      n.angle = 0.0;
    }
  }
  n.delivery = static_cast<int32_t>(delivery.index);
  if (delivery.write) net.delivery(delivery.index) = Delivery{f.PDOD, f.QDOD};
  n.load_char = static_cast<int32_t>(load_char.index);
  if (load_char.write) net.load_char(load_char.index) = LoadChar{f.KPU, f.KQU};
  n.short_imp = static_cast<int32_t>(short_imp.index);
  if (short_imp.write)
    net.short_imp(short_imp.index) = ShortImp{{f.RN1, f.XN1}, {f.RN0, f.XN0}};
  n.short_rating = static_cast<int32_t>(rating.index);
  if (rating.write) net.short_rating(rating.index) = ShortRating{f.S3MAX, f.S1MAX};
  if (head != 0) AddToHead(net, head, f.index, nullptr);

  CompactSideTables(net);
  RaiseRequests(net, true, true, true);
  return true;
}

// A node with a shunt conductance logs it on a line of its own.
void LogShuntConductance(Network& net, const NodeForm& s) {
  if (s.GKOMP == 0.0f) return;
  LogText(net, kToReport | kToLog, "   GKOMP");
  LogText(net, kToReport | kToLog, Format("(F8.3)", {s.GKOMP}).line(0));
}

void LogNode(Network& net, const NodeForm& f) {
  const int i = f.index;
  const Node& n = net.node(i);
  const std::string head =
      std::string("* ") + (f.is_new ? "DOPLNEN" : "OPRAVEN") + " UZEL : " + f.name.str();
  LogText(net, kToScreen | kToReport | kToLog, head);
  LogText(net, kToReport | kToLog,
          "   UJMEN   EZAD   PDOD   QDOD   PODB   QODB  QKOMP    KPU    KQU   QMIN OBL CZV");
  NodeForm s;
  LoadNodeForm(net, f.name, s);
  FormattedLines v = Format("(F8.1,F7.3,8F7.1,2I4)",
                            {s.UJMEN, s.EZAD, s.PDOD, s.QDOD, s.PODB, s.QODB, s.QKOMP, s.KPU,
                             s.KQU, s.supply() ? s.QMIN : 0.0f, int(n.area), int(n.load_char)});
  LogText(net, kToReport | kToLog, v.line(0));
  LogText(net, kToReport | kToLog, "    RN1U   XN1U   RN0U   XN0U  S3MAX  S1MAX");
  FormattedLines z = Format("(1X,4F7.1,2I7)",
                            {s.RN1, s.XN1, s.RN0, s.XN0, int(s.S3MAX), int(s.S1MAX)});
  LogText(net, kToReport | kToLog, z.line(0));
  LogShuntConductance(net, s);
}

bool ApplyNode(Network& net, const NodeForm& f, EditMode mode) {
  Verdict v = CheckNode(net, f);
  ShowVerdict(net, v);
  if (!v.ok()) return false;
  if (!StoreNode(net, f)) return false;
  if (mode == EditMode::kCorrection) LogNode(net, f);
  return true;
}

}  // namespace sitcalc::edit
