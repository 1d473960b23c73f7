// The list picker on the headless console: which view each showing used,
// where the cursor went, how the picking ended and what PutBack restores.
#include "ui/list_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

using term::HeadlessConsole;

constexpr int kTitleRow = 3;

class PickerTest : public ::testing::Test {
 protected:
  // An exit request is thrown as an int, so it breaks off the running test instead of ending the
  // test program.
  PickerTest() : ui(con) {
    ui.set_exit_handler([](int status, std::string_view) { throw status; });
    ui.Layout();
  }
  // The views shown, one per showing of the list (true: "manualne").
  PickSource Source(bool has_views) {
    // The source holds a view of names and lambdas that capture the fixture, so names must not be
    // resized while the source is in use.
    return {.names = names,
            .title = [this](int row, bool manual) {
              ui.WriteAt(row, 0, manual ? "TITUL MANUALNE" : "TITUL VSECHNY");
            },
            .states = [this](bool manual) {
              // The picker asks for the states once per showing, which makes this list a record of
              // the showings in order.
              views.push_back(manual);
              return std::vector<uint8_t>(names.size(), 1);
            },
            .has_views = has_views};
  }
  HeadlessConsole con;
  Screen ui;
  std::vector<std::string> names = {"ALFA     ", "BETA     ", "GAMA     "};
  std::vector<bool> views;
  std::vector<uint8_t> marks;
};

TEST_F(PickerTest, Sessions) {
  const struct {
    const char* what;
    const char* script;
    char mode;
    const char* mask;
    bool has_views;
    PickEnd end;
    std::vector<bool> views;
    std::vector<uint8_t> marks;  // one per name
  } cases[] = {
      {"Enter takes the entry under the cursor", "{Enter}", ' ', "", true, PickEnd::kTaken,
       {false}, {1, 0, 0}},
      {"the list starts on the mask", "{Enter}", ' ', "G", true, PickEnd::kTaken, {false},
       {0, 0, 1}},
      {"after F3 the cursor stays where it was, the mask is not used again",
       "{Right}{F3}{Enter}", ' ', "B", true, PickEnd::kTaken, {false, true}, {0, 0, 1}},
      {"F3 twice comes back to the first view", "{F3}{F3}{Enter}", ' ', "", true,
       PickEnd::kTaken, {false, true, false}, {1, 0, 0}},
      {"without views F3 shows the same view again", "{F3}{Enter}", ' ', "", false,
       PickEnd::kTaken, {false, false}, {1, 0, 0}},
      {"Esc, then Opakovat shows the list again", "{Esc}o{Right}{Enter}", ' ', "", true,
       PickEnd::kTaken, {false, false}, {0, 1, 0}},
      {"Esc, then Pokracovat leaves", "{Esc}p", ' ', "", true, PickEnd::kLeft, {false},
       {0, 0, 0}},
      {"Esc, then Esc at the question leaves too", "{Esc}{Esc}", ' ', "", true, PickEnd::kLeft,
       {false}, {0, 0, 0}},
      {"several marked", "{Ins}{Ins}{Enter}", 'M', "", true, PickEnd::kTaken, {false},
       {1, 1, 0}},
      {"nothing marked counts as no choice", "{Enter}p", 'M', "", true, PickEnd::kLeft, {false},
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    views.clear();
    ui.ClearWindow(1);
    con.PushScript(c.script);
    std::string cursor;
    ListPicker picker(ui, kTitleRow);
    EXPECT_EQ(picker.Run(Source(c.has_views), c.mode, c.mask, cursor, marks), c.end);
    picker.PutBack();
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(views, c.views);
    EXPECT_EQ(marks, c.marks);
  }
}

// No script is pushed because the picker must return without reading a key. marks ends empty since
// it is sized to the number of names.
TEST_F(PickerTest, AnEmptyListAsksNothing) {
  names.clear();
  std::string cursor;
  ListPicker picker(ui, kTitleRow);
  EXPECT_EQ(picker.Run(Source(true), ' ', "", cursor, marks), PickEnd::kEmpty);
  EXPECT_TRUE(marks.empty());
}

// Row 2 lies just above the title row 3 and must never be touched; row 5 lies inside the saved
// area and must come back.
TEST_F(PickerTest, PutBackRestoresWhatTheListCovered) {
  ui.ClearWindow(1);
  ui.WriteAt(kTitleRow - 1, 0, "NAD SEZNAMEM");
  ui.WriteAt(kTitleRow + 2, 0, "POD TITULEM");
  // Set before the picker is made, because the constructor is what remembers the working row.
  ui.state().window_row = 7;
  std::string cursor;
  ListPicker picker(ui, kTitleRow);
  con.PushScript("{Enter}");
  ASSERT_EQ(picker.Run(Source(true), ' ', "", cursor, marks), PickEnd::kTaken);
  // Until PutBack the list is still shown, so the caller can write on it.
  EXPECT_TRUE(con.Find("TITUL VSECHNY"));
  // Proves that the list really covered the row, so that finding the text again after PutBack
  // means something.
  EXPECT_FALSE(con.Find("POD TITULEM"));
  picker.PutBack();
  EXPECT_FALSE(con.Find("TITUL VSECHNY"));
  EXPECT_EQ(con.Trimmed(kTitleRow - 1), "NAD SEZNAMEM");
  EXPECT_EQ(con.Trimmed(kTitleRow + 2), "POD TITULEM");
  EXPECT_EQ(ui.state().window_row, 7);
}

}  // namespace
}  // namespace sitcalc::ui
