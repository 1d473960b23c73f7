#include "ui/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "test_support/scratch_dir.h"

namespace sitcalc::ui {
namespace {

// bad_line is 0 when the text was accepted, otherwise the line refused, counted without the lines
// that begin with '*'. Of the schemes only 1 and 16 are compared.
struct ConfigCase {
  const char* name;
  const char* text;
  int16_t mode, method, mouse;
  double h, v;
  int16_t border;
  ColourQuad message, scheme1, scheme16;
  int bad_line;
};

// -1 marks a component the text did not set: a scheme line holding just "1" gives {1, -1, -1, -1}.
constexpr ColourQuad kKeep{-1, -1, -1, -1};
constexpr ColourQuad kMsg{1, 7, 0, 0};

TEST(Config, ReadsLinesCommentsDefaultsAndStopsAtABadLine) {
  const ConfigCase cases[] = {
      {"empty file", "", 3, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
      {"only comments and line 1", "* colours\n*\n3 0\n* end\n", 3, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
      {"line 2 of 0 switches the mouse off", "3 0\n0\n", 3, 0, 0, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
      {"commas and CRLF", "7,1\r\n1,2.5,0.25\r\n4,0\r\n", 7, 1, 1, 2.5, 0.25, 4, kMsg, kKeep, kKeep, 0},
      {"graphics text mode", "82 0\n", 82, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
      {"message line and schemes", "3 0\n1\n-1 0\n0 7 1 0\n2 3 1 0\n", 3, 0, 1, 1.0, 0.5, -1,
       {0, 7, 1, 0}, {2, 3, 1, 0}, kKeep, 0},
      {"colour out of range keeps the component", "3\n1\n-1\n9 -1 1 0\n", 3, 0, 1, 1.0, 0.5, -1,
       {1, 7, 1, 0}, kKeep, kKeep, 0},
      {"scheme 16 is line 20",
       "3\n1\n-1\n1 7 0 0\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n4 6 1 1\n0 0 0 0\n", 3, 0, 1,
       1.0, 0.5, -1, kMsg, {1, -1, -1, -1}, {4, 6, 1, 1}, 0},
      {"bad number keeps what came before", "7 1\n0 x\n5\n", 7, 1, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 2},
      {"real in an integer field", "3.5 0\n", 3, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 1},
      {"zero sensitivity is refused", "3 0\n1 0 0.5\n2\n", 3, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 2},
      {"comment lines do not count", "*x\n3 0\n*y\n1 2 2\n", 3, 0, 1, 2.0, 2.0, -1, kMsg, kKeep, kKeep, 0},
      {"line longer than 80 is cut", "3 0\n1 1.0                                                                              7\n",
       3, 0, 1, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
      {"final line without newline", "7 0\n0", 7, 0, 0, 1.0, 0.5, -1, kMsg, kKeep, kKeep, 0},
  };
  for (const ConfigCase& c : cases) {
    ScreenConfig cfg;
    ConfigResult r = ParseConfig(c.text, cfg);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cfg.display_mode, c.mode);
    EXPECT_EQ(cfg.write_method, c.method);
    EXPECT_EQ(cfg.mouse_use, c.mouse);
    EXPECT_DOUBLE_EQ(cfg.mouse_h, c.h);
    EXPECT_DOUBLE_EQ(cfg.mouse_v, c.v);
    EXPECT_EQ(cfg.border, c.border);
    auto same = [](const ColourQuad& a, const ColourQuad& b) {
      return a.bg == b.bg && a.fg == b.fg && a.intensity == b.intensity && a.blink == b.blink;
    };
    EXPECT_TRUE(same(cfg.message, c.message));
    EXPECT_TRUE(same(cfg.schemes[0], c.scheme1));
    EXPECT_TRUE(same(cfg.schemes[15], c.scheme16));
    EXPECT_EQ(r.bad_line, c.bad_line);
  }
}

TEST(Config, MissingFileLeavesDefaults) {
  ScreenConfig cfg;
  ConfigResult r = LoadConfig("/nonexistent/LFJS.CFG", cfg);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(cfg.display_mode, 3);
}

TEST(Config, DataFilesAreFoundCaseInsensitivelyInOrder) {
  namespace fs = std::filesystem;
  const testing::ScratchDir scratch("sitcalc_find_");
  const fs::path root = scratch.path();
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  std::ofstream(root / "b" / "menulf.dir") << "x";
  std::ofstream(root / "b" / "LFJS.CFG") << "x";
  std::ofstream(root / "a" / "Lfjs.Cfg") << "x";
  std::vector<std::string> dirs = {(root / "a").string(), (root / "b").string()};
  EXPECT_EQ(FindDataFileIn("MENULF.DIR", dirs), (root / "b" / "menulf.dir").string());
  EXPECT_EQ(FindDataFileIn("LFJS.CFG", dirs), (root / "a" / "Lfjs.Cfg").string());
  EXPECT_EQ(FindDataFileIn("VNTYPY.TAB", dirs), "");
}

TEST(Config, ShippedExampleHoldsTheDefaults) {
  ScreenConfig shipped, defaults;
  // Both objects start from the same values, so the comparisons below would also hold for a file
  // that was not read; found and a bad_line of 0 rule that out.
  ConfigResult r = LoadConfig(std::string(SITCALC_DATA_DIR) + "/LFJS.CFG", shipped);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.bad_line, 0);
  EXPECT_EQ(shipped.display_mode, defaults.display_mode);
  EXPECT_EQ(shipped.mouse_use, defaults.mouse_use);
  EXPECT_EQ(shipped.border, defaults.border);
}

}  // namespace
}  // namespace sitcalc::ui
