#pragma once
// The connectivity check's heading and questions as lines of the screen
// channel of the message sink (standard error in batch runs), among the
// check's messages: the heading indented by 17 columns, a question with its
// answer letters and the preset answer taken, "... ? [NA] : N". Nothing
// waits.

#include <string_view>

#include "calc/connectivity.h"

namespace sitcalc {

inline constexpr std::string_view kCheckHeading = "----- KONTROLA ZAPOJENI SITE -----";

class CheckLines : public CheckDialog {
 public:
  int ShowHeading(Network& net) override;
  char Ask(Network& net, std::string_view question, std::string_view answers) override;
  bool AsksBelowHeading() const override { return true; }
  void Pause(Network&) override {}
};

}  // namespace sitcalc
