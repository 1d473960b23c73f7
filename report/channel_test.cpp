#include "report/channel.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

// While set, this test program's fclose closes the stream and then fails,
// as the close of a file whose last blocks the disk (or a network file
// system) refused does; otherwise it is the system's fclose.
static std::atomic<bool> g_close_fails{false};

extern "C" int fclose(FILE* f) {
  using Fclose = int (*)(FILE*);
  static const Fclose system_fclose = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
  const int rc = system_fclose(f);
  if (!g_close_fails) return rc;
  errno = EIO;
  return EOF;
}

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

std::string Pad(std::string s, std::size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}

struct TempDir {
  testing::ScratchDir scratch{"sitcalc_channel_"};
  fs::path path = scratch.path();
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::unique_ptr<Network> MakeNetwork(int nodes) {
  auto net = std::make_unique<Network>();
  net->c.NUZ = static_cast<int32_t>(nodes);
  for (int i = 1; i <= nodes; ++i) {
    net->node(i).name.set("N" + std::to_string(i));
    net->node(i).state = kNodeConnected;
  }
  return net;
}

// Prints a node table of two lines per element the way the reports do.
void PrintNodeTable(ReportChannel& ch, const Network& net) {
  bool paging = true;
  int16_t width = 0;
  ch.line_count() = 0;
  TableHeader(ch, 1, 'V', 'U', paging, width);
  for (int i = 1; i <= net.c.NUZ; ++i) {
    std::string name(net.node(i).name.trimmed());
    WriteReportLine(ch, width, " " + name + " a");
    if (!ch.wide()) WriteReportLine(ch, width, " " + name + " b");
    TableHeader(ch, i, 'V', 'U', paging, width);
  }
  TableHeader(ch, -1, 'V', 'U', paging, width);
}

const std::string kTitleU = "                      VYSLEDNE HODNOTY UZLU";
const std::string kN1 = " UZEL    OBL  UJMN-kV      U-kV      FAZE      PDOD      PODB";
const std::string kN2 = "              EZAD-PH      U-PH                QDOD      QODB     QKOMP";
const std::string kW1 =
    " UZEL    OBL  UJMN-kV   EZAD-PH      U-PH      U-kV      FAZE   PDOD-MW QDOD-MVAr   PODB-MW "
    "QODB-MVAr   QK-MVAr";

std::string Data(const std::string& text, std::size_t width) { return Pad(text, width) + "\n"; }

TEST(ReportChannel, FileReportHeadersAndPageBreaks) {
  const std::size_t n2 = kN2.size(), w1 = kW1.size();
  struct Case {
    const char* name;
    bool wide;
    int16_t nrs, nzr;
    int nodes;
    std::string expected;
  };
  const Case cases[] = {
      {"narrow, NRS 9: a break after every second page of lines", false, 9, 132, 3,
       "\f\n" + kTitleU + "\n \n" + kN1 + "\n" + kN2 + "\n \n" + Data(" N1 a", n2) + Data(" N1 b", n2) +
           "\f\n" + kN1 + "\n" + kN2 + "\n \n" + Data(" N2 a", n2) + Data(" N2 b", n2) +
           Data(" N3 a", n2) + Data(" N3 b", n2) + "\f\n" + kN1 + "\n" + kN2 + "\n \n"},
      {"narrow, NRS 66: no break", false, 66, 132, 3,
       "\f\n" + kTitleU + "\n \n" + kN1 + "\n" + kN2 + "\n \n" + Data(" N1 a", n2) + Data(" N1 b", n2) +
           Data(" N2 a", n2) + Data(" N2 b", n2) + Data(" N3 a", n2) + Data(" N3 b", n2)},
      {"NRS 0: an empty line instead of the page feed, no breaks", false, 0, 132, 2,
       "\n" + kTitleU + "\n \n" + kN1 + "\n" + kN2 + "\n \n" + Data(" N1 a", n2) + Data(" N1 b", n2) +
           Data(" N2 a", n2) + Data(" N2 b", n2)},
      {"wide, one line per node, title not repeated", true, 6, 132, 3,
       "\f\n" + kTitleU + "\n \n" + kW1 + "\n \n" + Data(" N1 a", w1) + "\f\n" + kW1 + "\n \n" +
           Data(" N2 a", w1) + Data(" N3 a", w1)},
      {"wide with NZR 100 cuts the heading", true, 66, 100, 1,
       "\f\n" + kTitleU + "\n \n" + kW1.substr(0, 100) + "\n \n" + Data(" N1 a", 100)},
      {"no elements: nothing at all", false, 66, 132, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto net = MakeNetwork(c.nodes);
    net->c.NRS = c.nrs;
    net->c.NZR = c.nzr;
    ReportChannel ch(*net, nullptr);
    ch.Init();
    net->c.NRS = c.nrs;
    std::string error;
    ASSERT_TRUE(ch.UseFile(dir / "R.LST", FileMode::kNew, error)) << error;
    ch.set_wide(c.wide);
    ch.SetPageControl();
    PrintNodeTable(ch, *net);
    ch.Close();
    EXPECT_EQ(FileText(dir / "R.LST"), c.expected);
  }
}

TEST(ReportChannel, HeadingsFollowFillerAndPowerUnit) {
  auto net = MakeNetwork(1);
  net->c.NVED = 1;
  net->c.JEDV = 'K';
  ReportChannel ch(*net, nullptr);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(ch.UseFile(dir / "R.LST", FileMode::kNew, error));
  bool paging = true;
  int16_t width = 0;
  ch.line_count() = 0;
  TableHeader(ch, 1, 'V', 'V', paging, width);
  EXPECT_EQ(ch.header().line(1), " VEDENI    UZEL    OBL   U-kV FAZE    P-KW  Q-KVAr  I-A PZ/QK IM%");
  EXPECT_EQ(width, static_cast<int16_t>(ch.header().line(1).size()));
  EXPECT_EQ(ch.line_count(), 5);  // page feed, title, blank, headings, blank
}

TEST(ReportChannel, LinesAreCutAtTheLineLimitAndPadded) {
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  ch.Init();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(ch.UseFile(dir / "R.LST", FileMode::kNew, error));
  WriteReportLine(ch, 100, std::string(100, 'x'));
  WriteReportLine(ch, 5, "ab");
  ch.set_wide(true);
  WriteReportLine(ch, 100, std::string(100, 'y'));
  ch.Close();
  EXPECT_EQ(FileText(dir / "R.LST"), std::string(80, 'x') + "\nab   \n" + std::string(100, 'y') + "\n");
  EXPECT_EQ(ch.line_count(), 3);
}

TEST(ReportChannel, ReplacingAFileKeepsTheOldOneUntilTheReportIsComplete) {
  TempDir dir;
  std::string path = dir / "R.LST";
  std::ofstream(path) << "OLD REPORT\n";
  chmod(path.c_str(), 0640);
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  std::string error;
  ASSERT_TRUE(ch.UseFile(path, FileMode::kReplace, error)) << error;
  WriteReportLine(ch, 4, " NEW");
  EXPECT_EQ(FileText(path), "OLD REPORT\n");
  ch.EndOfReport();
  EXPECT_EQ(FileText(path), " NEW\n");
  WriteReportLine(ch, 5, " MORE");
  EXPECT_EQ(FileText(path), " NEW\n MORE\n");  // appended and flushed line by line
  ch.Close();
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path)) (void)e, ++files;
  EXPECT_EQ(files, 1) << "temporary file left behind";
}

// The lines that frame the reports (variant header, end blocks) do not
// replace the old file; only the end of a report that wrote more does. A
// channel closed before that (Ctrl+C, another device) leaves the old file
// whole and no temporary file behind.
TEST(ReportChannel, OnlyACompleteReportReplacesTheOldFile) {
  struct Case {
    const char* what;
    bool report;        // a report line follows the framing
    bool end_of_report; // the report was ended before the channel closed
    const char* expected;
  } cases[] = {
      {"framing only, ended and closed", false, true, "OLD REPORT\n"},
      {"framing and part of a report, closed (Ctrl+C)", true, false, "OLD REPORT\n"},
      {"framing and a complete report", true, true, " HEADER\n NEW\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir / "R.LST";
    std::ofstream(path) << "OLD REPORT\n";
    auto net = MakeNetwork(0);
    ReportChannel ch(*net, nullptr);
    std::string error;
    ASSERT_TRUE(ch.UseFile(path, FileMode::kReplace, error)) << error;
    ch.set_framing(true);
    WriteReportLine(ch, 7, " HEADER");
    ch.set_framing(false);
    ch.EndOfReport();  // the pass that chose the file ends
    EXPECT_EQ(FileText(path), "OLD REPORT\n");
    if (c.report) WriteReportLine(ch, 4, " NEW");
    if (c.end_of_report) ch.EndOfReport();
    ch.Close();
    EXPECT_EQ(FileText(path), c.expected);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) (void)e, ++files;
    EXPECT_EQ(files, 1) << "temporary file left behind";
  }
}

// A report whose file did not close cleanly did not reach it: a
// replacement leaves the old file (and no temporary), a file written into
// says so when it is closed.
TEST(ReportChannel, AFailedCloseIsAFailedWrite) {
  TempDir dir;
  const std::string path = dir / "OLD.LST";
  std::ofstream(path) << "OLD REPORT\n";
  {
    auto net = MakeNetwork(0);
    ReportChannel ch(*net, nullptr);
    std::string error;
    ASSERT_TRUE(ch.UseFile(path, FileMode::kReplace, error)) << error;
    WriteReportLine(ch, 4, " NEW");
    g_close_fails = true;
    ch.EndOfReport();
    g_close_fails = false;
    EXPECT_TRUE(ch.write_failed());
    ch.Close();
    EXPECT_EQ(FileText(path), "OLD REPORT\n");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) (void)e, ++files;
    EXPECT_EQ(files, 1) << "temporary file left behind";
  }
  {
    auto net = MakeNetwork(0);
    ReportChannel ch(*net, nullptr);
    std::string error;
    ASSERT_TRUE(ch.UseFile(path, FileMode::kAppend, error)) << error;
    WriteReportLine(ch, 5, " MORE");
    ch.EndOfReport();
    EXPECT_FALSE(ch.write_failed());
    g_close_fails = true;
    ch.Close();
    g_close_fails = false;
    EXPECT_TRUE(ch.write_failed());
  }
}

TEST(ReportChannel, ANewReportFileGetsTheUsualPermissions) {
  TempDir dir;
  std::string path = dir / "NEW.LST";
  const mode_t old_mask = umask(022);
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  std::string error;
  ASSERT_TRUE(ch.UseFile(path, FileMode::kReplace, error)) << error;
  WriteReportLine(ch, 4, " ONE");
  ch.EndOfReport();
  ch.Close();
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A report replacing a device or a pipe (say /dev/null) is written into it;
// a rename would put a regular file in place of the node.
TEST(ReportChannel, ReplacingAPipeWritesIntoIt) {
  TempDir dir;
  std::string path = dir / "pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    std::ifstream in(path);
    got.assign(std::istreambuf_iterator<char>(in), {});
  });
  auto net = MakeNetwork(0);
  {
    ReportChannel ch(*net, nullptr);
    std::string error;
    EXPECT_TRUE(ch.UseFile(path, FileMode::kReplace, error)) << error;
    WriteReportLine(ch, 4, " ONE");
    ch.EndOfReport();
    ch.Close();
  }
  reader.join();
  EXPECT_EQ(got, " ONE\n");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The report device has its own name field; the name the data writers
// ("DB", "DF") offer stays the user's.
TEST(ReportChannel, TheDeviceNameLeavesTheWritersOutputNameAlone) {
  TempDir dir;
  auto net = MakeNetwork(0);
  net->c.output_file.set("SIT1.VAR");
  ReportChannel ch(*net, nullptr);
  ch.Init();
  EXPECT_EQ(ch.output_name(), "CON");
  std::string error;
  ASSERT_TRUE(ch.UseFile(dir / "R.LST", FileMode::kNew, error)) << error;
  EXPECT_EQ(ch.output_name(), dir / "R.LST");
  ch.UseScreen();
  EXPECT_EQ(ch.output_name(), "CON");
  EXPECT_EQ(net->c.output_file.trimmed(), "SIT1.VAR");
}

// After a line is switched off the results list it with "VYPNUTO" unless
// the preselection turns that off.
TEST(ReportChannel, SwitchedOffElementsAreListedByDefault) {
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  ch.Init();
  EXPECT_TRUE(ch.print_switched_off());
}

TEST(ReportChannel, FileModes) {
  TempDir dir;
  std::string path = dir / "R.LST";
  std::ofstream(path) << "OLD\n";
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  std::string error;
  ASSERT_TRUE(ch.UseFile(path, FileMode::kAppend, error));
  WriteReportLine(ch, 4, " ADD");
  ch.Close();
  EXPECT_EQ(FileText(path), "OLD\n ADD\n");
  // A new file never overwrites one that appeared meanwhile.
  EXPECT_FALSE(ch.UseFile(path, FileMode::kNew, error));
  EXPECT_TRUE(ch.is_screen());
  EXPECT_NE(error.find("R.LST"), std::string::npos);
  // Nor is the report ever written over the network's own data.
  net->c.base_file.set(path);
  EXPECT_FALSE(ch.UseFile(path, FileMode::kReplace, error));
  EXPECT_EQ(FileText(path), "OLD\n ADD\n");
}

// Appended lines are on the disk as they are written; lines held for a
// descriptor go out together when the report ends.
TEST(ReportChannel, HeldLinesGoOutWhenTheReportEnds) {
  struct Case {
    const char* name;
    bool hold;
  };
  for (const Case& c : {Case{"line by line", false}, Case{"held", true}}) {
    TempDir dir;
    const std::string path = dir / "OUT.LST";
    std::ofstream(path) << "";
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    auto net = MakeNetwork(0);
    ReportChannel ch(*net, nullptr);
    std::string error;
    ASSERT_TRUE(ch.UseDescriptor(fd, "OUT.LST", error)) << error;
    if (c.hold) ch.HoldLines();
    WriteReportLine(ch, 4, " ONE");
    WriteReportLine(ch, 4, " TWO");
    EXPECT_EQ(FileText(path), c.hold ? "" : " ONE\n TWO\n") << c.name;
    ch.EndOfReport();
    EXPECT_EQ(FileText(path), " ONE\n TWO\n") << c.name;
    EXPECT_FALSE(ch.write_failed()) << c.name;
    ch.Close();
    close(fd);
  }
}

TEST(ReportChannel, PrinterSpoolGoesToLprWithCarriageControlApplied) {
  TempDir dir;
  std::string script = dir / "fake-lpr";
  std::string copy = dir / "printed";
  std::ofstream(script) << "#!/bin/sh\ncat \"$1\" > '" << copy << "'\n";
  chmod(script.c_str(), 0755);
  auto net = MakeNetwork(1);
  ReportChannel ch(*net, nullptr);
  ch.Init();
  ch.set_spool_dir(dir.path.string());
  ch.set_printer_commands(script, "");
  std::string error;
  ASSERT_TRUE(ch.UsePrinter(error));
  EXPECT_EQ(ch.page_control(), '1');
  PrintNodeTable(ch, *net);
  ch.EndOfReport();
  std::string printed = FileText(copy);
  EXPECT_EQ(printed, "\f" + kTitleU.substr(1) + "\n\n" + kN1.substr(1) + "\n" + kN2.substr(1) + "\n\n" +
                         Pad("N1 a", kN2.size() - 1) + "\n" + Pad("N1 b", kN2.size() - 1) + "\n");
  EXPECT_TRUE(ch.kept_spool().empty());
  int spools = 0;
  for (auto& e : fs::directory_iterator(dir.path))
    if (e.path().extension() == ".PRN") ++spools;
  EXPECT_EQ(spools, 0);
}

TEST(ReportChannel, WithoutAPrinterCommandTheSpoolFileStays) {
  TempDir dir;
  auto net = MakeNetwork(0);
  ReportChannel ch(*net, nullptr);
  ch.set_spool_dir(dir.path.string());
  ch.set_printer_commands(dir / "no-lpr", dir / "no-lp");
  std::string error;
  ASSERT_TRUE(ch.UsePrinter(error));
  WriteReportLine(ch, 6, " LINE1");
  ch.EndOfReport();
  ASSERT_FALSE(ch.kept_spool().empty());
  EXPECT_EQ(FileText(ch.kept_spool()), "LINE1\n");
}

// ---- the screen and its pager ----------------------------------------------------

struct ScreenFixture : ::testing::Test {
  term::HeadlessConsole con;
  ui::Screen screen{con};
  std::unique_ptr<Network> net = MakeNetwork(30);
  ReportChannel ch{*net, &screen};
  void SetUp() override { ch.Init(); }

  // Runs the node table; returns the results of the TableHeader calls that
  // were not 0, as "mode:result".
  std::vector<std::string> Run(bool& paging) {
    std::vector<std::string> results;
    int16_t width = 0;
    ch.line_count() = 0;
    TableHeader(ch, 1, 'V', 'U', paging, width);
    for (int i = 1; i <= net->c.NUZ; ++i) {
      if (paging) {
        WriteReportLine(ch, width, " " + std::string(net->node(i).name.trimmed()) + " a");
        WriteReportLine(ch, width, " b");
      }
      int r = TableHeader(ch, i, 'V', 'U', paging, width);
      if (r != 0) results.push_back(std::to_string(i) + ":" + std::to_string(r));
      if (r == 2) break;
    }
    if (paging) {
      int r = TableHeader(ch, -1, 'V', 'U', paging, width);
      if (r != 0) results.push_back("end:" + std::to_string(r));
    }
    return results;
  }
};

TEST_F(ScreenFixture, PagerShowsPagesSearchesNamesAndEnds) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> results;
    const char* last_name;
    bool paging_after;
  };
  const Case cases[] = {
      // 3 heading rows, 2 rows per node: the window of 24 rows is full after node 10.
      {"Enter pages on, empty Enter at the end ends the table", "{Enter}{Enter}{Enter}",
       {"end:2"}, "", true},
      {"a node's name asks for a search", "N25{Enter}", {"10:1"}, "N25", false},
      {"Esc ends the table", "{Esc}", {"10:2"}, "", false},
      {"an unknown name is refused and asked again", "XX{Enter}{Esc}", {"10:2"}, "XX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ch.last_name().clear();
    con.PushScript(c.script);
    bool paging = true;
    EXPECT_EQ(Run(paging), c.results);
    EXPECT_EQ(std::string(ch.last_name().trimmed()), c.last_name);
    EXPECT_EQ(paging, c.paging_after);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
  }
}

// "PRVEK NEEXISTUJE" gives way to the first key: typing the next name ends
// the notice at once, and what was typed goes into the name field.
TEST_F(ScreenFixture, AnUnknownNameNoticeEndsWithTheNextKey) {
  con.PushScript("XX{Enter}");
  con.PushPause(30);  // the user reads the notice, then types
  con.PushScript("N25{Enter}");
  bool paging = true;
  const int64_t t0 = con.ClockHundredths();
  EXPECT_EQ(Run(paging), std::vector<std::string>({"10:1"}));
  EXPECT_EQ(con.ClockHundredths() - t0, 30);  // not the notice's 1.5 s on top
  EXPECT_EQ(std::string(ch.last_name().trimmed()), "N25");
  EXPECT_EQ(con.starved(), 0);
}

TEST_F(ScreenFixture, ScreenShowsTitleHeadingsAndDataInTheirColours) {
  bool paging = true;
  con.PushScript("{Esc}");
  Run(paging);
  // The first page stays on the screen when the table is ended with Esc.
  EXPECT_EQ(con.Trimmed(0), kTitleU);
  EXPECT_EQ(con.Trimmed(1), kN1);
  EXPECT_EQ(con.Trimmed(2), kN2);
  EXPECT_EQ(con.Trimmed(3), " N1 a");
  EXPECT_EQ(con.Attr(0, 22), screen.SchemeAttr(3));
  EXPECT_EQ(con.Attr(1, 1), screen.SchemeAttr(1));
  EXPECT_EQ(con.Attr(3, 1), screen.SchemeAttr(1));
}

// Without a hook FK4 opens the screen's own list of the table's elements;
// the element taken there is searched, a list left without a choice goes
// back to the prompt.
TEST_F(ScreenFixture, FourOpensTheElementListOfTheTable) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> results;
    const char* last_name;
  };
  const Case cases[] = {
      {"the third node is taken", "{F4}{Right}{Right}{Enter}", {"10:1"}, "N3"},
      {"the list left, then the table ended", "{F4}{Esc}P{Esc}", {"10:2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ch.last_name().clear();
    con.PushScript(c.script);
    bool paging = true;
    EXPECT_EQ(Run(paging), c.results);
    EXPECT_EQ(std::string(ch.last_name().trimmed()), c.last_name);
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(con.starved(), 0);
    EXPECT_FALSE(con.Find("ZATIM NENI K DISPOZICI"));
  }
}

TEST_F(ScreenFixture, FourWithAnElementListSearchesTheChosenElement) {
  ch.set_pick_element([](char kind, Name9& name) {
    EXPECT_EQ(kind, 'U');
    name.set("N17");
    return 0;
  });
  bool paging = true;
  con.PushScript("{F4}");
  EXPECT_EQ(Run(paging), std::vector<std::string>{"10:1"});
  EXPECT_EQ(ch.last_name().trimmed(), "N17");
}

}  // namespace
}  // namespace sitcalc
