// Batch selection options: parsing, the elements a report then prints, the
// selection carried by a saved variant, and the data printouts.
#include "app/batch_selection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/batch_test_support.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

// Feeds the arguments to the batch parser with the program name in front as argv[0]. The pointers
// lead into the strings of args, so they are collected only after the insert, which may move those
// strings.
int Parse(std::vector<std::string> args, BatchOptions& o, std::string& error) {
  args.insert(args.begin(), "sitcalc");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseBatchArguments(static_cast<int>(argv.size()), argv.data(), o, error) ? 1 : 0;
}

TEST(BatchSelectionOptions, ParseOrRefuse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error_part;
  } cases[] = {
      {{"--mask-nodes", "U?"}, true, ""},
      {{"--mask-trafos", " "}, true, ""},
      {{"--mask-lines", "ABCDEFG"}, false, "at most 6"},
      {{"--mask-lines"}, false, "needs a value"},
      {{"--mask-areas", "1"}, false, "unknown argument"},
      {{"--band-nodes", "95:105"}, true, ""},
      {{"--band-lines", "0:100"}, true, ""},
      {{"--band-lines", "0:0"}, true, ""},
      {{"--band-lines", "79:100"}, false, "80..120"},
      {{"--band-trafos", "90:121"}, false, "80..120"},
      {{"--band-trafos", "90"}, false, "LO:HI"},
      {{"--band-trafos", "90:"}, false, "LO:HI"},
      {{"--band-trafos", "-90:100"}, false, "LO:HI"},
      {{"--band-nodes", "110:90"}, false, "LO < HI"},
      {{"--band-lines", "100:100"}, false, "LO < HI"},
      {{"--band-nodes", "0x5A:0x6E"}, false, "LO:HI"},
      {{"--band-trafos", "90:0"}, true, ""},
      {{"--print-switched-off", "--print-input", "--print-types"}, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--batch", "X.DAT"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    BatchOptions o;
    std::string error;
    EXPECT_EQ(Parse(args, o, error), c.ok ? 1 : 0) << args.back();
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
  BatchOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--batch", "X", "--mask-trafos", "T?", "--band-nodes", "95:105",
                   "--print-switched-off", "--print-types"},
                  o, error),
            1);
  const BatchSelection& s = o.selection;
  EXPECT_TRUE(s.mask_given[2]);
  EXPECT_FALSE(s.mask_given[0]);
  EXPECT_EQ(s.mask[2], "T?");
  EXPECT_TRUE(s.band_given[0]);
  EXPECT_EQ(s.band[0][0], 95);
  EXPECT_EQ(s.band[0][1], 105);
  EXPECT_TRUE(s.print_switched_off);
  EXPECT_TRUE(s.print_types);
  EXPECT_FALSE(s.print_input);
}

// Runs the program on RADIAL22 in a scratch folder.
class BatchSelectionRun : public testing::ScratchDirectoryTest {
 protected:
  void SetUp() override { Enter("sitcalc-select-", {"RADIAL22.DAT", "VNTYPY.TAB"}); }
  // Names that begin a report line (" NAME  ...") among the given ones.
  static std::string Listed(const std::vector<std::string>& lines,
                            const std::vector<std::string>& names) {
    // The name must open the line with a blank on both sides, so "V22-1" does not match a longer
    // name such as "V22-10", and a node named further along a branch line does not count. The
    // break adds a name once, however many lines begin with it.
    std::string found;
    for (const std::string& n : names)
      for (const std::string& l : lines)
        if (l.compare(0, n.size() + 2, " " + n + " ") == 0) {
          found += (found.empty() ? "" : " ") + n;
          break;
        }
    return found;
  }

  // Listed joins the names it finds in the order of these lists, not of the report, so the
  // expected strings below must keep this order.
  const std::vector<std::string> kNodes = {"TRNOVA", "HAJEK110", "BOR22", "LIPA22",
                                           "DUBI22", "HAJEK22", "OLSINY22"};
  const std::vector<std::string> kBranches = {"V110-1", "V22-1", "V22-2", "V22-3", "TR1", "TR2"};
  fs::path dir_, old_;
};

// A band hides what lies strictly inside it. With 98:103 BOR22 at 103.4 % is above and LIPA22 at
// 97.2 % and DUBI22 at 95.7 % are below, so these three are printed. With 0:99 the low limit is
// off and only V22-1 at 99.7 % remains, while 90:120 hides just that line. Transformers have their
// own band, so both stay in the last case.
TEST_F(BatchSelectionRun, MasksAndBandsDecideWhatIsPrinted) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* nodes;
    const char* branches;
  } cases[] = {
      {"everything by default", {}, "TRNOVA HAJEK110 BOR22 LIPA22 DUBI22 HAJEK22 OLSINY22",
       "V110-1 V22-1 V22-2 V22-3 TR1 TR2"},
      {"substring and positional masks",
       {"--mask-nodes", "22", "--mask-lines", "V22-?", "--mask-trafos", "TR2"},
       "BOR22 LIPA22 DUBI22 HAJEK22 OLSINY22", "V22-1 V22-2 V22-3 TR2"},
      {"blank masks select nothing", {"--mask-nodes", " ", "--mask-lines", " ", "--mask-trafos", " "},
       "", ""},
      // Node voltages: TRNOVA 102.0 %, HAJEK110 101.2 %, BOR22 103.4 %,
      // LIPA22 97.2 %, DUBI22 95.7 %, HAJEK22 99.3 %, OLSINY22 98.6 %.
      {"voltage band", {"--band-nodes", "98:103"}, "BOR22 LIPA22 DUBI22",
       "V110-1 V22-1 V22-2 V22-3 TR1 TR2"},
      // Loadings: V110-1 16 %, V22-1 99.7 %, V22-2 38 %, V22-3 24 %, TR1
      // 55 %, TR2 43 %.
      {"upper loading limits only, no nodes",
       {"--mask-nodes", " ", "--band-lines", "0:99", "--band-trafos", "0:80"}, "", "V22-1"},
      {"loading band of lines alone", {"--band-lines", "90:120"},
       "TRNOVA HAJEK110 BOR22 LIPA22 DUBI22 HAJEK22 OLSINY22", "V110-1 V22-2 V22-3 TR1 TR2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--batch", "RADIAL22.DAT", "--report", "r.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The rounds all write r.txt, so a failed run must stop the test here; otherwise the report of
    // an earlier round could be read as the result of this one.
    ASSERT_EQ(Run(args), 0);
    const auto lines = Lines(dir_ / "r.txt");
    EXPECT_EQ(Listed(lines, kNodes), c.nodes);
    EXPECT_EQ(Listed(lines, kBranches), c.branches);
  }
}

TEST_F(BatchSelectionRun, SavedVariantCarriesTheSelection) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "a.txt", "--mask-nodes", "HAJEK",
                 "--mask-lines", "V110", "--mask-trafos", "TR1", "--band-nodes", "90:100",
                 "--save-variant", "R.VAR"}),
            0);
  // This run has no selection options, so whatever narrows b.txt must come out of R.VAR. Both
  // reports then have to pass the same checks.
  ASSERT_EQ(Run({"--batch", "R.VAR", "--report", "b.txt"}), 0);
  for (const char* report : {"a.txt", "b.txt"}) {
    SCOPED_TRACE(report);
    const auto lines = Lines(dir_ / report);
    EXPECT_EQ(Listed(lines, kNodes), "HAJEK110");  // HAJEK22 is within the band
    EXPECT_EQ(Listed(lines, kBranches), "V110-1 TR1");
  }
}

TEST_F(BatchSelectionRun, MaskThatFindsNothingIsReportedAndSelectsNothing) {
  ::testing::internal::CaptureStderr();
  // A mask without a match gives a message, not a failure: the run still has to end with 0.
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "r.txt", "--mask-nodes", "ZZZ"}), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NENALEZEN VYSKYT MASKY"), std::string::npos) << err;
  const auto lines = Lines(dir_ / "r.txt");
  EXPECT_EQ(Listed(lines, kNodes), "");
  // Only the node mask was given. The line and transformer masks keep the all-selecting value of a
  // formatted read, so the branches are still printed.
  EXPECT_EQ(Listed(lines, kBranches), "V110-1 V22-1 V22-2 V22-3 TR1 TR2");
}

TEST_F(BatchSelectionRun, PrintoutsComeBeforeTheResults) {
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "r.txt", "--print-input",
                 "--print-types", "--select", "V"}),
            0);
  const auto lines = Lines(dir_ / "r.txt");
  // Gives the index of the first line containing the text, or -1, as an int so that positions and
  // the missing case compare directly.
  auto at = [&](const char* text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int input = at("P R E T I S K    V S T U P N I C H   D A T");
  const int lengths = at("PRETISK SUMARNI DELKY TYPOVYCH VODICU");
  const int types = at("TYPOVA TABULKA VEDENI");
  const int results = at("VYSLEDNE HODNOTY VEDENI");
  // Only the first position needs a test against -1. Those after it must each be greater than the
  // one before, so a missing heading fails there as well.
  ASSERT_GE(input, 0);
  EXPECT_GT(lengths, input);
  EXPECT_GT(types, lengths);
  EXPECT_GT(results, types);
  // The same data without the two options must show neither heading, which ties the printouts to
  // the options and not to the report as such.
  ASSERT_EQ(Run({"--batch", "RADIAL22.DAT", "--report", "plain.txt"}), 0);
  for (const std::string& l : Lines(dir_ / "plain.txt")) {
    EXPECT_EQ(l.find("V S T U P N I C H"), std::string::npos);
    EXPECT_EQ(l.find("TYPOVA TABULKA VEDENI"), std::string::npos);
  }
}

}  // namespace
}  // namespace sitcalc
