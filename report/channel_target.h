#pragma once
// The program's report channel as the reports see it (ReportTarget).

#include "report/channel.h"
#include "report/report_target.h"

namespace sitcalc {

class ChannelTarget : public ReportTarget {
 public:
  ChannelTarget(ReportChannel& channel, ui::Screen* screen) : ch_(channel), screen_(screen) {}

  bool IsScreen() const override { return ch_.is_screen(); }
  bool Wide() const override { return ch_.wide(); }
  bool PrintSwitchedOff() const override { return ch_.print_switched_off(); }
  int TableHeader(int mode, char report_kind, char table_kind, bool& paging, int& width) override;
  void WriteLine(int n, std::string_view line) override { ch_.WriteLine(n, line); }
  void HighlightLastLine(int first, int last) override;
  Name9& LastName() override { return ch_.last_name(); }
  bool& Paging() override { return paging_; }
  void BeginBlock() override;
  void BlockLine(std::string_view line, bool heading) override;
  void ContinuePrompt() override;

 private:
  ReportChannel& ch_;
  ui::Screen* screen_;
  bool paging_ = true;
};

}  // namespace sitcalc
