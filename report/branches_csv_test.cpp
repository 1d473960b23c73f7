/*
 * Checks the quoting of single fields and compares a whole small table, character by character,
 * with the text BranchesCsv returns.
 */
#include "report/branches_csv.h"

#include <gtest/gtest.h>

#include <memory>

namespace sitcalc {
namespace {

TEST(CsvField, QuotesOnlyWhenNeeded) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"V110-1", "V110-1"}, {"A,B", "\"A,B\""}, {"SAY \"X\"", "\"SAY \"\"X\"\"\""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(BranchesCsv, RowsOfEachKind) {
  auto f = std::make_unique<FlowTable>();
  f->n_lines = 2;
  BranchInput& l = f->line_in[0];
  l.name.set("V1");
  l.stored_name[0].set("A");
  // The comma makes this end node go through the quoted path in the middle of a buffered row,
  // which also checks that the order of the text is kept.
  l.stored_name[1].set("B,C");
  BranchResult& r = f->line[0];
  r.in_service = true;
  r.t[0] = {10.5, 2.25, 110, 0, 55.125, 0, 0};
  r.t[1] = {-10.25, -2.5, 108, -1, 56.0, 0, 0};
  r.losses = 0.25;
  r.loading = 12.5;
  // in_service is left at its default here, and the expected row has its eight flow columns empty.
  f->line_in[1].name.set("OFF");
  f->line_in[1].stored_name[0].set("A");
  f->line_in[1].stored_name[1].set("B");
  f->n_trafo3 = 1;
  BranchInput& t = f->trafo3_in[0];
  t.name.set("T3");
  for (int w = 0; w < 3; ++w) t.stored_name[w].set(std::string(1, static_cast<char>('X' + w)));
  BranchResult& tr = f->trafo3[0];
  tr.in_service = true;
  // Values not set for a winding are expected as 0, while the three to-columns stay empty.
  tr.t[0].p = 20;
  tr.t[1].p = -12;
  tr.t[2].p = -7.5;
  tr.t[0].current_a = 100;
  tr.t[0].loading = 50;
  tr.losses = 0.5;
  EXPECT_EQ(BranchesCsv(*f),
            "name,kind,winding,from,to,p_from,q_from,i_from_a,p_to,q_to,i_to_a,losses,loading_pct\n"
            "V1,line,0,A,\"B,C\",10.5,2.25,55.125,-10.25,-2.5,56,0.25,12.5\n"
            "OFF,line,0,A,B,,,,,,,,\n"
            "T3,trafo3,1,X,,20,0,100,,,,0.5,50\n"
            "T3,trafo3,2,Y,,-12,0,0,,,,0.5,0\n"
            "T3,trafo3,3,Z,,-7.5,0,0,,,,0.5,0\n");
}

}  // namespace
}  // namespace sitcalc
