#include "report/check_lines.h"

#include <cstring>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

namespace {

void ScreenLine(Network& net, std::string_view line) {
  if (net.sink != nullptr) net.sink->ScreenLine(line);
}

}  // namespace

int CheckLines::ShowHeading(Network& net) {
  char line[17 + kCheckHeading.size()];
  std::memset(line, ' ', 17);
  std::memcpy(line + 17, kCheckHeading.data(), kCheckHeading.size());
  ScreenLine(net, {line, sizeof line});
  return 1;
}

char CheckLines::Ask(Network& net, std::string_view question, std::string_view answers) {
  // As the prompt shows it, with its preset answer taken.
  std::string_view q = question;
  while (!q.empty() && q.back() == ' ') q.remove_suffix(1);
  FormattedLines l = Format("(A,' ? [',A,'] : ',A)", {q, answers, answers.substr(0, 1)});
  if (l.count() > 0) ScreenLine(net, l.line(0));
  return answers.empty() ? ' ' : answers[0];
}

}  // namespace sitcalc
