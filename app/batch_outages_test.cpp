// The outage screening of batch runs: the report section after the base
// case, outages.csv, the base case's outputs unchanged, the command line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/batch_test_support.h"

namespace sitcalc {
namespace {

class BatchOutages : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    Enter("sitcalc-outages-", {"OKRUH110.DAT", "RADIAL22.DAT", "NEKONV.DAT", "QLIM.DAT", "VNTYPY.TAB"});
  }
  static std::string Text(const std::filesystem::path& p) {
    std::string all;
    for (const std::string& l : Lines(p)) all += l + "\n";
    return all;
  }
  // The report without the lines that carry the date and time.
  static std::string Undated(const std::filesystem::path& p) {
    std::string all;
    for (const std::string& l : Lines(p))
      if (l.find(':') == std::string::npos || l.find("KONEC VERSE") != std::string::npos) all += l + "\n";
    return all;
  }
};

TEST_F(BatchOutages, ReportSectionAndCsvFollowTheBaseCaseWhichStaysAsItWas) {
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--report", "base.txt", "--csv", "base"}), 0);
  ASSERT_EQ(Run({"--batch", "OKRUH110.DAT", "--report", "n1.txt", "--csv", "n1", "--outages", "all"}), 0);
  for (const char* f : {"nodes.csv", "branches.csv"})
    EXPECT_EQ(Text(dir_ / "n1" / f), Text(dir_ / "base" / f)) << f;

  // The base case's report comes first, whole; the section follows it.
  std::string base = Undated(dir_ / "base.txt");
  const std::string n1 = Undated(dir_ / "n1.txt");
  base.erase(base.rfind(" ----", base.find(" KONEC VERSE")));
  base.erase(base.find_last_not_of('\n') + 1);
  EXPECT_EQ(n1.substr(0, base.size()), base);
  const std::size_t section = n1.find("KONTROLA VYPADKU PRVKU (N-1)");
  ASSERT_NE(section, std::string::npos) << n1;
  EXPECT_GT(section, base.size());
  // Worst first: the one outage that cuts a node off, then by loading.
  const std::size_t vh1 = n1.find(" VH1       line   islanded", section);
  const std::size_t vl2 = n1.find(" VL2       line   ok", section);
  const std::size_t vc1 = n1.find(" VC1       line   ok", section);
  ASSERT_NE(vh1, std::string::npos) << n1.substr(section);
  EXPECT_LT(vh1, vl2);
  EXPECT_LT(vl2, vc1);
  EXPECT_NE(Text(dir_ / "n1.txt").find("POCET VYPADKU:   8   JINAK NEZ ok:   1   PASMO NAPETI 90.0 - 110.0 %"),
            std::string::npos);

  const std::vector<std::string> csv = Lines(dir_ / "n1" / "outages.csv");
  ASSERT_EQ(csv.size(), 9u);
  EXPECT_EQ(csv[0],
            "outage,kind,outcome,iterations,isolated_nodes,lost_p,lost_q,min_u_pu,min_u_node,"
            "max_u_pu,max_u_node,max_loading_pct,max_loading_branch,overloaded,out_of_band,"
            "lost_gen_p");
  // Data order; the islanding outage names its lost load.
  EXPECT_EQ(csv[1].substr(0, 11), "VS1,line,ok");
  EXPECT_EQ(csv[8].substr(0, 34), "VH1,line,islanded,3,1,11,-2,1.0024");
}

TEST_F(BatchOutages, NamedOutagesAndTheBandDecideWhatIsCounted) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "r.txt", "--csv", "c", "--outages",
                 "V22-1,TR2", "--band", "99:101"}),
            0);
  const std::vector<std::string> csv = Lines(dir_ / "c" / "outages.csv");
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[1].rfind("V22-1,line,islanded,3,2,", 0), 0u) << csv[1];
  EXPECT_EQ(csv[2].rfind("TR2,trafo2,islanded,3,2,", 0), 0u) << csv[2];
  // Every node outside 99..101 % counts (the column before the lost
  // generation).
  EXPECT_EQ(csv[1].substr(csv[1].rfind(",0,") + 2), ",4,0");
  EXPECT_EQ(csv[2].substr(csv[2].rfind(",0,") + 2), ",5,0");
  const std::string report = Text(dir_ / "r.txt");
  EXPECT_NE(report.find("PASMO NAPETI 99.0 - 101.0 %"), std::string::npos);
  // Both leave the band: marked, with the counts in the narrow table too.
  EXPECT_NE(report.find(" ! MIMO PASMO NEBO PRETIZENO:   2"), std::string::npos) << report;
  EXPECT_NE(report.find("!TR2       trafo2 islanded"), std::string::npos) << report;
  EXPECT_NE(report.find("!V22-1     line   islanded"), std::string::npos) << report;
  EXPECT_NE(report.find("V22-1     0/ 5\n"), std::string::npos) << report;
}

// The generation an outage cuts off is lost beside the load: in QLIM the
// supply LIPA22 (3 MW) goes with V22-1 (and DUBI22 with it), the supply
// OLSINY22 (1 MW) with V22-3.
TEST_F(BatchOutages, LostGenerationStandsBesideTheLostLoad) {
  ASSERT_EQ(Run({"--batch", "QLIM.DAT", "--report", "r.txt", "--csv", "c", "--outages", "V22-1,V22-3"}), 0);
  const std::vector<std::string> csv = Lines(dir_ / "c" / "outages.csv");
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[1].substr(csv[1].rfind(',')), ",3") << csv[1];
  EXPECT_EQ(csv[2].substr(csv[2].rfind(',')), ",1") << csv[2];
  EXPECT_NE(Text(dir_ / "r.txt").find(" V22-1     line   islanded       10.0   3.0 "), std::string::npos)
      << Text(dir_ / "r.txt");
}

TEST_F(BatchOutages, ABranchNamedTwiceIsScreenedOnce) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "r.txt", "--csv", "c", "--outages",
                 "TR2,V22-1,TR2,V22-1", "--band", "99.5:100.5"}),
            0);
  const std::vector<std::string> csv = Lines(dir_ / "c" / "outages.csv");
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[1].rfind("TR2,", 0), 0u) << csv[1];
  EXPECT_EQ(csv[2].rfind("V22-1,", 0), 0u) << csv[2];
  EXPECT_NE(Text(dir_ / "r.txt").find("POCET VYPADKU:   2"), std::string::npos);
  EXPECT_NE(Text(dir_ / "r.txt").find("PASMO NAPETI 99.5 - 100.5 %"), std::string::npos);
}

TEST_F(BatchOutages, ABaseCaseThatDoesNotComputeIsNotScreened) {
  // Status 2 comes from the base case; the skipped screening does not hide it.
  EXPECT_EQ(Run({"--batch", "NEKONV.DAT", "--report", "r.txt", "--csv", "c", "--outages", "all"}), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "outages.csv"));
  const std::string report = Text(dir_ / "r.txt");
  EXPECT_NE(report.find("KONTROLA N-1 NEPROVEDENA, ZAKLADNI STAV SE NEVYPOCITA"), std::string::npos);
  EXPECT_EQ(report.find("KONTROLA VYPADKU PRVKU (N-1)"), std::string::npos);
}

TEST_F(BatchOutages, BadOptionsAreACommandLineError) {
  struct Case {
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"--batch", "OKRUH110.DAT", "--outages", "NIC"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "VS1,,VS2"}},
      {{"--batch", "OKRUH110.DAT", "--band", "90:110"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "110:90"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "90"}},
      {{"--batch", "OKRUH110.DAT", "--outages"}},
      // the band in decimal numbers only
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "0x5A:0x6E"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "9e1:1.1e2"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", " 90:110"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "+90:110"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "90:inf"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "90:110:120"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--band", "90..5:110"}},
      // threads and shares in whole numbers, a share of a screening only
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--jobs", "0"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--jobs", "-2"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--jobs", "2x"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--jobs"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--part", "0/2"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--part", "3/2"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--part", "1/0"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--part", "2"}},
      {{"--batch", "OKRUH110.DAT", "--outages", "all", "--part", "1/2/3"}},
      {{"--batch", "OKRUH110.DAT", "--part", "1/2"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(Run(c.args), kExitUsage) << shown;
  }
}

// outages.csv and the report of a screening on one thread and on several,
// byte for byte (the report without the lines that carry the date).
TEST_F(BatchOutages, ThreadsWriteTheSameFilesAsOneThread) {
  std::filesystem::copy_file(std::string(SITCALC_TESTDATA) + "/large/case118.DAT", dir_ / "case118.DAT");
  for (const char* net : {"OKRUH110.DAT", "RADIAL22.DAT", "QLIM.DAT", "case118.DAT"}) {
    SCOPED_TRACE(net);
    ASSERT_EQ(Run({"--batch", net, "--report", "one.txt", "--csv", "one", "--outages", "all", "--jobs", "1"}), 0);
    for (const char* jobs : {"4", "8"}) {
      ASSERT_EQ(Run({"--batch", net, "--report", "many.txt", "--csv", "many", "--outages", "all", "--jobs", jobs}), 0);
      EXPECT_EQ(Text(dir_ / "many" / "outages.csv"), Text(dir_ / "one" / "outages.csv")) << jobs;
      EXPECT_EQ(Undated(dir_ / "many.txt"), Undated(dir_ / "one.txt")) << jobs;
    }
  }
}

// The shares of a screening run by GNU parallel, as the README shows it,
// joined by its rule: the first whole, the others without their header.
TEST_F(BatchOutages, SharesRunByGnuParallelJoinToTheWholeScreening) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "no GNU parallel";
  std::filesystem::copy_file(std::string(SITCALC_TESTDATA) + "/large/case118.DAT", dir_ / "case118.DAT");
  ASSERT_EQ(Run({"--batch", "case118.DAT", "--report", "whole.txt", "--csv", "whole", "--outages", "all"}), 0);
  const std::string sitcalc = std::string(SITCALC_BIN_DIR) + "/sitcalc";
  const std::string shares =
      "parallel -j 2 --halt now,fail=1 '" + sitcalc +
      " --batch case118.DAT --report part{}.txt --csv part{} --outages all --part {}/3' ::: 1 2 3"
      " 2>/dev/null && { cat part1/outages.csv; for k in 2 3; do tail -n +2 part$k/outages.csv; done; }"
      " > outages.csv";
  ASSERT_EQ(std::system(shares.c_str()), 0) << shares;
  EXPECT_EQ(Text(dir_ / "outages.csv"), Text(dir_ / "whole" / "outages.csv"));
  EXPECT_GT(Lines(dir_ / "part3" / "outages.csv").size(), 1u);
}

}  // namespace
}  // namespace sitcalc
