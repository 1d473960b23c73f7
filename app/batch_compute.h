#pragma once
// The compute step of a batch run: connectivity check, admittance matrix,
// elimination ordering and load flow, with the iteration protocol on
// standard error and the questions answered by their defaults.

#include <string>
#include <string_view>

#include "calc/compute.h"
#include "model/network.h"
#include "report/check_lines.h"
#include "report/intermediate_table.h"
#include "report/loadflow_protocol.h"

namespace sitcalc {

// Console of a batch load flow: protocol lines to standard error, no Esc
// (nor a title that offers it), "pokracovat v iteracich Ano/Ne" answered N;
// intermediate results go to the report.
class BatchLoadFlowConsole : public ScreenProtocol, public IntermediatePager {
 public:
  explicit BatchLoadFlowConsole(Network& net) : net_(net) {}
  void Begin(std::string_view title) override;
  void ProtocolLine(std::string_view line, bool at_bottom) override;
  bool EscPressed() override { return false; }
  bool TakesEsc() const override { return false; }
  bool ContinueIterating() override;
  void ShowIntermediate(const Network& net, const LoadFlowWork& w) override {
    ShowIntermediateResults(net, w, *this);
  }
  void IntermediateLine(std::string_view line) override;

 private:
  Network& net_;
};

// The observer of a batch computation: the check's messages shown, its
// question answered by its preset answer on standard error, the load flow's
// protocol on standard error.
class BatchObserver : public ComputeObserver {
 public:
  explicit BatchObserver(Network& net) : console_(net) {}
  bool ShowsCheck() const override { return true; }
  CheckDialog* CheckQuestions() override { return &check_; }
  LoadFlowConsole* Protocol() override { return &console_; }

 private:
  CheckLines check_;
  BatchLoadFlowConsole console_;
};

// Computes a network just read, every stage, with the check's messages and
// the load flow's protocol on standard error.
ComputeResult ComputeBatch(Network& net, LoadFlowWork& work);

// Writes bytes as the CSV file path (its folder created when missing),
// replacing it whole. False with the reason on standard error when it
// cannot be written.
bool WriteCsvFile(const std::string& path, std::string_view bytes);

// Writes nodes.csv as path (its folder created when missing); computed
// false leaves the result fields empty. False with the reason on standard
// error when it cannot be written.
bool WriteNodesCsv(const Network& net, const std::string& path, bool computed);

}  // namespace sitcalc
