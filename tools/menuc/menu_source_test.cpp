#include "tools/menuc/menu_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "test_support/file_text.h"
#include "ui/menu_file.h"

namespace menuc {
namespace {

using sitcalc::testing::FileText;

// Check runs only while errors is empty, and nothing here clears the list, so a caller passing
// older errors would skip Check. The result is worth using only when errors stays empty.
MenuSource Compile(const std::string& text, std::vector<std::string>& errors) {
  MenuSource src = Parse(text, errors);
  if (errors.empty()) Check(src, errors);
  return src;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& e : v) s += e + "\n";
  return s;
}

TEST(MenuCompiler, ShippedMenusCompileAndReadBackThroughTheProgramsReader) {
  std::vector<std::string> errors;
  MenuSource src = Compile(FileText(SITCALC_MENU_SOURCE), errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  std::string bytes = Encode(src);
  ASSERT_EQ(bytes.size() % kRecordSize, 0u);

  sitcalc::ui::MenuFile file;
  std::string error;
  ASSERT_TRUE(file.Parse(bytes, error)) << error;
  EXPECT_EQ(file.header().display_mode, src.header.mode);
  EXPECT_EQ(file.header().preview, src.header.preview);
  for (const Menu& m : src.menus) {
    const sitcalc::ui::MenuBlock* b = file.Find(m.set, m.number);
    ASSERT_NE(b, nullptr) << m.set << "," << m.number;
    EXPECT_EQ(b->top, m.top);
    EXPECT_EQ(b->right, m.right);
    EXPECT_EQ(b->desc_width, m.desc_width);
    EXPECT_EQ(b->highlight_colours.bg, m.highlight_colours.v[0]);
    ASSERT_EQ(b->texts.size(), m.texts.size());
    ASSERT_EQ(b->entries.size(), m.entries.size());
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
      EXPECT_EQ(b->entries[k].text.trimmed(), m.entries[k].text);
      EXPECT_EQ(b->entries[k].description.trimmed(), m.entries[k].description);
      EXPECT_EQ(b->entries[k].hot_letter(), m.entries[k].hot_letter());
      EXPECT_EQ(b->entries[k].submenu, m.entries[k].submenu);
    }
  }
}

TEST(MenuCompiler, ListingCompilesBackToTheSameBytes) {
  std::vector<std::string> errors;
  MenuSource src = Compile(FileText(SITCALC_MENU_SOURCE), errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  std::string bytes = Encode(src);
  MenuSource decoded = Decode(bytes, errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  MenuSource again = Parse(Print(decoded), errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  EXPECT_EQ(Encode(again), bytes);
  EXPECT_TRUE(again.menus == decoded.menus);
}

// A small valid source; each case below breaks one rule in it.
const char* kBase = R"(
file mode 3 preview 1 message 1 7 0 0 border -1 0
menu 1 set 1 window 0 0 4 39 description 24 0 80 frame 1 fill 1
  entry 1 1 "[A]LFA" "prvni" opens 2
  entry 2 1 "[B]ETA" "druha"
end
menu 2 set 1 window 5 0 9 39 description 24 0 80 frame 1 fill 1
  entry 1 1 "[X]" "list"
end
require 1 AX B
)";

// Replaces the first match only. When from is absent the text comes back unchanged, so a pattern
// that no longer fits kBase leaves a valid source and its case fails for lack of errors.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  std::size_t p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// Entries fill rows 1 to 20, then move three columns right: k = 19 lands at row 20, column 1, and
// k = 20 at row 1, column 4. The letters start at B because kBase already uses A; there are 35, so
// n must not exceed that.
std::string ManyEntries(int n) {
  std::string s;
  const char* letters = "BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int k = 0; k < n; ++k)
    s += "  entry " + std::to_string(1 + k % 20) + " " + std::to_string(1 + (k / 20) * 3) +
         " \"[" + std::string(1, letters[k]) + "]\" \"d\"\n";
  return s;
}

struct FaultCase {
  const char* name;
  std::string source;
  const char* expected;  // part of the first error
};

TEST(MenuCompiler, RefusesFaultySources) {
  // Menu 1 opens 2, and so on to menu 6: six levels, one over the limit. The windows are only 3
  // rows by 10 columns, to stay clear of the save area limit.
  std::string deep = "file mode 3\n";
  for (int m = 1; m <= 6; ++m)
    deep += "menu " + std::to_string(m) + " set 1 window 0 0 2 9 description 0 0 0 frame 0 fill 1\n"
            "  entry 0 0 \"[A]\" \"d\"" + (m < 6 ? " opens " + std::to_string(m + 1) : std::string()) +
            "\nend\n";
  // Three windows of 25 x 80 = 2000 cells, each opened from the one before, cover 6000 cells
  // together, while three levels stay within the depth limit.
  std::string big = "file mode 3\n";
  for (int m = 1; m <= 3; ++m)
    big += "menu " + std::to_string(m) + " set 1 window 0 0 24 79 description 0 0 0 frame 0 fill 1\n"
           "  entry 0 0 \"[A]\" \"d\"" + (m < 3 ? " opens " + std::to_string(m + 1) : std::string()) +
           "\nend\n";
  // The 30 generated entries replace [B]ETA beside the remaining [A]LFA, which gives 31. The
  // window is enlarged next because rows up to 20 do not fit in one that ends at row 4.
  std::string many = Replace(kBase, "  entry 2 1 \"[B]ETA\" \"druha\"\n", ManyEntries(30));
  many = Replace(many, "window 0 0 4 39", "window 0 0 22 79");
  many = Replace(many, "require 1 AX B", "");
  // A require code spells hot letters down through the submenus. In kBase A opens menu 2, where X
  // ends the path, so AX and B are offered; AY names no entry, and A alone stops at a submenu
  // instead of a final choice.
  const FaultCase cases[] = {
      {"31 entries", many, "more than 30 entries"},
      {"hot letter twice", Replace(kBase, "[B]ETA", "[A]LFB"), "used twice"},
      {"lower-case hot letter", Replace(kBase, "[B]ETA", "[b]ETA"), "cannot be typed"},
      {"no hot letter", Replace(kBase, "[B]ETA", "BETA"), "hot letter in brackets"},
      {"missing submenu", Replace(kBase, "opens 2", "opens 3"), "does not define"},
      {"unreached menu", Replace(kBase, " opens 2", ""), "no entry opens it"},
      {"six levels", deep, "more than 5"},
      {"save area", big, "more than 4000"},
      {"window off screen", Replace(kBase, "window 5 0 9 39", "window 20 0 26 39"), "within the 80x25"},
      {"entry outside window", Replace(kBase, "entry 2 1 \"[B]ETA\"", "entry 2 36 \"[B]ETA\""), "outside the window"},
      {"colour out of range", Replace(kBase, "frame 1 fill 1\n  entry 1 1", "frame 1 fill 1\n  colours hot 9 0 0 0\n  entry 1 1"), "colour out of range"},
      {"code not offered", Replace(kBase, "require 1 AX B", "require 1 AX B AY"), "does not offer the code AY"},
      {"leaf code stops early", Replace(kBase, "require 1 AX B", "require 1 A"), "does not offer the code A"},
      {"unterminated text", Replace(kBase, "\"prvni\"", "\"prvni"), "unterminated"},
      {"menu without end", Replace(kBase, "end\nrequire", "require"), "without 'end'"},
      {"menu defined twice", Replace(kBase, "menu 2 set 1", "menu 1 set 1"), "defined twice"},
      {"unknown statement", std::string(kBase) + "colour x\n", "unknown statement"},
  };
  {
    // Without this check the cases below could be refused for reasons unrelated to their change.
    std::vector<std::string> errors;
    Compile(kBase, errors);
    ASSERT_TRUE(errors.empty()) << Joined(errors);
  }
  for (const FaultCase& c : cases) {
    std::vector<std::string> errors;
    Compile(c.source, errors);
    ASSERT_FALSE(errors.empty()) << c.name;
    // The whole error list is searched, so a change that sets off several errors passes whichever
    // of them holds the fragment.
    EXPECT_NE(Joined(errors).find(c.expected), std::string::npos) << c.name << ":\n" << Joined(errors);
  }
}

// ---- the program's reader refuses damaged files ---------------------------------

std::string ValidBytes() {
  std::vector<std::string> errors;
  return Encode(Compile(kBase, errors));
}

// Stores the low byte first; -1 becomes ff ff and 99 becomes 63 00. Both at and at + 1 must lie
// inside b.
void PutI16(std::string& b, std::size_t at, int16_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xff);
}

// Byte offsets: record r starts at (r-1)*128; the header's T and E are its
// integers 32 and 33. Record 2 is menu 1 (entries in records 3, 4), record 5
// is menu 2 (entry in record 6).
constexpr std::size_t Rec(int r) { return static_cast<std::size_t>(r - 1) * 128; }

TEST(MenuFileReader, RefusesDamagedFiles) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* expected;
  };
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "ZAZNAM 1"},
      {"header cut", [](std::string& b) { b.resize(10); }, "ZAZNAM 1"},
      {"menu header cut", [](std::string& b) { b.resize(Rec(5) + 40); }, "ZAZNAM 5"},
      {"last entry cut", [](std::string& b) { b.resize(Rec(6) + 100); }, "ZAZNAM 6"},
      {"entries past the end", [](std::string& b) { PutI16(b, Rec(5) + 64, 3); }, "ZAZNAM 5"},
      {"31 entries", [](std::string& b) { PutI16(b, Rec(2) + 64, 31); }, "ZAZNAM 2"},
      {"negative text count", [](std::string& b) { PutI16(b, Rec(2) + 62, -1); }, "ZAZNAM 2"},
      {"menu number 16", [](std::string& b) { PutI16(b, Rec(5) + 2, 16); }, "ZAZNAM 5"},
      {"menu number 0", [](std::string& b) { PutI16(b, Rec(2) + 2, 0); }, "ZAZNAM 2"},
      {"submenu without header", [](std::string& b) { PutI16(b, Rec(3) + 6, 7); }, "PODMENU 7"},
      {"submenu out of range", [](std::string& b) { PutI16(b, Rec(3) + 6, 99); }, "ZAZNAM 3"},
      {"hot letter beyond text", [](std::string& b) { PutI16(b, Rec(4) + 4, 40); }, "ZAZNAM 4"},
      {"window off screen", [](std::string& b) { PutI16(b, Rec(2) + 10, 80); }, "ZAZNAM 2"},
      {"loop of submenus", [](std::string& b) { PutI16(b, Rec(6) + 6, 1); }, "5 UROVNI"},
  };
  std::string error;
  sitcalc::ui::MenuFile file;
  ASSERT_TRUE(file.Parse(ValidBytes(), error)) << error;
  for (const Case& c : cases) {
    std::string bytes = ValidBytes();
    c.damage(bytes);
    std::string err;
    EXPECT_FALSE(file.Parse(bytes, err)) << c.name;
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err;
  }
}

TEST(MenuFileReader, LaterBlockOfTheSameMenuWins) {
  std::vector<std::string> errors;
  MenuSource src = Compile(kBase, errors);
  MenuSource twice = src;
  twice.menus.push_back(src.menus[1]);
  twice.menus.back().entries[0].text = "Y";
  sitcalc::ui::MenuFile file;
  std::string error;
  ASSERT_TRUE(file.Parse(Encode(twice), error)) << error;
  EXPECT_EQ(file.Find(1, 2)->entries[0].hot_letter(), 'Y');
  EXPECT_EQ(file.Find(2, 1), nullptr);
}

}  // namespace
}  // namespace menuc
