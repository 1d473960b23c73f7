#pragma once
// A load-flow protocol on a recorded screen: the title and every line
// kept, Esc and the answers to the question scripted.

#include <string>
#include <string_view>
#include <vector>

#include "report/loadflow_protocol.h"

namespace sitcalc::testing {

class RecordingProtocol : public ScreenProtocol {
 public:
  std::vector<std::string> lines;
  std::string title;
  char page_control = ' ';
  int esc_at = 0;            // poll number at which Esc arrives
  int continue_answers = 0;  // how many times to answer A
  int asked = 0, polls = 0;
  char PageControl() const override { return page_control; }
  void Begin(std::string_view t) override { title = t; }
  void ProtocolLine(std::string_view l, bool) override { lines.emplace_back(l); }
  bool EscPressed() override { return ++polls == esc_at; }
  bool ContinueIterating() override { return asked++ < continue_answers; }
};

}  // namespace sitcalc::testing
