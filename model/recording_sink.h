#pragma once
// Message sinks for tests. RecordingSink keeps every line of the three
// channels, so a test can look at what went to the screen, the report and
// the change log; the report is its own channel and the change log is on
// unless a test switches them. QuietSink drops everything. Header-only; used
// by tests only.

#include <string>
#include <string_view>
#include <vector>

#include "model/message.h"

namespace sitcalc::testing {

class RecordingSink : public MessageSink {
 public:
  std::vector<std::string> screen, report, log;
  bool report_is_screen = false;
  bool log_on = true;

  void ScreenLine(std::string_view l) override { screen.emplace_back(l); }
  void ReportLine(std::string_view l) override { report.emplace_back(l); }
  void LogLine(std::string_view l) override { log.emplace_back(l); }
  bool ReportIsScreen() const override { return report_is_screen; }
  bool LogOn() const override { return log_on; }

  // True when a screen line contains text.
  bool ScreenHas(std::string_view text) const {
    for (const std::string& s : screen)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  void Clear() {
    screen.clear();
    report.clear();
    log.clear();
  }
};

class QuietSink : public MessageSink {
 public:
  void ScreenLine(std::string_view) override {}
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
};

}  // namespace sitcalc::testing
