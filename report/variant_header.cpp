/*
 * Sends the names and the variant number between two ruled lines, one ShowMessage call per line
 * with the caller's kind.
 */
#include "report/variant_header.h"

#include <string>

#include "model/format.h"

namespace sitcalc {

void WriteVariantHeader(Network& net, int kind) {
  const ControlBlock& c = net.c;
  const std::string rule = " " + std::string(53, '-');
  auto line = [&](std::string_view text) { ShowMessage(net, 0, kind, text); };
  line(rule);
  line("  VSTUPNI SOUBOR : " + std::string(c.base_file.trimmed()));
  line("  TYPOVA TABULKA : " + std::string(c.type_file.trimmed()));
  // The leading blanks line up the colons: 13 blanks plus SIT make 16 columns, as do 9 plus
  // TABULKA.
  line(std::string(13, ' ') + "SIT : " + std::string(c.network_name.trimmed()));
  line(std::string(9, ' ') + "TABULKA : " + std::string(c.type_title.trimmed()));
  line(std::string(11, ' ') + "VERSE : " + std::string(c.version_name.trimmed()));
  FormattedLines number = Format("(5X,'CISLO VERSE : ',I3)", {c.VERSE});
  line(number.line(0));
  line(rule);
}

}  // namespace sitcalc
