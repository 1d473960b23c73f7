// Every network of the test data and the examples, saved as a variant file
// as it is read and as a batch run leaves it after computing, gives the very
// bytes kept in testdata/variant/v1: the classic variant file does not depend
// on how the model holds its tables in memory. A network beyond the classic
// file is saved in the wide file, which has no kept bytes here.
//
// The kept files were written by the program before its tables followed the
// network's size. SITCALC_WRITE_VARIANT_FIXTURES=DIR writes the files into DIR
// instead of comparing (to renew the fixtures on purpose).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_test_support.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "test_support/file_text.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;

const fs::path kTestData = SITCALC_TESTDATA;

// The folders whose networks are saved (relative to the test data) and the
// prefix of their fixtures' names.
struct Folder {
  const char* path;
  const char* prefix;
};
const Folder kFolders[] = {{".", "testdata"}, {"base", "base"},         {"capacity", "capacity"},
                           {"edit", "edit"},  {"join", "join"},         {"lists", "lists"},
                           {"writeback", "writeback"}, {"../examples", "examples"}};

struct NetworkFile {
  fs::path path;
  std::string fixture;  // the kept files' name without the ending
};

std::vector<NetworkFile> Networks() {
  std::vector<NetworkFile> out;
  for (const Folder& folder : kFolders)
    for (const auto& e : fs::directory_iterator(kTestData / folder.path)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".DAT" || ext == ".dat"))
        out.push_back({e.path(), std::string(folder.prefix) + "_" + e.path().filename().string()});
    }
  std::sort(out.begin(), out.end(),
            [](const NetworkFile& a, const NetworkFile& b) { return a.fixture < b.fixture; });
  return out;
}

// Copies the network into the working directory with the type table a batch
// run would take (VNTYPY.TAB beside it, else the test data's), so that the
// file names the variant keeps are the same wherever the sources lie.
void CopyHere(const fs::path& network) {
  const fs::path beside = network.parent_path() / "VNTYPY.TAB";
  fs::copy_file(fs::exists(beside) ? beside : kTestData / "VNTYPY.TAB", "VNTYPY.TAB",
                fs::copy_options::overwrite_existing);
  fs::copy_file(network, network.filename(), fs::copy_options::overwrite_existing);
}

// The variant image of the network (copied here) as read, or nothing when
// the read had errors.
std::vector<unsigned char> AsRead(const std::string& network) {
  auto net = std::make_unique<Network>();
  testing::RecordingSink sink;
  net->sink = &sink;
  SetComputationDefaults(*net);
  net->c.VERSE = 1;
  BaseDataSources src;
  src.base_path = network;
  src.type_path = "VNTYPY.TAB";
  std::string why;
  if (ReadBaseData(*net, src).error || !FitsVariantFile(*net, why)) return {};
  const VariantImage image = EncodeVariant(*net);
  return {image.begin(), image.end()};
}

class VariantFixtures : public testing::ScratchDirectoryTest {};

TEST_F(VariantFixtures, EveryNetworkSavesTheKeptBytesAsReadAndAsComputed) {
  Enter("sitcalc-variant-fixtures-", {});
  const char* renew = std::getenv("SITCALC_WRITE_VARIANT_FIXTURES");
  const fs::path kept = kTestData / "variant" / "v1";
  int compared = 0;
  for (const auto& [network, name] : Networks()) {
    SCOPED_TRACE(name);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    CopyHere(network);
    const std::string here = network.filename().string();
    if (auto read = AsRead(here); !read.empty()) files.emplace_back(name + ".read.var", read);
    // The report's and the variant's names are kept in the file.
    const std::string stem = network.stem().string();
    fs::remove(stem + ".VAR");
    Run({"--batch", here, "--types", "VNTYPY.TAB", "--report", stem + ".TXT", "--save-variant",
         stem + ".VAR"});
    fs::remove(here);
    if (fs::exists(stem + ".VAR")) files.emplace_back(name + ".computed.var", FileBytes(stem + ".VAR"));
    for (const auto& [file, bytes] : files) {
      if (renew != nullptr) {
        std::ofstream(fs::path(renew) / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        continue;
      }
      SCOPED_TRACE(file);
      if (bytes.size() > 1 && bytes[1] != 0x81) {
        // A network beyond the classic file is saved in the wide one; the
        // program of the kept files refused to save it.
        EXPECT_FALSE(fs::exists(kept / file));
        continue;
      }
      ASSERT_TRUE(fs::exists(kept / file));
      EXPECT_TRUE(bytes == FileBytes(kept / file));
      ++compared;
    }
  }
  if (renew == nullptr) {
    // Every kept file was written again.
    int kept_files = 0;
    for (const auto& e : fs::directory_iterator(kept)) kept_files += e.path().extension() == ".var";
    EXPECT_EQ(compared, kept_files);
  }
}

}  // namespace
}  // namespace sitcalc
