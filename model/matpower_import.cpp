#include "model/matpower_import.h"

#include "model/data_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "model/node_sources.h"

namespace sitcalc {

namespace {

using namespace mpc_bus;
namespace G = mpc_gen;
namespace Br = mpc_branch;

// A reactive limit of this size or more (Mvar) means none.
constexpr double kNoLimitMvar = 9999.0;
// Powers up to this size (MW, Mvar) are written in kW: the file's power
// fields hold +-10000.
constexpr double kKilowattRange = 10.0;

// Ten significant digits without trailing zeros, so bus number 12.0 reads "12", also in a node
// name such as B12.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string At(int line) { return line > 0 ? " (line " + std::to_string(line) + ")" : ""; }

std::string BusText(const MatpowerRow& r) {
  return "bus " + Num(r.v[kNumber]) + At(r.line);
}

std::string BranchText(const MatpowerCase& mpc, std::size_t k) {
  const MatpowerRow& r = mpc.branch[k];
  return "branch " + std::to_string(k + 1) + " (bus " + Num(r.v[Br::kFrom]) + "-" +
         Num(r.v[Br::kTo]) + ")" + At(r.line);
}

std::string GenText(const MatpowerCase& mpc, std::size_t k) {
  const MatpowerRow& r = mpc.gen[k];
  return "generator " + std::to_string(k + 1) + " (bus " + Num(r.v[G::kBus]) + ")" + At(r.line);
}

// Bus and area numbers are whole numbers of at most this size: MATPOWER
// indexes its buses by them.
constexpr double kLargestNumber = 2147483647.0;

// v as a whole number within lo..hi; false (n untouched) for anything else,
// NaN and infinities included.
bool WholeWithin(double v, double lo, double hi, long& n) {
  if (!(v >= lo && v <= hi) || v != std::floor(v)) return false;
  n = static_cast<long>(v);
  return true;
}

// Generated node names are "B" and the bus number within the 9 characters
// of a name.
constexpr double kLargestNamedBus = 99999999.0;

class Converter {
 public:
  Converter(const MatpowerCase& mpc, Network& net, std::string& refusal)
      : mpc_(mpc), net_(net), refusal_(refusal) {}

  bool Run() {
    net_.Reset();
    return Case() && Buses() && Generators() && Branches() && Shunts() && Finish();
  }

 private:
  bool Refuse(const std::string& why) {
    refusal_ = why;
    return false;
  }

  // A value of the case (what, in unit) put into a single-precision field
  // as v: refused with the element and the limit when v is no number or
  // beyond what the field (and so the data file) holds.
  bool Real(const std::string& element, const char* what, double given, const char* unit,
            double v, float& to) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::isfinite(v) && std::fabs(v) <= kLargest) {
      to = static_cast<float>(v);
      return true;
    }
    std::string why = element + ": " + what + " = " + Num(given) + (*unit ? " " : "") + unit;
    if (std::isnan(v)) return Refuse(why + " is not a number");
    if (given != v) why += " (" + Num(v) + " in the data file)";
    return Refuse(why + " is beyond the data file's fields, which hold numbers up to " +
                  Num(kLargest));
  }
  // The same for a power (MW or Mvar) in the power unit of the tables.
  bool Power(const std::string& element, const char* what, const char* unit, double mw,
             float& to) {
    return Real(element, what, mw, unit, mw * f_, to);
  }

  bool Case() {
    // The negated comparison also refuses NaN, which compares false with everything. Later steps
    // divide by baseMVA.
    if (!(mpc_.baseMVA > 0) || !std::isfinite(mpc_.baseMVA))
      return Refuse("baseMVA" + At(mpc_.baseMVA_line) + " must be a positive number");
    if (mpc_.bus.empty()) return Refuse("the case has no buses (mpc.bus)");
    // The unit is settled before any power is converted: f_ scales the powers on their way in, and
    // Finish writes the same choice to JEDV.
    kw_ = PowersFitKilowatts();
    f_ = kw_ ? 1000.0 : 1.0;
    return true;
  }

  // A reactive limit in kvar must stay below 9999, the value that means none.
  static bool LimitFitsKilowatts(double mvar) {
    return std::lround(std::fabs(mvar) * 1000.0) < static_cast<long>(kNoLimitMvar);
  }

  // The limits of a generator holding a PV bus's voltage are applied and
  // must be written as they are; the reference bus has none.
  bool PowersFitKilowatts() const {
    double most = 0;
    std::set<double> pv_buses;
    for (const MatpowerRow& r : mpc_.bus) {
      most = std::max({most, std::fabs(r.v[kPd]), std::fabs(r.v[kQd]), std::fabs(r.v[kBs]),
                       std::fabs(r.v[kGs])});
      if (r.v[kType] == 2) pv_buses.insert(r.v[kNumber]);
    }
    for (const MatpowerRow& r : mpc_.gen) {
      if (!(r.v[G::kStatus] > 0)) continue;
      most = std::max({most, std::fabs(r.v[G::kPg]), std::fabs(r.v[G::kQg])});
      const bool applied = pv_buses.count(r.v[G::kBus]) > 0;
      for (int c : {G::kQmax, G::kQmin}) {
        if (!(std::fabs(r.v[c]) < kNoLimitMvar)) continue;
        most = std::max(most, std::fabs(r.v[c]));
        if (applied && !LimitFitsKilowatts(r.v[c])) return false;
      }
    }
    return most <= kKilowattRange && ChargingFitsKilowatts();
  }

  // The compensation a transformer branch's charging gives its buses
  // (b/2, b/(2 tap^2)) is a power of the file as well. A branch is taken as
  // a transformer here by its ratio alone: one between levels at ratio 1
  // gives b/2 at both ends, which the Bs check of its bus then sees.
  bool ChargingFitsKilowatts() const {
    for (const MatpowerRow& r : mpc_.branch) {
      const double tap = r.v[Br::kTap];
      if (!(r.v[Br::kStatus] > 0) || tap == 0 || tap == 1 || !std::isfinite(tap)) continue;
      const double half = std::fabs(r.v[Br::kB]) * mpc_.baseMVA / 2;
      if (std::max(half, half / (tap * tap)) > kKilowattRange) return false;
    }
    return true;
  }

  // ---- buses --------------------------------------------------------------------------

  bool Buses() {
    if (!AreaNumbers()) return false;
    const bool own_names = NamesUsable();
    const int buses = static_cast<int>(std::min<std::size_t>(mpc_.bus.size(), kMaxTableEntries));
    net_.ReserveNodes(buses);
    type_.assign(static_cast<std::size_t>(buses) + 1, 0);
    shunt_b_.assign(static_cast<std::size_t>(buses) + 1, 0.0);
    for (std::size_t k = 0; k < mpc_.bus.size(); ++k) {
      const MatpowerRow& r = mpc_.bus[k];
      if (k >= static_cast<std::size_t>(kMaxTableEntries))
        return Refuse(BusText(r) + ": more than " + std::to_string(kMaxTableEntries) +
                      " buses; the network holds " + std::to_string(kMaxTableEntries) + " nodes");
      long number = 0;
      if (!WholeWithin(r.v[kNumber], 1, kLargestNumber, number))
        return Refuse(BusText(r) + ": bus numbers are whole numbers from 1 to " +
                      Num(kLargestNumber));
      if (!own_names && number > kLargestNamedBus)
        return Refuse(BusText(r) + ": the node name B" + std::to_string(number) +
                      " would be longer than 9 characters; without usable mpc.bus_name, bus "
                      "numbers up to " + Num(kLargestNamedBus) + " make node names");
      if (index_.count(number) != 0) return Refuse(BusText(r) + ": the bus number is given twice");
      const int i = static_cast<int>(k) + 1;
      index_[number] = i;
      if (!Bus(r, i, own_names ? mpc_.bus_name[k] : "B" + std::to_string(number))) return false;
    }
    net_.c.NUZ = net_.c.NNODES = static_cast<int32_t>(mpc_.bus.size());
    return true;
  }

  bool AreaNumbers() {
    std::set<long> seen;
    for (const MatpowerRow& r : mpc_.bus) {
      long a = 0;
      if (!WholeWithin(r.v[kArea], -kLargestNumber, kLargestNumber, a))
        return Refuse(BusText(r) + ": the area number " + Num(r.v[kArea]) +
                      " is not a whole number within +-" + Num(kLargestNumber));
      seen.insert(a);
    }
    const bool as_given = *seen.begin() >= 1 && *seen.rbegin() <= kMaxAreas;
    int next = 0;
    for (long a : seen) {
      ++next;
      if (next > kMaxAreaNumber)
        return Refuse("area " + std::to_string(a) + ": more than " + std::to_string(kMaxAreaNumber) +
                      " areas; the network holds " + std::to_string(kMaxAreaNumber));
      area_[a] = as_given ? static_cast<int>(a) : next;
    }
    return true;
  }

  // The case's bus names when every one is a usable node name: 1..9
  // characters, no comma or "!" (the data file's separators), not starting
  // with a blank or "-" (an open end), all different.
  bool NamesUsable() const {
    if (mpc_.bus_name.size() != mpc_.bus.size()) return false;
    std::set<std::string> seen;
    for (const std::string& n : mpc_.bus_name) {
      // Trailing blanks do not count, so "A" and "A " are the same name and make the whole list
      // unusable. Names are taken all or none, which keeps a made-up B2 from meeting a given one.
      std::string t = n;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (t.empty() || t.size() > 9 || t[0] == ' ' || t[0] == '-') return false;
      for (char c : t)
        if (c == ',' || c == '!' || static_cast<unsigned char>(c) < 32 ||
            static_cast<unsigned char>(c) > 126)
          return false;
      if (!seen.insert(t).second) return false;
    }
    return true;
  }

  bool Bus(const MatpowerRow& r, int i, const std::string& name) {
    Node& n = net_.node(i);
    n.name.set(name);
    long type = 0;
    if (!WholeWithin(r.v[kType], kPQ, kIsolated, type))
      return Refuse(BusText(r) + ": bus type " + Num(r.v[kType]) +
                    "; the types are 1 (PQ), 2 (PV), 3 (reference) and 4 (isolated)");
    type_[i] = static_cast<int>(type);
    if (type == kRef) {
      if (ref_ != 0)
        return Refuse(BusText(r) + ": a second reference bus; the network has one reference node");
      ref_ = i;
    }
    n.state = type == kIsolated ? kNodeIsolated : kNodeConnected;
    if (!Power(BusText(r), "Pd", "MW", r.v[kPd], n.PODB) || !Power(BusText(r), "Qd", "Mvar", r.v[kQd], n.QODB))
      return false;
    if (!ShuntConductance(r, n)) return false;
    shunt_b_[i] = r.v[kBs];
    n.area = static_cast<int8_t>(area_[static_cast<long>(r.v[kArea])]);  // checked whole
    if (n.area > net_.c.NOBL) net_.c.NOBL = n.area;
    if (n.state == kNodeConnected) net_.area(n.area).connected = 1;
    return Level(r, n);
  }

  // The shunt conductance Gs (MW at 1 p.u.) is the node's GKOMP, within the
  // data file's field.
  bool ShuntConductance(const MatpowerRow& r, Node& n) {
    const double g = r.v[kGs] * f_;
    if (!(std::fabs(g) <= 10000))
      return Refuse(BusText(r) + ": shunt conductance Gs = " + Num(r.v[kGs]) +
                    " MW; the shunt conductance GKOMP holds up to 10000 " + (kw_ ? "kW" : "MW"));
    n.GKOMP = static_cast<float>(g);
    return true;
  }

  bool Level(const MatpowerRow& r, Node& n) {
    float kv = kImportDefaultKV;
    if (!(r.v[kBaseKV] <= 0) && !Real(BusText(r), "baseKV", r.v[kBaseKV], "kV", r.v[kBaseKV], kv))
      return false;
    for (int l = 1; l <= net_.c.n_levels; ++l) {
      if (std::fabs(net_.level(l).UJMEN - kv) <= 0.1f) {
        n.level = static_cast<int32_t>(l);
        return true;
      }
    }
    if (net_.c.n_levels >= kMaxTableEntries)
      return Refuse(BusText(r) + ": baseKV " + Num(kv) + " would be a voltage level beyond " +
                    std::to_string(kMaxTableEntries) + "; the network holds " +
                    std::to_string(kMaxTableEntries) + " levels");
    Network::Reserve(net_.levels, net_.c.n_levels + 1);
    const int l = ++net_.c.n_levels;
    net_.level(l).UJMEN = kv;
    n.level = static_cast<int32_t>(l);
    return true;
  }

  // The node of a bus number; 0 when no bus has it (or it is no bus
  // number at all).
  int NodeOf(double bus) const {
    long number = 0;
    if (!WholeWithin(bus, 1, kLargestNumber, number)) return 0;
    auto it = index_.find(number);
    return it != index_.end() ? it->second : 0;
  }

  // ---- generators -----------------------------------------------------------------------

  bool Generators() {
    std::vector<bool> has_gen(static_cast<std::size_t>(net_.c.NUZ) + 1, false);
    first_gen_.assign(has_gen.size(), 0);
    for (std::size_t k = 0; k < mpc_.gen.size(); ++k) {
      const MatpowerRow& r = mpc_.gen[k];
      if (!(r.v[G::kStatus] > 0)) continue;
      const int i = NodeOf(r.v[G::kBus]);
      if (i == 0) return Refuse(GenText(mpc_, k) + ": no such bus");
      if (has_gen[i]) {
        if (!FurtherGenerator(k, i)) return false;
        continue;
      }
      has_gen[i] = true;
      first_gen_[i] = k;
      if (!Generator(k, i)) return false;
    }
    if (ref_ == 0) return Refuse("the case has no reference bus (bus type 3)");
    if (net_.node(ref_).supply == 0)
      return Refuse(BusText(mpc_.bus[ref_ - 1]) + ": the reference bus has no generator in service");
    net_.c.ref_node = static_cast<int32_t>(ref_);
    net_.c.ref_name = net_.node(ref_).name;
    return true;
  }

  bool Generator(std::size_t k, int i) {
    const MatpowerRow& r = mpc_.gen[k];
    Node& n = net_.node(i);
    const int type = type_[i];
    if (type == kIsolated) return true;  // MATPOWER leaves it out of service too
    if (net_.c.n_delivery >= kMaxTableEntries)
      return Refuse(GenText(mpc_, k) + ": more than " + std::to_string(kMaxTableEntries) +
                    " generators; the network holds " + std::to_string(kMaxTableEntries) +
                    " nodes with delivery");
    Network::Reserve(net_.deliveries, net_.c.n_delivery + 1);
    const int d = ++net_.c.n_delivery;
    n.delivery = static_cast<int32_t>(d);
    if (!Power(GenText(mpc_, k), "Pg", "MW", r.v[G::kPg], net_.delivery(d).PDOD) ||
        !Power(GenText(mpc_, k), "Qg", "Mvar", r.v[G::kQg], net_.delivery(d).QDOD))
      return false;
    if (type != kPV && type != kRef) return true;  // fixed P and Q on a PQ bus
    if (net_.c.NAP >= kMaxTableEntries)
      return Refuse(GenText(mpc_, k) + ": more than " + std::to_string(kMaxTableEntries) +
                    " voltage-controlling generators; the network holds " +
                    std::to_string(kMaxTableEntries) + " supply nodes");
    Network::Reserve(net_.supplies, net_.c.NAP + 1);
    const int s = ++net_.c.NAP;
    n.supply = static_cast<int32_t>(s);
    Supply& sup = net_.supply(s);
    const double vg = r.v[G::kVg];
    if (!(vg > 0.01) || !std::isfinite(vg))
      return Refuse(GenText(mpc_, k) + ": the voltage set point Vg = " + Num(vg) + " p.u.");
    if (!Real(GenText(mpc_, k), "Vg", vg, "p.u.", vg, sup.EZAD)) return false;
    n.U = sup.EZAD;
    sup.QMIN = ReactiveLimit(r.v[G::kQmin], -kNoReactiveLimit);
    sup.QMAX = ReactiveLimit(r.v[G::kQmax], kNoReactiveLimit);
    // The reader keeps the upper limit as the delivery's QDOD as well.
    net_.delivery(d).QDOD = HasUpperLimit(sup) ? sup.QMAX : 0.0f;
    return true;
  }

  // A further generator of a bus is a further source of its node: its
  // powers and limits add to the node's, its set point must be the node's.
  bool FurtherGenerator(std::size_t k, int i) {
    const MatpowerRow& r = mpc_.gen[k];
    const int type = type_[i];
    if (type == kIsolated) return true;
    Source s;
    s.node = static_cast<int32_t>(i);
    if (!Power(GenText(mpc_, k), "Pg", "MW", r.v[G::kPg], s.PDOD) ||
        !Power(GenText(mpc_, k), "Qg", "Mvar", r.v[G::kQg], s.QDOD))
      return false;
    float ezad = 0;
    s.holds = type == kPV || type == kRef;
    if (s.holds) {
      const double vg = r.v[G::kVg];
      if (!Real(GenText(mpc_, k), "Vg", vg, "p.u.", vg, ezad)) return false;
      const Node& n = net_.node(i);
      const float held = n.supply > 0 ? net_.supply(n.supply).EZAD : 0.0f;
      if (n.supply > 0 && std::fabs(held - ezad) > 0.0005f)
        return Refuse(GenText(mpc_, k) + ": the voltage set point Vg = " + Num(vg) +
                      " p.u. differs from Vg = " + Num(mpc_.gen[first_gen_[i]].v[G::kVg]) +
                      " p.u. of " + GenText(mpc_, first_gen_[i]) +
                      "; a node holds one voltage set point");
      s.QMIN = ReactiveLimit(r.v[G::kQmin], -kNoReactiveLimit);
      s.QMAX = ReactiveLimit(r.v[G::kQmax], kNoReactiveLimit);
      s.QDOD = s.QMAX == kNoReactiveLimit ? 0.0f : s.QMAX;
    }
    std::string conflict;
    if (!AddNodeSource(net_, s, ezad, conflict)) return Refuse(GenText(mpc_, k) + ": " + conflict);
    return true;
  }

  // A limit in the power unit, to the resolution of its field; none stays
  // none in either unit (the tables' value for none, whatever the unit).
  float ReactiveLimit(double mvar, float none) const {
    if (!(std::fabs(mvar) < kNoLimitMvar)) return none;
    const double kept = kNoReactiveLimit;
    return AsWrittenInField(std::clamp(mvar * f_, -kept, kept));
  }

  // ---- branches -------------------------------------------------------------------------

  bool Branches() {
    for (std::size_t k = 0; k < mpc_.branch.size(); ++k)
      if (!Branch(k)) return false;
    return true;
  }

  bool Branch(std::size_t k) {
    const MatpowerRow& r = mpc_.branch[k];
    const int a = NodeOf(r.v[Br::kFrom]), b = NodeOf(r.v[Br::kTo]);
    if (a == 0 || b == 0) return Refuse(BranchText(mpc_, k) + ": no such bus");
    if (a == b) return Refuse(BranchText(mpc_, k) + ": both ends on one bus");
    if (r.v[Br::kShift] != 0)
      return Refuse(BranchText(mpc_, k) + ": phase shifter (SHIFT " + Num(r.v[Br::kShift]) +
                    " deg); branches have no phase shift");
    if (r.v[Br::kX] == 0) return Refuse(BranchText(mpc_, k) + ": zero reactance");
    const double tap = r.v[Br::kTap];
    const bool levels_differ = net_.node(a).level != net_.node(b).level;
    // A line needs the same voltage level at both ends and a tap of 0 or 1. A tap of 0.98 between
    // two 110 kV buses makes a transformer, and so does a tap of 0 between 110 and 22 kV.
    const bool transformer = (tap != 0 && tap != 1) || levels_differ;
    // A branch out of service is still stored, with state 0, and counts towards the limits.
    const int8_t stav = r.v[Br::kStatus] > 0 ? kBranchOn : 0;
    return transformer ? Transformer(k, a, b, stav) : Line(k, a, b, stav);
  }

  // Ohms per unit of impedance at node i.
  double ZBase(int i) const {
    // kV squared over MVA gives ohms: 110 kV and 100 MVA make 121. baseMVA stays in MVA even when
    // the powers are kept in kW.
    const double kv = net_.UJMEN(i);
    return kv * kv / mpc_.baseMVA;
  }

  // Current (A) of a rating (MVA) at node i; 0 for none or beyond the field.
  int16_t Current(double mva, int i) const {
    if (!(mva > 0) || !std::isfinite(mva)) return 0;
    // 100 MVA at 110 kV gives 524.9, stored as 525 A. The bound of 32000 keeps the result within
    // int16_t.
    const double a = mva * 1000.0 / (std::sqrt(3.0) * net_.UJMEN(i));
    return a <= 32000 ? static_cast<int16_t>(std::lround(a)) : 0;
  }

  bool Line(std::size_t k, int a, int b, int8_t stav) {
    const MatpowerRow& r = mpc_.branch[k];
    if (net_.c.n_line_own >= kMaxTableEntries)
      return Refuse(BranchText(mpc_, k) + ": more than " + std::to_string(kMaxTableEntries) +
                    " lines; the network holds " + std::to_string(kMaxTableEntries) +
                    " lines with own parameters");
    Network::Reserve(net_.line_own, net_.c.n_line_own + 1);
    net_.ReserveLines(net_.c.NVED + 1);
    const int o = ++net_.c.n_line_own;
    LineOwn& own = net_.line_own_rec(o);
    const double zb = ZBase(a);
    const std::string element = BranchText(mpc_, k);
    if (!Real(element, "r", r.v[Br::kR], "p.u.", r.v[Br::kR] * zb, own.z.re) ||
        !Real(element, "x", r.v[Br::kX], "p.u.", r.v[Br::kX] * zb, own.z.im) ||
        !Real(element, "b", r.v[Br::kB], "p.u.", r.v[Br::kB] / zb * 1e6, own.B))
      return false;
    own.IMAX = Current(r.v[Br::kRateA], a);
    own.ratio0 = {3.0f, 3.0f};
    const int l = ++net_.c.NVED;
    sitcalc::Line& ln = net_.line(l);
    ln.name.set("L" + std::to_string(k + 1));
    ln.from = static_cast<int32_t>(a);
    ln.to = static_cast<int32_t>(b);
    ln.DELKA = 1.0f;
    ln.STAV = stav;
    ln.saved_state = 0;
    ln.type = static_cast<int32_t>(-o);
    ++net_.c.n_branches;
    return true;
  }

  // MATPOWER's branch is an ideal transformer tap:1 at the from bus and the
  // impedance at the to bus; our impedance data put the impedance at the
  // primary and PREVOD at the secondary. With the from bus as primary the
  // same two-port is PREVOD = 1/tap and Z = z * tap^2; with the to bus as
  // primary it is PREVOD = tap and Z = z.
  bool Transformer(std::size_t k, int a, int b, int8_t stav) {
    const MatpowerRow& r = mpc_.branch[k];
    if (net_.c.n_trafo2_own >= kMaxTableEntries)
      return Refuse(BranchText(mpc_, k) + ": more than " + std::to_string(kMaxTableEntries) +
                    " transformers; the network holds " + std::to_string(kMaxTableEntries) +
                    " transformers with own parameters");
    Network::Reserve(net_.trafo2_own, net_.c.n_trafo2_own + 1);
    net_.ReserveTrafo2s(net_.c.NT2 + 1);
    const double tap = r.v[Br::kTap] == 0 ? 1.0 : r.v[Br::kTap];
    if (!std::isfinite(tap))
      return Refuse(BranchText(mpc_, k) + ": the ratio " + Num(tap) + " is not a finite number");
    const bool from_primary = net_.UJMEN(a) >= net_.UJMEN(b);
    const int primary = from_primary ? a : b, secondary = from_primary ? b : a;
    const double scale = (from_primary ? tap * tap : 1.0) * ZBase(primary);
    const int o = ++net_.c.n_trafo2_own;
    Trafo2Own& own = net_.trafo2_own_rec(o);
    const std::string element = BranchText(mpc_, k);
    if (!Real(element, "r", r.v[Br::kR], "p.u.", r.v[Br::kR] * scale, own.z.re) ||
        !Real(element, "x", r.v[Br::kX], "p.u.", r.v[Br::kX] * scale, own.z.im))
      return false;
    own.IN2 = Current(r.v[Br::kRateA], secondary);
    own.ratio0 = {1.0f, 1.0f};
    own.zap1 = own.zap2 = 'Y';
    const int t = ++net_.c.NT2;
    Trafo2& tr = net_.trafo2(t);
    tr.name.set("T" + std::to_string(k + 1));
    tr.from = static_cast<int32_t>(primary);
    tr.to = static_cast<int32_t>(secondary);
    tr.letter = 'T';
    if (!Real(element, "ratio", r.v[Br::kTap], "", from_primary ? 1.0 / tap : tap, tr.PREVOD))
      return false;
    tr.NODB = 0;
    tr.STAV = stav;
    tr.saved_state = 0;
    tr.type = static_cast<int32_t>(-o);
    ++net_.c.n_branches;
    if (stav != 0) AddTransformerCharging(r, a, b, tap);
    return true;
  }

  // Transformer data have no charging: the charging b of a transformer
  // branch becomes shunt susceptance at its buses, as MATPOWER's admittance
  // matrix has it: b/2 at the to bus, b/(2 tap^2) at the from bus (Mvar at
  // 1 p.u.).
  void AddTransformerCharging(const MatpowerRow& r, int from, int to, double tap) {
    const double half = r.v[Br::kB] * mpc_.baseMVA / 2;
    shunt_b_[from] += half / (tap * tap);
    shunt_b_[to] += half;
  }

  // ---- shunts ---------------------------------------------------------------------------

  // The shunt susceptance of each bus (Bs and the charging of its
  // transformers) is its compensation QKOMP.
  bool Shunts() {
    for (int i = 1; i <= net_.c.NUZ; ++i) {
      const double q = shunt_b_[i] * f_;
      if (!(std::fabs(q) <= 10000))
        return Refuse(BusText(mpc_.bus[i - 1]) + ": shunt Bs = " + Num(shunt_b_[i]) +
                      " Mvar" + (shunt_b_[i] != mpc_.bus[i - 1].v[kBs] ? " with transformer charging" : "") +
                      "; the compensation QKOMP holds up to 10000 " + (kw_ ? "kvar" : "Mvar"));
      net_.node(i).QKOMP = AsWrittenInField(q);
    }
    return true;
  }

  // ---- general data ---------------------------------------------------------------------

  bool Finish() {
    ControlBlock& c = net_.c;
    std::string name = mpc_.name.empty() ? std::string("case") : mpc_.name;
    c.network_name.set("MATPOWER " + name);
    c.version_name.set("IMPORT, baseMVA " + Num(mpc_.baseMVA));
    // These settings do not come from the case; each import gets the same ones.
    c.EDP = c.EDQ = 0.001f;
    c.EDS = 1.0f;
    c.EPSU = 0.3f;
    c.NTM = 0;
    c.NIMN = 3;
    c.NIMX = 12;
    c.NRS = 66;
    c.NZR = 132;
    c.CZV = 0;
    c.PJAK = 1;
    c.qlimit_mode = 'O';
    // JEDV has to agree with f_: with the other letter the stored powers would be taken a thousand
    // times too large or too small.
    c.JEDV = kw_ ? 'K' : 'M';
    c.RKP = c.RKQ = 0.0f;
    return true;
  }

  const MatpowerCase& mpc_;
  Network& net_;
  std::string& refusal_;
  bool kw_ = false;
  double f_ = 1.0;
  int ref_ = 0;
  std::vector<int> type_;  // node -> its bus type
  std::vector<std::size_t> first_gen_;  // node -> its first generator
  std::vector<double> shunt_b_;  // node -> shunt susceptance, Mvar at 1 p.u.
  std::map<long, int> index_;  // bus number -> node
  std::map<long, int> area_;   // area number -> our area
};

}  // namespace

bool ConvertMatpowerCase(const MatpowerCase& mpc, Network& net, std::string& refusal) {
  // A message from an earlier call is cleared, so refusal is empty after a success. The network is
  // reset before the case is checked, so its old contents are gone even when the case is refused.
  refusal.clear();
  Converter c(mpc, net, refusal);
  return c.Run();
}

}  // namespace sitcalc
