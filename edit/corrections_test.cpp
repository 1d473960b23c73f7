// The corrections dialogue driven by scripted keys on the headless console,
// with the real menu file: the codes Z and I by name and from the list,
// Esc at every step, bad names and counts, the placeholders of the codes not
// built yet, the log and report lines and the check after each group.

#include "edit/corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/connectivity.h"
#include "test_support/ended.h"
#include "ui/menu_file.h"
#include "edit/edit_test_support.h"
#include "edit/switching.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::Ended;

// ShowMessage's lines: the screen ones into the working window as the
// program writes them, the others recorded.
class WindowSink : public testing::RecordingSink {
 public:
  explicit WindowSink(ui::Screen& s) : s_(s) {}
  void ScreenLine(std::string_view line) override {
    RecordingSink::ScreenLine(line);
    ui::ScreenState& st = s_.state();
    if (st.window_row >= st.message_row) {
      s_.MessageBox();
      s_.ClearWindow(st.current_scheme);
      st.window_row = 1;
    }
    s_.SetScheme(st.current_scheme);
    s_.WriteAt(st.window_row, 0, line);
    ++st.window_row;
  }

 private:
  ui::Screen& s_;
};

// The check's questions answered N without keys; what it asked is kept.
class QuietCheck : public CheckDialog {
 public:
  std::vector<std::string> asked;
  int runs = 0;
  int ShowHeading(Network&) override { return 1; }
  char Ask(Network&, std::string_view q, std::string_view answers) override {
    asked.emplace_back(q);
    return answers[0];
  }
  void Pause(Network&) override { ++runs; }
};

struct Dialogue : ::testing::Test {
  term::HeadlessConsole con;
  ui::Screen screen{con};
  ui::MenuFile menus;
  WindowSink sink{screen};
  QuietCheck check;
  std::unique_ptr<Network> net;
  std::vector<std::string> ops_called;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(menus.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
    screen.set_exit_handler(testing::ThrowEnded);
    screen.Layout();
    Read("OKRUH110.DAT");
  }

  void Read(const char* file) {
    testing::RecordingSink quiet;
    net = testing::ReadNetwork(file, &quiet);
    CheckConnectivity(*net, 1, &check);
    net->sink = &sink;
    screen.ClearWindow(1);
    net->c.check_request = net->c.config_request = net->c.order_request = 0;
    net->c.VERSE = 2;
    net->c.version_name.set("VYPNUTI VT1");
    sink.Clear();
  }

  // Runs the whole dialogue on the keys of script; every key must be used.
  // True when the dialogue says it changed the network.
  bool Run(const std::string& script, const CorrectionOps& ops = StandardCorrectionOps()) {
    const int starved_before = con.starved();
    con.PushScript(script);
    bool changed = false;
    try {
      changed = CorrectionsDialogue(screen, *net, menus, ops, &check);
    } catch (const Ended&) {
      ADD_FAILURE() << "the dialogue wanted more keys than " << script << "\n" << con.Dump();
    }
    EXPECT_EQ(con.pending(), 0u) << script;
    EXPECT_EQ(con.starved(), starved_before) << script;
    return changed;
  }

  BranchRef B(const char* name) { return FindBranch(*net, name); }
  int16_t NodeState(const char* name) { return net->node(FindName(*net, ElementKind::Node, name)).state; }
  bool Logged(std::string_view text) const {
    return std::any_of(sink.log.begin(), sink.log.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  bool Shown(std::string_view text) const {
    return std::any_of(sink.screen.begin(), sink.screen.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

// ---- switching ---------------------------------------------------------------

struct SwitchScript {
  const char* what;
  const char* script;
  const char* line;
  int stav;      // of the line afterwards
  bool logged;
};

// Menu 'z', the count (Enter = 1), the name, the form, the question, the
// pause after the last correction, 'k' ends.
const SwitchScript kSwitchScripts[] = {
    {"whole state: ZAPNUTO -> VYPNUTO", "z{Enter}VT1{Enter}{Space}{Esc}a{Enter}k", "VT1", 0, true},
    {"second end switched off in its field",
     "z{Enter}VT1{Enter}{Down}{Down}{Space}{Esc}a{Enter}k", "VT1", 1, true},
    {"first end off, Enter through the fields", "z{Enter}VT1{Enter}{Enter}{Space}{Enter}{Enter}a{Enter}k",
     "VT1", 2, true},
    {"answer N changes nothing", "z{Enter}VT1{Enter}{Space}{Esc}n{Enter}k", "VT1", 3, false},
    {"answer O starts again with the same name",
     "z{Enter}VT1{Enter}{Space}{Esc}o{Space}{Space}{Esc}a{Enter}k", "VT1", 1, true},
    {"Esc at the count prompt", "z{Esc}k", "VT1", 3, false},
    {"Esc at the name prompt", "z{Enter}{Esc}k", "VT1", 3, false},
    {"Esc on the menu ends the dialogue", "{Esc}", "VT1", 3, false},
    {"a name that is no branch, not again", "z{Enter}NIKDO{Enter}n{Enter}k", "VT1", 3, false},
    {"a name that is no branch, then the right one",
     "z{Enter}NIKDO{Enter}aVT1{Enter}{Space}{Esc}a{Enter}k", "VT1", 0, true},
    {"an empty name is asked again", "z{Enter}{Enter}{Enter}VT1{Enter}{Space}{Esc}a{Enter}k", "VT1", 0,
     true},
    {"a count that is no number is asked again", "z{Del}x{Enter}{Enter}VT1{Enter}{Space}{Esc}a{Enter}k",
     "VT1", 0, true},
    {"count 0 counts as 1", "z0{Enter}VT1{Enter}{Space}{Esc}a{Enter}k", "VT1", 0, true},
    {"count 2, Esc after the first", "z2{Enter}VT1{Enter}{Space}{Esc}a{Esc}k", "VT1", 0, true},
    {"count 2", "z2{Enter}VT1{Enter}{Space}{Esc}a{Enter}VL1{Enter}{Space}{Esc}a{Enter}k", "VL1", 0, true},
};

TEST_F(Dialogue, SwitchingByName) {
  for (const SwitchScript& c : kSwitchScripts) {
    SCOPED_TRACE(c.what);
    Read("OKRUH110.DAT");
    // The dialogue changed the network exactly when it logged a change.
    EXPECT_EQ(Run(c.script), c.logged);
    EXPECT_EQ(BranchStav(*net, B(c.line)), c.stav);
    const std::string log = std::string("VEDENI ") + c.line + ". OPRAVENO ZAPOJENI";
    EXPECT_EQ(Logged(log), c.logged);
    // A change is checked at once; the request stays clear afterwards only
    // for the check, the matrix and the ordering are left to the work cycle.
    EXPECT_EQ(net->c.check_request, 0);
    EXPECT_EQ(net->c.config_request != 0, c.logged);
    EXPECT_EQ(net->c.order_request != 0, c.logged);
  }
}

TEST_F(Dialogue, TheFormShowsTheBranchItsEndsAndItsState) {
  con.PushScript("z{Enter}VL2{Enter}");
  // Stop inside the form: the next key request ends the run.
  EXPECT_THROW(CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check), Ended);
  EXPECT_TRUE(con.Find(" ZADEJTE ZAPOJENI VETVE : VL2"));
  EXPECT_TRUE(con.Find("VEDENI        VL2"));
  EXPECT_TRUE(con.Find("POC  SOKOLOV"));
  EXPECT_TRUE(con.Find("KON  LOKET"));
  int row = 0, col = 0;
  ASSERT_TRUE(con.Find("ZAPNUTO", &row, &col));
  EXPECT_EQ(con.Find("STAV VETVE", &row), true);
}

TEST_F(Dialogue, StartAndEndLinesGoToTheReportAndTheLog) {
  Run("z{Enter}VT1{Enter}{Space}{Esc}a{Enter}k");
  ASSERT_GE(sink.report.size(), 7u);
  EXPECT_EQ(sink.report[1], " ----------PROVEDENY TYTO OPRAVY DAT-------");
  EXPECT_EQ(sink.report[3], " VEDENI VT1. OPRAVENO ZAPOJENI");
  EXPECT_EQ(sink.report[sink.report.size() - 2], " ----------KONEC OPRAV DAT-----------------");
  ASSERT_GE(sink.log.size(), 3u);
  EXPECT_EQ(sink.log[1], " VERSE :  2    VYPNUTI VT1");
  EXPECT_EQ(sink.log[2], " VEDENI VT1. OPRAVENO ZAPOJENI");
}

TEST_F(Dialogue, ReportOnTheScreenGetsNoStartOrEndLines) {
  sink.report_is_screen = true;
  Run("k");
  EXPECT_TRUE(sink.report.empty());
  ASSERT_EQ(sink.log.size(), 2u);
  EXPECT_EQ(sink.log[1], " VERSE :  2    VYPNUTI VT1");
}

TEST_F(Dialogue, SwitchingFromTheListOfAllBranches) {
  // F4 at the count prompt: lines, then transformers; mark VT1 (third; Ins moves on) and
  // VL1 (sixth) with Ins, Enter. Each gets its form and question.
  Run("z{F4}{Right}{Right}{Ins}{Right}{Right}{Ins}{Enter}{Space}{Esc}a{Enter}{Space}{Esc}a{Enter}k");
  // (the Enter between the two answers the pause between two corrections)
  EXPECT_EQ(BranchStav(*net, B("VT1")), 0);
  EXPECT_EQ(BranchStav(*net, B("VL1")), 0);
  EXPECT_TRUE(Logged("VEDENI VT1. OPRAVENO ZAPOJENI"));
  EXPECT_TRUE(Logged("VEDENI VL1. OPRAVENO ZAPOJENI"));
}

TEST_F(Dialogue, ListLeftWithoutAChoice) {
  // Esc in the list: "Opakovat" shows it again, "Pokracovat" ends the group.
  Run("z{F4}{Esc}o{Esc}pk");
  EXPECT_EQ(net->c.config_request, 0);
  EXPECT_TRUE(sink.log.size() == 2u);
}

TEST_F(Dialogue, ListTitleAndTheF3View) {
  BranchStav(*net, B("VT1")) = 0;
  BranchSaved(*net, B("VT1")) = 3;  // switched off with its node
  const PickList all = BuildPickList(*net, 'Z', false);
  const PickList manual = BuildPickList(*net, 'Z', true);
  ASSERT_EQ(all.names.size(), 8u);
  EXPECT_EQ(all.names[2], "VT1      ");
  EXPECT_EQ(all.in_service[2], 0);
  EXPECT_EQ(manual.in_service[2], 1);
  con.PushScript("z{F4}");
  EXPECT_THROW(CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check), Ended);
  EXPECT_TRUE(con.Find("VYBER VETVI PRO VYPNUTI/ZAPNUTI; FK3=manualne/vsechny vypnute"));
}

TEST_F(Dialogue, TheGroupListStartsOnTheCodeLetter) {
  // The first line no longer begins with V: Ins marks the first that does.
  net->line(1).name.set("ALFA");
  CorrectionOps ops;
  std::vector<std::string> calls;
  ops.line_params = [&](ui::Screen&, Network&, const Name9& name) { calls.push_back(name.str()); };
  Run("v{F4}{Ins}{Enter}{Enter}k", ops);
  EXPECT_EQ(calls, (std::vector<std::string>{net->line(2).name.str()}));
  // F3 keeps the cursor where it was: Home, F3, Ins marks ALFA.
  calls.clear();
  Run("v{F4}{Home}{F3}{Ins}{Enter}{Enter}k", ops);
  EXPECT_EQ(calls, (std::vector<std::string>{"ALFA     "}));
}

TEST_F(Dialogue, NameFieldF4PicksOneElement) {
  // F4 in the name field: the list; Enter takes the element under the cursor.
  Run("z{Enter}{F4}{Right}{Right}{Enter}{Space}{Esc}a{Enter}k");
  EXPECT_EQ(BranchStav(*net, B("VT1")), 0);
}

// Every code that picks elements asks for a name with its own prompt, and
// F4 at the count shows its own list.
TEST_F(Dialogue, EachPickingCodeHasItsPromptAndItsList) {
  const struct {
    const char* key;
    const char* prompt;
    const char* title;
  } cases[] = {
      {"u", "ZADEJTE JMENO UZLU :", "VYBER MENENYCH UZLU; FK3=manualne/vsechny isolovane"},
      {"v", "ZADEJTE JMENO VEDENI :", "VYBER MENENYCH VEDENI; FK3=manualne/vsechny vypnute"},
      {"t", "ZADEJTE JMENO TRAFA :", "VYBER MENENYCH TRAF; FK3=manualne/vsechny vypnute"},
      {"3", "ZADEJTE JMENO 3-V TRAFA :",
       "VYBER MENENYCH TRIVINUTOVYCH TRAF; FK3=manualne/vsechny vypnute"},
      {"z", "ZADEJTE JMENO VEDENI/TRAFA/GENERATORU/MOTORU :",
       "VYBER VETVI PRO VYPNUTI/ZAPNUTI; FK3=manualne/vsechny vypnute"},
      {"i", "ZADEJTE JMENO UZLU :",
       "VYBER UZLU/OBLASTI PRO IZOLACI/PRIPOJENI; FK3=manualne/vsechny izolovane"},
      {"r", "ROZPOJOVANEHO UZLU :", "VYBER ROZPOJOVANYCH UZLU"},
      {"1", "ZADEJTE JMENO NOVEHO VZTAZNEHO UZLU :",
       "VYBER VZTAZNEHO UZLU. PLATNY : SOKOLOV  ; FK3=manualne/vsechny isolovane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Stop at the name, and in the list: the next key request ends the run.
    con.PushScript(std::string(c.key) + "{Enter}");
    EXPECT_THROW(CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check), Ended);
    EXPECT_TRUE(con.Find(c.prompt)) << con.Dump();
    Read("OKRUH110.DAT");
    con.PushScript(std::string(c.key) + "{F4}");
    EXPECT_THROW(CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check), Ended);
    EXPECT_TRUE(con.Find(c.title)) << con.Dump();
    Read("OKRUH110.DAT");
  }
}

// ---- isolation ---------------------------------------------------------------------

TEST_F(Dialogue, IsolatingANodeThenTheCheckRuns) {
  net->c.start_mode = 'P';
  Run("i{Enter}LOKET{Enter}a{Enter}k");
  EXPECT_EQ(NodeState("LOKET"), kNodeIsolated);
  EXPECT_EQ(NodeState("HORNI"), kNodeIsolated) << "unreachable after the check";
  EXPECT_TRUE(Logged("* ISOLOVAN UZEL  : LOKET"));
  EXPECT_TRUE(Logged("VYPNUTO VEDENI : VH1"));
  EXPECT_EQ(net->c.check_request, 0);
  EXPECT_EQ(net->c.start_mode, 'N');
  // And back: connect LOKET with all its branches.
  sink.Clear();
  Run("i{Enter}LOKET{Enter}aa{Enter}k");
  EXPECT_EQ(NodeState("LOKET"), kNodeConnected);
  EXPECT_EQ(NodeState("HORNI"), kNodeConnected);
  EXPECT_EQ(BranchStav(*net, B("VH1")), 3);
  EXPECT_TRUE(Logged("* PRIPOJEN UZEL  : LOKET"));
}

TEST_F(Dialogue, ConnectingAsksBranchByBranch) {
  Run("i{Enter}LOKET{Enter}a{Enter}k");
  // "pripojit vsechny vetve" N, then VL1 A, VL2 N, VH1 A.
  Run("i{Enter}LOKET{Enter}anana{Enter}k");
  EXPECT_EQ(BranchStav(*net, B("VL1")), 3);
  EXPECT_EQ(BranchStav(*net, B("VL2")), 0);
  EXPECT_EQ(BranchStav(*net, B("VH1")), 3);
}

TEST_F(Dialogue, IsolationRefusals) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"not a node, not again", "i{Enter}NIKDO{Enter}n{Enter}k"},
      {"answer N", "i{Enter}LOKET{Enter}n{Enter}k"},
      {"Esc at the name", "i{Enter}{Esc}k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Read("OKRUH110.DAT");
    Run(c.script);
    EXPECT_EQ(NodeState("LOKET"), kNodeConnected);
    EXPECT_EQ(net->c.config_request, 0);
  }
  // A joined node cannot change its state.
  Read("OKRUH110.DAT");
  net->node(FindName(*net, ElementKind::Node, "HORNI")).state =
      static_cast<int16_t>(FindName(*net, ElementKind::Node, "LOKET"));
  Run("i{Enter}HORNI{Enter}{Enter}k");
  EXPECT_TRUE(Shown("UZEL JE SPOJEN S JINYM. NELZE MENIT STAV"));
  EXPECT_EQ(net->c.config_request, 0);
}

TEST_F(Dialogue, AreasFromTheList) {
  // Nodes 1-6, then OBL#1..OBL#3: the eighth entry is area 2.
  Run("i{F4}{End}{Left}{Ins}{Enter}a{Enter}k");
  EXPECT_EQ(NodeState("TISOVA"), kNodeIsolated);
  EXPECT_EQ(NodeState("CHODOV"), kNodeIsolated);
  EXPECT_EQ(net->area(2).connected, 0);
  EXPECT_TRUE(Logged("* ISOLOVANA OBLAST :  2"));
}

TEST_F(Dialogue, IsolatingEverythingLeavesTheCheckRequested) {
  // Areas typed in their list form: the reference node goes with area 1.
  Run("i3{Enter}OBL#1{Enter}a{Enter}OBL#2{Enter}a{Enter}OBL#3{Enter}a{Enter}k");
  EXPECT_TRUE(Logged("! IZOLOVAN VZTAZNY UZEL"));
  EXPECT_EQ(net->c.error, 1) << "the check after the group found the reference node isolated";
  EXPECT_EQ(net->c.check_request, 1) << "so the work cycle checks again before computing";
}

// ---- element parameters through the real forms ----------------------------------

struct ElementScript {
  const char* code;
  const char* script;  // menu code, count, name, the form's keys, A, the pause, K
  const char* log;     // the title line of the change
  std::function<bool(Network&)> changed;
};

int Index(const Network& net, ElementKind kind, const char* name) {
  return FindName(net, kind, name);
}

// One value of each element kind changed through the corrections menu: the
// form stores it, the change is logged, and the check runs after the group.
TEST_F(Dialogue, ElementFormsReachedFromTheMenu) {
  const ElementScript cases[] = {
      {"U", "u{Enter}OPAVA22{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}12{Enter}{Esc}a{Enter}k",
       "* OPRAVEN UZEL : OPAVA22",
       [](Network& n) { return n.node(Index(n, ElementKind::Node, "OPAVA22")).PODB == 12.0f; }},
      {"V", "v{Enter}VK22{Enter}{Enter}{Enter}{Ctrl+Y}9{Enter}{Esc}a{Enter}k",
       "* OPRAVENO VEDENI : VK22",
       [](Network& n) { return n.line(Index(n, ElementKind::Line, "VK22")).DELKA == 9.0f; }},
      {"T", "t{Enter}TKY{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}3{Enter}{Esc}a{Enter}k",
       "* OPRAVENO TRAFO : TKY",
       [](Network& n) { return n.trafo2(Index(n, ElementKind::Trafo2, "TKY")).NODB == 3; }},
      {"3", "3{Enter}T3OPA{Enter}{Enter}{Enter}{Ctrl+Y}2{Enter}{Esc}a{Enter}k",
       "* OPRAVENO 3-V.TRAFO : T3OPA",
       [](Network& n) { return n.trafo3(Index(n, ElementKind::Trafo3, "T3OPA")).NODB == 2; }},
  };
  for (const ElementScript& c : cases) {
    SCOPED_TRACE(c.code);
    Read("TROJVIN.DAT");
    ASSERT_FALSE(c.changed(*net)) << "the value must differ before";
    EXPECT_TRUE(Run(c.script));
    EXPECT_TRUE(c.changed(*net)) << con.Dump();
    EXPECT_TRUE(Logged(c.log)) << c.log;
    EXPECT_EQ(net->c.config_request, 1) << "the matrix is built again before the next computation";
    // Answering N leaves the element as it was and logs nothing.
    Read("TROJVIN.DAT");
    std::string refused = c.script;
    refused.replace(refused.find("{Esc}a"), 6, "{Esc}n");
    EXPECT_FALSE(Run(refused));
    EXPECT_FALSE(c.changed(*net));
    EXPECT_FALSE(Logged(c.log));
  }
}

// ---- the other codes ---------------------------------------------------------------

// The codes without an element say as well whether they changed anything.
TEST_F(Dialogue, RelativeChangesSayWhetherTheyChangedTheNetwork) {
  const struct {
    const char* script;
    bool changed;
  } cases[] = {
      {"p{Enter}{Ctrl+Y}1.2{Enter}{Enter}a{Enter}k", true},
      {"p{Enter}{Ctrl+Y}1.2{Enter}{Enter}n{Enter}k", false},
      {"n{Enter}{Ctrl+Y}1.01{Enter}a{Enter}k", true},
      {"n{Enter}{Ctrl+Y}1.01{Enter}n{Enter}k", false},
      {"k", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Read("OKRUH110.DAT");
    EXPECT_EQ(Run(c.script), c.changed);
  }
}

TEST_F(Dialogue, CodesWithoutAnOperationSayWhatIsMissing) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"u", "FUNKCE ZMENA PARAMETRU UZLU ZATIM NENI K DISPOZICI"},
      {"v", "FUNKCE ZMENA PARAMETRU VEDENI ZATIM NENI K DISPOZICI"},
      {"t", "FUNKCE ZMENA PARAMETRU TRAFA ZATIM NENI K DISPOZICI"},
      {"3", "FUNKCE ZMENA PARAMETRU TRIVINUTOVEHO TRAFA ZATIM NENI K DISPOZICI"},
      {"r", "FUNKCE ZMENA ROZPOJENI UZLU ZATIM NENI K DISPOZICI"},
      {"1", "FUNKCE ZMENA VZTAZNEHO UZLU SOKOLOV ZATIM NENI K DISPOZICI"},
      {"s", "FUNKCE ZMENA SPOJENI UZLU ZATIM NENI K DISPOZICI"},
      {"p", "FUNKCE ZMENA UZLOVYCH VYKONU ZATIM NENI K DISPOZICI"},
      {"n", "FUNKCE ZMENA NAPETOVE UROVNE NAPAJECICH UZLU ZATIM NENI K DISPOZICI"},
  };
  const CorrectionOps none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Stop at the message box: its text is on the message line.
    con.PushScript(c.key);
    EXPECT_THROW(CorrectionsDialogue(screen, *net, menus, none, &check), Ended);
    EXPECT_NE(con.Trimmed(24).find(c.text), std::string::npos) << con.Trimmed(24);
    Read("OKRUH110.DAT");
    Run(std::string(c.key) + "{Enter}k", none);
    EXPECT_EQ(net->c.config_request, 0);
  }
}

TEST_F(Dialogue, EachOperationHasOneCallSite) {
  CorrectionOps ops;
  std::vector<std::string> calls;
  ops.node_params = [&](ui::Screen&, Network&, const Name9& name) {
    calls.push_back("U " + name.str());
  };
  ops.join = [&](ui::Screen&, Network&, const Name9&) { calls.push_back("S"); };
  ops.isolation = [&](ui::Screen&, Network&, const Name9& name) {
    calls.push_back("I " + name.str());
  };
  // U with a new name (no check), S once, I from the list with an area.
  Run("u{Enter}NOVY{Enter}{Enter}s{Enter}i{F4}{Ins}{End}{Ins}{Enter}{Enter}{Enter}k", ops);
  EXPECT_EQ(calls, (std::vector<std::string>{"U NOVY     ", "S", "I SOKOLOV  ", "I OBL#3    "}));
}

TEST_F(Dialogue, CtrlCKeepsWhatWasLogged) {
  con.PushScript("z2{Enter}VT1{Enter}{Space}{Esc}a{Ctrl+C}");
  try {
    CorrectionsDialogue(screen, *net, menus, StandardCorrectionOps(), &check);
    FAIL() << "Ctrl+C must end the run";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 130);
  }
  EXPECT_TRUE(Logged("VEDENI VT1. OPRAVENO ZAPOJENI"));
  EXPECT_EQ(BranchStav(*net, B("VT1")), 0);
}

}  // namespace
}  // namespace sitcalc::edit
