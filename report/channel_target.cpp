#include "report/channel_target.h"

#include "ui/screen.h"

namespace sitcalc {

namespace {
constexpr int kDataScheme = 1, kTitleScheme = 3, kOverloadScheme = 8;
}

int ChannelTarget::TableHeader(int mode, char report_kind, char table_kind, bool& paging, int& width) {
  int16_t w = static_cast<int16_t>(width);
  int r = ch_.Header(mode, report_kind, table_kind, paging, w);
  width = w;
  return r;
}

void ChannelTarget::HighlightLastLine(int first, int last) {
  if (!ch_.is_screen() || screen_ == nullptr) return;
  int row = screen_->state().window_row - 1;
  if (row < 0 || row >= screen_->state().message_row) return;
  screen_->SetScheme(kOverloadScheme);
  screen_->Recolour(row, first - 1, row, last - 1);
  screen_->SetScheme(kDataScheme);
}

void ChannelTarget::BeginBlock() {
  if (ch_.is_screen()) {
    if (screen_ != nullptr) screen_->ClearWindow(kDataScheme);
    return;
  }
  ch_.PageStart();
}

void ChannelTarget::BlockLine(std::string_view line, bool heading) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (ch_.is_screen()) {
    if (line.empty() || screen_ == nullptr) return;
    if (heading) screen_->SetScheme(kTitleScheme);
    ch_.WriteLine(static_cast<int>(line.size()), line);
    if (heading) screen_->SetScheme(kDataScheme);
    return;
  }
  if (line.empty()) line = " ";
  ch_.WriteLine(static_cast<int>(line.size()), line);
}

void ChannelTarget::ContinuePrompt() {
  if (!ch_.is_screen() || screen_ == nullptr) return;
  screen_->MessageBox();
  screen_->ClearWindow(kDataScheme);
}

}  // namespace sitcalc
