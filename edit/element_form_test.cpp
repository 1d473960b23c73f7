// Headless sessions of the element forms: keys typed into the forms, the
// screen read back and the stored network checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "edit/element_test_support.h"
#include "edit/line_edit.h"
#include "edit/node_edit.h"
#include "edit/trafo2_edit.h"
#include "edit/trafo3_edit.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using edit_testing::N;
using edit_testing::ReadNet;
using term::HeadlessConsole;

class FormSession : public ::testing::Test {
 protected:
  FormSession() : ui(con) {
    ui.set_exit_handler([](int status, std::string_view) { throw status; });
  }
  // Runs op on the element name with the keys; false when the keys ran out.
  template <typename Op>
  bool Run(Network& net, std::string_view name, std::string_view script, Op op,
           EditMode mode = EditMode::kCorrection) {
    con.PushScript(script);
    try {
      op(ui, net, N(name), mode);
    } catch (int) {
      ADD_FAILURE() << "ran out of keys; screen:\n" << con.Dump();
      con.DiscardInput();
      return false;
    }
    EXPECT_EQ(con.pending(), 0u) << con.Dump();
    return true;
  }
  HeadlessConsole con;
  ui::Screen ui;
};

TEST_F(FormSession, LineLengthChangedAndStored) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // type name, ITYP, then the length; Esc ends the form; "a" stores.
  ASSERT_TRUE(Run(net, "V22-1", "{Enter}{Enter}{Ctrl+Y}13{Enter}{Esc}a", ChangeLine));
  const Line& l = net.line(FindName(net, ElementKind::Line, "V22-1"));
  EXPECT_FLOAT_EQ(l.DELKA, 13.0f);
  EXPECT_EQ(l.type, 4);
  EXPECT_TRUE(con.Find("ZADEJTE HODNOTY PRO EXISTUJICI VEDENI : V22-1"));
  // The shown resistance doubled with the length: 0.306 * 13.
  EXPECT_TRUE(con.Find("R(OHM)=   3.978")) << con.Dump();
  EXPECT_TRUE(net.c.config_request);
}

TEST_F(FormSession, LineNotStoredOnNo) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  ASSERT_TRUE(Run(net, "V22-1", "{Enter}{Enter}{Ctrl+Y}13{Enter}{Esc}n", ChangeLine));
  EXPECT_FLOAT_EQ(net.line(FindName(net, ElementKind::Line, "V22-1")).DELKA, 6.5f);
  EXPECT_TRUE(t->sink.log.empty());
}

TEST_F(FormSession, NewLineWithoutEndNodesRefused) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  ASSERT_TRUE(Run(net, "NOVE", "{Esc}{Enter}", ChangeLine));
  EXPECT_EQ(net.c.NVED, 4);
  EXPECT_TRUE(con.Find("NENI DEFINOVAN UZEL")) << con.Dump();
}

TEST_F(FormSession, NewLineTypedInEntryMode) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // type name, ITYP, length, state, first mark, first node, R, X, B,
  // second mark, second node; Enter on the last field ends the form.
  ASSERT_TRUE(Run(net, "NOVE",
                  "{Enter}{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}BOR22{Enter}{Down}{Enter}"
                  "{Ctrl+Y}DUBI22{Esc}",
                  ChangeLine, EditMode::kEntry));
  ASSERT_EQ(net.c.NVED, 5);
  EXPECT_EQ(net.line(5).to, FindName(net, ElementKind::Node, "DUBI22"));
  EXPECT_TRUE(t->sink.log.empty());
}

TEST_F(FormSession, EndNodeFromTheListWithTheMouseInUse) {
  // The corrections dialogue hides the pointer while the forms are worked
  // with the keys; F4 on a name field still opens the list of nodes.
  ui.UseMouse(true);
  ui.ShowPointer(false);
  ASSERT_TRUE(ui.mouse().present);
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // type name, ITYP, length, state, first mark, then F4 on the first node;
  // Enter takes the first node of the list; Esc ends the form, which is
  // refused for its missing second end.
  ASSERT_TRUE(Run(net, "NOVE", "{Enter}{Enter}{Enter}{Enter}{Enter}{F4}{Enter}{Esc}{Enter}", ChangeLine));
  EXPECT_TRUE(con.Find("P.UZ=TRNOVA")) << con.Dump();
  EXPECT_EQ(net.c.NVED, 4);
}

TEST_F(FormSession, TransformerTapChanged) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // TR1 has nameplate data: type name, ITYP, KODT, then NODB.
  ASSERT_TRUE(Run(net, "TR1", "{Enter}{Enter}{Enter}{Ctrl+Y}5{Enter}{Esc}a", ChangeTrafo2));
  EXPECT_EQ(net.trafo2(FindName(net, ElementKind::Trafo2, "TR1")).NODB, 5);
  EXPECT_TRUE(con.Find("NODB=  5")) << con.Dump();
}

TEST_F(FormSession, TransformerKindRefusedThenConverted) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  ASSERT_TRUE(Run(net, "TKY",
                  "{Enter}{Enter}{Ctrl+Y}X{Enter}{Enter}{Ctrl+Y}T{Enter}{Esc}a", ChangeTrafo2));
  EXPECT_TRUE(con.Find("R-OHM=")) << con.Dump();
  const Trafo2& tr = net.trafo2(FindName(net, ElementKind::Trafo2, "TKY"));
  EXPECT_EQ(tr.letter, 'T');
  ASSERT_LT(tr.type, 0);
  // |Z| = 8.2 * 36.75^2 / 1000, R = 90 * 36.75^2 * 0.001 / 10^2.
  EXPECT_NEAR(net.trafo2_own_rec(-tr.type).z.re, 1.2155, 1e-3);
  EXPECT_NEAR(net.trafo2_own_rec(-tr.type).z.im, 11.0077, 1e-3);
}

TEST_F(FormSession, NodeLoadChanged) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // UJMEN, EZAD, state, then PODB.
  ASSERT_TRUE(Run(net, "LIPA22", "{Enter}{Enter}{Enter}{Ctrl+Y}10{Enter}{Esc}a", ChangeNode));
  EXPECT_FLOAT_EQ(net.node(FindName(net, ElementKind::Node, "LIPA22")).PODB, 10.0f);
  EXPECT_TRUE(con.Find("DO UZLU PRIPOJENY (ZAPNUTO/VYPNUTO/JEDNOSTRANNE) :"));
  EXPECT_TRUE(con.Find("V22-1")) << con.Dump();
  EXPECT_EQ(t->sink.log.size(), 5u);
}

TEST_F(FormSession, NodeBecomesSupplyNodeInTheForm) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  ASSERT_TRUE(Run(net, "HAJEK22", "{Enter}{Ctrl+Y}1.02{Enter}{Esc}a", ChangeNode));
  EXPECT_TRUE(con.Find("QMAX(MVA)=")) << con.Dump();
  EXPECT_GT(net.node(FindName(net, ElementKind::Node, "HAJEK22")).supply, 0);
}

TEST_F(FormSession, NewNodesAddedBeyondTheClassicForty) {
  auto net = std::make_unique<Network>();
  net->Reset();
  for (int i = 1; i <= kMaxNodes; ++i)
    ASSERT_TRUE(Run(*net, "U" + std::to_string(i), "{Esc}", ChangeNode, EditMode::kEntry));
  EXPECT_EQ(net->c.NUZ, kMaxNodes);
  ASSERT_TRUE(Run(*net, "U41", "{Esc}", ChangeNode, EditMode::kEntry));
  EXPECT_FALSE(con.Find("PREKROCEN")) << con.Dump();
  EXPECT_EQ(net->c.NUZ, kMaxNodes + 1);
  EXPECT_EQ(FindName(*net, ElementKind::Node, "U41"), kMaxNodes + 1);
}

TEST_F(FormSession, ThreeWindingStateAndLimits) {
  auto t = ReadNet("TROJVIN.DAT");
  Network& net = **t;
  // type name, ITYP, NODB, then the state: six steps from "ZAPNUTO" to
  // "ZAP.P+T"; on to Ek12 (150 refused, 12 taken) and Pk12 (1200 taken
  // after "prevzit").
  ASSERT_TRUE(Run(net, "T3OPA",
                  "{Enter}{Enter}{Enter}      {Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                  "{Enter}{Ctrl+Y}150{Enter}{Enter}{Ctrl+Y}12{Enter}{Ctrl+Y}1200{Enter}a{Esc}a",
                  ChangeTrafo3));
  const Trafo3& tr = net.trafo3(FindName(net, ElementKind::Trafo3, "T3OPA"));
  EXPECT_EQ(tr.STAV, 5);
  EXPECT_TRUE(con.Find("ZAP.P+T")) << con.Dump();
  EXPECT_FLOAT_EQ(net.trafo3_own_rec(-tr.type).Ek[0], 12.0f);
  EXPECT_FLOAT_EQ(net.trafo3_own_rec(-tr.type).Pk[0], 1200.0f);
}

// "Opakovat" after the form: the change is not stored, the form starts
// again from the element as the network holds it, and the second answer
// stores that once.
TEST_F(FormSession, AnswerAgainStartsTheFormAgainFromTheNetwork) {
  using Op = void (*)(ui::Screen&, Network&, const Name9&, EditMode);
  const struct {
    const char* file;
    const char* name;
    const char* keys;  // up to the changed field, then Esc
    Op op;
    const char* heading;
    const char* logged;
    std::function<double(const Network&)> value;
  } cases[] = {
      {"RADIAL22.DAT", "LIPA22", "{Enter}{Enter}{Enter}{Ctrl+Y}10{Enter}{Esc}", ChangeNode,
       "ZADEJTE HODNOTY PRO EXISTUJICI UZEL : LIPA22", "* OPRAVEN UZEL : LIPA22",
       [](const Network& n) { return n.node(FindName(n, ElementKind::Node, "LIPA22")).PODB; }},
      {"RADIAL22.DAT", "V22-1", "{Enter}{Enter}{Ctrl+Y}13{Enter}{Esc}", ChangeLine,
       "ZADEJTE HODNOTY PRO EXISTUJICI VEDENI : V22-1", "* OPRAVENO VEDENI : V22-1",
       [](const Network& n) { return n.line(FindName(n, ElementKind::Line, "V22-1")).DELKA; }},
      {"RADIAL22.DAT", "TR1", "{Enter}{Enter}{Enter}{Ctrl+Y}5{Enter}{Esc}", ChangeTrafo2,
       "ZADEJTE HODNOTY PRO EXISTUJICI TRAFO : TR1", "* OPRAVENO TRAFO : TR1",
       [](const Network& n) { return n.trafo2(FindName(n, ElementKind::Trafo2, "TR1")).NODB; }},
      {"TROJVIN.DAT", "T3OPA", "{Enter}{Enter}{Ctrl+Y}2{Enter}{Esc}", ChangeTrafo3,
       "ZADEJTE HODNOTY PRO EXISTUJICI TRAFO : T3OPA", "* OPRAVENO 3-V.TRAFO : T3OPA",
       [](const Network& n) { return n.trafo3(FindName(n, ElementKind::Trafo3, "T3OPA")).NODB; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = ReadNet(c.file);
    Network& net = **t;
    const double before = c.value(net);
    ASSERT_TRUE(Run(net, c.name, std::string(c.keys) + "o{Esc}a", c.op));
    EXPECT_EQ(c.value(net), before);
    EXPECT_TRUE(con.Find(c.heading)) << con.Dump();
    const auto titles = std::count_if(
        t->sink.log.begin(), t->sink.log.end(),
        [&](const std::string& l) { return l.find(c.logged) != std::string::npos; });
    EXPECT_EQ(titles, 1) << c.logged;
  }
}

}  // namespace
}  // namespace sitcalc::edit
