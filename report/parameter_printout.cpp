#include "report/parameter_printout.h"

#include <cstring>

#include "model/format.h"
#include "model/message.h"

namespace sitcalc {

const std::string_view kParameterQuestionText[kParameterQuestions] = {
    " mezivysledky Uplne/Zkracene/Informacni/Ne ",
    " jakobian v kazde iteraci Ano/Ne ",
    " pocatecni napeti Predesla/Jmenovita/Napajece ",
    " pretisk zmen v predeslych verzich Ano/Ne",
    " kontrolni pretisk vstupu Ano/Ne",
    " pevne meze dodavek jaloviny Obe/Dolni/Horni/Zadna ",
    " jednotka vykonu Mw/Kw ",
};

const std::string_view kParameterAnswerLetters[kParameterQuestions] = {
    "NIZUL", "AN", "PJN", "AN", "AN", "ODHZ", "MK",
};

char IntermediateOutputLetter(int ntm) {
  switch (ntm) {
    case 0: return 'N';
    case 1: return 'I';
    case 2: return 'Z';
    case 3: return 'U';
    default: return ntm >= 4 ? 'L' : 'N';
  }
}

int IntermediateOutputValue(char letter) {
  switch (letter) {
    case 'I': return 1;
    case 'Z': return 2;
    case 'U': return 3;
    case 'L': return 4;
    default: return 0;
  }
}

static char YesNo(uint8_t flag) { return flag ? 'A' : 'N'; }

char ParameterAnswer(const Network& net, int q) {
  const ControlBlock& c = net.c;
  switch (q) {
    case 0: return IntermediateOutputLetter(c.NTM);
    case 1: return YesNo(c.PJAK);
    case 2: return c.start_mode;
    case 3: return YesNo(c.log_on);
    case 4: return YesNo(c.echo_input);
    case 5: return c.qlimit_mode;
    case 6: return c.JEDV;
    default: return ' ';
  }
}

// Copies the first line of a formatted layout into buf, trailing blanks cut.
static std::string_view FirstLine(const FormattedLines& f, char (&buf)[81]) {
  std::string_view s = f.first_line();
  std::size_t n = s.size() < 80 ? s.size() : 80;
  std::memcpy(buf, s.data(), n);
  while (n > 0 && buf[n - 1] == ' ') --n;
  buf[n] = '\0';
  return {buf, n};
}

std::string_view ParameterTitleLine(char lead, char (&buf)[81]) {
  return FirstLine(Format("(A,' PLATNE PARAMETRY VYPOCTU :')", {Letter(lead)}),
                   buf);
}

std::string_view ParameterToleranceLine(const Network& net, char (&buf)[81]) {
  const ControlBlock& c = net.c;
  return FirstLine(Format("(3X,'EDP=',F6.3,'  EDQ=',F6.3,'  EPSU=',F4.2,'  NIMN=',I2,"
                          "'  NIMX=',I2,'  NRS=',I2,'  NZR=',I3,:,'  CZV=',I2)",
                          {c.EDP, c.EDQ, c.EPSU, c.NIMN, c.NIMX, c.NRS, c.NZR}),
                   buf);
}

std::string_view ParameterExponentLine(const Network& net, char (&buf)[81]) {
  return FirstLine(Format("(T55,'RKP=',F5.2,T68,'RKQ=',F5.2)", {net.c.RKP, net.c.RKQ}), buf);
}

std::string_view ParameterQuestionLine(const Network& net, int q, char (&buf)[81]) {
  constexpr std::size_t kAnswerColumn = 75;
  std::memset(buf, ' ', sizeof buf);
  if (q < 0 || q >= kParameterQuestions) {
    buf[0] = '\0';
    return {buf, 0};
  }
  std::string_view text = kParameterQuestionText[q];
  std::size_t n = text.size() < kAnswerColumn ? text.size() : kAnswerColumn;
  std::memcpy(buf, text.data(), n);
  buf[kAnswerColumn] = ParameterAnswer(net, q);
  buf[kAnswerColumn + 1] = '\0';
  return {buf, kAnswerColumn + 1};
}

void PrintParameters(Network& net, char page_control) {
  if (net.sink == nullptr || net.sink->ReportIsScreen()) return;
  char buf[81];
  ShowMessage(net, 0, kToReport, ParameterTitleLine(page_control, buf));
  ShowMessage(net, 0, kToReport, ParameterToleranceLine(net, buf));
  ShowMessage(net, 0, kToReport, ParameterExponentLine(net, buf));
  for (int q = 0; q < kParameterQuestions; ++q)
    ShowMessage(net, 0, kToReport, ParameterQuestionLine(net, q, buf));
}

}  // namespace sitcalc
