// Choosing base data and type table on the headless console: scripted
// sessions over a copy of the fixture directory.
#include "ui/file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "test_support/ended.h"
#include "test_support/scratch_dir.h"
#include "ui/term/headless.h"

namespace sitcalc::ui {
namespace {

namespace fs = std::filesystem;
using term::HeadlessConsole;

using testing::Ended;

// A short scratch directory (the field holds 60 characters: below /tmp,
// whatever TEST_TMPDIR says), removed at the end.
class Scratch {
 public:
  const std::string& path() const { return path_; }
  void Touch(const std::string& name, const std::string& text = "A\n") const {
    std::ofstream(path_ + name) << text;
  }

 private:
  testing::ScratchDir scratch_{"sc_fd_", "/tmp"};
  std::string path_ = scratch_.str() + "/";
};

// A headless console that runs an action once, when the script has come
// down to a given number of events: the disk changes while a dialogue runs.
class ActingConsole : public HeadlessConsole {
 public:
  using HeadlessConsole::HeadlessConsole;
  void At(std::size_t pending_events, std::function<void()> act) {
    at_ = pending_events;
    act_ = std::move(act);
  }

 protected:
  term::Event WaitEvent(int timeout_cs) override {
    if (act_ && pending() == at_) {
      std::function<void()> act = std::move(act_);
      act_ = nullptr;
      act();
    }
    return HeadlessConsole::WaitEvent(timeout_cs);
  }

 private:
  std::size_t at_ = 0;
  std::function<void()> act_;
};

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() : ui(con) {
    ui.set_exit_handler(testing::ThrowEnded);
    fs::copy(std::string(SITCALC_TESTDATA) + "/lists", dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    choice.data_directory = dir.path();
    net.c.type_file.set("VNTYPY.TAB");  // the start-up name, relative
  }

  // Runs SelectDataFiles over script. Returns 0 chosen, 1 cancelled, or the
  // status the program ended with.
  int Run(const std::string& script) {
    con.PushScript(script);
    try {
      switch (SelectDataFiles(ui, net, choice)) {
        case SelectEnd::kChosen: return 0;
        case SelectEnd::kCancelled: return 1;
        case SelectEnd::kNoTypeTable: return kNoTypeTableStatus;
      }
      return -1;
    } catch (const Ended& e) {
      ended_message = e.message;
      return e.status;
    }
  }

  ActingConsole con{25, false};
  Screen ui{con};
  Scratch dir;
  FileChoice choice;
  Network net;
  std::string ended_message;
};

constexpr int kDry = 130;  // the script ran out: the headless console gave Ctrl+C

TEST_F(FileDialogTest, Sessions) {
  struct Case {
    const char* what;
    const char* script;
    int result;
    const char* base;   // below the scratch directory; "" none chosen
    const char* table;  // below the scratch directory; "-" the start-up name
    const char* data_mask;
    const char* table_mask;
  } cases[] = {
      {"pick from the listings", "{Enter}{Enter}{Right}{Enter}" "{Enter}{Enter}{Enter}", 0,
       "RADIAL22.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"the cursor starts on the first file", "{Enter}{Enter}{Enter}" "{Enter}{Enter}{Enter}", 0,
       "okruh110.dat", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"a variant file skips the type table", "{Enter}{Ctrl+Y}*.VAR{Enter}{Enter}", 0,
       "SAVED.VAR", "-", "*.VAR", "*.TAB"},
      {"a plain name skips the listing, any case", "{Enter}{Ctrl+Y}radial22.dat{Enter}"
       "{Enter}{Ctrl+Y}vntypy.tab{Enter}", 0, "RADIAL22.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"a new file is created on A", "{Enter}{Ctrl+Y}NEW.DAT{Enter}a" "{Enter}{Enter}{Enter}", 0,
       "NEW.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"a new file refused, then Esc", "{Enter}{Ctrl+Y}NEW.DAT{Enter}{Enter}{Esc}", 1, "", "-",
       "*.DAT", "*.TAB"},
      {"into a subdirectory from the list", "{Enter}{Enter}{Home}{Right}{Enter}{Enter}"
       "{Enter}{Enter}{Enter}", 0, "SITE/MESTO.DAT", "SITE/JINE.TAB", "*.DAT", "*.TAB"},
      {"into a subdirectory and back up", "{Enter}{Enter}{Home}{Right}{Enter}{Home}{Enter}"
       "{Right}{Enter}{Enter}{Enter}{Enter}", 0, "RADIAL22.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"a typed directory gets its slash", "{End}SITE{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
       0, "SITE/MESTO.DAT", "SITE/JINE.TAB", "*.DAT", "*.TAB"},
      {"a blank directory is the one offered", "{Ctrl+Y}{Enter}{Enter}{Right}{Enter}"
       "{Enter}{Enter}{Enter}", 0, "RADIAL22.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      // One Esc anywhere leaves the whole choice.
      {"esc in the directory field", "{Esc}", 1, "", "-", "*.DAT", "*.TAB"},
      {"esc in the mask field", "{Enter}{Esc}", 1, "", "-", "*.DAT", "*.TAB"},
      {"esc in the list", "{Enter}{Enter}{Esc}", 1, "", "-", "*.DAT", "*.TAB"},
      {"esc in the list of a subdirectory", "{Enter}{Enter}{Home}{Right}{Enter}{Esc}", 1, "", "-",
       "*.DAT", "*.TAB"},
      {"esc in the type table directory field", "{Enter}{Enter}{Enter}{Esc}", 1, "", "-", "*.DAT",
       "*.TAB"},
      {"esc in the type table mask field", "{Enter}{Enter}{Enter}{Enter}{Esc}", 1, "", "-",
       "*.DAT", "*.TAB"},
      {"esc in the type table list", "{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}", 1, "", "-",
       "*.DAT", "*.TAB"},
      // No file matches here, the folder is listed: into it and take its file.
      {"a mask matching nothing still lists the folders", "{Enter}{Ctrl+Y}MES*.*{Enter}{Right}"
       "{Enter}{Enter}" "{Enter}{Enter}{Enter}", 0, "SITE/MESTO.DAT", "SITE/JINE.TAB", "*.DAT",
       "*.TAB"},
      {"a missing directory, give up with nothing chosen before",
       "{Ctrl+Y}/nonexistent/dir{Enter}{Enter}n", 1, "", "-", "*.DAT", "*.TAB"},
      // VNTYPY.TAB is no variant file: the type table dialogue follows.
      {"a blank mask becomes *.*", "{Enter}{Ctrl+Y}{Enter}{Enter}{End}{Enter}"
       "{Enter}{Enter}{Enter}", 0, "VNTYPY.TAB", "VNTYPY.TAB", "*.*", "*.TAB"},
      {"a long mask is not offered again", "{Enter}{Ctrl+Y}RAD*.DAT{Enter}{Enter}"
       "{Enter}{Enter}{Enter}", 0, "RADIAL22.DAT", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"a missing type table is asked for again", "{Enter}{Enter}{Enter}"
       "{Enter}{Ctrl+Y}NOPE.TAB{Enter}{Enter}" "{Enter}{Ctrl+Y}*.TAB{Enter}{Enter}", 0,
       "okruh110.dat", "VNTYPY.TAB", "*.DAT", "*.TAB"},
      {"no type table at all ends the program", "{Enter}{Enter}{Enter}"
       "{Ctrl+Y}/nonexistent/dir{Enter}{Enter}n", kNoTypeTableStatus, "", "-", "*.DAT", "*.TAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net.c.base_file.clear();
    net.c.type_file.set("VNTYPY.TAB");
    choice = FileChoice{dir.path()};
    EXPECT_EQ(Run(c.script), c.result) << con.Dump();
    EXPECT_EQ(net.c.base_file.trimmed(), *c.base ? dir.path() + c.base : "");
    EXPECT_EQ(net.c.type_file.trimmed(),
              std::string(c.table) == "-" ? "VNTYPY.TAB" : dir.path() + c.table);
    EXPECT_EQ(choice.data_mask, c.data_mask);
    EXPECT_EQ(choice.table_mask, c.table_mask);
    // The next choice starts where the base-data file was chosen.
    const std::string base = *c.base ? dir.path() + c.base : "";
    EXPECT_EQ(choice.data_directory, c.result == 0 ? base.substr(0, base.rfind('/') + 1) : dir.path());
    EXPECT_EQ(con.pending(), 0u) << "keys left over";
  }
}

// The directory and the mask propose what they hold, as every field does:
// a first printable key types over the whole proposal (a shorter text left
// no tail of it), an editing key first keeps it.
TEST_F(FileDialogTest, TheFieldsAreTypedOverAsAWhole) {
  struct Case {
    const char* what;
    std::string start;   // the directory offered
    std::string script;  // runs dry in the listing
    const char* row8;    // its first row
  } cases[] = {
      {"a shorter directory", dir.path() + "SITE/", dir.path() + "{Enter}{Enter}",
       "../_________ SITE/_______ okruh110.dat RADIAL22.DAT"},
      {"a shorter mask", dir.path(), "{Enter}R*{Enter}",
       "../_________ SITE/_______ RADIAL22.DAT README______"},
      {"an editing key keeps the directory", dir.path(), "{End}SITE{Enter}{Enter}",
       "../_________ MESTO.DAT___"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    choice = FileChoice{c.start};
    EXPECT_EQ(Run(c.script), kDry);
    EXPECT_EQ(con.Trimmed(8), c.row8) << con.Dump();
  }
}

// A second "DV" starts in the folder where the first one found its file.
TEST_F(FileDialogTest, TheNextChoiceStartsInTheFolderLastUsed) {
  EXPECT_EQ(Run("{Enter}{Enter}{Home}{Right}{Enter}{Enter}" "{Enter}{Enter}{Enter}"), 0);
  EXPECT_EQ(net.c.base_file.trimmed(), dir.path() + "SITE/MESTO.DAT");
  EXPECT_EQ(Run(""), kDry);
  EXPECT_TRUE(con.Find("ADRESAR :  " + dir.path() + "SITE/")) << con.Dump();
  // Leaving a choice keeps the folder it started in.
  EXPECT_EQ(Run("{Enter}{Enter}{Home}{Enter}{Esc}"), 1);
  EXPECT_EQ(choice.data_directory, dir.path() + "SITE/");
}

TEST_F(FileDialogTest, GivingUpKeepsThePreviousFile) {
  net.c.base_file.set(dir.path() + "RADIAL22.DAT");
  net.c.type_file.set(dir.path() + "VNTYPY.TAB");
  EXPECT_EQ(Run("{Ctrl+Y}/nonexistent/dir{Enter}{Enter}n" "{Enter}{Enter}n"), 0);
  EXPECT_EQ(net.c.base_file.trimmed(), dir.path() + "RADIAL22.DAT");
  EXPECT_EQ(net.c.type_file.trimmed(), dir.path() + "VNTYPY.TAB");
}

// What the screen shows at a point of a session: the script runs dry there.
TEST_F(FileDialogTest, ScreenAtEachStep) {
  struct Case {
    const char* script;
    int row;  // -1: anywhere
    const char* text;
  } cases[] = {
      {"", 3, "---VYBER JMENA SOUBORU ZAKLADNICH VSTUPNICH DAT"},
      {"", 4, "ADRESAR :"},
      {"", 5, "MASKA/JMENO SOUBORU :  *.DAT"},
      {"{Enter}{Enter}", 6, "VOLBA SOUBORU VSTUPNICH DAT. ZVOLTE POZADOVANY SOUBOR"},
      {"{Enter}{Enter}", 8, "../_________ SITE/_______ okruh110.dat RADIAL22.DAT"},
      {"{Enter}{Enter}{Home}{Right}{Enter}", 4, "/SITE/"},
      {"{Enter}{Enter}{Home}{Right}{Enter}", 8, "../_________ MESTO.DAT___"},
      // No file matches: the folders are listed all the same, and the
      // message line says why no file is.
      {"{Enter}{Ctrl+Y}*.XYZ{Enter}", 8, "../_________ SITE/_______"},
      {"{Enter}{Ctrl+Y}*.XYZ{Enter}", 24, "prazdny vyber <"},
      {"{Enter}{Ctrl+Y}*.XYZ{Enter}", 24, "*.XYZ>"},
      {"{Ctrl+Y}/nonexistent/dir{Enter}{Enter}", 24, "/nonexistent/dir/>. opakovat zadani Ano/Ne"},
      {"{Enter}{Ctrl+Y}NEW.DAT{Enter}", 24, "soubor neexistuje, vytvorit novy Ne/Ano ? [NA] :"},
      {"{Enter}{Enter}{Enter}", 3, "---VYBER JMENA SOUBORU TYPOVE TABULKY"},
      {"{Enter}{Enter}{Enter}", 5, "MASKA/JMENO SOUBORU :  *.TAB"},
      {"{Enter}{Enter}{Enter}{Enter}{Ctrl+Y}NOPE.TAB{Enter}", 24,
       "TABULKA NEEXISTUJE, OPAKUJTE ZADANI JMENA"},
      {"{Ctrl+Y}/nonexistent/dir{Enter}{Enter}", 24, "adresar neexistuje </nonexistent/dir/>"},
      {"{End}RADIAL22.DAT{Enter}{Enter}", 24, "neni adresar <"},
      {"{End}LOOP1{Enter}{Enter}", 24, "smycka symbolickych odkazu <"},
  };
  symlink((dir.path() + "LOOP2").c_str(), (dir.path() + "LOOP1").c_str());
  symlink((dir.path() + "LOOP1").c_str(), (dir.path() + "LOOP2").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    net.c.base_file.clear();
    choice = FileChoice{dir.path()};
    EXPECT_EQ(Run(c.script), kDry);
    int row = -1;
    EXPECT_TRUE(con.Find(c.text, &row)) << con.Dump();
    if (c.row >= 0) {
      EXPECT_EQ(row, c.row) << con.Dump();
    }
  }
}

// Up from a data folder to one that holds only folders, and down into
// another: every folder on the way is listed with its subdirectories.
TEST_F(FileDialogTest, FoldersWithoutMatchingFilesCanBeWalkedThrough) {
  Scratch top;
  fs::create_directory(top.path() + "DATA");
  fs::create_directory(top.path() + "OTHER");
  top.Touch("DATA/A.DAT");
  top.Touch("DATA/T.TAB");
  struct Case {
    const char* script;  // runs dry where the screen is looked at
    const char* row8;    // the first row of the listing
  } cases[] = {
      {"{Enter}{Enter}", "../_________ A.DAT_______"},
      {"{Enter}{Enter}{Home}{Enter}", "../_________ DATA/_______ OTHER/______"},
      {"{Enter}{Enter}{Home}{Enter}{Right}{Right}{Enter}", "../_________"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    choice = FileChoice{top.path() + "DATA/"};
    EXPECT_EQ(Run(c.script), kDry);
    EXPECT_EQ(con.Trimmed(8), c.row8) << con.Dump();
    EXPECT_FALSE(con.Find("opakovat zadani")) << con.Dump();
  }
  // Up, down into DATA again, its file and its type table.
  choice = FileChoice{top.path() + "DATA/"};
  net.c.base_file.clear();
  EXPECT_EQ(Run("{Enter}{Enter}{Home}{Enter}{Right}{Enter}{Enter}" "{Enter}{Enter}{Enter}"), 0)
      << con.Dump();
  EXPECT_EQ(net.c.base_file.trimmed(), top.path() + "DATA/A.DAT");
  EXPECT_EQ(net.c.type_file.trimmed(), top.path() + "DATA/T.TAB");
  EXPECT_EQ(con.pending(), 0u);
}

// A folder that cannot be listed any more when it is entered: the question
// about it stands alone, the listing of the folder left is gone.
TEST_F(FileDialogTest, AQuestionAboutAFolderClearsTheListingBeforeIt) {
  const std::string site = dir.path() + "SITE";
  con.At(1, [&] { fs::remove_all(site); });  // before the Enter that goes into it
  EXPECT_EQ(Run("{Enter}{Enter}{Home}{Right}{Enter}"), kDry);
  int row = -1;
  EXPECT_TRUE(con.Find("adresar neexistuje <", &row)) << con.Dump();
  EXPECT_EQ(row, 24);
  EXPECT_FALSE(con.Find("RADIAL22.DAT")) << con.Dump();
  EXPECT_FALSE(con.Find("VOLBA SOUBORU")) << con.Dump();
}

TEST_F(FileDialogTest, OddNamesAreRefusedOrShownClearly) {
  Scratch odd;
  const std::string long_name = std::string(35, 'L') + ".DAT";  // 39: wider than a cell
  odd.Touch("GOOD.DAT");
  odd.Touch("with blank.DAT");
  odd.Touch("\xc3\xbazel.DAT");
  odd.Touch(long_name);
  fs::create_directory(odd.path() + "DIR.DAT");
  symlink((odd.path() + "B.DAT").c_str(), (odd.path() + "A.DAT").c_str());
  symlink((odd.path() + "A.DAT").c_str(), (odd.path() + "B.DAT").c_str());
  mkfifo((odd.path() + "PIPE.DAT").c_str(), 0600);
  // Cells of 38 columns and a blank, two to a row.
  auto cell = [](std::string_view shown) { return std::string(shown) + std::string(38 - shown.size(), '_'); };
  const std::string cut = std::string(35, 'L') + ".D~";
  struct Case {
    std::string script;
    std::string text;  // on the screen when the script runs dry
  } cases[] = {
      {"{Enter}{Ctrl+Y}DIR.DAT{Enter}", "NENI OBYCEJNY SOUBOR: "},
      {"{Enter}{Ctrl+Y}PIPE.DAT{Enter}", "NENI OBYCEJNY SOUBOR: "},
      {"{Enter}{Ctrl+Y}A.DAT{Enter}", "SMYCKA SYMBOLICKYCH ODKAZU: "},
      // The listing: loops and pipes are left out, a directory is a
      // directory whatever its name; the long name is cut with '~', the
      // UTF-8 one shown with '?'.
      {"{Enter}{Enter}", cell("../") + " " + cell("DIR.DAT/")},
      {"{Enter}{Enter}", cell("GOOD.DAT") + " " + cut},
      {"{Enter}{Enter}", cell("with blank.DAT") + " " + cell("??zel.DAT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    choice = FileChoice{odd.path()};
    EXPECT_EQ(Run(c.script), kDry);
    EXPECT_TRUE(con.Find(c.text)) << con.Dump();
  }
  // Picking the long, the blank and the non-ASCII names gives their real
  // paths (the type table typed as a plain name).
  struct Pick {
    const char* keys;
    std::string name;
  } picks[] = {
      {"{Right}{Right}{Right}", long_name},
      {"{Right}{Right}{Right}{Right}", "with blank.DAT"},
      {"{Right}{Right}{Right}{Right}{Right}", "\xc3\xbazel.DAT"},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.name);
    choice = FileChoice{odd.path()};
    net.c.base_file.clear();
    std::string script = "{Enter}{Enter}{Home}";
    script += p.keys;
    script += "{Enter}{Enter}{Ctrl+Y}GOOD.DAT{Enter}";
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(net.c.base_file.trimmed(), odd.path() + p.name);
    EXPECT_EQ(net.c.type_file.trimmed(), odd.path() + "GOOD.DAT");
    EXPECT_EQ(con.pending(), 0u);
  }
}

TEST_F(FileDialogTest, ThousandsOfFiles) {
  Scratch big;
  for (int i = 0; i < 1500; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "N%04d.DAT", i);
    big.Touch(name);
  }
  choice = FileChoice{big.path()};
  EXPECT_EQ(Run("{Enter}{Enter}"), kDry);
  EXPECT_TRUE(con.Find("PREKROCEN ROZSAH ADRESARE")) << con.Dump();
  // After the notice the list holds the first 120 in order: the last of them
  // is at the end of the second page.
  EXPECT_EQ(Run("{Enter}{Enter}{Enter}{PgDn}{End}{Enter}{Enter}{Ctrl+Y}N0119.DAT{Enter}"), 0);
  EXPECT_EQ(net.c.base_file.trimmed(), big.path() + "N0119.DAT");
}

TEST_F(FileDialogTest, PathsLongerThanTheFieldAreRefused) {
  // A directory of 50 characters and a name of 20 make 70.
  std::string deep = dir.path() + std::string(50 - dir.path().size() - 1, 'D') + "/";
  ASSERT_EQ(deep.size(), 50u);
  fs::create_directory(deep);
  std::ofstream(deep + "TWENTY_CHARACTERS.DA") << "A\n";
  choice = FileChoice{deep};
  EXPECT_EQ(Run("{Enter}{Ctrl+Y}*.DA{Enter}{Enter}"), kDry);
  EXPECT_TRUE(con.Find("CESTA K SOUBORU JE DELSI NEZ 60 ZNAKU")) << con.Dump();
}

TEST(FileChoice, StartUpDirectoryIsTheWorkingDirectory) {
  FileChoice c;
  InitDataDirectory(c);
  ASSERT_FALSE(c.data_directory.empty());
  EXPECT_EQ(c.data_directory.back(), '/');
  EXPECT_LE(c.data_directory.size(), 60u);
  EXPECT_EQ(c.data_mask, "*.DAT");
  EXPECT_EQ(c.table_mask, "*.TAB");
}

}  // namespace
}  // namespace sitcalc::ui
