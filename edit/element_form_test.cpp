// Headless sessions of the element forms: keys typed into the forms, the
// screen read back and the stored network checked.

#include <gtest/gtest.h>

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
    net.c.element_name = N(name);
    con.PushScript(script);
    try {
      op(ui, net, mode);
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

TEST_F(FormSession, TransformerTapChanged) {
  auto t = ReadNet("RADIAL22.DAT");
  Network& net = **t;
  // TR1 has nameplate data: type name, ITYP, KODT, then NODB.
  ASSERT_TRUE(Run(net, "TR1", "{Enter}{Enter}{Enter}{Ctrl+Y}5{Enter}{Esc}a", ChangeTrafo2));
  EXPECT_EQ(net.trafo2(FindName(net, ElementKind::Trafo2, "TR1")).NODB, 5);
  EXPECT_TRUE(con.Find("NODB=  5")) << con.Dump();
}

}  // namespace
}  // namespace sitcalc::edit
