// Entering a new network from the keyboard, on the headless console. The
// element forms are replaced here by small stand-ins that create the
// element the control block names, so that the header form, the loops and
// the final write are tested on their own.
#include "edit/entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calc/params.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/message.h"
#include "test_support/ended.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

namespace fs = std::filesystem;
using testing::Ended;
using testing::FileText;

// Keeps the screen messages of a network and drops its report and log lines, so a test sees just
// what the user would read on the screen.
class ScreenLines : public MessageSink {
 public:
  std::vector<std::string> lines;
  void ScreenLine(std::string_view l) override { lines.emplace_back(l); }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return true; }
  bool LogOn() const override { return false; }
  // Matches a substring within one line; a text spread over two messages is not found, which is
  // why the tests ask for the heading and the numbers of a count mismatch separately.
  bool Has(std::string_view text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- stand-ins for the element forms ------------------------------------------

struct NodeData {
  float kv;
  // Above zero makes the node a supply node: the form then takes a supply and a delivery record
  // for it. Zero leaves both links unset.
  float ezad;
  float podb = 0, qodb = 0;
};
// The ends are names and are looked up when the form runs, so both nodes must have been entered
// before the branch. The types used here are positive, so these branches have no own-data record
// to release.
struct BranchData {
  const char* from;
  const char* to;
  int type;
};

// ZDROJ alone has a supply voltage. ZDROJ and ROZV110 share the 110 level and ROZV22 and DALSI the
// 22 level, which the tests on released records depend on. A name outside the table makes at()
// throw, so scripts may type only these.
const std::map<std::string, NodeData> kNodes = {
    {"ZDROJ", {110, 1.05f}}, {"ROZV110", {110, 0}}, {"ROZV22", {22, 0, 8, 3}}, {"DALSI", {22, 0}},
    {"ROZV6", {6, 0}}};
// VCHYBA leads to NIKDE, a node absent from kNodes, and so is refused each time it is entered.
const std::map<std::string, BranchData> kBranches = {
    {"V1", {"ZDROJ", "ROZV110", 1}}, {"V2", {"ZDROJ", "ROZV110", 2}},
    {"VCHYBA", {"ZDROJ", "NIKDE", 1}}, {"T1", {"ROZV110", "ROZV22", 2}}};

// Returns the 1-based number of the level with this voltage, adding one when there is none. The
// exact float comparison holds because the voltages come from the same literals: ZDROJ (110) gets
// level 1, ROZV110 finds level 1 again, ROZV22 (22) adds level 2.
int LevelFor(Network& net, float kv) {
  for (int l = 1; l <= net.c.n_levels; ++l)
    if (net.level(l).UJMEN == kv) return l;
  net.level(++net.c.n_levels).UJMEN = kv;
  return net.c.n_levels;
}

// Counts how often each form ran.
struct Forms {
  // The counters go up on entry to a form, so edits of an existing element and refused branches
  // are counted too, unlike in NUZ, NVED and NT2.
  int node_calls = 0, line_calls = 0, trafo_calls = 0;

  EntryForms Make() {
    EntryForms f;
    f.node = [this](Network& net, ui::Screen&, const Name9& name) {
      ++node_calls;
      ControlBlock& c = net.c;
      if (FindName(net, ElementKind::Node, name.view()) > 0) return;
      const NodeData d = kNodes.at(std::string(name.trimmed()));
      Node& n = net.node(++c.NUZ);
      n.name = name;
      n.state = kNodeConnected;
      n.level = static_cast<int32_t>(LevelFor(net, d.kv));
      n.PODB = d.podb;
      n.QODB = d.qodb;
      if (d.ezad > 0) {
        net.supply(++c.NAP).EZAD = d.ezad;
        n.supply = c.NAP;
        n.delivery = ++c.n_delivery;
      }
    };
    auto branch = [](Network& net, const Name9& name, int32_t& count, auto table,
                     const BranchData& d) -> bool {
      const int from = FindName(net, ElementKind::Node, d.from);
      const int to = FindName(net, ElementKind::Node, d.to);
      if (from == 0 || to == 0) {
        ShowMessage(net, 2, kToScreen, std::string("UZEL ") + (from == 0 ? d.from : d.to) +
                                           " NEEXISTUJE");
        return false;
      }
      auto& b = table(++count);
      b.name = name;
      b.from = from;
      b.to = to;
      b.type = static_cast<int32_t>(d.type);
      b.STAV = kBranchOn;
      return true;
    };
    f.line = [this, branch](Network& net, ui::Screen&, const Name9& name) {
      ++line_calls;
      if (FindName(net, ElementKind::Line, name.view()) > 0) return;
      const BranchData d = kBranches.at(std::string(name.trimmed()));
      if (branch(net, name, net.c.NVED, [&](int i) -> Line& { return net.line(i); }, d))
        net.line(net.c.NVED).DELKA = 10;
    };
    f.trafo2 = [this, branch](Network& net, ui::Screen&, const Name9& name) {
      ++trafo_calls;
      if (FindName(net, ElementKind::Trafo2, name.view()) > 0) return;
      const BranchData d = kBranches.at(std::string(name.trimmed()));
      if (branch(net, name, net.c.NT2, [&](int i) -> Trafo2& { return net.trafo2(i); }, d))
        net.trafo2(net.c.NT2).letter = 't';
    };
    return f;
  }
};

class EntryTest : public ::testing::Test {
 protected:
  EntryTest() : con(25, false), screen(con) {
    screen.set_exit_handler(testing::ThrowEnded);
    net = std::make_unique<Network>();
    net->Reset();
    SetComputationDefaults(*net);
    net->sink = &sink;
  }

  // Header form keys: the three names, then the six numbers.
  static std::string Header(const std::string& counts, const std::string& ref = "ZDROJ") {
    // Ctrl+Y empties the field first, so text already there does not mix with what is typed. Enter
    // goes to the next field, and after the last number it leaves the form, so the next key in a
    // script answers the confirmation question.
    return "{Ctrl+Y}NOVA SIT{Enter}{Ctrl+Y}PRVNI VERZE{Enter}{Ctrl+Y}" + ref + "{Enter}" + counts;
  }
  static std::string Count(int n) { return "{Ctrl+Y}" + std::to_string(n) + "{Enter}"; }
  // The order is that of the form's fields, with the three-winding count last, and not that of the
  // element loops, which enter those transformers straight after the two-winding ones.
  static std::string Counts(int nodes, int lines, int trafo2, int areas, int supply, int trafo3) {
    return Count(nodes) + Count(lines) + Count(trafo2) + Count(areas) + Count(supply) + Count(trafo3);
  }
  // The forms above read no keys, so whatever follows a name in a script goes to the question
  // Dalsi/Opakovat/Skoncit, where Enter takes the first letter, D. If the name already exists, the
  // next key answers that question first.
  static std::string Name(const std::string& n) { return "{Ctrl+Y}" + n + "{Enter}"; }

  term::HeadlessConsole con;
  ui::Screen screen;
  std::unique_ptr<Network> net;
  ScreenLines sink;
  Forms forms;
  testing::ScratchDir scratch{"sitcalc_entry_"};
  std::string dir = scratch.str();
};

// ---- header form ---------------------------------------------------------------

TEST_F(EntryTest, HeaderFormTakesNamesNumbersAndPowerUnit) {
  PlannedCounts planned;
  // Confirm with A, power unit K.
  con.PushScript(Header(Counts(3, 2, 1, 1, 1, 0)) + "AK");
  HeaderForm(*net, screen, planned);
  EXPECT_EQ(net->c.network_name.trimmed(), "NOVA SIT");
  EXPECT_EQ(net->c.version_name.trimmed(), "PRVNI VERZE");
  EXPECT_EQ(net->c.ref_name.trimmed(), "ZDROJ");
  EXPECT_EQ(planned.nodes, 3);
  EXPECT_EQ(planned.lines, 2);
  EXPECT_EQ(planned.trafo2, 1);
  EXPECT_EQ(planned.areas, 1);
  EXPECT_EQ(planned.supply, 1);
  EXPECT_EQ(planned.trafo3, 0);
  // K is the second choice of "MK", so this value shows that the key was read and not just the
  // default taken.
  EXPECT_EQ(net->c.JEDV, 'K');
  EXPECT_EQ(net->c.NOBL, 1);
  // No key left over means that the form asked exactly as many questions as the script answers.
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(EntryTest, HeaderFormLayout) {
  PlannedCounts planned;
  net->c.network_name.set("Zadavani vstupnich dat : ");
  net->c.ref_name.set("UZEL1");
  con.PushScript("{Esc}A{Enter}");  // leave at once; nodes still 0
  planned.nodes = 1;
  HeaderForm(*net, screen, planned);
  EXPECT_EQ(con.Text(0, 26, 28), "VSTUP ZAKLADNICH UDAJU SITE.");
  EXPECT_EQ(con.Trimmed(1), "JMENO SITE   : Zadavani vstupnich dat :");
  EXPECT_EQ(con.Trimmed(3), "VZTAZNY UZEL : UZEL1");
  // The labels after the fixed line follow three columns after each field;
  // the last does not fit and ends just before column 18 of the next row.
  EXPECT_EQ(con.Trimmed(4),
            "POCET        UZLU:    1 VEDENI:    0 TRAF:    0   OBLASTI:    0   NAP.UZLU:    0");
  EXPECT_EQ(con.Text(5, 10, 13), "3V.TRAF:    0");
}

TEST_F(EntryTest, PlannedNumbersTakeFiveDigits) {
  PlannedCounts planned;
  con.PushScript(Header(Counts(12345, 20000, 999, 9, 300, 99999)) + "A{Enter}");
  HeaderForm(*net, screen, planned);
  EXPECT_EQ(planned.nodes, 12345);
  EXPECT_EQ(planned.lines, 20000);
  EXPECT_EQ(planned.trafo2, 999);
  EXPECT_EQ(planned.areas, 9);
  EXPECT_EQ(planned.supply, 300);
  EXPECT_EQ(planned.trafo3, 99999);
  EXPECT_EQ(con.Trimmed(4),
            "POCET        UZLU:12345 VEDENI:20000 TRAF:  999   OBLASTI:    9   NAP.UZLU:  300");
}

TEST_F(EntryTest, NoToTheConfirmationGoesBackToTheFirstFieldWithTheValues) {
  // On the second pass three Enters skip the names, 5 replaces the 3 nodes, Enter moves on to the
  // lines and Esc leaves from there. The line count of 2 was not typed again, so it shows that a
  // "No" keeps the values.
  PlannedCounts planned;
  con.PushScript(Header(Counts(3, 2, 1, 1, 1, 0)) + "{Enter}" +  // N is offered first
                 "{Enter}{Enter}{Enter}{Ctrl+Y}5{Enter}{Esc}A{Enter}");
  HeaderForm(*net, screen, planned);
  EXPECT_EQ(net->c.network_name.trimmed(), "NOVA SIT");
  EXPECT_EQ(planned.nodes, 5);
  EXPECT_EQ(planned.lines, 2);
  // The last Enter takes the first letter of "MK".
  EXPECT_EQ(net->c.JEDV, 'M');
}

// The tables grow with the network: only the areas keep a limit below
// what the five digits of a count can say, and a network needs a node.
TEST_F(EntryTest, PlannedNumbersOutsideTheirLimitsAreRefused) {
  struct Case {
    int field;  // 0..5 in form order
    int value;
    const char* limits;
  } cases[] = {
      {0, 0, "<     1; 99999>"}, {1, -1, "<     0; 99999>"}, {3, 36, "<     0;    35>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    term::HeadlessConsole c(25, false);
    ui::Screen s(c);
    s.set_exit_handler(testing::ThrowEnded);
    PlannedCounts planned;
    planned.nodes = 1;
    std::string keys = "{Enter}{Enter}{Enter}";
    for (int i = 0; i < k.field; ++i) keys += "{Enter}";
    // The refused value, the pause, then a good one and leave.
    keys += "{Ctrl+Y}" + std::to_string(k.value) + "{Enter}";
    c.PushScript(keys);
    bool seen = false;
    try {
      HeaderForm(*net, s, planned);
    } catch (const Ended&) {
    }
    seen = c.Trimmed(24).find(std::string("hodnota mimo meze ") + k.limits) != std::string::npos;
    EXPECT_TRUE(seen) << c.Trimmed(24);
  }
}

TEST_F(EntryTest, NodesLeftAtZeroAreAskedForAgain) {
  PlannedCounts planned;  // nodes 0 as after a reset
  con.PushScript("{Esc}");
  try {
    HeaderForm(*net, screen, planned);
  } catch (const Ended&) {
  }
  EXPECT_NE(con.Trimmed(24).find("hodnota mimo meze <     1; 99999>"), std::string::npos);
}

// ---- element loops ----------------------------------------------------------------

TEST_F(EntryTest, LoopsEnterEachKindUpToItsPlannedNumber) {
  PlannedCounts planned;
  planned.nodes = 3;
  planned.lines = 0;  // the line loop is skipped
  planned.trafo2 = 1;
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ROZV110") + "{Enter}" + Name("ROZV22") +
                 "{Enter}" + Name("T1") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 3);
  EXPECT_EQ(net->c.NVED, 0);
  EXPECT_EQ(forms.line_calls, 0);
  EXPECT_EQ(net->c.NT2, 1);
  // Branch ends are stored as node numbers: ROZV110 was entered second.
  EXPECT_EQ(net->trafo2(1).from, 2);
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(EntryTest, ProgressLinesShowCountsAndTheLastName) {
  PlannedCounts planned;
  planned.nodes = 2;
  con.PushScript(Name("ZDROJ") + "{Enter}");
  try {
    // After one node the loop draws the progress lines for the second and then runs dry in the
    // name field, which leaves those lines on the screen. The counts are four wide, hence the
    // three blanks before each digit.
    EnterElements(*net, screen, planned, forms.Make());
  } catch (const Ended&) {
  }
  EXPECT_EQ(con.Trimmed(0), "* ZADAVANI UZLU.  CELKEM:   2  ZADANO:   1  POSLEDNI: ZDROJ");
  EXPECT_EQ(con.Trimmed(1), "* VSTUP PARAMETRU UZLU :");
}

TEST_F(EntryTest, BlankAndUnwritableNamesAreRefusedWithTheirMessage) {
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "NELZE ZADAT PRAZDNE JMENO"},
      {"A,B", "JMENO NESMI OBSAHOVAT CARKU NEBO VYKRICNIK"},
      {"A!B", "JMENO NESMI OBSAHOVAT CARKU NEBO VYKRICNIK"},
      {"-ZDROJ", "JMENO UZLU NESMI ZACINAT ZNAKEM -"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    term::HeadlessConsole c(25, false);
    ui::Screen s(c);
    s.set_exit_handler(testing::ThrowEnded);
    Network n;
    n.Reset();
    PlannedCounts planned;
    planned.nodes = 1;
    // Nothing follows the message box: the script runs dry there.
    c.PushScript(Name(k.typed));
    Forms f;
    EXPECT_THROW(EnterElements(n, s, planned, f.Make()), Ended);
    EXPECT_NE(c.Trimmed(24).find(k.message), std::string::npos) << c.Trimmed(24);
    EXPECT_EQ(f.node_calls, 0);
  }
}

// The refusal of a name stays while the name is asked again and goes when
// a name is taken: the element's form starts on a clear message line.
TEST_F(EntryTest, TheRefusalOfANameGoesWithTheNameTaken) {
  PlannedCounts planned;
  planned.nodes = 1;
  // Differs from the empty line expected at the end, so the test cannot pass without the form
  // having run.
  std::string message_line = "(form not called)";
  EntryForms f = forms.Make();
  // A copy of the form, since f.node is replaced next by a wrapper that notes the message line
  // before calling it.
  auto node_form = f.node;
  f.node = [&](Network& n, ui::Screen& s, const Name9& name) {
    message_line = con.Trimmed(24);
    node_form(n, s, name);
  };
  // The first Enter after the blank name closes the message box; the refusal text is cleared only
  // once ZDROJ has been accepted.
  con.PushScript(Name("") + "{Enter}" + Name("ZDROJ") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, f), EntryEnd::kComplete);
  EXPECT_EQ(message_line, "");
}

TEST_F(EntryTest, ANameTypedTwiceIsAskedAbout) {
  PlannedCounts planned;
  planned.nodes = 2;
  // Second ZDROJ: N asks for another name; then ZDROJ again with O edits
  // the first node, which does not count; then a new node.
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ZDROJ") + "{Enter}" + Name("ZDROJ") + "O" +
                 "{Enter}" + Name("ROZV110") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 2);
  // The calls are ZDROJ created, ZDROJ edited and ROZV110 created. The name answered with N never
  // reached the form.
  EXPECT_EQ(forms.node_calls, 3);
  EXPECT_EQ(net->node(1).name.trimmed(), "ZDROJ");
  EXPECT_EQ(net->node(2).name.trimmed(), "ROZV110");
}

TEST_F(EntryTest, F4InTheNameFieldListsTheElementsEnteredSoFar) {
  PlannedCounts planned;
  planned.nodes = 2;
  // F4 before any node exists does nothing; after ZDROJ it lists it, Enter
  // takes it and, as for a typed name, O edits it; then a new node.
  con.PushScript("{F4}" + Name("ZDROJ") + "{Enter}" + "{F4}{Enter}O{Enter}" + Name("ROZV110") +
                 "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(con.pending(), 0u);
  // An element picked from the list goes through the same exists question as a typed one, so the
  // edit counts as a form call but not as a new node.
  EXPECT_EQ(forms.node_calls, 3);
  EXPECT_EQ(net->c.NUZ, 2);
  EXPECT_EQ(net->node(2).name.trimmed(), "ROZV110");
  // The list shows its title over the nodes.
  con.PushScript(Name("ZDROJ") + "{Enter}{F4}");
  Network n;
  n.Reset();
  Forms f;
  // The run ends with the list still open, waiting for a key, so its contents can be searched for
  // on the screen. Names are shown padded with underscores to nine characters.
  EXPECT_THROW(EnterElements(n, screen, planned, f.Make()), Ended);
  EXPECT_TRUE(con.Find("VYBER EXISTUJICIHO UZLU")) << con.Dump();
  EXPECT_TRUE(con.Find("ZDROJ____")) << con.Dump();
}

TEST_F(EntryTest, ExistsQuestionText) {
  PlannedCounts planned;
  planned.nodes = 2;
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ZDROJ"));
  EXPECT_THROW(EnterElements(*net, screen, planned, forms.Make()), Ended);
  // ChoicePrompt adds the letters on offer to the question; N stands first and is what Enter would
  // take.
  EXPECT_NE(con.Trimmed(24).find("uzel jiz existuje. Oprav/Novy ? [NO] :"), std::string::npos);
}

TEST_F(EntryTest, RepeatTakesBackOnlyAnElementThisPassCreated) {
  PlannedCounts planned;
  planned.nodes = 2;
  // ZDROJ, then ROZV110 repeated (taken back, with its level), then
  // ROZV22 in its place; then ZDROJ edited and O: nothing is taken back.
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ROZV110") + "O" + Name("ROZV22") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 2);
  EXPECT_EQ(net->node(2).name.trimmed(), "ROZV22");
  // ROZV110 shares level 1 with ZDROJ, so taking it back leaves that level in place, and ROZV22
  // then adds level 2.
  EXPECT_EQ(net->c.n_levels, 2);
  EXPECT_EQ(net->level(2).UJMEN, 22.0f);

  Network n;
  n.Reset();
  PlannedCounts two;
  two.nodes = 2;
  // The first O answers the exists question and opens ZDROJ for editing; the second answers what
  // to do next. Since the edit did not raise the count, nothing is dropped, and ZDROJ keeps its
  // supply record.
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ZDROJ") + "O" + "O" + Name("ROZV110") +
                 "{Enter}");
  Forms f;
  EXPECT_EQ(EnterElements(n, screen, two, f.Make()), EntryEnd::kComplete);
  EXPECT_EQ(n.c.NUZ, 2);
  EXPECT_EQ(n.node(1).name.trimmed(), "ZDROJ");
  EXPECT_EQ(n.c.NAP, 1);
}

TEST_F(EntryTest, RepeatReleasesTheSupplyRecordsOfTheNodeTakenBack) {
  PlannedCounts planned;
  planned.nodes = 1;
  // Taking ZDROJ back must lower NAP and n_delivery from 1 to 0, so that entering it again gets
  // record 1 in both tables. Without the release the counts would end at 2.
  con.PushScript(Name("ZDROJ") + "O" + Name("ZDROJ") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 1);
  EXPECT_EQ(net->c.NAP, 1);
  EXPECT_EQ(net->c.n_delivery, 1);
  EXPECT_EQ(net->node(1).supply, 1);
}

TEST_F(EntryTest, ABranchToANodeNotYetEnteredIsRefusedAndAskedAgain) {
  PlannedCounts planned;
  planned.nodes = 2;
  planned.lines = 1;
  // VCHYBA leaves NVED at 0, so the loop asks for another line whichever of D and O is answered,
  // and O finds no created element to drop.
  con.PushScript(Name("ZDROJ") + "{Enter}" + Name("ROZV110") + "{Enter}" + Name("VCHYBA") + "O" +
                 Name("V1") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_TRUE(sink.Has("UZEL NIKDE NEEXISTUJE"));
  EXPECT_EQ(net->c.NVED, 1);
  EXPECT_EQ(net->line(1).name.trimmed(), "V1");
  EXPECT_EQ(net->c.NUZ, 2);  // the refusal took back no node
}

TEST_F(EntryTest, StopInTheNodeLoopSkipsTheRest) {
  PlannedCounts planned;
  planned.nodes = 3;
  planned.lines = 2;
  planned.trafo2 = 1;
  // S keeps the element just entered and returns before the later kinds are reached, so their keys
  // need not be in the script.
  con.PushScript(Name("ZDROJ") + "S");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kStopped);
  EXPECT_EQ(net->c.NUZ, 1);
  EXPECT_EQ(forms.line_calls, 0);
  EXPECT_EQ(forms.trafo_calls, 0);
}

TEST_F(EntryTest, EscInTheNameFieldAsksWhatNext) {
  PlannedCounts planned;
  planned.nodes = 1;
  // Esc skips the form but not the question after it; Enter answers that with D and the name is
  // asked again, as the node count is still 0.
  con.PushScript("{Esc}{Enter}" + Name("ZDROJ") + "{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, forms.Make()), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 1);
  EXPECT_EQ(forms.node_calls, 1);
}

TEST_F(EntryTest, AKindWithoutItsFormIsSkippedWithAMessage) {
  PlannedCounts planned;
  planned.nodes = 1;
  planned.lines = 1;
  EntryForms f = forms.Make();
  // An empty function is noticed before a name is asked for, so the last Enter of the script only
  // closes the message box, and the entry still counts as complete.
  f.line = nullptr;
  con.PushScript(Name("ZDROJ") + "{Enter}{Enter}");
  EXPECT_EQ(EnterElements(*net, screen, planned, f), EntryEnd::kComplete);
  EXPECT_EQ(net->c.NUZ, 1);
}

// The three-winding loop with the transformer form of the corrections in
// entry mode: new transformers get the own-data defaults and their three
// nodes; a name typed twice is asked about; "O" takes back the one just
// stored, own-data record and all.
TEST_F(EntryTest, ThreeWindingLoopWithTheRealForm) {
  // The form's fields up to the primary node, then row by row.
  auto ends = [](const char* p, const char* s, const char* t) {
    return std::string("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}") + Name(p) +
           "{Down}{Enter}" + Name(s) + "{Down}{Enter}" + Name(t) + "{Esc}";
  };
  PlannedCounts planned;
  planned.nodes = 4;
  planned.trafo3 = 2;
  EntryForms f = forms.Make();
  f.trafo3 = CorrectionEntryForms().trafo3;
  // The header form, which otherwise sets the power unit, is not run in this test.
  net->c.JEDV = 'M';
  // The nodes get the numbers ROZV110 1, ROZV22 2, DALSI 3 and ROZV6 4, which the expected ends
  // below refer to. The O after the first T3B can take it back only because its warning leaves the
  // warning mark at 'N'.
  con.PushScript(Name("ROZV110") + "{Enter}" + Name("ROZV22") + "{Enter}" + Name("DALSI") +
                 "{Enter}" + Name("ROZV6") + "{Enter}" +
                 Name("T3A") + ends("ROZV110", "ROZV22", "ROZV6") + "D" +
                 Name("T3A") + "N" +  // exists: another name
                 // Two windings on one level: the warning waits for a key, the
                 // transformer is stored all the same.
                 Name("T3B") + ends("ROZV110", "ROZV22", "DALSI") + "{Enter}" + "O" +
                 Name("T3B") + ends("ROZV110", "DALSI", "ROZV6") + "D");
  EXPECT_EQ(EnterElements(*net, screen, planned, f), EntryEnd::kComplete);
  EXPECT_EQ(con.pending(), 0u) << con.Dump();
  EXPECT_EQ(con.starved(), 0) << con.Dump();
  ASSERT_EQ(net->c.NT3, 2);
  // The count goes 1 for T3A, 2 for the first T3B, back to 1 on O, and 2 again for the second T3B.
  EXPECT_EQ(net->c.n_trafo3_own, 2) << "the record of the transformer taken back is released";
  const struct {
    const char* name;
    int nodes[3];
  } want[] = {{"T3A", {1, 2, 4}}, {"T3B", {1, 3, 4}}};
  for (int k = 1; k <= 2; ++k) {
    const Trafo3& t = net->trafo3(k);
    SCOPED_TRACE(want[k - 1].name);
    EXPECT_EQ(t.name.trimmed(), want[k - 1].name);
    for (int w = 0; w < 3; ++w) EXPECT_EQ(t.node[w], want[k - 1].nodes[w]) << w;
    EXPECT_EQ(t.STAV, 7);
    // A negative type is the negated number of an own-data record. The assertion stops here
    // because the record is looked up with that number next.
    ASSERT_LT(t.type, 0) << "own data";
    const Trafo3Own& own = net->trafo3_own_rec(-t.type);
    EXPECT_FLOAT_EQ(own.SN[0], 100.0f);
    EXPECT_FLOAT_EQ(own.SN[2], 50.0f);
    // The rated voltages follow the levels of the nodes at the ends: 110 for ROZV110 and 6 for
    // ROZV6 in both transformers.
    EXPECT_FLOAT_EQ(own.UN[0], 110.0f);
    EXPECT_FLOAT_EQ(own.UN[2], 6.0f);
  }
}

// ---- the whole entry through the reader -----------------------------------------------

class EntryReadTest : public EntryTest {
 protected:
  BaseDataOutcome ReadNew(const std::string& keys, const EntryWriter& write = WriteEnteredNetwork) {
    con.PushScript(keys);
    BaseDataSources src;
    src.base_path = dir + "/NOVA.DAT";
    src.type_path = SITCALC_TESTDATA "/VNTYPY.TAB";
    EntryForms f = forms.Make();
    src.enter_new_network = [&](Network& n, PlannedCounts& planned) {
      EnterBaseData(n, screen, planned, f, write);
    };
    return ReadBaseData(*net, src);
  }
};

TEST_F(EntryReadTest, TheNetworkIsWrittenUnderTheNewNameAndTheCountsCompared) {
  const std::string keys = Header(Counts(3, 2, 1, 1, 1, 0)) + "AM" +
                           Name("ZDROJ") + "{Enter}" + Name("ROZV110") + "{Enter}" +
                           Name("ROZV22") + "S" +  // stop before the branches
                           "A" +                   // write what was entered
                           "{Enter}";              // the offered file name
  BaseDataOutcome r = ReadNew(keys);
  EXPECT_EQ(r.kind, BaseDataKind::New);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(con.pending(), 0u);
  const std::string text = FileText(dir + "/NOVA.DAT");
  EXPECT_NE(text.find("U ZDROJ    ,"), std::string::npos);
  EXPECT_NE(text.find("C ZDROJ    ,      3      1      0      0"), std::string::npos);
  EXPECT_TRUE(sink.Has("NESOUHLASI POCET VEDENI"));
  EXPECT_TRUE(sink.Has("NAPOCTENO :    0   ZADANO :    2"));
  EXPECT_TRUE(sink.Has(" NESOUHLASI POCET TRAF"));
  EXPECT_FALSE(sink.Has(" NESOUHLASI POCET UZLU"));
  EXPECT_EQ(net->c.NOBL, 1);
}

// Stopping part-way ("Skoncit") writes nothing unless the user asks: Enter
// at the question (Ne) leaves no file; the network stays in memory and its
// counts are compared with those planned.
TEST_F(EntryReadTest, APartialNetworkIsWrittenOnlyWhenAskedFor) {
  const std::string keys = Header(Counts(3, 2, 1, 1, 1, 0)) + "AM" + Name("ZDROJ") + "{Enter}" +
                           Name("ROZV110") + "S";
  bool asked = false;
  BaseDataOutcome r = ReadNew(keys + "{Enter}", [&](Network&, ui::Screen&) {
    asked = true;
    return false;
  });
  EXPECT_EQ(r.kind, BaseDataKind::New);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(std::filesystem::exists(dir + "/NOVA.DAT"));
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(net->c.NUZ, 2);
  EXPECT_TRUE(sink.Has(" NESOUHLASI POCET UZLU"));
}

// The data lines of a formatted file as the writer gives them (its
// identification comments left out).
std::vector<std::string> DataLines(const Network& net) {
  // Works from the network in memory, so two networks can be compared in the file's own format
  // without writing either of them.
  std::vector<std::string> out;
  std::istringstream in(FormatBaseData(net));
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '*') out.push_back(l);
  return out;
}

TEST_F(EntryReadTest, ATypedNetworkReadsBackAsTheSameNetworkWrittenByHand) {
  // Of the last two Enters, one answers the question after T1 and the other accepts the offered
  // file name.
  const std::string keys = Header(Counts(3, 2, 1, 1, 1, 0)) + "AM" + Name("ZDROJ") + "{Enter}" +
                           Name("ROZV110") + "{Enter}" + Name("ROZV22") + "{Enter}" +
                           Name("V1") + "{Enter}" + Name("V2") + "{Enter}" + Name("T1") +
                           "{Enter}" + "{Enter}";
  BaseDataOutcome r = ReadNew(keys);
  EXPECT_FALSE(r.error);
  EXPECT_FALSE(sink.Has("NESOUHLASI"));  // the planned numbers were met
  EXPECT_EQ(con.pending(), 0u);

  // Reads a file without an entry hook, since both files exist by now. The sink is local to the
  // lambda, so the network's pointer to it is cleared before returning.
  auto read = [](const std::string& path, Network& n) {
    ScreenLines lines;
    n.Reset();
    n.sink = &lines;
    BaseDataSources src;
    src.base_path = path;
    src.type_path = SITCALC_TESTDATA "/VNTYPY.TAB";
    BaseDataOutcome o = ReadBaseData(n, src);
    n.sink = nullptr;
    EXPECT_FALSE(o.error) << path;
    EXPECT_FALSE(lines.Has("NESOUHLASI")) << path;
  };
  auto typed = std::make_unique<Network>(), by_hand = std::make_unique<Network>();
  read(dir + "/NOVA.DAT", *typed);
  read(SITCALC_TESTDATA "/ENTRY3.DAT", *by_hand);
  EXPECT_EQ(typed->c.NUZ, 3);
  EXPECT_EQ(typed->c.NVED, 2);
  EXPECT_EQ(typed->c.NT2, 1);
  EXPECT_EQ(DataLines(*typed), DataLines(*by_hand));
  // Comparing with the network still in memory shows that writing and reading back loses nothing
  // of what was entered; the comparison before it checks the entry against an independent file.
  EXPECT_EQ(DataLines(*typed), DataLines(*net));
}

// A network read before leaves nothing in the header form of a new one:
// the reference node field starts blank.
TEST_F(EntryReadTest, ANewNetworkStartsWithoutTheOldReferenceNode) {
  net->c.ref_name.set("STARY");
  EXPECT_THROW(ReadNew(""), Ended);  // runs dry in the first field
  EXPECT_EQ(con.Trimmed(3), "VZTAZNY UZEL :") << con.Dump();
  // The name offered is the file's, not the text of the input summary.
  EXPECT_EQ(con.Trimmed(1), "JMENO SITE   : NOVA");
  EXPECT_TRUE(net->c.ref_name.blank());
}

TEST_F(EntryReadTest, LeavingTheFileNameWithEscWritesNothing) {
  const std::string keys =
      Header(Counts(1, 0, 0, 1, 1, 0)) + "AM" + Name("ZDROJ") + "{Enter}{Esc}";
  ReadNew(keys);
  EXPECT_FALSE(fs::exists(dir + "/NOVA.DAT"));
  EXPECT_EQ(net->c.NUZ, 1);  // the network stays in memory
  // Any entry in the directory fails the test, so a temporary file left behind would be noticed as
  // well as the data file.
  for (const auto& e : fs::directory_iterator(dir)) ADD_FAILURE() << e.path();
}

TEST_F(EntryReadTest, CtrlCDuringTheEntryLeavesNoFile) {
  const std::string keys = Header(Counts(3, 2, 1, 1, 1, 0)) + "AM" +
                           Name("ZDROJ") + "{Enter}" + "{Ctrl+C}";
  // The file is written only after the loops, so an exit during the entry comes before anything
  // has been created in the directory.
  EXPECT_THROW(ReadNew(keys), Ended);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(EntryReadTest, AFailedWriteAsksForAnotherName) {
  // The directory chybi does not exist, so the first write fails. After its message box the file
  // name is asked again, with the network unchanged in memory, and the second name succeeds.
  const std::string keys = Header(Counts(1, 0, 0, 1, 1, 0)) + "AM" +
                           Name("ZDROJ") + "{Enter}" + "{Ctrl+Y}" + dir + "/chybi/X.DAT{Enter}" +
                           "{Enter}" +  // the message box
                           "{Ctrl+Y}" + dir + "/JINA.DAT{Enter}";
  ReadNew(keys);
  EXPECT_TRUE(fs::exists(dir + "/JINA.DAT"));
  EXPECT_EQ(con.pending(), 0u);
}

}  // namespace
}  // namespace sitcalc::edit
