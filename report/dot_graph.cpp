#include "report/dot_graph.h"

#include <cstdio>
#include <memory>

#include "calc/flows.h"
#include "model/fixed_text.h"

namespace sitcalc {

namespace {

// Okabe-Ito colours.
constexpr const char* kSkyBlue = "#56B4E9";
constexpr const char* kOrange = "#E69F00";
constexpr const char* kBlue = "#0072B2";
constexpr const char* kVermillion = "#D55E00";
constexpr const char* kGrey = "#BBBBBB";
constexpr const char* kDarkGrey = "#777777";

// Percent of nominal voltage, used when the report selection holds no usable band.
constexpr double kDefaultBandLo = 90.0, kDefaultBandHi = 110.0;

std::string Fixed(double v, int decimals) {
  char buf[40];
  // snprintf writes at most the buffer size including the terminator, so a very long number is cut
  // short instead of overrunning.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A text of the network (a name) as it stands in a DOT label: the quote
// and the backslash escaped, so that Graphviz neither ends the string nor
// expands its escapes (\\N, \\G, \\L, \\n ...) in it; "&" as an entity, so
// that a name like "&lt;" is not read as one; control characters blank.
std::string Escaped(std::string_view text) {
  std::string e;
  for (char c : text) {
    if (c == '"' || c == '\\')
      (e += '\\') += c;
    else if (c == '&')
      e += "&amp;";
    else
      e += PrintableOrBlank(c);
  }
  return e;
}

// A label's lines, one DOT line break between each.
constexpr const char* kLineBreak = "\\n";

// A double-quoted DOT string of a label already escaped.
std::string Quoted(std::string_view label) { return "\"" + std::string(label) + "\""; }

const char* FillColour(VoltageClass c) {
  switch (c) {
    case VoltageClass::Below: return kSkyBlue;
    case VoltageClass::Above: return kOrange;
    case VoltageClass::Isolated: return kGrey;
    // Inside leaves the switch for the white fill below.
    case VoltageClass::Inside: break;
  }
  return "#FFFFFF";
}

const char* EdgeColour(LoadingClass c) {
  switch (c) {
    case LoadingClass::High: return kOrange;
    case LoadingClass::Over: return kVermillion;
    case LoadingClass::Normal: break;
  }
  return kBlue;
}

const char* EdgeWidth(LoadingClass c) {
  switch (c) {
    case LoadingClass::High: return "2.5";
    case LoadingClass::Over: return "4";
    case LoadingClass::Normal: break;
  }
  return "1.2";
}

void Band(const Network& net, double& lo, double& hi) {
  lo = net.selection.band[0];
  hi = net.selection.band[1];
  // Both limits are replaced together, never just one. A band of 95 to 105 is kept; 0 to 0 or 110
  // to 90 becomes 90 to 110.
  if (lo <= 0 || hi <= 0 || hi <= lo) {
    lo = kDefaultBandLo;
    hi = kDefaultBandHi;
  }
}

std::string NodeId(int i) { return "n" + std::to_string(i); }

std::string NodeStatement(const Network& net, int i, double lo, double hi) {
  const Node& n = net.node(i);
  const bool on = NodeInComputation(net, i);
  const double pct = 100.0 * n.U;
  const VoltageClass vc = on ? ClassifyVoltage(pct, lo, hi) : VoltageClass::Isolated;
  std::string label = Escaped(n.name.trimmed()) + kLineBreak;
  label += on ? Fixed(n.U * net.UJMEN(i), 2) + " kV" : std::string("isolated");
  if (i == net.c.ref_node) label += std::string(kLineBreak) + "reference";
  std::string s = "  " + NodeId(i) + " [label=" + Quoted(label) + ", fillcolor=\"" +
                  FillColour(vc) + "\"";
  if (!on) s += ", fontcolor=\"#555555\", color=\"" + std::string(kDarkGrey) + "\"";
  if (i == net.c.ref_node) s += ", peripheries=2, penwidth=2";
  return s + "];\n";
}

// Fictitious nodes: the open end of a branch, a small point.
std::string FictitiousStatement(int i) {
  return "  " + NodeId(i) + " [shape=point, width=0.08, label=\"\"];\n";
}

// Zero or less gives an empty text, so an unloaded branch carries no "0 %". The text is rounded
// but the class is not: 79.6 reads "80 %" and is still drawn in the colour for below 80 %.
std::string Loading(double pct) { return pct > 0 ? Fixed(pct, 0) + " %" : std::string(); }

std::string EdgeAttributes(const std::string& label, double loading, bool solid) {
  const LoadingClass lc = ClassifyLoading(loading);
  std::string s = " [label=" + Quoted(label);
  // The loading class matters only for a solid edge; a dashed one is grey whatever its loading.
  if (solid)
    s += std::string(", color=\"") + EdgeColour(lc) + "\", penwidth=" + EdgeWidth(lc);
  else
    s += ", style=dashed, color=\"" + std::string(kDarkGrey) + "\"";
  return s + "];\n";
}

// End node of a branch terminal as drawn: the node itself, or the
// fictitious node of an open end.
int DrawnNode(const Network& net, int stored, int terminal_node) {
  // Numbers from NUZ + 1 to NNODES are the fictitious nodes, which get their own point. Any other
  // terminal goes through JoinedNode, because joined nodes have no box and Graphviz would invent a
  // default one for an id it has not met.
  if (terminal_node > net.c.NUZ && terminal_node <= net.c.NNODES) return terminal_node;
  return JoinedNode(net, stored);
}

std::string Lines(const Network& net, const FlowTable& t) {
  std::string s;
  for (int k = 1; k <= t.n_lines; ++k) {
    const Line& ln = net.line(k);
    const BranchInput& in = t.line_in[k - 1];
    const BranchResult& r = t.line[k - 1];
    const bool solid = r.in_service && ln.STAV == kBranchOn;
    const int a = DrawnNode(net, ln.from, in.terminal_node[0]);
    const int b = DrawnNode(net, ln.to, in.terminal_node[1]);
    std::string label = Escaped(ln.name.trimmed());
    if (solid && r.loading > 0) label += kLineBreak + Loading(r.loading);
    s += "  " + NodeId(a) + " -- " + NodeId(b) + EdgeAttributes(label, r.loading, solid);
  }
  return s;
}

std::string TransformerNode(const std::string& id, const Name9& name) {
  return "  " + id + " [shape=doublecircle, width=0.25, fixedsize=true, fontsize=9, label=\"\", " +
         "fillcolor=\"#FFFFFF\", " +
         "xlabel=" + Quoted(Escaped(name.trimmed())) + "];\n";
}

// The edge of a winding, written from the primary down to the others so
// that the layout ranks the primary above the transformer.
std::string Winding(const std::string& node, const std::string& trafo, bool primary) {
  return primary ? "  " + node + " -- " + trafo : "  " + trafo + " -- " + node;
}

std::string Trafo2s(const Network& net, const FlowTable& t) {
  std::string s;
  for (int k = 1; k <= t.n_trafo2; ++k) {
    const Trafo2& tr = net.trafo2(k);
    const BranchInput& in = t.trafo2_in[k - 1];
    const BranchResult& r = t.trafo2[k - 1];
    const std::string id = "t" + std::to_string(k);
    s += TransformerNode(id, tr.name);
    const int ends[2] = {DrawnNode(net, tr.from, in.terminal_node[0]),
                         DrawnNode(net, tr.to, in.terminal_node[1])};
    const int8_t bits[2] = {kEnd1, kEnd2};
    for (int e = 0; e < 2; ++e) {
      // Each winding is judged by its own bit in STAV, so a transformer open at one end shows one
      // solid and one dashed edge.
      const bool solid = r.in_service && (tr.STAV & bits[e]) != 0;
      // The transformer has a single loading for both windings. It colours both edges, but is
      // written only at the primary to avoid showing it twice.
      const std::string label = solid && e == 0 ? Loading(r.loading) : std::string();
      s += Winding(NodeId(ends[e]), id, e == 0) + EdgeAttributes(label, r.loading, solid);
    }
  }
  return s;
}

std::string Trafo3s(const Network& net, const FlowTable& t) {
  std::string s;
  for (int k = 1; k <= t.n_trafo3; ++k) {
    const Trafo3& tr = net.trafo3(k);
    const BranchInput& in = t.trafo3_in[k - 1];
    const BranchResult& r = t.trafo3[k - 1];
    const std::string id = "w" + std::to_string(k);
    s += TransformerNode(id, tr.name);
    const int8_t bits[3] = {kEnd1, kEnd2, kEnd3};
    for (int w = 0; w < 3; ++w) {
      const bool solid = r.in_service && (tr.STAV & bits[w]) != 0;
      // Unlike the two-winding case, each winding has its own loading, so each edge gets its own
      // label, colour and width.
      const double loading = r.t[w].loading;
      const int end = DrawnNode(net, tr.node[w], in.terminal_node[w]);
      s += Winding(NodeId(end), id, w == 0) +
           EdgeAttributes(solid ? Loading(loading) : std::string(), loading, solid);
    }
  }
  return s;
}

// The loading limits and line widths are written out here as text, so they must be changed
// together with ClassifyLoading and EdgeWidth. The voltage limits come from the band in use, shown
// without decimals.
std::string Legend(double lo, double hi) {
  // Graphviz draws a frame around a subgraph only when its name begins with "cluster".
  std::string s = "  subgraph cluster_legend {\n    label=\"legend\"; fontsize=10; color=\"#999999\";\n";
  s += "    node [shape=box, fontsize=9];\n";
  s += "    lg_below [label=\"U below " + Fixed(lo, 0) + " %\", fillcolor=\"" + kSkyBlue + "\"];\n";
  s += "    lg_inside [label=\"U " + Fixed(lo, 0) + "-" + Fixed(hi, 0) +
       " %\", fillcolor=\"#FFFFFF\"];\n";
  s += "    lg_above [label=\"U above " + Fixed(hi, 0) + " %\", fillcolor=\"" + kOrange + "\"];\n";
  // Four tiny points that exist only to carry the three sample edges below.
  s += "    lg_a [shape=point, width=0.05]; lg_b [shape=point, width=0.05];"
       " lg_c [shape=point, width=0.05]; lg_d [shape=point, width=0.05];\n";
  s += std::string("    lg_a -- lg_b [label=\"below 80 %\", fontsize=9, color=\"") + kBlue +
       "\", penwidth=1.2];\n";
  s += std::string("    lg_b -- lg_c [label=\"80-100 %\", fontsize=9, color=\"") + kOrange +
       "\", penwidth=2.5];\n";
  s += std::string("    lg_c -- lg_d [label=\"above 100 %\", fontsize=9, color=\"") +
       kVermillion + "\", penwidth=4];\n";
  s += "  }\n";
  return s;
}

}  // namespace

// Both limits belong to the band: with 90 to 110, exactly 90 and exactly 110 are inside. Isolated
// is never returned here; NodeStatement sets it.
VoltageClass ClassifyVoltage(double pct, double lo, double hi) {
  if (pct < lo) return VoltageClass::Below;
  if (pct > hi) return VoltageClass::Above;
  return VoltageClass::Inside;
}

// Exactly 80 and exactly 100 both count as High; only more than 100 is Over.
LoadingClass ClassifyLoading(double pct) {
  if (pct > 100.0) return LoadingClass::Over;
  if (pct >= 80.0) return LoadingClass::High;
  return LoadingClass::Normal;
}

std::string DotGraphText(const Network& net) {
  auto flows = std::make_unique<FlowTable>();
  ComputeAllFlows(net, *flows);
  double lo, hi;
  Band(net, lo, hi);
  std::string s = "graph network {\n";
  s += "  label=" + Quoted(Escaped(net.c.network_name.trimmed())) + "; labelloc=t; fontname=\"Helvetica\";\n";
  s += "  nodesep=0.4; ranksep=0.5;\n";
  s += "  node [shape=box, style=filled, fontname=\"Helvetica\", fontsize=10];\n";
  s += "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  for (int i = 1; i <= net.c.NUZ; ++i) {
    if (net.node(i).state > 0) continue;  // joined: drawn as the node it is joined into
    s += NodeStatement(net, i, lo, hi);
  }
  for (int i = net.c.NUZ + 1; i <= net.c.NNODES; ++i) s += FictitiousStatement(i);
  s += Lines(net, *flows);
  s += Trafo2s(net, *flows);
  s += Trafo3s(net, *flows);
  s += Legend(lo, hi);
  s += "}\n";
  return s;
}

}  // namespace sitcalc
