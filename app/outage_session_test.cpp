// "KONTROLA N-1" in the program: offered once a computation has succeeded,
// the progress on the message line, Esc between outages, the table through
// the report channel, and the user's network, results and change log
// untouched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "test_support/file_text.h"
#include "test_support/headless_program.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

class OutageSession : public ::testing::Test, public testing::HeadlessProgram {
 protected:
  OutageSession() : HeadlessProgram(false, "sitcalc_outage_session_") {}
  int screenings = 0;

  void SetUp() override {
    Phases phases = ChoosingFiles(CopyTestData({"OKRUH110.DAT", "VNTYPY.TAB"}));
    auto screening = phases.outage_screening;
    phases.outage_screening = [this, screening](Session& s) {
      ++screenings;
      screening(s);
    };
    Start(phases);
  }
  // The keys of a dispatch: before, then pauses (each answers one look for
  // Esc with nothing), then after.
  void Dispatch(const char* code, const std::string& before, int pauses = 1,
                const std::string& after = "") {
    con.PushScript(before);
    for (int i = 0; i < pauses; ++i) con.PushPause(1);
    con.PushScript(after);
    HeadlessProgram::Dispatch(code);
    EXPECT_EQ(con.starved(), 0) << code << "\n" << con.Dump();
    EXPECT_EQ(con.pending(), 0u) << code << "\n" << con.Dump();
  }
  void Pass(const std::string& keys) {
    con.PushScript(keys);
    session->Pass();
    EXPECT_EQ(con.starved(), 0) << keys << "\n" << con.Dump();
  }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < 25; ++r) all += con.Trimmed(r) + "\n";
    return all;
  }
  std::string ResultsScreen() {
    // "TC": Esc at the pager of the first table leaves the results.
    Dispatch("TC", "{Esc}", 0);
    return Screen();
  }
  // Breaks the text wherever the screening could leave a trace.
  std::string NetworkState() {
    const Network& n = session->net();
    std::ostringstream s;
    s.precision(17);
    s << n.c.NNODES << ' ' << n.c.error << ' ' << int(n.c.results_valid) << ' ' << n.c.start_mode
      << ' ' << n.c.NIMN << ' ' << int(n.c.PJAK) << ' ' << n.c.NTM << '\n';
    for (int i = 1; i <= n.c.NNODES; ++i)
      s << n.node(i).U << ' ' << n.node(i).angle << ' ' << n.node(i).state << ' '
        << int(n.node(i).auto_isolated) << '\n';
    for (int i = 1; i <= n.c.NVED; ++i) s << int(n.line(i).STAV) << int(n.line(i).saved_state) << ' ';
    for (const Delivery& d : n.deliveries) s << d.PDOD << ' ' << d.QDOD << ' ';
    return s.str();
  }
};

TEST_F(OutageSession, OfferedOnlyOnceAComputationHasSucceeded) {
  Dispatch("DV", "{Enter}", 0);
  // The menu opens on "VZ"; '1' is refused, Esc leaves both levels.
  Pass("1{Esc}{Esc}");
  EXPECT_EQ(screenings, 0);
  Dispatch("VZ", "", 1, "{Enter}");
  ASSERT_EQ(session->net().c.results_valid, 1);
  // Now "V" then "1" choose it: the band prompts, eight outages, the end
  // of the table.
  con.PushScript("{Esc}v1{Enter}{Enter}");
  con.PushPause(1);  // the looks for Esc find nothing
  Pass("{Enter}");
  EXPECT_EQ(screenings, 1);
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(OutageSession, TheTableGoesToTheScreenAndTheNetworkStaysAsItWas) {
  Dispatch("DV", "{Enter}", 0);
  Dispatch("VZ", "", 1, "{Enter}");
  const std::string state = NetworkState();
  const std::string log = FileText(dir / "OKRUH110.ZMN");
  const std::string results = ResultsScreen();

  // The band prompts (Enter keeps 90 and 110), nothing for the looks for
  // Esc before the outages, then Enter at the end of the table.
  Dispatch("V1", "{Enter}{Enter}", 1, "{Enter}");
  const std::string table = Screen();
  EXPECT_NE(table.find("KONTROLA VYPADKU PRVKU (N-1)"), std::string::npos) << table;
  EXPECT_NE(table.find("POCET VYPADKU:   8   JINAK NEZ ok:   1"), std::string::npos) << table;
  EXPECT_NE(table.find(" VH1       line   islanded"), std::string::npos) << table;
  EXPECT_NE(table.find(" VC1       line   ok"), std::string::npos) << table;

  EXPECT_EQ(NetworkState(), state);
  EXPECT_EQ(FileText(dir / "OKRUH110.ZMN"), log);
  EXPECT_EQ(ResultsScreen(), results);
}

// A band two outages leave (VL2 and VT1, with three and two nodes outside
// 97..103 %): their rows are marked, painted in the overload colour and
// listed before the islanding VH1, with the counts at the end of the row.
TEST_F(OutageSession, OutagesLeavingTheBandAreMarkedOnTheScreen) {
  Dispatch("DV", "{Enter}", 0);
  Dispatch("VZ", "", 1, "{Enter}");
  Dispatch("V1", "97{Enter}103{Enter}", 1, "{Enter}");
  const std::string table = Screen();
  EXPECT_NE(table.find("PASMO NAPETI 97.0 - 103.0 %"), std::string::npos) << table;
  EXPECT_NE(table.find(" ! MIMO PASMO NEBO PRETIZENO:   2"), std::string::npos) << table;
  int vl2 = 0, vt1 = 0, vh1 = 0, col = 0;
  ASSERT_TRUE(con.Find("!VL2       line   ok", &vl2, &col)) << table;
  EXPECT_EQ(col, 0);
  ASSERT_TRUE(con.Find("!VT1       line   ok", &vt1, &col)) << table;
  ASSERT_TRUE(con.Find(" VH1       line   islanded", &vh1, &col)) << table;
  EXPECT_LT(vl2, vt1);
  EXPECT_LT(vt1, vh1);
  const std::string line = con.Trimmed(vl2);
  ASSERT_EQ(line.size(), 80u) << line;
  EXPECT_EQ(line.substr(75), " 0/ 3") << line;
  const uint8_t marked = con.Attr(vl2, 0);
  EXPECT_EQ(con.Attr(vl2, 79), marked);
  EXPECT_EQ(con.Attr(vt1, 40), marked);
  EXPECT_NE(con.Attr(vh1, 0), marked);
}

TEST_F(OutageSession, EscStopsTheScreeningAndSaysSo) {
  Dispatch("DV", "{Enter}", 0);
  Dispatch("VZ", "", 1, "{Enter}");
  const std::string state = NetworkState();
  // Esc before the first outage is computed: the message says so (Enter),
  // the table holds what was done (Enter at its end).
  Dispatch("V1", "{Enter}{Enter}{Esc}", 1, "{Enter}{Enter}");
  const std::string table = Screen();
  EXPECT_NE(table.find("POCET VYPADKU:   0"), std::string::npos) << table;
  EXPECT_NE(table.find("KONTROLA N-1 PRERUSENA OBSLUHOU PO 0 Z 8 VYPADKU"), std::string::npos) << table;
  EXPECT_EQ(NetworkState(), state);
}

}  // namespace
}  // namespace sitcalc
