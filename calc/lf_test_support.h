#pragma once
// Small networks filled in directly for the computation tests, and
// recording doubles of the message sink and the load-flow console.

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "calc/admittance.h"
#include "calc/matrix_test_support.h"
#include "calc/compute.h"
#include "calc/loadflow.h"
#include "calc/params.h"
#include "model/message.h"
#include "model/recording_sink.h"

namespace sitcalc::testing {

// The computation tests' sink: the report goes to the screen unless a test
// says it goes to a file, and no change log is open.
class LoadFlowSink : public RecordingSink {
 public:
  LoadFlowSink() {
    report_is_screen = true;
    log_on = false;
  }
};

// A console that counts the starts and notes the iteration of each
// evaluation, with Esc and the answers to the question scripted.
class ScriptedConsole : public LoadFlowConsole {
 public:
  int started = 0;
  std::vector<int> evaluations;  // w.iter of each evaluation
  int esc_at = 0;       // iteration (poll number) at which Esc arrives
  int continue_answers = 0;  // how many times to answer A
  int asked = 0, polls = 0;
  void Started(Network&) override { ++started; }
  void Evaluated(Network&, const LoadFlowWork& w) override { evaluations.push_back(w.iter); }
  bool EscPressed() override { return ++polls == esc_at; }
  bool ContinueIterating() override { return asked++ < continue_answers; }
};

// A network built node by node and branch by branch; the branches are kept
// as pi-equivalents so the tests can check the node balances independently
// of the matrix code.
class SmallNetwork {
 public:
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::vector<PiBranch> branches;
  LoadFlowSink sink;
  static constexpr double kScale = 110.0 * 110.0;
  // Handed to the entry by Prepare (the ordering leaves it alone); the tests
  // run the load flow with a work of their own.
  std::unique_ptr<LoadFlowWork> prepare_work = std::make_unique<LoadFlowWork>();

  SmallNetwork() {
    Network& n = *net;
    n.Reset();
    SetComputationDefaults(n);
    n.c.EDP = n.c.EDQ = 0.001f;
    n.c.NIMN = 3;
    n.c.NIMX = 12;
    n.c.NTM = 0;
    n.c.start_mode = 'N';
    n.c.qlimit_mode = 'O';
    n.c.NOBL = 1;
    n.c.n_levels = 1;
    n.level(1).UJMEN = 110.0f;
    n.sink = &sink;
  }

  int AddNode(const char* name, double podb, double qodb, int area = 1) {
    Network& n = *net;
    const int i = ++n.c.NUZ;
    n.c.NNODES = n.c.NUZ;
    Node& node = n.node(i);
    node.name.set(name);
    node.PODB = static_cast<float>(podb);
    node.QODB = static_cast<float>(qodb);
    node.state = kNodeConnected;
    node.level = 1;
    node.area = static_cast<int8_t>(area);
    if (area > n.c.NOBL) n.c.NOBL = static_cast<int32_t>(area);
    return i;
  }

  void AddGeneration(int node, double pdod, double qdod) {
    Network& n = *net;
    const int d = ++n.c.n_delivery;
    n.delivery(d).PDOD = static_cast<float>(pdod);
    n.delivery(d).QDOD = static_cast<float>(qdod);
    n.node(node).delivery = static_cast<int32_t>(d);
  }

  void MakeSupply(int node, double ezad, int qmin, int qmax, double pdod, double qdod) {
    Network& n = *net;
    const int s = ++n.c.NAP;
    n.supply(s).EZAD = static_cast<float>(ezad);
    n.supply(s).QMIN = static_cast<int16_t>(qmin);
    n.supply(s).QMAX = static_cast<int16_t>(qmax);
    n.node(node).supply = static_cast<int32_t>(s);
    n.node(node).U = ezad;
    AddGeneration(node, pdod, qdod);
  }

  void AddLine(int a, int b, double r, double x, double b_us = 0) {
    PiBranch br;
    br.name.set("L" + std::to_string(branches.size() + 1));
    br.kind = BranchKind::Line;
    br.element = static_cast<int32_t>(branches.size() + 1);
    br.a = static_cast<int32_t>(a);
    br.b = static_cast<int32_t>(b);
    const std::complex<double> y = kScale / std::complex<double>(r, x);
    br.g = y.real();
    br.b_series = y.imag();
    br.b1 = br.b2 = b_us * 5e-7 * kScale;
    branches.push_back(br);
  }

  void AddRatioBranch(int a, int b, double r, double x, double t) {
    PiBranch br;
    br.name.set("T" + std::to_string(branches.size() + 1));
    br.kind = BranchKind::Trafo2;
    br.element = static_cast<int32_t>(branches.size() + 1);
    br.a = static_cast<int32_t>(a);
    br.b = static_cast<int32_t>(b);
    const std::complex<double> y12 = kScale / std::complex<double>(r, x);
    const std::complex<double> y = y12 / t;
    const std::complex<double> sh2 = y12 * (1.0 / (t * t) - 1.0 / t);
    br.g = y.real();
    br.b_series = y.imag();
    br.g1 = 0;
    br.b1 = 0;
    br.g2 = sh2.real();
    br.b2 = sh2.imag();
    branches.push_back(br);
  }

  void SetReference(int node) {
    net->c.ref_node = static_cast<int32_t>(node);
    net->c.ref_name = net->node(node).name;
  }

  // The matrix from the branch list, then the ordering through the entry.
  bool Prepare() {
    Network& n = *net;
    n.c.n_branches = static_cast<int32_t>(branches.size());
    return AssembleAdmittance(n, branches.data(), static_cast<int>(branches.size())) &&
           ComputeNetwork(n, *prepare_work, kOrderStage).outcome == ComputeOutcome::Computed;
  }

  std::complex<double> Voltage(int i) const {
    return std::polar(net->node(i).U, net->node(i).angle);
  }

  // Power the network takes out of node i, from the branch list.
  std::complex<double> Injection(int i) const {
    std::complex<double> s = 0;
    for (const PiBranch& br : branches) {
      const std::complex<double> y(br.g, br.b_series);
      if (br.a == i)
        s += Voltage(i) * std::conj(y * (Voltage(i) - Voltage(br.b)) +
                                    std::complex<double>(br.g1, br.b1) * Voltage(i));
      if (br.b == i)
        s += Voltage(i) * std::conj(y * (Voltage(i) - Voltage(br.a)) +
                                    std::complex<double>(br.g2, br.b2) * Voltage(i));
    }
    return s;
  }

  // Largest P (all but the reference) and Q (nodes with a magnitude
  // variable) mismatch of the final voltages, constant-power loads.
  double WorstMismatch() const {
    const Network& n = *net;
    double worst = 0;
    for (int i = 1; i <= n.c.NUZ; ++i) {
      const Node& node = n.node(i);
      const double u = node.U;
      double kp = n.c.RKP, kq = n.c.RKQ;
      if (node.load_char > 0) {
        kp = n.load_chars[node.load_char - 1].KP;
        kq = n.load_chars[node.load_char - 1].KQ;
      }
      const double pl = node.PODB * std::pow(u, kp), ql = node.QODB * std::pow(u, kq);
      const double qc = node.QKOMP * u * u;
      double pg = 0, qg = 0;
      if (node.delivery) {
        pg = n.deliveries[node.delivery - 1].PDOD;
        qg = n.deliveries[node.delivery - 1].QDOD;
      }
      const std::complex<double> s = Injection(i);
      worst = std::max(worst, std::fabs(pg - pl - s.real()));
      worst = std::max(worst, std::fabs(qg - ql + qc - s.imag()));
    }
    return worst;
  }
};

// Slack A, loads B, C, D; a ring A-B-C-D-A with a parallel pair A-B.
inline void BuildRing(SmallNetwork& t, bool pv_node) {
  const int a = t.AddNode("A", 5, 2);
  const int b = t.AddNode("B", 40, 15);
  const int c = t.AddNode("C", 30, 10, 2);
  const int d = t.AddNode("D", 20, -5, 2);
  t.MakeSupply(a, 1.03, -9999, 9999, 0, 0);
  t.SetReference(a);
  if (pv_node) t.MakeSupply(c, 1.01, -9999, 9999, 25, 0);
  t.AddLine(a, b, 2.4, 7.8, 50);
  t.AddLine(a, b, 2.4, 7.8, 50);
  t.AddLine(b, c, 4.0, 12.0, 80);
  t.AddLine(c, d, 1.5, 5.0, 30);
  t.AddLine(d, a, 5.0, 15.0, 90);
}

}  // namespace sitcalc::testing
