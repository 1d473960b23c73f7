#pragma once
// For tests: whether a computed network is a solution, from the branch
// flows as the results report computes them. Each node's generation less
// its load and compensation (at its voltage) must equal what its branches
// take.

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "calc/flows.h"
#include "model/network.h"

namespace sitcalc::testing_balance {

// Generation less load and compensation at node i, at its voltage.
inline std::complex<double> NodeSupply(const Network& net, int i) {
  if (i > net.c.NUZ) return 0;
  const Node& n = net.node(i);
  double kp = net.c.RKP, kq = net.c.RKQ;
  if (n.load_char > 0) {
    kp = net.load_chars[n.load_char - 1].KP;
    kq = net.load_chars[n.load_char - 1].KQ;
  }
  const double u = n.U;
  const double pl = kp == 0 ? n.PODB : n.PODB * std::pow(u, kp);
  const double ql = kq == 0 ? n.QODB : n.QODB * std::pow(u, kq);
  std::complex<double> s(-pl, -ql + n.QKOMP * u * u);
  if (n.delivery != 0) {
    const Delivery& d = net.deliveries[n.delivery - 1];
    s += std::complex<double>(d.PDOD, d.QDOD);
  }
  return s;
}

inline void AddTerminals(const BranchInput& in, const BranchResult& r,
                         std::vector<std::complex<double>>& into) {
  if (!r.in_service) return;
  for (int t = 0; t < in.n_terminals; ++t)
    if (in.terminal_node[t] > 0) into[in.terminal_node[t] - 1] += std::complex<double>(r.t[t].p, r.t[t].q);
}

// The largest P and Q mismatch of any node but the reference: what it gets
// less what its branches take.
inline void WorstBalance(Network& net, double& dp, double& dq) {
  auto flows = std::make_unique<FlowTable>();
  ComputeAllFlows(net, *flows);
  std::vector<std::complex<double>> taken(static_cast<std::size_t>(net.node_slots()));
  for (int k = 0; k < flows->n_lines; ++k) AddTerminals(flows->line_in[k], flows->line[k], taken);
  for (int k = 0; k < flows->n_trafo2; ++k) AddTerminals(flows->trafo2_in[k], flows->trafo2[k], taken);
  for (int k = 0; k < flows->n_trafo3; ++k) AddTerminals(flows->trafo3_in[k], flows->trafo3[k], taken);
  dp = dq = 0;
  for (int i = 1; i <= net.c.NNODES; ++i) {
    if (i == net.c.ref_node || !NodeInComputation(net, i)) continue;
    const std::complex<double> miss = NodeSupply(net, i) - taken[i - 1];
    dp = std::max(dp, std::fabs(miss.real()));
    dq = std::max(dq, std::fabs(miss.imag()));
  }
}

}  // namespace sitcalc::testing_balance
