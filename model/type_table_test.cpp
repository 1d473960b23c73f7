#include "model/type_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/read_test_support.h"

namespace sitcalc {
namespace {

using testing_support::ReaderSink;
using testing_support::TestData;

struct TypeTable : ::testing::Test {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  int worst = 0;
  void SetUp() override { net->sink = &sink; }
  void Read(const std::string& name) {
    sink.screen.clear();
    // The flag outlives a read, so without this reset a good file read after a faulty one would
    // still show an error.
    net->c.error = 0;
    ReadLog log(*net);
    ReadTypeTable(*net, log, TestData("types/" + name));
    // The log ends with this call, so its worst severity is copied out for the test to look at.
    worst = log.worst();
  }
};

// One fixture per fault: the messages in the order given, the error flag and
// the counts of the three sections that were read.
struct FaultCase {
  const char* file;
  // Compared as a whole list: a missing, extra or reordered message fails the case.
  std::vector<std::string> messages;
  bool error;
  int lines, trafo2, trafo3;
};

const FaultCase kFaultCases[] = {
    {"GOOD.TAB", {}, false, 1, 2, 1},
    {"GOOD_CRLF.TAB", {}, false, 1, 2, 1},
    {"BANG.TAB", {}, false, 1, 2, 1},
    {"COMMENTS.TAB", {}, false, 1, 1, 0},
    {"ZERO_SECTION.TAB", {}, false, 0, 0, 1},
    {"CONT_STAR.TAB", {}, false, 0, 1, 0},
    {"COUNT3W.TAB",
     {"!! CHYBA: CHYBA V POCTU TYPU 3-VIN.TRAF V TYPOVE TABULCE    6    5"}, true, 0, 0, 0},
    {"COUNTS_ALL.TAB",
     {"!! CHYBA: CHYBA V POCTU TYPU VEDENI V TYPOVE TABULCE   11   10",
      "!! CHYBA: CHYBA V POCTU TYPU TRAF V TYPOVE TABULCE    9    8",
      "!! CHYBA: CHYBA V POCTU TYPU 3-VIN.TRAF V TYPOVE TABULCE    6    5"},
     true, 0, 0, 0},
    {"COUNT_NEG.TAB", {"!! CHYBA: CHYBA V POCTU TYPU VEDENI V TYPOVE TABULCE   -1   10"}, true,
     0, 0, 0},
    {"BAD_COUNTS.TAB",
     {"!! CHYBA: CHYBA V POCTECH TYPOVE TABULKY : B       1      x      0      5      0"}, true,
     0, 0, 0},
    {"WRONG_LETTER.TAB",
     {"!! CHYBA: NESPRAVNA POLOZKA V TYPOVE TABULCE : T T1       ,1.3,33.2,25,1050,1,1,"},
     true, 1, 0, 0},
    {"EOF_RECORD.TAB",
     {"!! CHYBA: CHYBI DATA ZA: V L1       ,0.1,0.4,2.8,600,3,3"}, true, 1, 0, 0},
    {"EOF_CONT.TAB",
     {"!! CHYBA: CHYBI DATA ZA:   10.5,17.5,6.5,200,160,130,30,0.5,1.78,   S Y/y/D"}, true, 0,
     0, 0},
    {"NO_COUNTS.TAB", {"!! CHYBA: CHYBI DATA ZA: V L1       ,0.1,0.4,2.8,600,3,3"}, true, 0, 0,
     0},
    {"EMPTY.TAB", {"!! CHYBA: CHYBI DATA ZA:"}, true, 0, 0, 0},
    {"ZERO_X.TAB",
     {"!! CHYBA: NULOVA REAKTANCE V TYPU VEDENI L0",
      "!! CHYBA: NULOVA REAKTANCE V TYPU TRAFA T0",
      " ? CHYBA: NULOVA NETOCIVA REAKTANCE V TYPU TRAFA T0",
      " ? CHYBA: NULOVA NETOCIVA REAKTANCE V TYPU TRAFA t0",
      " ? CHYBA: NULOVA NETOCIVA REAKTANCE TRAFA TYP k0"},
     true, 1, 2, 1},
    {"NOT_NUMBER.TAB",
     {"!! CHYBA: CHYBA V ZADANI PARAMETRU : XTVD", "!! CHYBA: NULOVA REAKTANCE V TYPU VEDENI L1"},
     true, 1, 0, 0},
    {"RANGE.TAB",
     {"!! CHYBA: HODNOTA PARAMETRU INTVD  32500.000    MIMO MEZE      0.000  32000.000",
      "!! CHYBA: HODNOTA PARAMETRU X01TVD     11.000    MIMO MEZE      0.000     10.000"},
     true, 1, 0, 0},
};

// The cases share one Network, so the zero counts expected after a good file also prove that the
// reader sets the counts anew.
TEST_F(TypeTable, EachFaultGivesItsMessages) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.file);
    Read(c.file);
    EXPECT_EQ(sink.Messages(), c.messages);
    EXPECT_EQ(net->c.error != 0, c.error);
    EXPECT_EQ(net->c.n_line_types, c.lines);
    EXPECT_EQ(net->c.n_trafo2_types, c.trafo2);
    EXPECT_EQ(net->c.n_trafo3_types, c.trafo3);
  }
}

TEST_F(TypeTable, AMissingFileIsReported) {
  Read("MISSING.TAB");
  // An ASSERT, because the next line indexes the first message and must not run on an empty list.
  ASSERT_EQ(sink.Messages().size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the message is left open because the
  // path depends on where the test data lies.
  EXPECT_EQ(sink.Messages()[0].rfind("!! CHYBA: NELZE CIST TYPOVOU TABULKU : ", 0), 0u);
  EXPECT_EQ(net->c.error, 1);
}

TEST_F(TypeTable, RecordsAreStoredFieldByField) {
  Read("GOOD.TAB");
  EXPECT_EQ(net->c.type_title.trimmed(), "TITUL TESTU");
  EXPECT_EQ(net->c.load_char_limit, 5);
  const LineType& l = net->line_type(1);
  EXPECT_TRUE(l.name.equals("L1"));
  // Decimal fractions such as 0.1 have no exact binary form, so floats are compared with a small
  // tolerance and integers exactly.
  EXPECT_FLOAT_EQ(l.z.re, 0.1f);
  EXPECT_FLOAT_EQ(l.z.im, 0.4f);
  EXPECT_FLOAT_EQ(l.B, 2.8f);
  EXPECT_EQ(l.IMAX, 600);
  EXPECT_FLOAT_EQ(l.ratio0.im, 3.0f);
  const Trafo2Type& t = net->trafo2_type(1);
  EXPECT_EQ(t.letter, 'T');
  EXPECT_FLOAT_EQ(t.z.im, 33.2f);
  EXPECT_FLOAT_EQ(t.P0, 25.0f);
  EXPECT_EQ(t.IN2, 1050);
  EXPECT_EQ(t.zap1, 'Y');
  EXPECT_EQ(t.zap2, 'D');
  const Trafo2Type& n = net->trafo2_type(2);
  // The lower-case letter marks a record given by ratings, whereas the 'T' record above is checked
  // by its impedance.
  EXPECT_EQ(n.letter, 't');
  EXPECT_FLOAT_EQ(n.SN, 40.0f);
  EXPECT_FLOAT_EQ(n.UN1, 115.0f);
  EXPECT_FLOAT_EQ(n.UN2, 23.0f);
  EXPECT_FLOAT_EQ(n.Ek, 11.0f);
  EXPECT_FLOAT_EQ(n.Pk, 180.0f);
  EXPECT_FLOAT_EQ(n.I0, 0.6f);
  // The currents agree with SN / (sqrt(3) * UN), rounded: 40000 / (1.732 * 115) = 200.8 gives 201,
  // and 40000 / (1.732 * 23) = 1004.1 gives 1004.
  EXPECT_EQ(n.IN1, 201);
  EXPECT_EQ(n.IN2, 1004);
  EXPECT_FLOAT_EQ(n.EOD, 1.5f);
  EXPECT_EQ(n.REG, 'S');
  EXPECT_EQ(n.zap1, 'Y');
  EXPECT_EQ(n.zap2, 'D');
  const Trafo3Type& k = net->trafo3_type(1);
  EXPECT_FLOAT_EQ(k.SN[2], 25.0f);
  EXPECT_FLOAT_EQ(k.UN[1], 38.5f);
  EXPECT_EQ(k.IN[2], 628);
  EXPECT_FLOAT_EQ(k.Ek[1], 17.5f);
  EXPECT_FLOAT_EQ(k.Pk[2], 130.0f);
  EXPECT_FLOAT_EQ(k.P0, 30.0f);
  EXPECT_FLOAT_EQ(k.EOD, 1.78f);
  EXPECT_EQ(k.REG, 'S');
  EXPECT_EQ(k.zap[0], 'Y');
  EXPECT_EQ(k.zap[1], 'y');
  EXPECT_EQ(k.zap[2], 'D');
}

TEST_F(TypeTable, CommentAfterBangAndFixedColumnsReadAsWithout) {
  Read("BANG.TAB");
  EXPECT_EQ(net->line_type(1).IMAX, 600);
  EXPECT_FLOAT_EQ(net->line_type(1).ratio0.im, 3.0f);
  EXPECT_EQ(net->trafo2_type(1).zap2, 'D');
  // FIXED.TAB holds other numbers than BANG.TAB, 605 against 600 and 3.2 against 3.0, so values
  // left over from the first read cannot pass.
  Read("FIXED.TAB");
  EXPECT_FLOAT_EQ(net->line_type(1).z.re, 0.12f);
  EXPECT_FLOAT_EQ(net->line_type(1).z.im, 0.401f);
  EXPECT_EQ(net->line_type(1).IMAX, 605);
  EXPECT_FLOAT_EQ(net->line_type(1).ratio0.im, 3.2f);
}

TEST_F(TypeTable, ContinuationLineIsTakenEvenWhenItLooksLikeAComment) {
  Read("CONT_STAR.TAB");
  EXPECT_FLOAT_EQ(net->trafo2_type(1).ratio0.re, 1.5f);
  EXPECT_FLOAT_EQ(net->trafo2_type(1).ratio0.im, 2.5f);
}

TEST_F(TypeTable, LettersOutsideTheirSetsReadAsDefaults) {
  Read("LETTERS.TAB");
  EXPECT_EQ(net->trafo2_type(1).zap1, 'Y');  // 'd'
  EXPECT_EQ(net->trafo2_type(1).zap2, 'Y');  // blank
  const Trafo2Type& t = net->trafo2_type(2);
  EXPECT_EQ(t.REG, 'S');  // 'p'
  EXPECT_EQ(t.zap1, 'y');
  EXPECT_EQ(t.zap2, 'y');
  EXPECT_FLOAT_EQ(t.earth2.re, 5.0f);
  EXPECT_FLOAT_EQ(t.earth2.im, 6.0f);
  const Trafo3Type& k = net->trafo3_type(1);
  EXPECT_EQ(k.REG, 'T');
  EXPECT_EQ(k.zap[0], 'y');
  EXPECT_EQ(k.zap[1], 'D');
  EXPECT_EQ(k.zap[2], 'Y');  // 'x'
  // Earthing impedances only for windings earthed through them.
  EXPECT_FLOAT_EQ(k.earth[0].re, 7.0f);
  EXPECT_FLOAT_EQ(k.earth[0].im, 8.0f);
  // Winding 0 is 'y' and keeps 7 and 8; winding 1 is 'D' and winding 2 fell back to 'Y', so theirs
  // stay 0.
  EXPECT_FLOAT_EQ(k.earth[1].re, 0.0f);
  EXPECT_FLOAT_EQ(k.earth[2].im, 0.0f);
}

TEST_F(TypeTable, ZeroSequenceRatiosDefault) {
  Read("ZERO_X.TAB");
  EXPECT_FLOAT_EQ(net->trafo2_type(1).ratio0.re, 1.0f);  // R0/R1 was 1, kept
  EXPECT_FLOAT_EQ(net->trafo2_type(1).ratio0.im, 1.0f);
  EXPECT_FLOAT_EQ(net->trafo2_type(2).ratio0.re, 1.0f);
  EXPECT_FLOAT_EQ(net->trafo3_type(1).ratio0.im, 1.0f);
  // The last message of this file is a " ? " one, so 3 shows that the log keeps the highest
  // severity and not the latest.
  EXPECT_EQ(worst, 3);
}

TEST_F(TypeTable, TitleIsTheFirstLineThatIsNotAComment) {
  EXPECT_EQ(TypeTableTitle(TestData("types/GOOD.TAB")), "TITUL TESTU");
  // A missing file and an empty one both give an empty title, so the result alone does not tell
  // them apart.
  EXPECT_EQ(TypeTableTitle(TestData("types/MISSING.TAB")), "");
  EXPECT_EQ(TypeTableTitle(TestData("types/EMPTY.TAB")), "");
}

TEST_F(TypeTable, EchoShowsEveryLineRead) {
  // Set before the read, since Read resets the error flag but leaves this switch alone.
  net->c.echo_input = 1;
  Read("GOOD.TAB");
  ASSERT_GE(sink.screen.size(), 3u);
  // Comment lines are echoed too, and the title line appears with its leading letter, which the
  // stored title lacks.
  EXPECT_EQ(sink.screen[0], "* test");
  EXPECT_EQ(sink.screen[1], "A TITUL TESTU");
}

}  // namespace
}  // namespace sitcalc
