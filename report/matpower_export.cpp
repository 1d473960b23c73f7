#include "report/matpower_export.h"

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "calc/held_supplies.h"
#include "model/branch_record.h"
#include "report/nodes_csv.h"

namespace sitcalc {

namespace {

using Cx = std::complex<double>;

constexpr double kBaseMVA = 100.0;
constexpr double kNoLimit = 9999.0;  // Mvar: a reactive limit the load flow never applies
constexpr double kPi = 3.14159265358979323846;

// A remaining shunt this small against the series admittance is rounding
// of the single-precision ratios, not a shunt.
constexpr double kResidue = 1e-6;

// Negative zero also compares equal to 0.0, so it is written as "0" and not "-0".
std::string Num(double v) {
  if (v == 0.0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A single-precision value of the model with the digits it has.
std::string NumF(float v) {
  // Seven digits print 1.1f as 1.1, where the ten of Num would show 1.100000024.
  if (v == 0.0f) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

// A power: the model keeps them in single precision.
std::string P(double v) { return NumF(static_cast<float>(v)); }

// "22-kV" becomes "case_22_kV" and an empty name "case_". The cast matters because isalnum is
// undefined for negative char values.
std::string Identifier(std::string_view name) {
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (id.empty() || !std::isalpha(static_cast<unsigned char>(id[0]))) id = "case_" + id;
  return id;
}

// An apostrophe inside a MATLAB string is written twice: A'B becomes 'A''B'.
std::string Quoted(std::string_view text) {
  std::string q = "'";
  for (char c : text) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}

// Powers of the network's unit per MW.
double UnitPerMW(const Network& net) { return net.c.JEDV == 'K' ? 1000.0 : 1.0; }

struct BusShunt {
  double gs = 0, bs = 0;  // MW, Mvar at 1 p.u.
};

struct Branches {
  std::string rows;
  std::vector<BusShunt> shunt;  // per computational node (index 1..)
};

bool BusInCase(const Network& net, int i) {
  // The range test comes first, so that NodeInComputation is not asked about a number outside
  // 1..NNODES.
  return i >= 1 && i <= net.c.NNODES && NodeInComputation(net, i);
}

std::string BusName(const Network& net, int i) {
  // Numbers above NUZ are the fictitious nodes: with NUZ = 40, node 42 is "#F2".
  if (i > net.c.NUZ) return "#F" + std::to_string(i - net.c.NUZ);
  return std::string(net.node(i).name.trimmed());
}

// ---- branches ---------------------------------------------------------------------

double Rating(const Network& net, const BranchRecord& rec) {
  // From kV and A to MVA: 110 kV and 400 A give 76.2. An IMAX of 0 gives 0, which MATPOWER reads
  // as no limit.
  if (rec.kind == BranchKind::Line)
    return std::sqrt(3.0) * net.UJMEN(rec.end_node[0]) * rec.IMAX / 1000.0;
  if (rec.kind == BranchKind::Trafo2) return rec.plate.SN[0];
  return 0.0;  // the delta sections of a three-winding transformer have none of their own
}

void AddBranch(const Network& net, const BranchRecord& rec, Branches& out) {
  const int a = rec.end_node[0], z = rec.end_node[1];
  if (!BusInCase(net, a) || !BusInCase(net, z)) return;
  const double s = kBaseMVA * UnitPerMW(net);
  const bool line = rec.kind == BranchKind::Line;
  // A transformer's (section's) series admittance is y12 / (t1 t2): as
  // MATPOWER's tap at the first end that is the ratio t1 / t2.
  const double tau = line ? 1.0 : double(rec.t1) / rec.t2;
  const MatpowerBranchValues v = BranchFromPiSection(rec.g / s, rec.b / s, rec.g1 / s,
                                                     rec.b1 / s, rec.g2 / s, rec.b2 / s, tau, line);
  out.shunt[a].gs += v.g1 * kBaseMVA;
  out.shunt[a].bs += v.b1 * kBaseMVA;
  out.shunt[z].gs += v.g2 * kBaseMVA;
  out.shunt[z].bs += v.b2 * kBaseMVA;
  std::string name(rec.name.trimmed());
  if (rec.kind == BranchKind::Trafo3) name += " " + std::to_string(rec.subbranch);
  out.rows += "\t" + std::to_string(a) + "\t" + std::to_string(z) + "\t" + Num(v.r) + "\t" +
              Num(v.x) + "\t" + Num(v.b) + "\t" + Num(Rating(net, rec)) + "\t0\t0\t" +
              Num(v.tap) + "\t0\t1\t-360\t360;\t% " + name + "\n";
}

Branches CollectBranches(const Network& net) {
  Branches out;
  out.shunt.resize(static_cast<std::size_t>(net.node_slots()) + 1);
  BranchRecord rec;
  for (int i = 1; i <= SubBranchCount(net); ++i) {
    FillBranch(net, i, kFillValues, rec);
    if (rec.in_service) AddBranch(net, rec, out);
  }
  return out;
}

// ---- buses and generators ----------------------------------------------------------

int BusType(const Network& net, int i) {
  if (i == net.c.ref_node) return 3;
  if (i > net.c.NUZ) return 1;
  const Node& n = net.node(i);
  return n.supply > 0 && HoldsVoltage(net.supply(n.supply)) ? 2 : 1;
}

std::string BusRows(const Network& net, const Branches& br) {
  const double f = UnitPerMW(net);
  std::string rows;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    if (!BusInCase(net, i)) continue;
    const Node& n = net.node(i);
    const bool network_node = i <= net.c.NUZ;
    const double pd = network_node ? NodeActiveLoad(net, i, n.U) / f : 0.0;
    const double qd = network_node ? NodeReactiveLoad(net, i, n.U) / f : 0.0;
    const double bs = (network_node ? n.QKOMP / f : 0.0) + br.shunt[i].bs;
    const double gs = (network_node ? n.GKOMP / f : 0.0) + br.shunt[i].gs;
    const float vmax = 1.0f + net.c.EPSU, vmin = 1.0f - net.c.EPSU;
    rows += "\t" + std::to_string(i) + "\t" + std::to_string(BusType(net, i)) + "\t" + P(pd) +
            "\t" + P(qd) + "\t" + P(gs) + "\t" + P(bs) + "\t" +
            std::to_string(n.area) + "\t" + Num(n.U) + "\t" + Num(n.angle * 180.0 / kPi) + "\t" +
            NumF(net.UJMEN(i)) + "\t1\t" + NumF(vmax) + "\t" + NumF(vmin) + ";\n";
  }
  return rows;
}

// The reactive limits as the load flow applies them: only with two supply
// nodes or more, only the sides the limit mode enables, never at the
// reference node.
void ReactiveLimits(const Network& net, int i, double& qmin, double& qmax) {
  qmin = -kNoLimit;
  qmax = kNoLimit;
  const char mode = net.c.qlimit_mode;
  if (i == net.c.ref_node || net.c.NAP < 2 || mode == 'Z') return;
  const Supply& s = net.supply(net.node(i).supply);
  const double f = UnitPerMW(net);
  if (SupplyLimitApplies(s, mode, true)) qmin = s.QMIN / f;
  if (SupplyLimitApplies(s, mode, false)) qmax = s.QMAX / f;
}

std::string GenRow(int bus, double pg, double qg, double qmax, double qmin, float vg) {
  // Widened where needed so that pg lies within its own limits: -5 MW gives Pmin -5, and 12000 MW
  // gives Pmax 12000.
  const double pmax = pg > kNoLimit ? pg : kNoLimit, pmin = pg < 0 ? pg : 0.0;
  return "\t" + std::to_string(bus) + "\t" + P(pg) + "\t" + P(qg) + "\t" + P(qmax) + "\t" +
         P(qmin) + "\t" + NumF(vg) + "\t" + Num(kBaseMVA) + "\t1\t" + Num(pmax) + "\t" +
         Num(pmin) + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0;\n";
}

std::string GenRows(const Network& net) {
  const double f = UnitPerMW(net);
  std::string rows;
  for (int i = 1; i <= net.c.NUZ; ++i) {
    if (!BusInCase(net, i)) continue;
    const Node& n = net.node(i);
    const bool holds = BusType(net, i) != 1;
    if (n.delivery == 0 && !holds) continue;
    // Delivery numbers count from 1. A voltage-holding node without a delivery still needs its
    // generator row, so it takes a default Delivery.
    const Delivery d = n.delivery > 0 ? net.deliveries[n.delivery - 1] : Delivery{};
    const double pg = d.PDOD / f, qg = d.QDOD / f;
    if (!holds) {
      // Without power or voltage control the generator would have no effect on the case.
      if (pg == 0 && qg == 0) continue;
      rows += GenRow(i, pg, qg, qg, qg, static_cast<float>(n.U));  // fixed P and Q on a PQ bus
      continue;
    }
    double qmin, qmax;
    ReactiveLimits(net, i, qmin, qmax);
    // EZAD is per unit of the node's nominal voltage, which is baseKV.
    rows += GenRow(i, pg, qg, qmax, qmin, net.supply(n.supply).EZAD);
  }
  return rows;
}

// Names are matched to buses by position, so the loop must keep the order and filter of BusRows.
std::string BusNames(const Network& net) {
  std::string rows;
  for (int i = 1; i <= net.c.NNODES; ++i)
    if (BusInCase(net, i)) rows += "\t" + Quoted(BusName(net, i)) + ";\n";
  return rows;
}

}  // namespace

// Choosing ys = y tau makes the off-diagonal term -ys/tau equal to -y; the diagonal terms then
// differ, and the difference goes into the rests. With y = -j10, tau = 1.1 and no shunts, ys is
// -j11, rest1 = -j10 + j9.09 = -j0.91 and rest2 = -j10 + j11 = j1.
MatpowerBranchValues BranchFromPiSection(double g, double b, double g1, double b1, double g2,
                                         double b2, double tau, bool line) {
  MatpowerBranchValues v;
  const Cx y(g, b), sh1(g1, b1), sh2(g2, b2);
  // MATPOWER's two-port: Yff = (ys + jb/2)/tau^2, Yft = -ys/tau, Ytt = ys + jb/2.
  const Cx ys = y * tau;
  // A zero series admittance leaves r and x at 0 instead of dividing by zero.
  const Cx z = std::abs(ys) > 0 ? 1.0 / ys : Cx();
  v.r = z.real();
  v.x = z.imag();
  Cx rest1, rest2;
  if (line) {
    // MATPOWER puts half of b at each end, so uneven shunts leave a rest: b1 = 0.02 and b2 = 0.04
    // give b = 0.06 and rests of -0.01 and +0.01. Shunt conductance stays in the rests entirely.
    v.b = b1 + b2;
    rest1 = sh1 - Cx(0, v.b / 2);
    rest2 = sh2 - Cx(0, v.b / 2);
  } else {
    v.tap = tau;
    rest1 = y + sh1 - ys / (tau * tau);
    rest2 = y + sh2 - ys;
  }
  // With y = 0 the threshold is 0, and the strict comparison then keeps every shunt.
  const double small = kResidue * std::abs(y);
  if (std::abs(rest1) < small) rest1 = 0;
  if (std::abs(rest2) < small) rest2 = 0;
  v.g1 = rest1.real();
  v.b1 = rest1.imag();
  v.g2 = rest2.real();
  v.b2 = rest2.imag();
  return v;
}

bool IsMatlabFunctionName(std::string_view name) {
  // MATLAB's keywords and those Octave adds.
  static constexpr std::string_view kKeywords[] = {
      "break", "case", "catch", "classdef", "continue", "do", "else", "elseif", "end",
      "end_try_catch", "end_unwind_protect", "endclassdef", "endenumeration", "endevents", "endfor",
      "endfunction", "endif", "endmethods", "endparfor", "endproperties", "endspmd", "endswitch",
      "endwhile", "enumeration", "events", "for", "function", "global", "if", "methods",
      "otherwise", "parfor", "persistent", "properties", "return", "spmd", "switch", "try",
      "until", "unwind_protect", "unwind_protect_cleanup", "while"};
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  for (const std::string_view k : kKeywords)
    if (name == k) return false;
  return true;
}

std::string MatpowerCaseText(const Network& net, std::string_view name) {
  const Branches br = CollectBranches(net);
  const std::string id = Identifier(name);
  std::string t;
  t += "function mpc = " + id + "\n";
  t += "%" + id + "  " + std::string(net.c.network_name.trimmed()) + "\n";
  t += "%   " + std::string(net.c.version_name.trimmed()) + "\n";
  t += "%   Written by sitcalc from its computed load flow. Bus numbers are the\n";
  t += "%   computational node numbers. Loads are taken at the computed voltage\n";
  t += "%   (voltage-dependent loads P = PODB*U^KP, Q = QODB*U^KQ), so the case\n";
  t += "%   holds them as constant powers. Gs and Bs hold the compensation and the\n";
  t += "%   branch shunts beyond MATPOWER's branch model (transformer magnetising,\n";
  t += "%   three-winding sections). Reactive limits are those the load flow\n";
  t += "%   applies, one supply node at a time: run with\n";
  t += "%   mpoption('pf.enforce_q_lims', 2).\n";
  t += "\n%% MATPOWER Case Format : Version 2\n";
  t += "mpc.version = '2';\n\n";
  t += "%%-----  Power Flow Data  -----%%\n";
  t += "%% system MVA base\n";
  t += "mpc.baseMVA = 100;\n\n";
  t += "%% bus data\n";
  t += "%\tbus_i\ttype\tPd\tQd\tGs\tBs\tarea\tVm\tVa\tbaseKV\tzone\tVmax\tVmin\n";
  t += "mpc.bus = [\n" + BusRows(net, br) + "];\n\n";
  t += "%% generator data\n";
  t += "%\tbus\tPg\tQg\tQmax\tQmin\tVg\tmBase\tstatus\tPmax\tPmin\tPc1\tPc2\tQc1min\tQc1max"
       "\tQc2min\tQc2max\tramp_agc\tramp_10\tramp_30\tramp_q\tapf\n";
  t += "mpc.gen = [\n" + GenRows(net) + "];\n\n";
  t += "%% branch data\n";
  t += "%\tfbus\ttbus\tr\tx\tb\trateA\trateB\trateC\tratio\tangle\tstatus\tangmin\tangmax\n";
  t += "mpc.branch = [\n" + br.rows + "];\n\n";
  t += "%% bus names\n";
  t += "mpc.bus_name = {\n" + BusNames(net) + "};\n";
  return t;
}

}  // namespace sitcalc
