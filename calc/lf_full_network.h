#pragma once
// A network at full capacity for tests and benchmarks: 40 nodes, 30 lines,
// 15 two-winding and 5 three-winding transformers. A 110 kV ring of 15
// nodes (double lines) feeds 25 nodes at 22 kV, each through a transformer;
// node 1 is the reference, node 8 a supply node with reactive limits.
// Header-only; used by tests and benchmarks.

#include <cstdio>
#include <memory>

#include "model/test_network_builder.h"

namespace sitcalc::testing {

inline std::unique_ptr<Network> FullCapacityNetwork() {
  NetworkBuilder nb;
  Network& n = nb.net();
  char name[10];
  for (int i = 1; i <= 15; ++i) {
    std::snprintf(name, sizeof name, "VVN%02d", i);
    nb.Node(name, 110.0f, i <= 8 ? 1 : 2);
  }
  for (int i = 16; i <= 40; ++i) {
    std::snprintf(name, sizeof name, "VN%02d", i);
    nb.Node(name, 22.0f, i <= 28 ? 1 : 2);
  }
  auto supply = [&](int node, float ezad, int qmin, int qmax, float pdod) {
    nb.Supply(node, ezad);
    Supply& s = n.supply(n.c.NAP);
    s.QMIN = static_cast<int16_t>(qmin);
    s.QMAX = static_cast<int16_t>(qmax);
    const int d = ++n.c.n_delivery;
    n.delivery(d).PDOD = pdod;
    n.delivery(d).QDOD = static_cast<float>(qmax);
    n.node(node).delivery = static_cast<int32_t>(d);
    n.node(node).U = ezad;
  };
  supply(1, 1.03f, -9999, 9999, 0.0f);
  supply(8, 1.02f, -30, 60, 40.0f);
  nb.Reference("VVN01");
  n.c.ref_node = 1;
  for (int i = 2; i <= 15; ++i) {
    n.node(i).PODB = 2.0f;
    n.node(i).QODB = 0.8f;
  }
  for (int i = 16; i <= 40; ++i) {
    n.node(i).PODB = 3.0f;
    n.node(i).QODB = 1.0f;
  }
  const int lt = nb.LineType("240AlFe", 0.12f, 0.40f, 2.8f, 600);
  for (int i = 1; i <= 15; ++i) {
    const int j = i % 15 + 1;
    std::snprintf(name, sizeof name, "V%02dA", i);
    nb.TypedLine(name, i, j, lt, 12.0f);
    std::snprintf(name, sizeof name, "V%02dB", i);
    nb.TypedLine(name, i, j, lt, 12.0f);
  }
  const int tt = nb.NameplateType("T40", 40.0f, 110.0f, 23.0f, 11.0f, 180.0f, 30.0f, 0.5f,
                                  1.5f, 'S');
  for (int k = 1; k <= 15; ++k) {
    std::snprintf(name, sizeof name, "T%02d", k);
    nb.Trafo(name, k, 15 + k, tt, 't', k % 3 - 1);
  }
  NetworkBuilder::Trafo3Plate plate{{40, 40, 20}, {110, 23, 23}, {11, 18, 6},
                                    {200, 150, 100}, 40, 0.6f, 1.5f, 'S', {210, 1000, 500}};
  const int t3 = nb.OwnTrafo3(plate);
  for (int k = 1; k <= 5; ++k) {
    std::snprintf(name, sizeof name, "TR3%d", k);
    nb.Trafo3(name, 2 * k + 1, 29 + 2 * k, 30 + 2 * k, t3);
  }
  n.c.EDP = n.c.EDQ = 0.001f;
  n.c.EPSU = 0.3f;
  n.c.NTM = 0;
  n.c.NIMN = 3;
  n.c.NIMX = 12;
  n.c.PJAK = 1;
  n.c.start_mode = 'N';
  n.c.qlimit_mode = 'O';
  return nb.take();
}

}  // namespace sitcalc::testing
