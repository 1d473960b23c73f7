#include "edit/check_dialog.h"

#include <gtest/gtest.h>

#include "model/test_network_builder.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::NetworkBuilder;

TEST(ScreenCheckDialog, HeadingQuestionAndPauseOnTheScreen) {
  NetworkBuilder nb;
  const int ref = nb.Node("REF", 110), a = nb.Node("A", 110), b = nb.Node("B", 110);
  nb.Supply(ref, 1.02f);
  nb.Reference("REF");
  const int type = nb.LineType("AlFe240", 0.12f, 0.4f, 2.85f, 605);
  nb.TypedLine("RA", ref, a, type, 10);
  nb.TypedLine("AB", a, b, type, 10);
  Network& net = nb.net();
  net.node(a).state = kNodeIsolated;
  term::HeadlessConsole con;
  ui::Screen screen(con);
  screen.Layout();
  ScreenCheckDialog dialog(screen);
  // The question: 'a' connects the node; the pause: Enter.
  con.PushScript("a{Enter}");
  int restart = dialog.ShowHeading(net);
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(con.Trimmed(0), "                 ----- KONTROLA ZAPOJENI SITE -----");
  CheckConnectivity(net, 1, &dialog);
  EXPECT_EQ(net.node(a).state, kNodeConnected);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_FALSE(con.Find("KONTROLA"));  // the window is cleared after the pause
}

}  // namespace
}  // namespace sitcalc::edit
