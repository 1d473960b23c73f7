// The "DB" and "DF" dialogues on the headless console.
#include "edit/save_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/message.h"
#include "model/test_network_builder.h"
#include "model/variant_file.h"
#include "test_support/ended.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"
#include "ui/term/headless.h"

namespace sitcalc::edit {
namespace {

using testing::Ended;
using testing::FileText;

// Joins the screen lines into one string, so that a test can search a message without knowing
// where it was broken.
class ScreenLines : public MessageSink {
 public:
  std::string screen;
  void ScreenLine(std::string_view l) override { screen += std::string(l) + "\n"; }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return true; }
  bool LogOn() const override { return false; }
};

class SaveDialogTest : public ::testing::Test {
 protected:
  SaveDialogTest() : screen(con) {
    screen.set_exit_handler(testing::ThrowEnded);
    testing::NetworkBuilder b;
    b.Node("A", 110);
    b.Node("B", 22);
    b.Reference("A");
    net = b.take();
    net->sink = &sink;
  }
  void MakeOld() { std::ofstream(dir + "/old.var") << "old contents"; }

  term::HeadlessConsole con;
  ui::Screen screen;
  std::unique_ptr<Network> net;
  ScreenLines sink;
  testing::ScratchDir scratch{"sitcalc_dlg_"};
  std::string dir = scratch.str();
  std::string last;  // the name the network was last saved under
};

TEST_F(SaveDialogTest, ANewNameIsWrittenAtOnce) {
  con.PushScript(dir + "/new.var{Enter}{Enter}");
  EXPECT_TRUE(SaveVariant(*net, screen, last));
  EXPECT_EQ(FileText(dir + "/new.var").size(), kVariantFileBytes);
  EXPECT_EQ(net->c.output_file.trimmed(), dir + "/new.var");
  EXPECT_EQ(con.pending(), 0u);
}

// What a save offers: the name this network was last saved under with that
// kind of file, else its base-data file's name with the kind's extension;
// never what an earlier network or the other kind of save left behind.
TEST(OfferedName, FromTheNetworkInMemory) {
  const struct {
    std::string base;
    const char* last;
    std::string_view extension;
    const char* offered;
  } cases[] = {
      {"/data/SIT.DAT", "", kVariantExtension, "/data/SIT.VAR"},
      {"/data/SIT.DAT", "", kDataExtension, "/data/SIT.DAT"},
      {"/data/SIT.VAR", "", kDataExtension, "/data/SIT.DAT"},
      {"/data/sit.dat", "", kVariantExtension, "/data/sit.var"},
      {"/data.old/SIT", "", kVariantExtension, "/data.old/SIT.VAR"},
      {"/data/.SIT", "", kVariantExtension, "/data/.SIT.VAR"},
      {"SIT.DAT", "/elsewhere/B.VAR", kVariantExtension, "/elsewhere/B.VAR"},
      {"", "", kVariantExtension, ""},
      {"/" + std::string(56, 'D'), "", kVariantExtension, ""},  // 61 would not fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    Network net;
    net.c.base_file.set(c.base);
    net.c.output_file.set("/previous/NETWORK.DAT");
    EXPECT_EQ(OfferedName(net, c.last, c.extension), c.offered);
  }
}

// "DB" then "DF" on a network read from SIT.DAT, whose control block still
// holds the name an earlier network was written to: each save offers its
// own name from this network, says what it wrote, and the next "DB" offers
// the name written last.
TEST_F(SaveDialogTest, SavesOfferTheNetworksNamesAndSayWhatTheyWrote) {
  net->c.base_file.set(dir + "/SIT.DAT");
  net->c.output_file.set(dir + "/old.var");
  std::string variant, data;
  con.PushScript("{Enter}");  // the offer taken; runs dry at the confirmation
  EXPECT_THROW(SaveVariant(*net, screen, variant), Ended);
  EXPECT_TRUE(con.Find("ZAPSANO: " + dir + "/SIT.VAR")) << con.Dump();
  EXPECT_EQ(FileText(dir + "/SIT.VAR").size(), kVariantFileBytes);
  con.PushScript("{Enter}{Enter}");
  EXPECT_TRUE(WriteFormattedData(*net, screen, data));
  EXPECT_EQ(data, dir + "/SIT.DAT");
  EXPECT_NE(FileText(dir + "/SIT.DAT").find("\nU A "), std::string::npos);
  // The variant name as written last; the user types another one over it.
  variant = dir + "/new.var";
  con.PushScript("");  // runs dry in the name field
  EXPECT_THROW(SaveVariant(*net, screen, variant), Ended);
  EXPECT_TRUE(con.Find("VYSTUPNI SOUBOR : " + dir + "/new.var")) << con.Dump();
}

TEST_F(SaveDialogTest, NoToTheOverwriteQuestionAsksForAnotherName) {
  MakeOld();
  // Enter takes the offered answer N.
  con.PushScript(dir + "/old.var{Enter}{Enter}{Ctrl+Y}" + dir + "/other.var{Enter}{Enter}");
  EXPECT_TRUE(SaveVariant(*net, screen, last));
  EXPECT_EQ(FileText(dir + "/old.var"), "old contents");
  EXPECT_EQ(FileText(dir + "/other.var").size(), kVariantFileBytes);
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(SaveDialogTest, YesReplacesTheFile) {
  MakeOld();
  con.PushScript(dir + "/old.var{Enter}A{Enter}");
  EXPECT_TRUE(SaveVariant(*net, screen, last));
  auto loaded = std::make_unique<Network>();
  EXPECT_EQ(LoadVariantFile(*loaded, dir + "/old.var"), VariantStatus::kOk);
  EXPECT_EQ(loaded->c.NUZ, 2);
  EXPECT_EQ(net->c.answer, 'A');
}

TEST_F(SaveDialogTest, EscLeavesWithoutWriting) {
  con.PushScript(dir + "/new.var{Esc}");
  EXPECT_FALSE(SaveVariant(*net, screen, last));
  EXPECT_EQ(last, "");
  EXPECT_EQ(access((dir + "/new.var").c_str(), F_OK), -1);
}

TEST_F(SaveDialogTest, TheFormattedFileGoesThroughTheSameQuestions) {
  con.PushScript(dir + "/net.dat{Enter}{Enter}");
  EXPECT_TRUE(WriteFormattedData(*net, screen, last));
  std::string text = FileText(dir + "/net.dat");
  EXPECT_NE(text.find("\nU A        ,      1  110.0\n"), std::string::npos) << text;
  EXPECT_FALSE(net->c.date_text.blank());
}

TEST_F(SaveDialogTest, AFailedWriteIsShownAndTheProgramGoesOn) {
  con.PushScript(dir + "/missing/new.var{Enter}");
  EXPECT_FALSE(SaveVariant(*net, screen, last));
  EXPECT_FALSE(con.Find("ZAPSANO")) << con.Dump();
  EXPECT_EQ(last, "");
  EXPECT_NE(sink.screen.find(" ? CHYBA: NELZE ZAPSAT SOUBOR "), std::string::npos) << sink.screen;
  EXPECT_NE(sink.screen.find("missing/new.var"), std::string::npos) << sink.screen;
  EXPECT_EQ(net->c.error, 0);
}

// Before any network is read (say "VV" first) there is nothing to save:
// both saves say so and neither asks for a name nor writes a file.
TEST_F(SaveDialogTest, WithoutANetworkNothingIsAskedOrWritten) {
  using Save = bool (*)(Network&, ui::Screen&, std::string&);
  const struct {
    const char* what;
    Save save;
  } cases[] = {{"DB", SaveVariant}, {"DF", WriteFormattedData}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto empty = std::make_unique<Network>();
    empty->sink = &sink;
    empty->c.output_file.set(dir + "/new.var");
    con.PushScript("{Enter}");  // the message waits for Enter
    EXPECT_FALSE(c.save(*empty, screen, last));
    EXPECT_TRUE(con.Find("NENI CO ULOZIT")) << con.Dump();
    EXPECT_FALSE(con.Find("VYSTUPNI SOUBOR")) << con.Dump();
    EXPECT_EQ(access((dir + "/new.var").c_str(), F_OK), -1);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
  }
}

// A pipe (or any other thing that is not a regular file) is refused as the
// output file before anything opens it: an open would wait for a reader
// with the keyboard dead. Another name is asked for.
TEST_F(SaveDialogTest, APipeIsRefusedAndAnotherNameAsked) {
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  con.PushScript(dir + "/pipe{Enter}");  // runs dry at the refusal
  EXPECT_THROW(SaveVariant(*net, screen, last), Ended);
  EXPECT_TRUE(con.Find("NENI OBYCEJNY SOUBOR: " + dir + "/pipe")) << con.Dump();
  EXPECT_FALSE(con.Find("soubor existuje")) << con.Dump();
  con.PushScript("{Ctrl+Y}" + dir + "/pipe{Enter}{Enter}{Ctrl+Y}" + dir + "/new.var{Enter}{Enter}");
  EXPECT_TRUE(SaveVariant(*net, screen, last));
  EXPECT_EQ(FileText(dir + "/new.var").size(), kVariantFileBytes);
  struct stat st {};
  ASSERT_EQ(lstat((dir + "/pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(con.pending(), 0u);
}

}  // namespace
}  // namespace sitcalc::edit
