// A new user's first session on the headless console: "DV" on a file that
// does not exist, the network typed in with the element forms (three nodes,
// two lines, one transformer), written, then computed with "VZ". The file
// written must read back as the same network written by hand in
// testdata/ENTRY3.DAT, and the computed voltages must be those of that file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_compute.h"
#include "app/session.h"
#include "test_support/ended.h"
#include "test_support/headless_program.h"
#include "ui/menu_file.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

using testing::Ended;

std::string Set(const std::string& value) { return "{Ctrl+Y}" + value + "{Enter}"; }

// The keys a user types: menu and file dialogue, the header form, then the
// element forms field by field (Enter keeps what a field offers, Esc
// leaves a form and stores it).
std::string TypedNetwork() {
  std::string k;
  k += "{Enter}";                                  // "DV" is offered first
  k += "{Enter}" + Set("NOVA.DAT") + "A";          // directory, name, create it
  k += "{Enter}" + Set("VNTYPY.TAB");              // the type table
  k += Set("NOVA SIT") + Set("PRVNI VERZE") + Set("ZDROJ");
  k += Set("3") + Set("2") + Set("1") + Set("1") + Set("1") + Set("0");
  k += "AM";  // the values agree; powers in MW
  // Nodes: UJMEN, EZAD, state, PODB, QODB.
  k += Set("ZDROJ") + Set("110") + Set("1.05") + "{Esc}D";
  k += Set("ROZV110") + Set("110") + "{Esc}D";
  k += Set("ROZV22") + Set("22") + "{Enter}{Enter}" + Set("8") + Set("3") + "{Esc}D";
  // Lines: type name, ITYP, DELKA, state, end mark, first node, end mark,
  // second node (the last field ends the form).
  k += Set("V1") + "{Enter}" + Set("1") + Set("10") + "{Enter}{Enter}" + Set("ZDROJ") +
       "{Enter}" + Set("ROZV110") + "D";
  k += Set("V2") + "{Enter}" + Set("2") + Set("10") + "{Enter}{Enter}" + Set("ZDROJ") +
       "{Enter}" + Set("ROZV110") + "D";
  // Transformer: type name, ITYP, kind, NODB, state, marks and nodes.
  k += Set("T1") + "{Enter}" + Set("2") + "{Enter}{Enter}{Enter}{Enter}" + Set("ROZV110") +
       "{Enter}" + Set("ROZV22") + "D";
  k += "{Enter}";  // the offered output file: the name given in the dialogue
  k += "{Enter}";  // "KONEC VSTUPU ZAKLADNICH  DAT"
  return k;
}

std::vector<std::string> DataLines(const Network& net) {
  std::vector<std::string> out;
  std::istringstream in(FormatBaseData(net));
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '*') out.push_back(l);
  return out;
}

std::unique_ptr<Network> Read(const std::string& path, const std::string& types) {
  auto net = std::make_unique<Network>();
  net->Reset();
  BaseDataSources src;
  src.base_path = path;
  src.type_path = types;
  const BaseDataOutcome r = ReadBaseData(*net, src);
  EXPECT_FALSE(r.error) << path;
  return net;
}

struct EntrySessionTest : ::testing::Test, testing::HeadlessProgram {
  EntrySessionTest() : HeadlessProgram(false, "sitcalc_entry_session_") {}
  fs::path old_cwd = fs::current_path();

  void SetUp() override {
    CopyTestData({"VNTYPY.TAB"});
    fs::current_path(dir);
    Start();
  }
  void TearDown() override {
    session.reset();
    fs::current_path(old_cwd);
  }
  void Pass(const std::string& script) {
    con.PushScript(script);
    Run();
  }
  void Run() {
    try {
      session->Pass();
    } catch (const Ended& e) {
      ADD_FAILURE() << "ended with " << e.status << "\n" << con.Dump();
    }
    EXPECT_EQ(con.pending(), 0u) << con.Dump();
    EXPECT_EQ(con.starved(), 0) << con.Dump();
  }
};

TEST_F(EntrySessionTest, ANetworkTypedInIsWrittenReadBackAndComputed) {
  Pass(TypedNetwork());
  ASSERT_TRUE(fs::exists(dir / "NOVA.DAT"));
  EXPECT_EQ(session->current_code().trimmed(), "VZ");
  // "VZ", then "VYPOCET SKONCIL O.K."; the pause keeps the load flow's
  // look for Esc from taking the second key.
  con.PushScript("{Enter}");
  con.PushPause(1);
  con.PushScript("{Enter}");
  Run();
  Network& typed = session->net();
  ASSERT_TRUE(typed.c.results_valid);

  const std::string types = (dir / "VNTYPY.TAB").string();
  auto written = Read((dir / "NOVA.DAT").string(), types);
  auto by_hand = Read(SITCALC_TESTDATA "/ENTRY3.DAT", types);
  EXPECT_EQ(DataLines(*written), DataLines(*by_hand));

  auto work = std::make_unique<LoadFlowWork>();
  ASSERT_TRUE(ComputeBatch(*by_hand, *work).computed());
  ASSERT_EQ(typed.c.NUZ, by_hand->c.NUZ);
  for (int i = 1; i <= by_hand->c.NUZ; ++i) {
    const Node& want = by_hand->node(i);
    const int k = FindName(typed, ElementKind::Node, want.name.view());
    ASSERT_GT(k, 0) << want.name.str();
    EXPECT_NEAR(typed.node(k).U, want.U, 1e-9) << want.name.str();
    EXPECT_NEAR(typed.node(k).angle, want.angle, 1e-9) << want.name.str();
  }
  // The transformer brings the 22 kV side down by its ratio and impedance.
  const int rozv22 = FindName(typed, ElementKind::Node, "ROZV22");
  EXPECT_GT(typed.node(rozv22).U, 1.0);
  EXPECT_LT(typed.node(rozv22).U, 1.05);
}

// The change log of a new network appears only with its first line: a
// user who ends the program in the header form, before anything was
// written or logged, finds no NOVA2.ZMN beside the file never written.
TEST_F(EntrySessionTest, EndingTheEntryBeforeAnythingIsLoggedLeavesNoChangeLog) {
  std::string k;
  k += "{Enter}";                               // "DV"
  k += "{Enter}" + Set("NOVA2.DAT") + "A";      // a new network
  k += "{Enter}" + Set("VNTYPY.TAB");
  k += Set("NOVA SIT") + "{Ctrl+C}";            // the header form, then Ctrl+C
  con.PushScript(k);
  int status = -1;
  try {
    session->Pass();
  } catch (const Ended& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 130) << con.Dump();
  session.reset();
  EXPECT_FALSE(fs::exists(dir / "NOVA2.DAT"));
  EXPECT_FALSE(fs::exists(dir / "NOVA2.ZMN"));
}

}  // namespace
}  // namespace sitcalc
