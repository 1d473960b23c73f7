// Round trips of whole networks through the two file forms the program
// writes: the formatted data file and the variant file. Every reference
// network of testdata/ and every example network is read, written and read
// again, and must come back as the same model.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/message.h"
#include "model/read_test_support.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing_support::NetworkFiles;
using testing_support::ReaderSink;
using testing_support::TestData;

std::string TypeTableFor(const std::string& data) {
  std::string dir = data.substr(0, data.rfind('/'));
  return dir + "/VNTYPY.TAB";
}

struct Loaded {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  BaseDataOutcome outcome;
};

std::unique_ptr<Loaded> Read(const std::string& base, const std::string& types) {
  auto r = std::make_unique<Loaded>();
  r->net->sink = &r->sink;
  BaseDataSources src;
  src.base_path = base;
  src.type_path = types;
  r->outcome = ReadBaseData(*r->net, src);
  return r;
}

// Fields that say how and when the model was read rather than what it
// holds: taken over from the first model before comparing.
void TakeReadContext(const Network& from, Network& to) {
  const ControlBlock& f = from.c;
  ControlBlock& t = to.c;
  t.message = f.message;
  t.base_file = f.base_file;
  t.output_file = f.output_file;
  t.date_text = f.date_text;
  t.time_text = f.time_text;
  t.warning_mark = f.warning_mark;
  t.answer = f.answer;
  t.record_letter = f.record_letter;
  t.line_counter = f.line_counter;
  for (int i = 0; i < 3; ++i) t.end_nodes[i] = f.end_nodes[i];
}

// Names the first record whose bytes differ, to point at the field.
std::string FirstDifference(const VariantImage& a, const VariantImage& b) {
  std::size_t p = 1;
  for (int r = 1; r <= kVariantRecords; ++r) {
    std::size_t n = static_cast<std::size_t>(kVariantRecordBytes[static_cast<std::size_t>(r)]);
    std::size_t framed = n + 2 * static_cast<std::size_t>(VariantBlocks(static_cast<int>(n)));
    for (std::size_t i = p; i < p + framed; ++i)
      if (a[i] != b[i]) return "record " + std::to_string(r) + ", file byte " + std::to_string(i);
    p += framed;
  }
  return "none";
}

std::vector<unsigned char> SavedBytes(const Network& net) {
  std::vector<unsigned char> bytes;
  std::string why;
  EXPECT_TRUE(EncodeVariantFile(net, bytes, why)) << why;
  return bytes;
}

TEST(RoundTrip, ThereAreNetworksToTry) { EXPECT_GE(NetworkFiles().size(), 6u); }

// Reads base, writes it as formatted data into dir, reads that again and
// expects the same model, no new complaint and the same text once more.
void ExpectFormattedRoundTrip(const std::string& base, const std::string& types,
                              const std::string& dir) {
  auto first = Read(base, types);
  ASSERT_FALSE(first->outcome.error);
  const std::string written = dir + "/written.dat";
  std::string error;
  ASSERT_TRUE(WriteDataFile(*first->net, written, &error)) << error;
  auto second = Read(written, types);
  ASSERT_FALSE(second->outcome.error);
  // No new complaint about the written file: the messages of the type
  // table and of records the first read left out are all it may repeat.
  const std::vector<std::string> before = first->sink.Messages();
  for (const std::string& m : second->sink.Messages())
    EXPECT_NE(std::find(before.begin(), before.end(), m), before.end()) << "new message: " << m;
  TakeReadContext(*first->net, *second->net);
  VariantImage a = EncodeVariant(*first->net), b = EncodeVariant(*second->net);
  EXPECT_TRUE(a == b) << "differs at " << FirstDifference(a, b);
  // The file the model is saved in holds what the classic one cannot (the
  // decimals of compensation and reactive limits).
  EXPECT_TRUE(SavedBytes(*first->net) == SavedBytes(*second->net));
  // Writing the model read back gives the same text again.
  EXPECT_EQ(FormatBaseData(*second->net), FormatBaseData(*first->net));
  unlink(written.c_str());
}

TEST(RoundTrip, FormattedFileReadsBackToTheSameModel) {
  const testing::ScratchDir scratch("sitcalc_roundtrip_");
  const std::string dir = scratch.str();
  for (const std::string& base : NetworkFiles()) {
    SCOPED_TRACE(base);
    ExpectFormattedRoundTrip(base, TypeTableFor(base), dir);
  }
}

// Networks whose values need more than the usual form of their fields
// (EDS 49.1234, long decimals, values at their limits, an open winding at
// a nine-character node, load characteristics read before the
// parameters): what is written reads back to the same model.
TEST(RoundTrip, ValuesAtTheEdgeOfTheirFieldsReadBackTheSame) {
  const std::vector<std::string> files = testing_support::DataFilesIn(TestData("writeback"));
  ASSERT_GE(files.size(), 5u);
  const testing::ScratchDir scratch("sitcalc_roundtrip_");
  const std::string dir = scratch.str();
  for (const std::string& base : files) {
    SCOPED_TRACE(base);
    ExpectFormattedRoundTrip(base, TestData("VNTYPY.TAB"), dir);
  }
}

TEST(RoundTrip, VariantFileReadsBackToTheSameModel) {
  const testing::ScratchDir scratch("sitcalc_roundtrip_");
  const std::string dir = scratch.str();
  for (const std::string& base : NetworkFiles()) {
    SCOPED_TRACE(base);
    auto first = Read(base, TypeTableFor(base));
    ASSERT_FALSE(first->outcome.error);
    const std::string saved = dir + "/saved.var";
    std::string error;
    ASSERT_EQ(SaveVariantFile(*first->net, saved, &error), VariantStatus::kOk) << error;

    // At the file level every stored field comes back bit for bit.
    auto direct = std::make_unique<Network>();
    ASSERT_EQ(LoadVariantFile(*direct, saved), VariantStatus::kOk);
    EXPECT_TRUE(EncodeVariant(*direct) == EncodeVariant(*first->net));
    EXPECT_TRUE(SavedBytes(*direct) == SavedBytes(*first->net));

    // Through the base-data reader, which tells the file by its first byte
    // and finishes the load (no type table is read: give it none).
    auto second = Read(saved, dir + "/no_such_table.tab");
    EXPECT_EQ(second->outcome.kind, BaseDataKind::Variant);
    ASSERT_FALSE(second->outcome.error);
    EXPECT_EQ(second->net->c.NIMN, first->net->c.NIMN);
    EXPECT_EQ(second->net->c.check_request, 0);
    Network expected = *first->net;
    FinishVariantLoad(expected);
    TakeReadContext(expected, *second->net);
    second->net->c.type_file = expected.c.type_file;
    VariantImage a = EncodeVariant(expected), b = EncodeVariant(*second->net);
    EXPECT_TRUE(a == b) << "differs at " << FirstDifference(a, b);
    unlink(saved.c_str());
  }
}

}  // namespace
}  // namespace sitcalc
