#include "model/input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/line_reader.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  testing::ScratchDir scratch{"sitcalc_input_"};
  fs::path path = scratch.path();
};

void Put(const fs::path& p, const std::string& text, bool append = false) {
  std::ofstream(p, append ? std::ios::binary | std::ios::app : std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  LineReader in;
  if (!in.Open(path)) return out;
  while (in.Next()) out.emplace_back(in.last().trimmed());
  return out;
}

using Lines_ = std::vector<std::string>;

// Whatever happens to a file between two reads, the second read sees the
// file as it is then.
TEST(InputFile, AFileChangedOnTheDiskIsReadAgain) {
  TempDir dir;
  const fs::path p = dir.path / "NET.DAT";
  Put(p, "FIRST\n");
  EXPECT_EQ(Lines(p.string()), Lines_({"FIRST"}));
  // Replaced by a rename, as the program's own writers replace files.
  Put(dir.path / "NEW", "SECOND\n");
  fs::rename(dir.path / "NEW", p);
  EXPECT_EQ(Lines(p.string()), Lines_({"SECOND"}));
  // Extended in place.
  Put(p, "THIRD\n", true);
  EXPECT_EQ(Lines(p.string()), Lines_({"SECOND", "THIRD"}));
  // Emptied (by a replacement: an in-place rewrite within one tick of the
  // clock may keep the times): readable, no lines.
  Put(dir.path / "NEW", "");
  fs::rename(dir.path / "NEW", p);
  EXPECT_TRUE(ReadableFile(p.string()));
  EXPECT_EQ(Lines(p.string()), Lines_{});
  // Gone.
  fs::remove(p);
  EXPECT_FALSE(ReadableFile(p.string()));
  EXPECT_EQ(Lines(p.string()), Lines_{});
}

TEST(InputFile, TheFirstByteFollowsTheFile) {
  TempDir dir;
  const fs::path p = dir.path / "V.DAT";
  Put(p, "text\n");
  EXPECT_FALSE(IsVariantFile(p.string()));
  Put(p, std::string(1, static_cast<char>(kVariantMark)) + "binary data");
  EXPECT_TRUE(IsVariantFile(p.string()));
}

TEST(InputFile, OneFileByTwoNamesHasOneContents) {
  TempDir dir;
  const fs::path p = dir.path / "VNTYPY.TAB";
  Put(p, "TABLE\n");
  const fs::path link = dir.path / "LINK.TAB";
  fs::create_symlink(p, link);
  EXPECT_EQ(Lines(link.string()), Lines_({"TABLE"}));
  EXPECT_EQ(Lines((dir.path / "." / "VNTYPY.TAB").string()), Lines_({"TABLE"}));
  const auto by_link = HeldInputFile(link.string()), by_name = HeldInputFile(p.string());
  ASSERT_NE(by_link, nullptr);
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_link->bytes, by_name->bytes);
}

// Line ends, control characters and overlong lines read the same from a
// file held in memory and from one too large to be held.
TEST(InputFile, LinesReadTheSameHeldOrNot) {
  struct Case { std::string raw, line; } cases[] = {
      {"A\tB\r\n", "A B"},                               // CRLF, a tab
      {"C\rD\r\n", "C D"},                               // a carriage return inside
      {std::string("E\0F\x7fG\x01H\n", 8), "E F G H"},    // NUL, DEL, other junk
      {std::string(299, 'x') + "\ryy\n", std::string(299, 'x')},  // CR in column 300
      {std::string(310, 'z') + "\n", std::string(300, 'z')},      // cut at 300 columns
      {"\n", ""},
      {"\r\n", ""},
      {"  I  \r\n", "  I"},
  };
  std::string text;
  Lines_ want;
  for (const Case& c : cases) {
    text += c.raw;
    want.push_back(c.line);
  }
  TempDir dir;
  const fs::path small = dir.path / "SMALL.DAT";
  Put(small, text + "LAST");
  Lines_ small_want = want;
  small_want.push_back("LAST");
  EXPECT_EQ(Lines(small.string()), small_want);
  // Filler lines beyond the size that is held, the last one without a newline.
  const std::string filler(99, 'f');
  while (text.size() <= kMaxHeldInput) {
    text += filler + "\n";
    want.push_back(filler);
  }
  text += "LAST";
  want.push_back("LAST");
  const fs::path large = dir.path / "LARGE.DAT";
  Put(large, text);
  bool too_large = false;
  ASSERT_EQ(HeldInputFile(large.string(), &too_large), nullptr);
  ASSERT_TRUE(too_large);
  EXPECT_EQ(Lines(large.string()), want);
}

// Not a regular file: nothing is held, nothing is readable.
TEST(InputFile, ADirectoryIsNoInput) {
  TempDir dir;
  EXPECT_EQ(HeldInputFile(dir.path.string()), nullptr);
  EXPECT_FALSE(ReadableFile(dir.path.string()));
}

}  // namespace
}  // namespace sitcalc
