// The readers take a text in memory as they take the file it came from:
// the same model, the same messages (naming the name the text is given).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/base_data.h"
#include "model/line_reader.h"
#include "model/read_test_support.h"
#include "model/type_table.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing_support::NetworkFiles;
using testing_support::ReaderSink;
using testing_support::TestData;

std::string Contents(const std::string& path) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(path, text)) << path;
  return text;
}

// A network read into a fresh model, with what its read showed.
struct Read {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  ReaderSink sink;
  BaseDataOutcome outcome;

  explicit Read(BaseDataSources src) {
    net->sink = &sink;
    src.show_summary = true;
    outcome = ReadBaseData(*net, src);
    net->sink = nullptr;
  }
};

void ExpectSameRead(const Read& file, const Read& text) {
  EXPECT_EQ(EncodeWideVariant(*file.net), EncodeWideVariant(*text.net));
  EXPECT_EQ(file.sink.screen, text.sink.screen);
  EXPECT_EQ(file.sink.report, text.sink.report);
  EXPECT_EQ(file.outcome.error, text.outcome.error);
  EXPECT_EQ(file.outcome.worst_severity, text.outcome.worst_severity);
  EXPECT_EQ(file.outcome.kind, text.outcome.kind);
}

// The type table next to a network: the examples have their own.
std::string TypeTableFor(const std::string& base) {
  const std::string beside = std::filesystem::path(base).parent_path() / "VNTYPY.TAB";
  return std::filesystem::exists(beside) ? beside : TestData("VNTYPY.TAB");
}

TEST(InputText, EveryNetworkReadsFromItsTextAsFromItsFile) {
  for (const std::string& base : NetworkFiles()) {
    SCOPED_TRACE(base);
    BaseDataSources src;
    src.base_path = base;
    src.type_path = TypeTableFor(base);
    const Read from_file(src);
    const std::string base_text = Contents(src.base_path), type_text = Contents(src.type_path);
    src.base_text = base_text;
    src.type_text = type_text;
    ExpectSameRead(from_file, Read(src));
  }
}

TEST(InputText, AVariantReadsFromItsBytesAsFromItsFile) {
  BaseDataSources src;
  src.base_path = TestData("RADIAL22.DAT");
  src.type_path = TestData("VNTYPY.TAB");
  const Read network(src);
  std::vector<unsigned char> bytes;
  std::string why;
  ASSERT_TRUE(EncodeVariantFile(*network.net, bytes, why)) << why;
  const testing::ScratchDir dir("sitcalc_input_text_");
  const std::string path = (dir / "VARIANT.DAT").string();
  std::string error;
  ASSERT_EQ(SaveVariantFile(*network.net, path, &error), VariantStatus::kOk) << error;
  BaseDataSources variant;
  variant.base_path = path;
  const Read from_file(variant);
  const std::string text(bytes.begin(), bytes.end());
  variant.base_text = text;
  const Read from_text(variant);
  EXPECT_EQ(from_text.outcome.kind, BaseDataKind::Variant);
  ExpectSameRead(from_file, from_text);
}

// A text is shown under the name it is given, in the messages and in the
// control block; nothing of that name is looked for on the disk.
TEST(InputText, TheMessagesNameTheText) {
  BaseDataSources src;
  src.base_path = "MEMORY.DAT";
  src.type_path = "MEMORY.TAB";
  src.base_text = "bez vety C\n";
  src.type_text = Contents(TestData("VNTYPY.TAB"));
  const Read bad(src);
  EXPECT_TRUE(bad.outcome.error);
  EXPECT_TRUE(bad.sink.ScreenHas("VSTUP TYPOVE TABULKY ZE SOUBORU : MEMORY.TAB"));
  EXPECT_TRUE(bad.sink.ScreenHas("VSTUPNI SOUBOR : MEMORY.DAT"));
  EXPECT_EQ(bad.net->c.base_file.trimmed(), "MEMORY.DAT");

  src.base_text = std::string(1, static_cast<char>(kVariantMark)) + "poskozeny";
  const Read damaged(src);
  EXPECT_TRUE(damaged.outcome.error);
  EXPECT_TRUE(damaged.sink.ScreenHas("NELZE NACIST VARIANTNI SOUBOR MEMORY.DAT"))
      << ::testing::PrintToString(damaged.sink.screen);

  ReaderSink sink;
  auto net = std::make_unique<Network>();
  net->sink = &sink;
  ReadLog log(*net);
  ReadTypeTable(*net, log, InputFromText("A TABULKA\nB  x\n", "MEMORY.TAB"));
  EXPECT_NE(net->c.error, 0);
  EXPECT_EQ(TypeTableTitle(InputFromText("* poznamka\nA TABULKA Z PAMETI\n", "T")), "TABULKA Z PAMETI");
}

}  // namespace
}  // namespace sitcalc
