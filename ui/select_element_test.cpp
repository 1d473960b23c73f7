// Choosing elements: typed names checked against the network, F4 lists with
// their views, on the headless console.
#include "ui/select_element.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/ended.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;

using testing::Ended;

class SelectTest : public ::testing::Test {
 protected:
  SelectTest() : ui(con) {
    ui.set_exit_handler(testing::ThrowEnded);
    net.c.NUZ = 4;
    const char* nodes[] = {"U1", "U2", "U10", "ODB"};
    for (int i = 1; i <= 4; ++i) {
      net.node(i).name = Name9(nodes[i - 1]);
      net.node(i).state = kNodeConnected;
    }
    net.node(3).state = kNodeIsolated;   // isolated by hand
    net.node(4).state = kNodeIsolated;   // isolated by the check
    net.node(4).auto_isolated = 1;
    net.c.NVED = 3;
    const char* lines[] = {"V1", "V2", "V3"};
    for (int i = 1; i <= 3; ++i) net.line(i).name = Name9(lines[i - 1]);
    net.line(1).STAV = kBranchOn;
    net.line(2).STAV = 0;
    net.line(2).saved_state = kBranchOn;  // went off with its node
    net.line(3).STAV = 0;                 // switched off by hand
    net.c.NT2 = 1;
    net.trafo2(1).name = Name9("T1");
    net.trafo2(1).STAV = kBranchOn;
    net.c.n_line_types = 2;
    net.line_type(1).name = Name9("AlFe95");
    net.line_type(2).name = Name9("AlFe120");
    ui.state().restart_row = 2;  // list title there
    ui.field().field_row = 1;
    ui.field().field_col = 20;
  }

  // Plays one visit to a name field: exit code 6 with an unchanged field asks for the list, exit
  // code 4 with a changed one asks for a check of the typed name. Keys left over from an earlier
  // call stay queued, which is why the tests look at pending().
  int Select(char kind, const char* old_name, const char* typed, bool f4,
             const std::string& script) {
    ui.field().exit_code = f4 ? 6 : 4;
    ui.field().changed = !f4;
    name = Name9(typed);
    // The value -1 marks an index the call did not touch, as opposed to the 0 it sets when a name
    // is not found.
    index = -1;
    in_service = false;
    con.PushScript(script);
    return SelectElement(ui, net, kind, Name9(old_name), true, name, index, in_service);
  }

  // Must be declared before ui, which is built on it and has to be destroyed first.
  HeadlessConsole con{25, false};
  Screen ui{con};
  Network net;
  Name9 name;
  int16_t index = 0;
  bool in_service = false;
};

// Runs the check of typed names through its three results. A name that is not found gives way to
// the old one with index 0, and only giving up changes the exit code to 5 and the warning mark to
// 'A'.
TEST_F(SelectTest, TypedNames) {
  struct Case {
    const char* what;
    char kind;
    const char* typed;
    // An empty script also proves that no question is asked, because waiting for a key would throw
    // Ended and fail the test.
    const char* script;  // answers to the question
    int result;
    const char* name;
    int index;
    bool in_service;
    int exit_code;
    char warning;
  } cases[] = {
      {"found", 'U', "U2", "", kSelectAccepted, "U2", 2, true, 4, 'N'},
      {"isolated node found", 'U', "U10", "", kSelectAccepted, "U10", 3, false, 4, 'N'},
      {"blank accepted", 'U', "", "", kSelectAccepted, "", -1, false, 4, 'N'},
      {"lower case is another name", 'U', "u2", "{Enter}", kSelectRetry, "OLD", 0, false, 4, 'N'},
      {"retry", 'V', "V9", "a", kSelectRetry, "OLD", 0, false, 4, 'N'},
      {"give up", 'V', "V9", "n", kSelectGiveUp, "OLD", 0, false, 5, 'A'},
      {"other keys are ignored", 'V', "V9", "x{Esc}n", kSelectGiveUp, "OLD", 0, false, 5, 'A'},
      {"line switched off", 'V', "V3", "", kSelectAccepted, "V3", 3, false, 4, 'N'},
      {"transformer", 't', "T1", "", kSelectAccepted, "T1", 1, true, 4, 'N'},
      {"type", 'D', "AlFe120", "", kSelectAccepted, "AlFe120", 2, true, 4, 'N'},
      {"prefix of a type is not a type", 'D', "AlFe", "n", kSelectGiveUp, "OLD", 0, false, 5, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case, since giving up leaves 'A' in the network that all cases share.
    net.c.warning_mark = 'N';
    EXPECT_EQ(Select(c.kind, "OLD", c.typed, false, c.script), c.result);
    EXPECT_EQ(name.trimmed(), c.name);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(in_service, c.in_service);
    EXPECT_EQ(ui.field().exit_code, c.exit_code);
    EXPECT_EQ(net.c.warning_mark, c.warning);
    EXPECT_EQ(con.pending(), 0u);
  }
}

// Stops at the question by giving it no answer, then reads its wording from the screen.
TEST_F(SelectTest, QuestionNamesTheKind) {
  struct Case {
    char kind;
    const char* question;
  } cases[] = {
      {'U', "neexistujici uzel, opakovat zadani Ano/Ne ? [AN] :"},
      {'V', "neexistujici vedeni, opakovat zadani Ano/Ne ? [AN] :"},
      {'T', "neexistujici trafo, opakovat zadani Ano/Ne ? [AN] :"},
      {'3', "neexistujici 3-vin.trafo, opakovat zadani Ano/Ne ? [AN] :"},
      {'R', "neexistujici typ, opakovat zadani Ano/Ne ? [AN] :"},
  };
  for (const Case& c : cases) {
    try {
      Select(c.kind, "OLD", "NOSUCH", false, "");  // runs dry at the question
      // Reached only if SelectElement returned without waiting for an answer.
      FAIL();
    } catch (const Ended&) {
    }
    EXPECT_TRUE(con.Find(c.question)) << con.Trimmed(24);
  }
}

TEST_F(SelectTest, ListSessions) {
  struct Case {
    const char* what;
    char kind;
    const char* typed;
    const char* script;
    const char* name;
    int index;
    bool in_service;
  } cases[] = {
      {"take the second", 'U', "", "{Right}{Enter}", "U2", 2, true},
      {"starts on the typed name", 'U', "U10", "{Enter}", "U10", 3, false},
      {"f3 keeps the cursor", 'V', "", "{Right}{F3}{Right}{Enter}", "V3", 3, false},
      {"esc, then again", 'V', "", "{Esc}o{Right}{Enter}", "V2", 2, false},
      {"esc, then go on", 'V', "V2", "{Esc}p", "OLD", 0, false},
      {"types", 'D', "", "{End}{Enter}", "AlFe120", 2, true},
      {"alt search, one enter takes", 'U', "", "{Alt+O}{Enter}", "ODB", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Select(c.kind, "OLD", c.typed, true, c.script), kSelectAccepted);
    EXPECT_EQ(name.trimmed(), c.name);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(in_service, c.in_service);
    EXPECT_EQ(ui.field().exit_code, 4);  // no mouse: next field
    EXPECT_EQ(con.Text(1, 20, 9), name.str());  // written back into the field
    EXPECT_EQ(con.pending(), 0u);
  }
}

TEST_F(SelectTest, ListLeavesTheScreenAsItWas) {
  ui.SetScheme(1);
  // Row 5 lies below the title, in the area the list may draw over, so the text survives only if
  // the list puts back what it covered.
  ui.WriteAt(5, 0, "a form line under the list");
  Select('U', "OLD", "", true, "{Enter}");
  EXPECT_EQ(con.Trimmed(5), "a form line under the list");
  // The title row was blank before the call and must be blank again.
  EXPECT_EQ(con.Trimmed(2), "");
}

// With nothing to choose from, the call returns at once: the name and the preset index -1 stay,
// and the Enter is still queued because no list waited for it.
TEST_F(SelectTest, EmptyListChangesNothing) {
  net.c.NT3 = 0;
  EXPECT_EQ(Select('3', "OLD", "X", true, "{Enter}"), kSelectAccepted);
  EXPECT_EQ(name.trimmed(), "X");
  EXPECT_EQ(index, -1);
  EXPECT_EQ(con.pending(), 1u);
}

TEST_F(SelectTest, MouseDecidesTheExitCodeAndWhetherF4Lists) {
  HeadlessConsole mcon(25, true);
  Screen mui(mcon);
  mui.set_exit_handler(testing::ThrowEnded);
  mui.UseMouse(true);
  Name9 n("U1");
  int16_t i = 0;
  bool on = false;
  // Pointer shown: the list, exit code 3.
  mui.MouseArea(-1, -1, 79, 24, 0, 0);
  mui.field().exit_code = 6;
  mui.field().changed = false;
  mcon.PushScript("{Right}{Enter}");
  SelectElement(mui, net, 'U', Name9("OLD"), false, n, i, on);
  EXPECT_EQ(n.trimmed(), "U2");
  EXPECT_EQ(mui.field().exit_code, 3);
  // Pointer hidden: the typed name is checked instead.
  mui.ShowPointer(false);
  mui.field().exit_code = 6;
  n = Name9("U1");
  EXPECT_EQ(SelectElement(mui, net, 'U', Name9("OLD"), false, n, i, on), kSelectAccepted);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(mcon.pending(), 0u);
}

TEST_F(SelectTest, TitleAndViews) {
  struct Case {
    char kind;
    bool manual;
    const char* title;
    const char* view;
  } cases[] = {
      {'U', false, "VYBER EXISTUJICIHO UZLU ; FK3=manualne/vsechny izolovane", "vsechny"},
      {'U', true, "VYBER EXISTUJICIHO UZLU ; FK3=manualne/vsechny izolovane", "manualne"},
      {'V', false, "VYBER EXISTUJICIHO VEDENI ; FK3=manualne/vsechny vypnute", "vsechny"},
      {'t', false, "VYBER EXISTUJICIHO TRAFA ; FK3=manualne/vsechny vypnute", "vsechny"},
      {'3', false, "VYBER EXISTUJICIHO TRIVINUTOVEHO TRAFA ; FK3=manualne/vsechny vypnute",
       "vsechny"},
      {'D', false, "VYBER EXISTUJICIHO TYPU VEDENI", nullptr},
      {'R', false, "VYBER EXISTUJICIHO TYPU TRAFA", nullptr},
      {'X', false, "VYBER EXISTUJICIHO TYPU TRIVINUTOVEHO TRAFA", nullptr},
  };
  for (const Case& c : cases) {
    SelectionTitle(ui, 2, c.kind, c.manual);
    const std::string t = c.title;
    // The title is expected centred in 80 columns: the 30 characters of "VYBER EXISTUJICIHO TYPU
    // VEDENI" start at column 25.
    const int col = (80 - static_cast<int>(t.size())) / 2;
    EXPECT_EQ(con.Text(2, col, static_cast<int>(t.size())), t);
    EXPECT_EQ(con.Attr(2, col), ui.SchemeAttr(3));
    if (c.view) {
      // The offset of the word within the title, added to the title's own column, gives the screen
      // cell whose colour is checked.
      const int at = col + static_cast<int>(t.find(c.view));
      EXPECT_EQ(con.Attr(2, at), ui.SchemeAttr(9)) << c.view;
      const char* other = c.manual ? "vsechny" : "manualne";
      EXPECT_EQ(con.Attr(2, col + static_cast<int>(t.find(other))), ui.SchemeAttr(3));
    }
  }
}

TEST_F(SelectTest, StatesOfTheViews) {
  struct Case {
    char kind;
    bool manual;
    // One flag for each element in table order. The vectors are compared by length too, so a kind
    // without elements must give an empty one.
    std::vector<uint8_t> state;
  } cases[] = {
      {'U', false, {1, 1, 0, 0}},
      {'U', true, {1, 1, 0, 1}},  // isolated by the check: not marked as switched off
      {'V', false, {1, 0, 0}},
      {'V', true, {1, 1, 0}},     // went off with its node
      {'D', false, {1, 1}},
      {'X', false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementStates(net, c.kind, c.manual), c.state) << c.kind;
}

TEST_F(SelectTest, F3SwitchesTheViewShownInTheList) {
  try {
    // The exception leaves the list on the screen as it stood when the next key was awaited, so
    // its colours can be read afterwards.
    Select('V', "OLD", "", true, "{F3}");  // runs dry in the manual view
    FAIL();
  } catch (const Ended&) {
  }
  int row = -1, col = -1;
  // The text found begins with "manualne", so col is the first cell of the word that should be
  // highlighted.
  ASSERT_TRUE(con.Find("manualne/vsechny", &row, &col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(con.Attr(2, col), ui.SchemeAttr(9));
  // V2 now shows as in service (cyan), V3 still red.
  EXPECT_EQ(con.Attr(4, 10), ui.SchemeAttr(7));
  // The cursor is still on V1, so its own colouring does not disturb the cells of V2 and V3.
  EXPECT_EQ(con.Attr(4, 20), ui.SchemeAttr(9));
}

}  // namespace
}  // namespace sitcalc::ui
