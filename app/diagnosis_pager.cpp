#include "app/diagnosis_pager.h"

#include <string>
#include <vector>

#include "app/session.h"
#include "ui/screen.h"

namespace sitcalc {

namespace {

constexpr int kTextColour = 1;
constexpr int kTitleColour = 3;

class CollectedLines : public DiagnosisLines {
 public:
  std::vector<std::string> lines;
  void Line(std::string_view line) override { lines.emplace_back(line); }
};

// The page of lines from first on; false when the user left with Esc.
bool ShowPage(ui::Screen& scr, const std::vector<std::string>& lines, std::size_t first,
              std::size_t rows) {
  scr.ClearWindow(kTextColour);
  for (std::size_t r = 0; r < rows && first + r < lines.size(); ++r) {
    const std::string& line = lines[first + r];
    scr.SetScheme(line.rfind("ROZBOR", 0) == 0 ? kTitleColour : kTextColour);
    scr.WriteAt(static_cast<int>(r), 0, line);
  }
  return !term::Is(scr.MessageBox(), ui::keys::kEsc);
}

}  // namespace

void ShowDiagnosisPager(Session& s, const DiagnosisResult& d) {
  CollectedLines text;
  WriteDiagnosis(s.net(), d, text);
  // The text begins with an empty line: the window starts at the title.
  if (!text.lines.empty() && text.lines.front().empty()) text.lines.erase(text.lines.begin());
  ui::Screen& scr = s.screen();
  const int window_rows = scr.state().message_row - scr.state().top_row;
  const std::size_t rows = static_cast<std::size_t>(window_rows > 1 ? window_rows : 1);
  for (std::size_t first = 0; first < text.lines.size(); first += rows)
    if (!ShowPage(scr, text.lines, first, rows)) break;
  scr.ClearWindow(kTextColour);
  s.RestartWindow(0, 0);
}

}  // namespace sitcalc
