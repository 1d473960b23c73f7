#pragma once
// The results report written through the program's report channel.

#include "report/channel.h"
#include "report/report_target.h"

namespace sitcalc {
namespace ui {
class Screen;
}

class ChannelTarget : public ReportTarget {
 public:
  // screen: the program's screen, or null when there is none (batch runs).
  ChannelTarget(ReportChannel& channel, ui::Screen* screen) : ch_(channel), screen_(screen) {}

  bool IsScreen() const override { return ch_.is_screen(); }
  bool Wide() const override { return !ch_.is_screen() && ch_.wide(); }
  bool PrintSwitchedOff() const override { return ch_.print_switched_off(); }
  void StartTable() override { ch_.line_count() = 0; }
  int TableHeader(int mode, char report_kind, char table_kind, bool& paging, int& width) override;
  void WriteLine(int n, std::string_view line) override { ch_.WriteLine(n, line); }
  void HighlightLastLine(int first, int last) override;
  Name9& LastName() override { return ch_.last_name(); }
  bool& Paging() override { return paging_; }
  void BeginBlock() override;
  void BlockLine(std::string_view line, bool heading) override;
  void ContinuePrompt(bool clear) override;

 private:
  ReportChannel& ch_;
  ui::Screen* screen_;
  bool paging_ = true;
};

}  // namespace sitcalc
