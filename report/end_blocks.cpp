/*
 * Formats the closing blocks of a report, one for each variant and one for the whole run, and
 * sends both through WriteReportLines.
 */
#include "report/end_blocks.h"

#include "model/format.h"

namespace sitcalc {

void WriteEndOfVariant(Network& net, ReportChannel& ch, const std::tm& now) {
  ControlBlock& c = net.c;
  // std::tm counts months from 0 and years from 1900, so month 2 and year 125 print as 3 and 2025.
  // Both texts must be stored before the block below, which reads them back.
  c.date_text.set(
      Format(kLayout<"(I2,'.',I2,'.',I4,'.')">, {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900}).line(0));
  c.time_text.set(Format(kLayout<"(I2.2,':',I2.2,':',I2.2)">, {now.tm_hour, now.tm_min, now.tm_sec}).line(0));
  WriteReportLines(ch, Format(kLayout<"(/,/,1X,62('-'),/,' KONEC VERSE :',I3,2X,A,/,15X,A,5X,A,/,1X,62('-'))">,
                        {c.VERSE, c.version_name.cut(), c.date_text.view(), c.time_text.view()}));
}

void WriteEndOfProgram(ReportChannel& ch) {
  WriteReportLines(ch, Format(kLayout<"(/,1X,79('-'),/,/,' KONEC PROGRAMU ',A,/,/,1X,79('-'))">, {kProgramTag}));
}

}  // namespace sitcalc
