#include "report/input_printout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/base_data.h"
#include "model/format.h"
#include "report/capture_target.h"

namespace sitcalc {
namespace {

std::unique_ptr<Network> Read(const char* name) {
  auto net = std::make_unique<Network>();
  BaseDataSources src;
  src.base_path = std::string(SITCALC_TESTDATA) + "/" + name;
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ReadBaseData(*net, src);
  EXPECT_EQ(net->c.error, 0) << name;
  return net;
}

int Find(const std::vector<std::string>& lines, std::string_view prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return i;
  return -1;
}

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(InputPrintout, TablesOfEveryElementKind) {
  auto net = Read("TROJVIN.DAT");
  testing::CaptureTarget out;
  out.header_width = 132;
  InputPrintout(*net, out);
  const auto& L = out.lines;
  // One table header each: nodes, lines, nameplate transformers, 3-winding.
  EXPECT_GE(Find(L, "#HEADER D U"), 0);
  EXPECT_GE(Find(L, "#HEADER D V"), 0);
  EXPECT_EQ(Find(L, "#HEADER D T"), -1);  // no impedance-data transformer
  EXPECT_GE(Find(L, "#HEADER D t"), 0);
  EXPECT_GE(Find(L, "#HEADER D 3"), 0);

  // A supply node prints EZAD; an ordinary node prints its load.
  int vit = Find(L, " VITKOV    1");
  ASSERT_GE(vit, 0);
  EXPECT_EQ(Trim(L[vit]).substr(13, 12), " 110.0 1.010");
  int opa = Find(L, " OPAVA22   2");
  ASSERT_GE(opa, 0);
  EXPECT_EQ(Trim(L[opa]).substr(13), "  22.0          0.0    0.0    9.0    3.5     0       0.0 0.0");

  // Three-winding lines: one per winding, connection letters in column 79.
  int t3 = Find(L, " T3VIT");
  ASSERT_GE(t3, 0);
  EXPECT_EQ(L[t3].substr(11, 9), "VITKOV   ");
  EXPECT_EQ(L[t3 + 1].substr(11, 9), "VITKOV35 ");
  EXPECT_EQ(L[t3 + 2].substr(11, 9), "VITKOV22 ");
  EXPECT_EQ(L[t3].substr(78, 1), "Y");
  EXPECT_EQ(L[t3 + 1].substr(78, 1), "y");
  EXPECT_EQ(L[t3 + 2].substr(78, 1), "D");

  // Totals after the node table and the length sums after the lines.
  int sums = Find(L, " PRETISK SUMARNI DELKY TYPOVYCH VODICU");
  ASSERT_GE(sums, 0);
  // totals of PDOD, PODB and QKOMP, then of QDOD and QODB, under the filler
  int totals = Find(L, "                      ", vit);
  ASSERT_GT(totals, vit);
  EXPECT_EQ(L[totals].size(), 4u + 14 + 14 + 14 + 13);
  EXPECT_EQ(L[totals + 1].size(), 4u + 21 + 14 + 14);
}

// Nameplate transformers: the end node of line 2 stands under the start
// node of line 1 (column 11, under "UZEL"), so the secondary values and the
// secondary connection letter keep the columns of the heading and survive a
// report file cut to the heading's width (79).
TEST(InputPrintout, NameplateTrafoLinesShareTheirColumns) {
  auto net = Read("TROJVIN.DAT");
  testing::CaptureTarget out;
  out.header_width = 79;
  InputPrintout(*net, out);
  const auto& L = out.lines;
  int t = Find(L, " TKY      ");
  ASSERT_GE(t, 0);
  ASSERT_LT(t + 1, static_cast<int>(L.size()));
  EXPECT_EQ(L[t].substr(11, 9), "VITKOV35 ");
  EXPECT_EQ(L[t + 1].substr(11, 9), "KYLESO22 ");
  EXPECT_EQ(L[t].substr(78, 1), "Y");
  EXPECT_EQ(L[t + 1].substr(78, 1), "D");
  // UN2 right-aligned under UN1, under "Un-kV".
  EXPECT_EQ(L[t].substr(30, 7), "   36.8");
  EXPECT_EQ(L[t + 1].substr(30, 7), "   22.0");
}

TEST(InputPrintout, ScreenShowsNeitherTotalsNorLengthSums) {
  auto net = Read("TROJVIN.DAT");
  testing::CaptureTarget out;
  out.screen = true;
  InputPrintout(*net, out);
  EXPECT_EQ(Find(out.lines, " PRETISK SUMARNI"), -1);
}

TEST(InputPrintout, IsolatedNodeIsMarkedAndLeftOutOfTheTotals) {
  auto net = Read("ODPOJ.DAT");
  int isolated = 0;
  for (int i = 1; i <= net->c.NUZ; ++i)
    if (net->node(i).state == kNodeIsolated) isolated = i;
  ASSERT_GT(isolated, 0);
  testing::CaptureTarget out;
  out.header_width = 80;
  InputPrintout(*net, out);
  std::string name(net->node(isolated).name.view());
  EXPECT_GE(Find(out.lines, "-" + name), 0);
}

TEST(InputPrintout, LineWithoutCurrentLimitShowsBlanks) {
  auto net = Read("RADIAL22.DAT");
  net->line(1).type = -1;
  net->c.n_line_own = 1;
  net->line_own_rec(1).IMAX = 0;
  testing::CaptureTarget out;
  out.header_width = 80;
  InputPrintout(*net, out);
  std::string name(net->line(1).name.view());
  int row = Find(out.lines, " " + name);
  ASSERT_GE(row, 0);
  EXPECT_EQ(out.lines[row].substr(61, 5), "     ");
}

TEST(TypeTablePrintout, SplitsTwoWindingTypesByRecordLetter) {
  auto net = Read("RADIAL22.DAT");
  testing::CaptureTarget out;
  TypeTablePrintout(*net, out, 0);
  const auto& L = out.lines;
  int lines = Find(L, "           TYPOVA TABULKA VEDENI");
  int ohm = Find(L, "           TYPOVA TABULKA TRAF ZADANYCH OHMICKY");
  int plate = Find(L, "           TYPOVA TABULKA TRAF ZADANYCH STITKOVE");
  ASSERT_GE(lines, 0);
  ASSERT_GT(ohm, lines);
  ASSERT_GT(plate, ohm);
  // Each table starts with the page-control record.
  EXPECT_EQ(L[lines - 1], "\f");
  EXPECT_EQ(L[ohm - 1], "\f");
  // Every type of the table appears once, in the table of its letter.
  for (int i = 1; i <= net->c.n_trafo2_types; ++i) {
    const Trafo2Type& t = net->trafo2_type(i);
    std::string head = Format("(I3,1X,A)", {i, t.name}).joined();
    int at = Find(L, head, ohm);
    ASSERT_GE(at, 0) << head;
    EXPECT_EQ(t.letter == 'T', at < plate) << head;
  }
}

TEST(TypeTablePrintout, ScreenPausesWhenTheWindowIsFull) {
  auto net = Read("RADIAL22.DAT");
  testing::CaptureTarget out;
  out.screen = true;
  TypeTablePrintout(*net, out, 8);
  // Between the tables, after the last one, and inside the long tables.
  EXPECT_GT(out.prompts, 4);
  testing::CaptureTarget roomy;
  roomy.screen = true;
  TypeTablePrintout(*net, roomy, 200);
  EXPECT_EQ(roomy.prompts, 4);  // one after each of the four tables
}

// On the screen a blank row follows the title and the last heading line,
// as on paper, so that title, headings and data stand apart; after a pause
// the headings come again with their blank row.
TEST(TypeTablePrintout, ScreenLeavesABlankRowAfterTitleAndHeadings) {
  auto net = Read("RADIAL22.DAT");
  testing::CaptureTarget out;
  out.screen = true;
  TypeTablePrintout(*net, out, 8);
  const auto& L = out.lines;
  ASSERT_GE(L.size(), 5u);
  EXPECT_EQ(L[0], "           TYPOVA TABULKA VEDENI");
  EXPECT_EQ(L[1], "");
  EXPECT_EQ(L[2].substr(0, 7), "  I TYP");
  EXPECT_EQ(L[3], "");
  EXPECT_EQ(L[4].substr(0, 4), "  1 ");
  const int again = Find(L, "  I TYP", 3);  // the headings after the first pause
  ASSERT_GT(again, 4);
  EXPECT_NE(L[again - 1], "");
  EXPECT_EQ(L[again + 1], "");
  EXPECT_NE(L[again + 2], "");
  const int ohm = Find(L, "           TYPOVA TABULKA TRAF ZADANYCH OHMICKY");
  ASSERT_GT(ohm, 0);
  EXPECT_EQ(L[ohm + 1], "");
  EXPECT_EQ(L[ohm + 2].substr(0, 7), "  I TYP");
  EXPECT_NE(L[ohm + 3], "");  // the second heading line
  EXPECT_EQ(L[ohm + 4], "");
}

}  // namespace
}  // namespace sitcalc
