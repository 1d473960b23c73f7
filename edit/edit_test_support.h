#pragma once
// Networks for the tests of the element changes: read from testdata/ with a
// sink that keeps every line, and computed as the batch run computes them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/admittance.h"
#include "calc/connectivity.h"
#include "calc/loadflow.h"
#include "calc/ordering.h"
#include "model/base_data.h"
#include "model/message.h"

namespace sitcalc::edit_testing {

struct Sink : MessageSink {
  std::vector<std::string> screen, report, log;
  void ScreenLine(std::string_view l) override { screen.emplace_back(l); }
  void ReportLine(std::string_view l) override { report.emplace_back(l); }
  void LogLine(std::string_view l) override { log.emplace_back(l); }
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return true; }
  bool ScreenHas(std::string_view text) const {
    for (const auto& s : screen)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  void Clear() { screen.clear(), report.clear(), log.clear(); }
};

struct Quiet : LoadFlowConsole {
  void Begin(std::string_view) override {}
  void ProtocolLine(std::string_view, bool) override {}
  bool EscPressed() override { return false; }
  bool ContinueIterating() override { return false; }
};

struct TestNet {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  Sink sink;
  Network& operator*() { return *net; }
  Network* operator->() { return net.get(); }
};

inline std::string TestData(std::string_view name) {
  return std::string(SITCALC_TESTDATA) + "/" + std::string(name);
}

inline std::unique_ptr<TestNet> ReadNet(const std::string& path,
                                        const std::string& types = TestData("VNTYPY.TAB")) {
  auto t = std::make_unique<TestNet>();
  t->net->sink = &t->sink;
  BaseDataSources src;
  src.base_path = path;
  src.type_path = types;
  ReadBaseData(*t->net, src);
  return t;
}

// Connectivity check, matrix, ordering and load flow; true when converged.
inline bool Compute(TestNet& t) {
  Network& net = *t.net;
  if (net.c.error) return false;
  CheckConnectivity(net, 0);
  if (net.c.error) return false;
  if (!BuildAdmittanceMatrix(net) || net.c.error) return false;
  if (!OrderElimination(net) || net.c.error) return false;
  Quiet q;
  return RunLoadFlow(net, *t.work, q) == LoadFlowResult::Converged;
}

inline Name9 N(std::string_view s) { return Name9(s); }

}  // namespace sitcalc::edit_testing
