/*
 * Carries the results report to the report channel and adds what differs between the screen and
 * printer or file. Table headers and lines pass straight through, while a block outside a table
 * starts with BeginBlock and goes on with BlockLine. Highlighting and prompting need a screen and
 * do nothing without one.
 */
#include "report/channel_target.h"

#include "ui/screen.h"

namespace sitcalc {

namespace {
// Colour schemes of the report window.
constexpr int kDataColour = 1;
constexpr int kTitleColour = 3;
constexpr int kOverloadColour = 8;
constexpr int kBalanceClearColour = 0;
}  // namespace

int ChannelTarget::TableHeader(int mode, char report_kind, char table_kind, bool& paging,
                               int& width) {
  // Header changes the width through an int16_t reference, so it goes in as a copy and comes back.
  int16_t w = static_cast<int16_t>(width);
  const int r = ch_.Header(mode, report_kind, table_kind, paging, w);
  width = w;
  return r;
}

void ChannelTarget::HighlightLastLine(int first, int last) {
  if (!ch_.is_screen() || screen_ == nullptr) return;
  ui::ScreenState& st = screen_->state();
  const int row = st.window_row - 1;
  if (row < st.top_row || row >= st.message_row) return;
  const uint8_t keep = screen_->attr();
  screen_->SetScheme(kOverloadColour);
  // Columns count from 1: with left_col 0, first 1 and last 9 recolour columns 0 to 8.
  screen_->Recolour(row, st.left_col + first - 1, row, st.left_col + last - 1);
  screen_->set_attr(keep);
}

void ChannelTarget::BeginBlock() {
  if (!ch_.is_screen()) {
    // Without page breaks a file gets an empty line, as at a table start.
    const char pc = ch_.page_control();
    if (pc == '\n') ch_.WriteLine(0, "");
    else ch_.WriteLine(1, std::string_view(&pc, 1));
    return;
  }
  if (screen_ == nullptr) return;
  screen_->ClearWindow(kBalanceClearColour);
  screen_->SetScheme(kTitleColour);
}

void ChannelTarget::BlockLine(std::string_view line, bool heading) {
  const std::size_t end = line.find_last_not_of(' ');
  line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  if (!ch_.is_screen()) {
    // A blank line keeps one character, the carriage control of its record; the screen skips it.
    if (line.empty()) line = " ";
    ch_.WriteLine(static_cast<int>(line.size()), line);
    return;
  }
  if (line.empty() || screen_ == nullptr) return;
  screen_->SetScheme(heading ? kTitleColour : kDataColour);
  ch_.WriteLine(static_cast<int>(line.size()), line);
}

void ChannelTarget::ContinuePrompt(bool clear) {
  if (!ch_.is_screen() || screen_ == nullptr) return;
  screen_->MessageBox();
  if (clear) screen_->ClearWindow(kDataColour);
}

}  // namespace sitcalc
