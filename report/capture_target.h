#pragma once
// A report target that keeps every line as a file would receive it, for
// tests. Table headers are recorded as one marker line ("#HEADER V U") per
// table start; data lines are cut or padded to the width given, like a
// report file. Header-only; used by tests only.

#include <string>
#include <string_view>
#include <vector>

#include "report/report_target.h"

namespace sitcalc::testing {

class CaptureTarget : public ReportTarget {
 public:
  bool screen = false;
  bool wide = false;
  bool print_switched_off = false;
  int header_width = 80;           // width handed back by TableHeader
  std::vector<std::string> lines;  // as written
  std::vector<int> highlighted;    // indexes of lines repainted as overloaded
  int prompts = 0;
  // Scripted pager answers for the calls after a table's first one, in
  // order: the result and, for result 1, the name the user typed.
  struct PagerAnswer {
    int result;
    const char* name;
  };
  std::vector<PagerAnswer> pager_answers;

  bool IsScreen() const override { return screen; }
  bool Wide() const override { return wide; }
  bool PrintSwitchedOff() const override { return print_switched_off; }

  void StartTable() override { in_table_ = false; }
  int TableHeader(int mode, char report_kind, char table_kind, bool& paging, int& width) override {
    width = screen ? 1 : header_width;
    if (mode == 1 && !in_table_) {
      lines.push_back(std::string("#HEADER ") + report_kind + ' ' + table_kind);
      in_table_ = true;
      return 0;
    }
    if (mode < 0) in_table_ = false;
    if (pager_answers.empty()) return 0;
    const PagerAnswer a = pager_answers.front();
    pager_answers.erase(pager_answers.begin());
    if (a.result == 1) last_name_.set(a.name);
    if (a.result != 0) {
      paging = false;
      if (a.result == 1) in_table_ = false;
    }
    return a.result;
  }

  void WriteLine(int n, std::string_view line) override {
    if (screen) {
      lines.emplace_back(line);
      return;
    }
    std::string s(line.substr(0, static_cast<size_t>(n < 0 ? 0 : n)));
    if (static_cast<int>(s.size()) < n) s.append(static_cast<size_t>(n) - s.size(), ' ');
    lines.push_back(std::move(s));
  }
  void HighlightLastLine(int, int) override {
    highlighted.push_back(static_cast<int>(lines.size()) - 1);
  }

  Name9& LastName() override { return last_name_; }
  bool& Paging() override { return paging_; }

  void BeginBlock() override {
    if (!screen) lines.emplace_back("\f");
  }
  void BlockLine(std::string_view line, bool) override {
    size_t n = line.find_last_not_of(' ');
    std::string s(n == std::string_view::npos ? std::string_view() : line.substr(0, n + 1));
    if (s.empty()) {
      if (screen) return;
      s = " ";
    }
    lines.push_back(std::move(s));
  }
  void ContinuePrompt(bool) override { ++prompts; }

 private:
  Name9 last_name_;
  bool paging_ = true;
  bool in_table_ = false;
};

}  // namespace sitcalc::testing
