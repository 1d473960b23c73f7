#include "app/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calc/compute.h"
#include "test_support/ended.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::Ended;
using testing::FileText;

ComputeResult ResultOf(ComputeOutcome outcome) {
  ComputeResult r;
  r.outcome = outcome;
  return r;
}

// Phases that record what was called; "error" phases set the error flag.
struct Recorder {
  std::vector<std::string> calls;
  bool fail_read = false, fail_flow = false;
  bool cancel_files = false;  // the file dialogue is left with Esc
  bool report_line = false;  // the results write a line to the report
  unsigned fail_stages = 0;  // the stages that find an error in the data
  bool request_all = false;  // reading and the corrections ask for every stage
  bool corrections_change = false;  // the corrections change the network
  bool saves_write = true;          // "DB" and "DF" write their files
  Phases Make() {
    Phases p;
    auto rec = [this](const char* name) { return [this, name](Session&) { calls.push_back(name); }; };
    p.select_data_files = [this](Session&, std::string& base, std::string& types) {
      calls.push_back("files");
      if (cancel_files) return false;
      base = "SIT1.DAT";
      types = "VNTYPY.TAB";
      return true;
    };
    p.read_base_data = [this](Session& s) {
      calls.push_back("read");
      s.net().c.version_name.set("ZAKLADNI STAV");
      if (fail_read) ShowMessage(s.net(), 3, kToScreen, "CHYBA V DATECH");
      if (request_all) RequestAll(s);
    };
    // One name per stage asked for, in the order the entry runs them.
    p.compute = [this](Session& s, unsigned stages) {
      const struct {
        unsigned stage;
        const char* name;
      } before_flow[] = {{kCheckStage, "check"}, {kMatrixStage, "matrix"}, {kOrderStage, "order"}};
      for (const auto& b : before_flow) {
        if (!(stages & b.stage)) continue;
        calls.push_back(b.name);
        if (fail_stages & b.stage) {
          s.net().c.error = 1;
          return ResultOf(ComputeOutcome::DataError);
        }
      }
      if (stages & kLoadFlowStage) {
        calls.push_back("flow");
        if (fail_flow) {
          s.net().c.error = 1;
          return ResultOf(ComputeOutcome::NotConverged);
        }
      }
      return ResultOf(ComputeOutcome::Computed);
    };
    p.has_diagnosis = [this](Session&) { return fail_flow; };
    p.show_diagnosis = rec("diagnosis");
    p.parameters_dialog = rec("params");
    p.print_parameters = rec("print-params");
    p.corrections = [this](Session& s) {
      calls.push_back("corrections");
      if (request_all) RequestAll(s);
      return corrections_change;
    };
    auto save = [this](const char* name) {
      return [this, name](Session&) {
        calls.push_back(name);
        return saves_write;
      };
    };
    p.save_variant = save("save-variant");
    p.write_data_file = save("write-data");
    p.results_report = [this](Session& s, char sel) {
      calls.push_back(std::string("results-") + sel);
      if (report_line) s.channel().WriteLine(11, std::string(" VYSLEDKY ") + sel);
    };
    p.preselection = rec("preselection");
    p.input_printout = rec("input-printout");
    p.type_table_printout = rec("types-printout");
    return p;
  }
  static void RequestAll(Session& s) {
    s.net().c.check_request = s.net().c.config_request = s.net().c.order_request = 1;
  }
};

struct SessionTest : ::testing::Test {
  term::HeadlessConsole con;
  ui::Screen screen{con};
  ui::MenuFile menus;
  Recorder rec;
  std::unique_ptr<Session> session;
  testing::ScratchDir scratch{"sitcalc_session_"};
  fs::path dir = scratch.path();
  fs::path old_cwd = fs::current_path();

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(menus.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
    screen.set_exit_handler(testing::ThrowEnded);
    fs::current_path(dir);
    session = std::make_unique<Session>(screen, menus, rec.Make());
    session->clock = [] {
      std::tm t{};
      t.tm_mday = 5, t.tm_mon = 2, t.tm_year = 124, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 3;
      return t;
    };
    session->StartUp();
  }
  void TearDown() override {
    session.reset();
    fs::current_path(old_cwd);
  }
  // One pass of the main loop with the keys of script.
  void Pass(const char* script) {
    con.PushScript(script);
    session->Pass();
    EXPECT_EQ(con.pending(), 0u) << script;
    EXPECT_EQ(con.starved(), 0) << script;
  }
  std::string Current() { return std::string(session->current_code().trimmed()); }
};

TEST_F(SessionTest, StartUpShowsTheBannerAndOffersOnlyWhatWorksWithoutData) {
  EXPECT_EQ(Current(), "DV");
  EXPECT_EQ(session->disabled(), kStartDisabled);
  // Esc on the data menu, Esc at level 1: nothing happens.
  Pass("{Esc}{Esc}");
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(con.Trimmed(0), "         PROGRAM SITCALC  - VYPOCET USTALENEHO CHODU SITE VVN/VN V2.40");
  EXPECT_EQ(con.Trimmed(1), "              POCET UZLU, VEDENI A TRAF OMEZUJE JEN PAMET POCITACE");
  EXPECT_FALSE(con.Trimmed(2).empty());
  // VZ is disabled until data are read: 'z' is ignored, then Esc twice.
  Pass("{Esc}vz{Esc}{Esc}");
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SessionTest, ReadingDataRunsTheChainAndEnablesEverything) {
  Pass("{Enter}{Enter}");  // DV, then the pause after "KONEC VSTUPU"
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"files", "read", "check", "matrix", "order"}));
  EXPECT_EQ(Current(), "VZ");
  EXPECT_TRUE(session->disabled().empty());
  EXPECT_EQ(session->net().c.VERSE, 1);
  EXPECT_TRUE(fs::exists(dir / "SIT1.ZMN")) << "change log beside the data";
  // Corrections reach the log whether or not earlier variants are shown again.
  ASSERT_EQ(session->net().c.log_on, 0);
  ShowMessage(session->net(), 0, kToLog, "* VYPNUTO VEDENI V1");
  std::ifstream log(dir / "SIT1.ZMN");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find(" * VYPNUTO VEDENI V1"), std::string::npos) << text;
}

TEST_F(SessionTest, AReadErrorStopsTheChainAndLeadsToCorrections) {
  rec.fail_read = true;
  Pass("{Enter}{Enter}");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"files", "read"}));
  EXPECT_EQ(Current(), "DO");
  // The next pass first waits for the user to read the messages; VZ then
  // does not compute and asks; A leads to the parameters.
  Pass("{Enter}{Esc}vza");
  EXPECT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(Current(), "VN");
  EXPECT_EQ(session->net().c.error, 0);
  EXPECT_EQ(session->net().c.start_mode, 'N');
  EXPECT_EQ(session->net().c.PJAK, 1);
}

// After a failed load flow the question offers the diagnosis: F2 shows it
// (as often as asked), then the question comes again and takes its answer.
TEST_F(SessionTest, AFailedLoadFlowOffersItsDiagnosisOnF2) {
  rec.fail_flow = true;
  Pass("{Enter}{Enter}");  // DV
  rec.calls.clear();
  con.PushScript("{Enter}{F2}");
  con.PushScript("{F2}");
  con.PushScript("n");
  session->Pass();
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"flow", "diagnosis", "diagnosis"}));
  EXPECT_TRUE(con.Find("F2 = ROZBOR")) << con.Dump();
  EXPECT_EQ(Current(), "DO");
}

// The question after a failure says where each answer leads.
TEST_F(SessionTest, TheQuestionAfterAFailureSaysWhereTheAnswersLead) {
  rec.fail_flow = true;
  Pass("{Enter}{Enter}");  // DV
  con.PushScript("{Enter}");  // VZ; the question then runs dry
  EXPECT_THROW(session->Pass(), Ended);
  EXPECT_EQ(con.Trimmed(24), "vypocet skoncil chybou pokracovat Ne=opravy/Ano=parametry ? [NA] : N");
}

// A stage that finds an error ends the chain. After reading, a stage that
// ran is no longer requested; after the corrections a failed check stays
// requested, a failed matrix or ordering does not.
TEST_F(SessionTest, AFailingStageEndsTheChainAndSettlesItsRequest) {
  struct Case {
    const char* what;
    unsigned fail;
    std::vector<std::string> calls;
    int check, config, order;  // requests left
  };
  const Case after_reading[] = {
      {"check", kCheckStage, {"files", "read", "check"}, 0, 1, 1},
      {"matrix", kMatrixStage, {"files", "read", "check", "matrix"}, 0, 0, 1},
      {"ordering", kOrderStage, {"files", "read", "check", "matrix", "order"}, 0, 0, 0},
  };
  const Case after_corrections[] = {
      {"check", kCheckStage, {"corrections", "check"}, 1, 1, 1},
      {"matrix", kMatrixStage, {"corrections", "check", "matrix"}, 0, 0, 1},
      {"ordering", kOrderStage, {"corrections", "check", "matrix", "order"}, 0, 0, 0},
      {"none", 0, {"corrections", "check", "matrix", "order"}, 0, 0, 0},
  };
  rec.request_all = true;
  auto fresh = [this] {
    session.reset();  // before the next one takes over the screen's hooks
    session = std::make_unique<Session>(screen, menus, rec.Make());
    session->StartUp();
  };
  auto requests = [this] {
    const ControlBlock& c = session->net().c;
    return std::vector<int>{c.check_request, c.config_request, c.order_request};
  };
  for (const Case& c : after_reading) {
    SCOPED_TRACE(std::string("reading, failing ") + c.what);
    rec.calls.clear();
    rec.fail_stages = c.fail;
    fresh();
    Pass("{Enter}{Enter}");
    EXPECT_EQ(rec.calls, c.calls);
    EXPECT_EQ(requests(), (std::vector<int>{c.check, c.config, c.order}));
  }
  for (const Case& c : after_corrections) {
    SCOPED_TRACE(std::string("corrections, failing ") + c.what);
    rec.fail_stages = 0;
    fresh();
    Pass("{Enter}{Enter}");
    rec.calls.clear();
    rec.fail_stages = c.fail;
    Pass("{Esc}do");
    EXPECT_EQ(rec.calls, c.calls);
    EXPECT_EQ(requests(), (std::vector<int>{c.check, c.config, c.order}));
    EXPECT_EQ(session->net().c.error, c.fail != 0);
  }
}

TEST_F(SessionTest, EveryMenuCodeReachesItsAction) {
  Pass("{Enter}{Enter}");
  rec.calls.clear();
  struct Case {
    const char* keys;  // from level 1
    const char* call;
    const char* next;
  };
  const Case cases[] = {
      {"dt", "input-printout", "VZ"},  {"dz", "input-printout", "VZ"},
      {"dy", "types-printout", "VZ"},  {"dp", "types-printout", "VZ"},
      {"do", "corrections", "VZ"},     {"db", "save-variant", "VZ"},
      {"df", "write-data", "VZ"},      {"vn", "params", "VZ"},
      {"vz{Enter}", "flow", "TC"},     {"tn", "preselection", "TC"},
      {"tc", "results-U", "DO"},       {"tp", "results-P", "DO"},
      {"tu", "results-Z", "DO"},       {"tb", "results-B", "DO"},
      {"tv", "results-V", "DO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    rec.calls.clear();
    Pass(("{Esc}" + std::string(c.keys)).c_str());
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.front(), c.call);
    EXPECT_EQ(Current(), c.next);
  }
  // DZ and DP leave the device as it was.
  EXPECT_TRUE(session->channel().is_screen());
  Pass("{Esc}vv");
  EXPECT_EQ(session->net().c.VERSE, 2);
  EXPECT_EQ(Current(), "DO");
  Pass("{Esc}vk");
  EXPECT_TRUE(session->ended());
}

// "VK" after corrections that no "DB" or "DF" has saved asks first; Ne,
// Esc or the right button stay and offer the save. Nothing unsaved ends at
// once, as does a network read or saved again after the corrections.
TEST_F(SessionTest, EndingWithUnsavedCorrectionsAsksFirst) {
  struct Case {
    const char* what;
    bool change;        // the corrections change the network
    bool saves_write;   // "DB" and "DF" write their files
    const char* after;  // keys of the passes between "DO" and "VK", from level 1
    const char* answer; // keys after "vk"
    bool right_click;   // the answer is a click of the right button
    bool ends;
  } cases[] = {
      {"nothing changed", false, true, "", "", false, true},
      {"changed, Ne by Enter", true, true, "", "{Enter}", false, false},
      {"changed, Ne", true, true, "", "n", false, false},
      {"changed, Esc", true, true, "", "{Esc}", false, false},
      {"changed, right button", true, true, "", "", true, false},
      {"changed, Ano", true, true, "", "a", false, true},
      {"saved by DB", true, true, "db", "", false, true},
      {"saved by DF", true, true, "df", "", false, true},
      {"a save that failed", true, false, "db", "a", false, true},
      {"a new network read", true, true, "dv{Enter}", "", false, true},
  };
  // A new run: "DV", then "DO".
  auto corrected = [&] {
    session = std::make_unique<Session>(screen, menus, rec.Make());
    session->StartUp();
    Pass("{Enter}{Enter}");
    Pass("{Esc}do");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.corrections_change = c.change;
    rec.saves_write = c.saves_write;
    corrected();
    if (*c.after) Pass((std::string("{Esc}") + c.after).c_str());
    con.PushScript(std::string("{Esc}vk") + c.answer);
    screen.UseMouse(c.right_click);
    if (c.right_click) con.PushClick(term::kRightButton, 24, 0);
    session->Pass();
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
    EXPECT_EQ(session->ended(), c.ends);
    if (!c.ends) {
      EXPECT_EQ(Current(), "DB");
    }
  }
  // The question on the message line.
  rec.corrections_change = true;
  corrected();
  con.PushScript("{Esc}vk");  // runs dry at the question
  EXPECT_THROW(session->Pass(), Ended);
  EXPECT_TRUE(con.Find("opravy nejsou ulozeny, ukoncit Ne/Ano ? [NA] :")) << con.Dump();
}

// "TC" before a successful computation says so and waits until the user
// has read it.
TEST_F(SessionTest, ResultsWithoutAComputationSaySoAndWait) {
  Session real(screen, menus);
  real.StartUp();
  con.PushScript("{Enter}");
  real.Dispatch("TC");
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(con.starved(), 0);
  EXPECT_TRUE(con.Find(" ? CHYBA: VYSLEDKY NEJSOU K DISPOZICI, NEJPRVE PROVEDTE USPESNY VYPOCET"))
      << con.Dump();
  EXPECT_EQ(std::string(real.current_code().trimmed()), "DO");
}

TEST_F(SessionTest, StandInsSayTheyAreNotAvailable) {
  Session real(screen, menus);  // the program's own phases
  real.StartUp();
  // A phase not built yet says so and waits for Enter.
  con.PushScript("{Enter}");
  real.NotAvailable("OPRAVY DAT");
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_TRUE(con.Find("FUNKCE OPRAVY DAT ZATIM NENI K DISPOZICI"));
}

TEST_F(SessionTest, PreselectionFormLeadsToTheResults) {
  Session real(screen, menus);
  real.StartUp();
  // Esc on the first field, K(onec_volby): the form ran, TC is offered.
  con.PushScript("{Esc}{Enter}");
  real.Dispatch("TN");
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(std::string(real.current_code().trimmed()), "TC");
}

TEST_F(SessionTest, OutputDeviceSwitchesToAFileAndBackWithVariantBlocks) {
  Pass("{Enter}{Enter}");
  // TZ: S(oubor), the proposed name (SIT1.LST), narrow.
  Pass("{Esc}tzs{Enter}{Enter}");
  EXPECT_EQ(session->channel().output_unit(), kUnitFile);
  EXPECT_EQ(session->channel().output_name(), "SIT1.LST");
  // Back to the screen: the file gets its end-of-variant block.
  Pass("{Esc}tzo");
  EXPECT_TRUE(session->channel().is_screen());
  EXPECT_EQ(session->net().c.VERSE, 2);
  std::string report = FileText(dir / "SIT1.LST");
  EXPECT_NE(report.find("   VSTUPNI SOUBOR : SIT1.DAT\n"), std::string::npos) << report;
  EXPECT_NE(report.find("      CISLO VERSE :   1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n\n\n " + std::string(62, '-') +
                        "\n KONEC VERSE :  1  ZAKLADNI STAV\n                5. 3.2024.      09:07:03\n " +
                        std::string(62, '-') + "\n"),
            std::string::npos)
      << report;
  // TZ again without a change of device writes no variant header.
  Pass("{Esc}tzo");
  EXPECT_EQ(session->net().c.VERSE, 2);
}

// "Prepsat" keeps the old report until a new report is complete: the
// variant header (and a change of device, or Ctrl+C, before any report)
// leaves the old file whole; the first report then replaces it.
TEST_F(SessionTest, AReplacedReportFileStaysUntilTheFirstReportIsComplete) {
  rec.report_line = true;
  const std::string old = "OLD REPORT\n";
  struct Case {
    const char* what;
    const char* after;  // passes after "TZ" chose the file, one per string
    bool replaced;
  } cases[] = {
      {"nothing else", "", false},
      {"back to the screen", "{Esc}tzo", false},
      {"a new variant", "{Esc}vv", false},
      {"a results report", "{Esc}tc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "SIT1.LST") << old;
    session.reset();  // before the next one takes over the screen's hooks
    session = std::make_unique<Session>(screen, menus, rec.Make());
    session->StartUp();
    Pass("{Enter}{Enter}");
    // TZ: S(oubor), the proposed SIT1.LST exists: P(repsat), narrow.
    Pass("{Esc}tzs{Enter}p{Enter}");
    ASSERT_EQ(session->channel().output_unit(), kUnitFile);
    EXPECT_EQ(FileText(dir / "SIT1.LST"), old);
    if (*c.after) Pass(c.after);
    const std::string now = FileText(dir / "SIT1.LST");
    if (c.replaced) {
      EXPECT_EQ(now.find("OLD REPORT"), std::string::npos) << now;
      EXPECT_NE(now.find("   VSTUPNI SOUBOR : SIT1.DAT\n"), std::string::npos) << now;
      EXPECT_NE(now.find(" VYSLEDKY U\n"), std::string::npos) << now;
    } else {
      EXPECT_EQ(now, old);
    }
    // Ctrl+C now: whatever the file holds stays, no temporary file is left.
    con.PushKey(term::keys::kCtrlC);
    EXPECT_THROW(session->Pass(), Ended);
    EXPECT_EQ(FileText(dir / "SIT1.LST"), now);
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind(".sitcalc-report", 0), std::string::npos)
          << e.path();
    session.reset();
  }
}

// A "DV" left in the file dialogue changes nothing: the variant in the
// report goes on, without an end block in the middle of it.
TEST_F(SessionTest, LeavingTheFileDialogueEndsNoVariant) {
  Pass("{Enter}{Enter}");
  Pass("{Esc}tzs{Enter}{Enter}");
  Pass("{Esc}tc");
  const std::string before = FileText(dir / "SIT1.LST");
  rec.cancel_files = true;
  Pass("{Esc}dv");
  Pass("{Esc}tc");
  const std::string after = FileText(dir / "SIT1.LST");
  EXPECT_EQ(after.find("KONEC VERSE", before.size()), std::string::npos) << after;
  EXPECT_EQ(session->net().c.VERSE, 1);
}

TEST_F(SessionTest, EndOfProgramWritesTheClosingBlocksToTheReport) {
  Pass("{Enter}{Enter}");
  Pass("{Esc}tzs{Enter}{Enter}");
  Pass("{Esc}vk");
  EXPECT_TRUE(session->ended());
  std::string report = FileText(dir / "SIT1.LST");
  std::string tail = "\n " + std::string(79, '-') + "\n\n KONEC PROGRAMU SITCALC \n\n " + std::string(79, '-') + "\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

TEST_F(SessionTest, AFullWorkingWindowPausesAndStartsAgainAtTheRestartRow) {
  session->RestartWindow(4, 6);
  for (int i = 0; i < 20; ++i) ShowMessage(session->net(), 0, kToScreen, "LINE " + std::to_string(i));
  EXPECT_EQ(con.Trimmed(23), "LINE 19");
  con.PushScript("{Enter}");
  ShowMessage(session->net(), 1, kToScreen, "NEXT");
  EXPECT_EQ(con.pending(), 0u) << "no pause";
  EXPECT_EQ(con.Trimmed(6), " ? CHYBA: NEXT");
  EXPECT_EQ(con.Trimmed(5), "");
}

TEST_F(SessionTest, CtrlCAtTheMenuEndsTheProgramAndClosesTheFiles) {
  Pass("{Enter}{Enter}");
  con.PushKey(term::keys::kCtrlC);
  try {
    session->Pass();
    FAIL();
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
    EXPECT_EQ(e.message, "PROGRAM ZRUSEN OBSLUHOU");
  }
  EXPECT_FALSE(session->change_log().is_open());
}

}  // namespace
}  // namespace sitcalc
