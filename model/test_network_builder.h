#pragma once
// Small networks built directly in code for tests: nodes, lines and
// transformers added one call at a time, connected and fully switched on
// unless a test says otherwise. Header-only; used by tests only.

#include <memory>
#include <string_view>

#include "model/network.h"

namespace sitcalc::testing {

class NetworkBuilder {
 public:
  NetworkBuilder() : net_(std::make_unique<Network>()) {
    net_->Reset();
    // Set after Reset, so that Reset cannot overwrite it.
    net_->c.JEDV = 'M';
  }

  Network& net() { return *net_; }
  // Leaves net_ null, so this must be the last call on the builder.
  std::unique_ptr<Network> take() { return std::move(net_); }

  // A node on the level of UJMEN kv (levels shared by equal voltages).
  int Node(std::string_view name, float kv, int area = 1) {
    Network& n = *net_;
    int i = ++n.c.NUZ;
    n.c.NNODES = n.c.NUZ;
    InitNode(i, name, kv, area);
    if (area > n.c.NOBL) n.c.NOBL = static_cast<int32_t>(area);
    return i;
  }

  // Supply record on node i with EZAD.
  void Supply(int i, float ezad) {
    Network& n = *net_;
    int s = ++n.c.NAP;
    n.supply(s).EZAD = ezad;
    n.node(i).supply = static_cast<int32_t>(s);
  }

  // Stores the name without looking it up, so it may be called before the node is added.
  void Reference(std::string_view name) { net_->c.ref_name.set(name); }

  int LineType(std::string_view name, float r, float x, float b, int imax) {
    Network& n = *net_;
    int t = ++n.c.n_line_types;
    LineTypeAt(t).name.set(name);
    LineTypeAt(t).z = {r, x};
    LineTypeAt(t).B = b;
    LineTypeAt(t).IMAX = static_cast<int16_t>(imax);
    LineTypeAt(t).ratio0 = {3.0f, 3.0f};
    return t;
  }

  int TypedLine(std::string_view name, int from, int to, int type, float km, int stav = 3) {
    Network& n = *net_;
    int k = ++n.c.NVED;
    Line& l = n.line(k);
    l.name.set(name);
    l.from = static_cast<int32_t>(from);
    l.to = static_cast<int32_t>(to);
    l.type = static_cast<int32_t>(type);
    l.DELKA = km;
    l.STAV = static_cast<int8_t>(stav);
    l.saved_state = 0;
    ++n.c.n_branches;
    return k;
  }

  int OwnLine(std::string_view name, int from, int to, float r, float x, float b, int imax,
              float km = 1.0f, int stav = 3) {
    Network& n = *net_;
    int o = ++n.c.n_line_own;
    LineOwn& rec = n.line_own_rec(o);
    rec.z = {r, x};
    rec.B = b;
    rec.IMAX = static_cast<int16_t>(imax);
    rec.ratio0 = {3.0f, 3.0f};
    // The minus sign marks an own record: the first own line gets type -1, whatever the line's own
    // number is.
    return TypedLine(name, from, to, -o, km, stav);
  }

  // Nameplate ("t") two-winding type.
  int NameplateType(std::string_view name, float sn, float un1, float un2, float ek, float pk,
                    float p0, float i0, float eod, char reg, int in1 = 100, int in2 = 500) {
    Network& n = *net_;
    int t = ++n.c.n_trafo2_types;
    Trafo2Type& ty = n.trafo2_type(t);
    ty.name.set(name);
    // Both two-winding forms share one table and one numbering, told apart by this letter: an
    // impedance type added after one nameplate type gets number 2.
    ty.letter = 't';
    ty.SN = sn, ty.UN1 = un1, ty.UN2 = un2, ty.Ek = ek, ty.Pk = pk;
    ty.P0 = p0, ty.I0 = i0, ty.EOD = eod, ty.REG = reg;
    ty.IN1 = static_cast<int16_t>(in1), ty.IN2 = static_cast<int16_t>(in2);
    ty.zap1 = 'Y', ty.zap2 = 'D';
    return t;
  }

  // Impedance ("T") two-winding type.
  int ImpedanceType(std::string_view name, float r, float x, float p0, int in2) {
    Network& n = *net_;
    int t = ++n.c.n_trafo2_types;
    Trafo2Type& ty = n.trafo2_type(t);
    ty.name.set(name);
    ty.letter = 'T';
    ty.z = {r, x};
    ty.P0 = p0;
    ty.IN2 = static_cast<int16_t>(in2);
    return t;
  }

  int Trafo(std::string_view name, int from, int to, int type, char letter, int nodb = 0,
            float prevod = 1.0f, int stav = 3) {
    Network& n = *net_;
    int k = ++n.c.NT2;
    Trafo2& t = n.trafo2(k);
    t.name.set(name);
    t.from = static_cast<int32_t>(from);
    t.to = static_cast<int32_t>(to);
    t.type = static_cast<int32_t>(type);
    t.letter = letter;
    t.NODB = static_cast<int16_t>(nodb);
    t.PREVOD = prevod;
    t.STAV = static_cast<int8_t>(stav);
    t.saved_state = 0;
    ++n.c.n_branches;
    return k;
  }

  // Own three-winding data record; returns the type reference (-k).
  struct Trafo3Plate {
    // Index 0 to 2 is the winding, in the same order as the three nodes given to Trafo3.
    float SN[3], UN[3], Ek[3], Pk[3];
    float P0, I0, EOD;
    char REG;
    int IM[3];
  };
  int OwnTrafo3(const Trafo3Plate& p) {
    Network& n = *net_;
    int o = ++n.c.n_trafo3_own;
    Trafo3Own& rec = n.trafo3_own_rec(o);
    for (int i = 0; i < 3; ++i) {
      rec.SN[i] = p.SN[i], rec.UN[i] = p.UN[i], rec.Ek[i] = p.Ek[i], rec.Pk[i] = p.Pk[i];
      rec.IM[i] = static_cast<int16_t>(p.IM[i]);
    }
    rec.P0 = p.P0, rec.I0 = p.I0, rec.EODB = p.EOD, rec.REG = p.REG;
    // Passed on unchanged as the type of Trafo3; the first own record gives -1.
    return -o;
  }

  int Trafo3(std::string_view name, int n1, int n2, int n3, int type, int nodb = 0,
             int stav = 7) {
    Network& n = *net_;
    int k = ++n.c.NT3;
    sitcalc::Trafo3& t = n.trafo3(k);
    t.name.set(name);
    t.node[0] = static_cast<int32_t>(n1);
    t.node[1] = static_cast<int32_t>(n2);
    t.node[2] = static_cast<int32_t>(n3);
    t.type = static_cast<int32_t>(type);
    t.NODB = static_cast<int8_t>(nodb);
    t.STAV = static_cast<int8_t>(stav);
    t.saved_state = 0;
    ++n.c.n_branches;
    return k;
  }

 private:
  // Inside this class LineType names the method, so the record type needs its namespace; the same
  // holds for Node and Trafo3.
  sitcalc::LineType& LineTypeAt(int t) { return net_->line_type(t); }

  void InitNode(int i, std::string_view name, float kv, int area) {
    Network& n = *net_;
    int level = 0;
    for (int l = 1; l <= n.c.n_levels; ++l)
      if (n.level(l).UJMEN == kv) level = l;
    if (level == 0) {
      level = ++n.c.n_levels;
      n.level(level).UJMEN = kv;
    }
    sitcalc::Node& node = n.node(i);
    node.name.set(name);
    node.level = static_cast<int32_t>(level);
    node.area = static_cast<int8_t>(area);
    node.state = kNodeConnected;
    node.auto_isolated = 0;
    node.U = 1.0;
    node.angle = 0.0;
  }

  std::unique_ptr<Network> net_;
};

}  // namespace sitcalc::testing
