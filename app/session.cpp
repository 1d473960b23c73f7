#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/compute.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/format.h"
#include "report/end_blocks.h"
#include "ui/screen.h"

namespace sitcalc {

// ShowMessage's lines: the working window, the report, the change log.
class Session::Sink : public MessageSink {
 public:
  explicit Sink(Session& s) : s_(s) {}
  void ScreenLine(std::string_view line) override { s_.ScreenMessage(line); }
  void ReportLine(std::string_view line) override {
    s_.channel_.WriteLine(static_cast<int>(line.size()), line);
  }
  // A failed append is told once in the life of the sink, so the user is not halted at each
  // further line.
  void LogLine(std::string_view line) override {
    if (!s_.log_.Append(line) && !failed_) {
      failed_ = true;
      s_.screen_.MessageBox(" ZAPIS DO PROTOKOLU ZMEN " + s_.log_.path() + " SELHAL ");
    }
  }
  bool ReportIsScreen() const override { return s_.channel_.is_screen(); }
  // The change log is the audit trail of the corrections: it records them
  // whenever it is open; the switch of the parameters only decides whether
  // "DO" shows the changes of earlier variants again.
  bool LogOn() const override { return s_.log_.is_open(); }

 private:
  Session& s_;
  bool failed_ = false;
};

namespace {

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  localtime_r(&t, &tm);
  return tm;
}


}  // namespace

Session::Session(ui::Screen& screen, const ui::MenuFile& menus, Phases phases)
    : screen_(screen),
      menus_(menus),
      phases_(std::move(phases)),
      net_(std::make_unique<Network>()),
      channel_(*net_, &screen),
      target_(channel_, &screen),
      sink_(std::make_unique<Sink>(*this)) {
  net_->sink = sink_.get();
  clock = LocalNow;
  stop = [this](int status, std::string_view message) {
    CloseFiles();
    screen_.console().Shutdown();
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(status);
  };
  screen_.set_before_exit([this] { CloseFiles(); });
}

// The hook captures this and the network points at the sink, so both links are cut here. The
// screen belongs to the caller and can outlive the session; a hook left in it would call into a
// destroyed object.
Session::~Session() {
  screen_.set_before_exit(nullptr);
  CloseFiles();
  net_->sink = nullptr;
}

// Must run before the first Pass: it puts the menu on "DV" and disables the entries of
// kStartDisabled until SetNext is first called.
void Session::StartUp() {
  ClearNumericFailure();
  net_->c.numeric_reported = 0;
  net_->c.header_pending = 1;
  header_printed = false;
  channel_.Init();
  SetComputationDefaults(*net_);
  net_->c.type_file.set("VNTYPY.TAB");
  current_.set("DV");
  disabled_ = std::string(kStartDisabled);
}

void Session::CloseFiles() {
  log_.Close();
  channel_.Close();
}

// ---- screen ------------------------------------------------------------------------

void Session::RestartWindow(int row, int restart) {
  // Writing goes on at row, while restart is where ScreenMessage resumes once the window is full.
  // They may differ: (3, 5) begins in row 3, and later pages begin in row 5, below what was
  // cleared.
  ui::ScreenState& st = screen_.state();
  screen_.ClearRegion(1, row, 0, st.message_row - 1, st.right_col);
  st.window_row = static_cast<int16_t>(row);
  st.window_col = 0;
  st.restart_row = static_cast<int16_t>(restart);
}

void Session::ScreenMessage(std::string_view line) {
  ui::ScreenState& st = screen_.state();
  // A full window waits for the user before it is cleared. With the message line in row 23, row 22
  // is the last one written; the next line brings up the box and lands in restart_row.
  if (st.window_row >= st.message_row) {
    screen_.MessageBox();
    screen_.ClearWindow(st.current_scheme);
    st.window_row = st.restart_row;
  }
  screen_.SetScheme(st.current_scheme);
  screen_.WriteAt(st.window_row, 0, line, std::min<int>(static_cast<int>(line.size()), st.screen_width));
  ++st.window_row;
}

void Session::NotAvailable(std::string_view name) {
  screen_.MessageBox(" FUNKCE " + std::string(name) + " ZATIM NENI K DISPOZICI, POKRACUJTE <ENTER> ");
}

void Session::Banner() {
  ui::ScreenState& st = screen_.state();
  screen_.ClearRegion(1, 0, 0, st.text_rows - 1, st.right_col);
  st.current_scheme = 1;
  FormattedLines title = Format("('PROGRAM ',A,' - VYPOCET USTALENEHO CHODU SITE',' VVN/VN ',A)",
                                {kProgramTag, kVersion});
  // The tables follow the network read: what limits a network is memory.
  const std::string_view limits = "POCET UZLU, VEDENI A TRAF OMEZUJE JEN PAMET POCITACE";
  const std::string_view notice = "VERZE PRO TERMINAL LINUXU - VYVOJOVY TYM SITCALC";
  std::string_view lines[3] = {title.line(0), limits, notice};
  for (int r = 0; r < 3; ++r) {
    std::string_view l = lines[r];
    while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
    int col = std::max(0, (st.screen_width - static_cast<int>(l.size())) / 2);
    screen_.WriteAt(r, col, l);
  }
  st.window_row = 4;
  st.window_col = 0;
  st.restart_row = 4;
}

// ---- main loop ------------------------------------------------------------------------

void Session::Run() {
  while (Pass()) {
  }
}

bool Session::Pass() { return Pass({}); }

bool Session::Pass(std::string_view code) {
  if (ended_) return false;
  net_->c.answer = ' ';
  if (net_->c.error) screen_.MessageBox();
  Banner();
  ui::MenuCode selected =
      code.empty() ? ui::ShowMenu(screen_, menus_, 1, current_, MenuDisabled()) : ui::MenuCode(code);
  screen_.ShowPointer(false);
  Dispatch(selected.view().substr(0, 2));
  channel_.EndOfReport();
  return !ended_;
}

// The screening is added at each call, not kept in disabled_, because it depends on results_valid
// at that moment and SetNext empties disabled_.
std::string Session::MenuDisabled() const {
  if (net_->c.results_valid) return disabled_;
  return disabled_ + std::string(kScreeningDisabled);
}

void Session::SetNext(std::string_view code) {
  current_.set(code);
  disabled_.clear();
}

void Session::SetNextByError(std::string_view ok, std::string_view error) {
  SetNext(net_->c.error ? error : ok);
}

// Lends the report to the screen for one action: the unit is switched and the page control worked
// out again, then both are put back, so a printer or file chosen with "TZ" stays chosen.
template <typename F>
void Session::OnScreen(F&& f) {
  int16_t unit = net_->c.output_unit;
  net_->c.output_unit = channel_.screen_unit();
  channel_.SetPageControl();
  f();
  net_->c.output_unit = unit;
  channel_.SetPageControl();
}

void Session::Dispatch(std::string_view code) {
  if (code.size() < 2) return;
  const std::string c(code.substr(0, 2));
  if (c == "DV") ReadData();
  else if (c == "DT") phases_.input_printout(*this), SetNextByError("VZ", "DO");
  else if (c == "DZ") OnScreen([&] { phases_.input_printout(*this); }), SetNextByError("VZ", "DO");
  else if (c == "DY") phases_.type_table_printout(*this), SetNextByError("VZ", "DO");
  else if (c == "DP") OnScreen([&] { phases_.type_table_printout(*this); }), SetNextByError("VZ", "DO");
  else if (c == "DO") Corrections();
  else if (c == "DB") Save(phases_.save_variant), SetNextByError("VZ", "DO");
  else if (c == "DF") Save(phases_.write_data_file), SetNextByError("VZ", "DO");
  else if (c == "VN") ParametersAction();
  else if (c == "VZ") Compute();
  else if (c == "VV") NewVariant();
  else if (c == "VK") EndProgram();
  else if (c == "V1") phases_.outage_screening(*this), SetNext("TC");
  else if (c == "TN") phases_.preselection(*this), SetNext("TC");
  else if (c == "TZ") OutputDevice();
  else if (c == "TC" || c == "TP" || c == "TU" || c == "TB" || c == "TV") {
    const char selector = c == "TC" ? 'U' : c == "TP" ? 'P' : c == "TU" ? 'Z' : c == "TB" ? 'B' : 'V';
    phases_.results_report(*this, selector);
    SetNext("DO");
  }
}

void Session::ResetChangeLog() {
  std::string base(net_->c.base_file.trimmed());
  if (base.empty()) return;
  std::string error;
  if (!log_.Reset(ChangeLog::PathFor(base), error)) ShowMessage(*net_, 1, kToScreen, error);
}

void Session::ReadData() {
  std::string base(net_->c.base_file.trimmed()), types(net_->c.type_file.trimmed());
  // Leaving the file dialogue keeps the network and its variant going.
  if (!phases_.select_data_files(*this, base, types)) return;
  if (!channel_.is_screen()) EndVariant('V');
  net_->c.base_file.set(base);
  net_->c.type_file.set(types);
  net_->c.error = 0;
  net_->c.numeric_reported = 0;
  net_->c.VERSE = 1;
  saves_ = Saves{};
  RestartWindow(screen_.state().window_row, screen_.state().window_row);
  ResetChangeLog();
  phases_.read_base_data(*this);
  header_printed = false;
  ShowMessage(*net_, 0, kToReport | kToLog, "");
  ShowMessage(*net_, 0, kToScreen | kToReport | kToLog, "KONEC VSTUPU ZAKLADNICH  DAT");
  ShowMessage(*net_, 0, kToReport | kToLog, "");
  screen_.MessageBox();
  SetNextByError("VZ", "DO");
  // The network just read is checked and prepared for the load flow; a
  // stage that ran is no longer requested, whatever it found.
  ControlBlock& c = net_->c;
  if (c.error) return;
  const bool checked = ComputeStages(kCheckStage);
  c.check_request = 0;
  if (!checked) return;
  const bool built = ComputeStages(kMatrixStage);
  c.config_request = 0;
  if (!built) return;
  ComputeStages(kOrderStage);
  c.order_request = 0;
}

bool Session::ComputeStages(unsigned stages) {
  return phases_.compute(*this, stages).computed();
}

void Session::Corrections() {
  ControlBlock& c = net_->c;
  c.error = 0;
  c.numeric_reported = 0;
  RestartWindow(3, 3);
  if (!header_printed) VariantHeader();
  header_printed = false;
  if (c.log_on && log_.is_open()) {
    RestartWindow(3, 5);
    ShowMessage(*net_, 0, kToScreen | kToReport, "PRETISK ZMEN V DATECH Z PREDESLYCH VARIANT");
    std::vector<std::string> lines = log_.ReadBack();
    for (const std::string& l : lines) ShowMessage(*net_, 0, kToScreen | kToReport, l);
    if (!lines.empty() && screen_.state().window_row > 2) screen_.MessageBox();
  }
  if (phases_.corrections(*this)) saves_.unsaved = true;
  c.error = 0;
  c.numeric_reported = 0;
  // The stages the corrections asked for; a failed check stays requested.
  if (c.check_request) {
    if (!ComputeStages(kCheckStage)) return;
    c.check_request = 0;
  }
  if (c.config_request) {
    const bool built = ComputeStages(kMatrixStage);
    c.config_request = 0;
    if (!built) return;
  }
  if (c.order_request) {
    const bool ordered = ComputeStages(kOrderStage);
    c.order_request = 0;
    if (!ordered) return;
  }
  SetNext("VZ");
}

void Session::ParametersAction() {
  phases_.parameters_dialog(*this);
  if (!channel_.is_screen() && screen_.ChoicePrompt("pretisk parametru Ano/Ne", "NA") == 'A')
    phases_.print_parameters(*this);
  SetNext("VZ");
}

void Session::Compute() {
  ControlBlock& c = net_->c;
  if (!c.error && ComputeStages(kLoadFlowStage)) {
    screen_.MessageBox("VYPOCET SKONCIL O.K., POKRACUJTE <ENTER>");
    c.start_mode = 'P';
    c.NIMN = 3;
    c.PJAK = 0;
    SetNext("TC");
    return;
  }
  if (AskAfterFailure() == 'N') {
    SetNext("DO");
    return;
  }
  SetNext("VN");
  c.error = 0;
  c.numeric_reported = 0;
  c.start_mode = 'N';
  c.NIMN = 3;
  c.PJAK = 1;
}

// "vypocet skoncil chybou pokracovat", its answers saying where they lead
// (N: the corrections, A: the parameters); with a diagnosis of the failure
// the line "F2 = ROZBOR" stands above it, and F2 shows the diagnosis before
// the question is asked again.
char Session::AskAfterFailure() {
  constexpr std::string_view kQuestion = "vypocet skoncil chybou pokracovat Ne=opravy/Ano=parametry";
  if (!phases_.has_diagnosis || !phases_.has_diagnosis(*this))
    return screen_.ChoicePrompt(kQuestion, "NA");
  ScreenMessage("F2 = ROZBOR");
  for (;;) {
    const char answer = screen_.ChoicePrompt(kQuestion, "NA", ui::keys::kF2);
    if (answer != '\0') return answer;
    phases_.show_diagnosis(*this);
  }
}

void Session::NewVariant() {
  // The end block belongs to the variant being left, so it goes out before VERSE is raised.
  EndVariant('V');
  ++net_->c.VERSE;
  RestartWindow(3, 3);
  VariantHeader();
  header_printed = true;
  SetNext("DO");
}

void Session::OutputDevice() {
  ControlBlock& c = net_->c;
  if (!channel_.is_screen()) {
    EndVariant('V');
    ++c.VERSE;
  }
  int16_t unit = c.output_unit;
  FixedText<60> name = c.report_file;
  output_dialog_.Select(*net_, channel_, screen_);
  channel_.SetPageControl();
  if (unit != c.output_unit || !(name == c.report_file)) {
    c.header_pending = 1;
    RestartWindow(3, 3);
    VariantHeader();
    header_printed = true;
  }
  SetNext("DO");
}

// The variant header and the closing blocks frame the reports: a file the
// report replaces keeps its old content until a report follows them.
void Session::VariantHeader() {
  channel_.set_framing(true);
  WriteVariantHeader(*net_);
  channel_.set_framing(false);
}

void Session::Save(const std::function<bool(Session&)>& save) {
  if (save(*this)) saves_.unsaved = false;
}

// "VK": corrections not saved since are not lost without a question; Ne or
// Esc stays in the program and offers the save of the variant.
void Session::EndProgram() {
  if (saves_.unsaved) {
    const char answer =
        screen_.ChoicePrompt("opravy nejsou ulozeny, ukoncit Ne/Ano", "NA", ui::keys::kEsc);
    if (answer != 'A') {
      SetNext("DB");
      return;
    }
  }
  EndVariant('K');
}

// 'V' closes a variant and the session goes on; 'K' also closes the files and makes Pass return
// false. On the screen the end blocks are left out, but 'K' ends the program there too.
void Session::EndVariant(char letter) {
  channel_.set_framing(true);
  if (!channel_.is_screen()) WriteEndOfVariant(*net_, channel_, clock());
  if (letter == 'K' && !channel_.is_screen()) WriteEndOfProgram(channel_);
  channel_.set_framing(false);
  if (letter != 'K') return;
  CloseFiles();
  ended_ = true;
}

}  // namespace sitcalc
