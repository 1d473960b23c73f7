#pragma once
// What the results and balance reports need from the report channel. The
// program's channel implements it (screen window with pager, printer, file);
// tests implement it to capture the lines.

#include <string_view>

#include "model/fixed_text.h"
#include "model/format.h"

namespace sitcalc {

class ReportTarget {
 public:
  virtual ~ReportTarget() = default;

  virtual bool IsScreen() const = 0;
  // Wide form (NZR columns) on printer and file; always narrow on screen.
  virtual bool Wide() const = 0;
  // Whether switched-off elements are listed.
  virtual bool PrintSwitchedOff() const = 0;

  // A table begins: the next TableHeader call is its first (title and
  // headings are composed and written).
  virtual void StartTable() = 0;
  // The table header operation: mode >= 1 an element follows (page break
  // allowed), 0 none, < 0 end of table. Result 0 go on, 1 the user named an
  // element (restart and search for LastName()), 2 Esc (go on unseen).
  // width: the data line length on printer and file, 1 on the screen.
  virtual int TableHeader(int mode, char report_kind, char table_kind, bool& paging,
                          int& width) = 0;
  // One report line: the first n characters (blank-padded) on printer and
  // file, the whole line on the screen.
  virtual void WriteLine(int n, std::string_view line) = 0;
  // Screen only: repaints columns first..last (from 1) of the line just
  // written in the overload colour.
  virtual void HighlightLastLine(int first, int last) = 0;

  // The pager's remembered name and showing state, kept between reports.
  virtual Name9& LastName() = 0;
  virtual bool& Paging() = 0;

  // Balance blocks. BeginBlock starts one: the page-control record on
  // printer and file, a cleared window on the screen. BlockLine writes a
  // line with its trailing blanks removed (an empty line as one blank);
  // on the screen empty lines are skipped and heading lines get the title
  // colour.
  virtual void BeginBlock() = 0;
  virtual void BlockLine(std::string_view line, bool heading) = 0;
  // Screen only: "POKRACUJTE <ENTER>" and wait; then, when clear is set, the
  // window is cleared for the next block.
  virtual void ContinuePrompt(bool clear) = 0;
};

// A formatted block written line by line: each line as width characters
// (WriteLine's n), each at its own length, or as balance-block lines.
inline void WriteLines(ReportTarget& out, int width, const FormattedLines& f) {
  for (std::string_view line : f) out.WriteLine(width, line);
}
inline void WriteLinesWhole(ReportTarget& out, const FormattedLines& f) {
  for (std::string_view line : f) out.WriteLine(static_cast<int>(line.size()), line);
}
inline void WriteBlockLines(ReportTarget& out, const FormattedLines& f, bool heading) {
  for (std::string_view line : f) out.BlockLine(line, heading);
}

}  // namespace sitcalc
