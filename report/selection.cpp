#include "report/selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace sitcalc {

namespace {

// Nominal voltages closer than this to a level filter count as that level.
constexpr float kLevelTolerance = 1.0f;

// Compares only over the mask's length: U? accepts U1 and also U12, but not XU1. A longer mask is
// refused first, so the loop cannot read past the name.
bool PositionalMatch(std::string_view mask, std::string_view name) {
  if (mask.size() > name.size()) return false;
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  return true;
}

// The element counts, kept within the tables.
int Nodes(const Network& net) { return ClampCount(net.c.NUZ, net.selection.node); }
int Lines(const Network& net) { return ClampCount(net.c.NVED, net.selection.line); }
int Trafo2s(const Network& net) { return ClampCount(net.c.NT2, net.selection.trafo2); }
int Trafo3s(const Network& net) { return ClampCount(net.c.NT3, net.selection.trafo3); }

// A branch end that names a node of the tables (0 and garbage do not).
bool ValidNode(const Network& net, int i) {
  const int n = std::max<int>(net.c.NUZ, net.c.NNODES);
  return i >= 1 && i <= std::min(n, net.node_slots());
}

bool NodeInArea(const Network& net, int i, int area) {
  return ValidNode(net, i) && net.node(i).area == area;
}

bool NodeAtLevel(const Network& net, int i, int level_kv) {
  // Validity is tested first because the node is read next. The tolerance is inclusive: for a
  // filter of 22, voltages from 21 to 23 pass.
  return ValidNode(net, i) && net.node(i).level > 0 &&
         std::fabs(net.UJMEN(i) - static_cast<float>(level_kv)) <= kLevelTolerance;
}

// The names of a kind gathered for MarkByMask.
template <typename Get>
std::span<const Name9> Gather(std::vector<Name9>& out, int count, Get get) {
  out.resize(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) out[static_cast<std::size_t>(i - 1)] = get(i);
  return out;
}

// One kind's mask over its names; for transformers over both tables.
int MarkNodes(Network& net) {
  std::vector<Name9> names;
  auto v = Gather(names, Nodes(net), [&](int i) { return net.node(i).name; });
  return MarkByMask(v, net.selection.node, net.selection.mask[kSelNodes]);
}
int MarkLines(Network& net) {
  std::vector<Name9> names;
  auto v = Gather(names, Lines(net), [&](int i) { return net.line(i).name; });
  return MarkByMask(v, net.selection.line, net.selection.mask[kSelLines]);
}
int MarkTrafos(Network& net) {
  std::vector<Name9> two, three;
  auto v2 = Gather(two, Trafo2s(net), [&](int i) { return net.trafo2(i).name; });
  auto v3 = Gather(three, Trafo3s(net), [&](int i) { return net.trafo3(i).name; });
  const Mask6& m = net.selection.mask[kSelTrafos];
  return MarkByMask(v2, net.selection.trafo2, m) + MarkByMask(v3, net.selection.trafo3, m);
}

// A mask that selected nothing among existing elements is blanked.
void CheckFound(Network& net, int kind, int elements, int found, MaskFindings& f) {
  Mask6& m = net.selection.mask[kind];
  if (elements == 0 || found > 0 || m.blank()) return;
  m.clear();
  f.not_found[kind] = true;
}

void MarkByArea(Network& net) {
  ReportSelection& s = net.selection;
  if (const int a = s.area_filter[kSelNodes]; a != 0)
    for (int i = 1; i <= Nodes(net); ++i)
      if (NodeInArea(net, i, a)) s.node[i - 1] = 1;
  if (const int a = s.area_filter[kSelLines]; a != 0)
    for (int k = 1; k <= Lines(net); ++k) {
      const Line& l = net.line(k);
      // One end in the area is enough: a line between areas 1 and 2 is marked by either filter
      // value.
      if (NodeInArea(net, l.from, a) || NodeInArea(net, l.to, a)) s.line[k - 1] = 1;
    }
  if (const int a = s.area_filter[kSelTrafos]; a != 0) {
    for (int k = 1; k <= Trafo2s(net); ++k) {
      const Trafo2& t = net.trafo2(k);
      if (NodeInArea(net, t.from, a) || NodeInArea(net, t.to, a)) s.trafo2[k - 1] = 1;
    }
    for (int k = 1; k <= Trafo3s(net); ++k) {
      const Trafo3& t = net.trafo3(k);
      for (int w = 0; w < 3; ++w)
        if (NodeInArea(net, t.node[w], a)) s.trafo3[k - 1] = 1;
    }
  }
}

void MarkByLevel(Network& net) {
  ReportSelection& s = net.selection;
  if (const int kv = s.level_filter[kSelNodes]; kv != 0)
    for (int i = 1; i <= Nodes(net); ++i)
      if (NodeAtLevel(net, i, kv)) s.node[i - 1] = 1;
  if (const int kv = s.level_filter[kSelLines]; kv != 0)
    for (int k = 1; k <= Lines(net); ++k) {
      const Line& l = net.line(k);
      if (NodeAtLevel(net, l.from, kv) || NodeAtLevel(net, l.to, kv)) s.line[k - 1] = 1;
    }
  if (const int kv = s.level_filter[kSelTrafos]; kv != 0) {
    for (int k = 1; k <= Trafo2s(net); ++k) {
      const Trafo2& t = net.trafo2(k);
      if (NodeAtLevel(net, t.from, kv) || NodeAtLevel(net, t.to, kv)) s.trafo2[k - 1] = 1;
    }
    for (int k = 1; k <= Trafo3s(net); ++k) {
      const Trafo3& t = net.trafo3(k);
      for (int w = 0; w < 3; ++w)
        if (NodeAtLevel(net, t.node[w], kv)) s.trafo3[k - 1] = 1;
    }
  }
}

void ClearOutOfService(Network& net) {
  ReportSelection& s = net.selection;
  for (int i = 1; i <= Nodes(net); ++i) {
    const int k = ListedNode(net, i);
    if (net.node(k).state == kNodeIsolated) s.node[k - 1] = 0;
  }
  for (int k = 1; k <= Lines(net); ++k)
    if (net.line(k).STAV == 0) s.line[k - 1] = 0;
  for (int k = 1; k <= Trafo2s(net); ++k)
    if (net.trafo2(k).STAV == 0) s.trafo2[k - 1] = 0;
  for (int k = 1; k <= Trafo3s(net); ++k)
    if (net.trafo3(k).STAV == 0) s.trafo3[k - 1] = 0;
}

}  // namespace

bool MaskMatches(const Mask6& mask, const Name9& name) {
  const std::string_view m = mask.trimmed();
  if (m.empty()) return false;
  // The star counts only in first place and what follows it is ignored; U* is searched for as
  // those two characters.
  if (m[0] == '*') return true;
  const std::string_view n = name.view();
  if (m.find('?') != std::string_view::npos) return PositionalMatch(m, n);
  return n.find(m) != std::string_view::npos;
}

int MarkByMask(std::span<const Name9> names, std::span<uint8_t> flags, const Mask6& mask) {
  if (mask.blank()) return 0;
  int found = 0;
  const std::size_t n = std::min(names.size(), flags.size());
  for (std::size_t i = 0; i < n; ++i)
    if (MaskMatches(mask, names[i])) {
      flags[i] = 1;
      // Names whose flag was already set count too, so a repeated mask is not taken for one that
      // found nothing.
      ++found;
    }
  return found;
}

void ClearSelectionFlags(Network& net) {
  ReportSelection& s = net.selection;
  std::fill_n(s.node.begin(), Nodes(net), uint8_t{0});
  std::fill_n(s.line.begin(), Lines(net), uint8_t{0});
  std::fill_n(s.trafo2.begin(), Trafo2s(net), uint8_t{0});
  std::fill_n(s.trafo3.begin(), Trafo3s(net), uint8_t{0});
}

MaskFindings ApplySelectionRules(Network& net, bool print_switched_off) {
  MaskFindings f;
  // The marking call is an argument, so it finishes before CheckFound can blank the mask it reads.
  // Its count covers mask matches alone, not what the filters mark.
  CheckFound(net, kSelNodes, Nodes(net), MarkNodes(net), f);
  CheckFound(net, kSelLines, Lines(net), MarkLines(net), f);
  CheckFound(net, kSelTrafos, Trafo2s(net) + Trafo3s(net), MarkTrafos(net), f);
  MarkByArea(net);
  MarkByLevel(net);
  if (!print_switched_off) ClearOutOfService(net);
  return f;
}

int ListedNode(const Network& net, int i) {
  const int k = net.node(i).state;
  return k > 0 && k <= Nodes(net) ? k : i;
}

}  // namespace sitcalc
