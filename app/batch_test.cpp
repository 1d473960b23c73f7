// The batch command line run as a user runs it: exit status, messages on
// standard error, report lines on standard output.
#include "app/batch.h"
#include "app/batch_compute.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "calc/loadflow.h"
#include "model/base_data.h"
#include "model/network.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "report/channel.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

using testing::FileText;

struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult Sitcalc(const std::string& args, const std::string& dir = ".") {
  const testing::ScratchDir scratch("sitcalc_batch_test_");
  const std::string tmp = (scratch / "run").string();
  const std::string cmd = "cd '" + dir + "' && '" + SITCALC_BIN_DIR + "/sitcalc' " + args +
                          " >'" + tmp + ".out' 2>'" + tmp + ".err'";
  RunResult r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = FileText(tmp + ".out");
  r.err = FileText(tmp + ".err");
  return r;
}

const std::string kData = SITCALC_TESTDATA;

// What standard output of the program is.
enum class Stdout { kClosed, kSocket };

struct SpawnResult {
  int status = -1;  // exit status, -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

// Runs the program in dir with args, standard output closed or one end of
// a socket pair (as under a service manager), standard error to a file.
SpawnResult SitcalcWithStdout(Stdout how, const std::vector<std::string>& args,
                              const std::string& dir) {
  const testing::ScratchDir scratch("sitcalc_batch_test_");
  const std::string err_file = (scratch / "run.err").string();
  int sv[2] = {-1, -1};
  if (how == Stdout::kSocket && ::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return {};
  const std::string program = std::string(SITCALC_BIN_DIR) + "/sitcalc";
  std::vector<std::string> owned = args;
  owned.insert(owned.begin(), program);
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
    if (how == Stdout::kSocket) {
      ::dup2(sv[1], 1);
      ::close(sv[0]);
      ::close(sv[1]);
    } else {
      ::close(1);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  SpawnResult r;
  if (how == Stdout::kSocket) {
    ::close(sv[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(sv[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    ::close(sv[0]);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  r.err = FileText(err_file);
  return r;
}

TEST(BatchCommandLine, ExitStatusByWhatTheDataHeld) {
  struct Case { std::string args; int status; } cases[] = {
      {"--batch " + kData + "/RADIAL22.DAT --types " + kData + "/VNTYPY.TAB", 0},
      {"--batch " + kData + "/BAD_TYP.DAT", 3},  // table found next to the file
      // without a 'P' record the computation runs with the default parameters
      {"--batch " + kData + "/base/NO_PARAMS.DAT --types " + kData + "/VNTYPY.TAB", 0},
      {"--batch " + kData + "/base/MANY_FAULTS.DAT --types " + kData + "/VNTYPY.TAB", 1},
      {"--batch " + kData + "/NO_SUCH.DAT --types " + kData + "/VNTYPY.TAB", 66},
      {"--batch " + kData + "/RADIAL22.DAT --types " + kData + "/NO_SUCH.TAB", 66},
      {"--batch " + kData + "/base", 66},  // a directory is not a data file
      {"--batch", 64},
      {"--batch a.DAT --frobnicate", 64},
      {"--batch a.DAT --select X", 64},
      {"--types x.TAB", 64},
      {"--help", 0},
      {"--version", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Sitcalc(c.args).status, c.status);
  }
}

// A computation that fails prints no results: the report and standard
// error say why, not what the user of the program would do next.
TEST(BatchCommandLine, AFailedComputationSaysThatNoResultsArePrinted) {
  const RunResult r =
      Sitcalc("--batch " + kData + "/NEKONV.DAT --types " + kData + "/VNTYPY.TAB --report -");
  EXPECT_EQ(r.status, 2);
  for (const std::string* text : {&r.out, &r.err}) {
    EXPECT_NE(text->find(" ? CHYBA: VYSLEDKY SE NETISKNOU, VYPOCET SKONCIL CHYBOU"), std::string::npos)
        << *text;
    EXPECT_EQ(text->find("NEJPRVE PROVEDTE"), std::string::npos) << *text;
  }
}

// Areas beyond 9 print with the letters of the area code (10 A, 12 C) in
// the node table and in both detailed balances, every area listed.
TEST(BatchCommandLine, AreasBeyondNinePrintAsLetters) {
  const RunResult r = Sitcalc("--batch " + kData + "/writeback/AREAS12.DAT --types " + kData +
                              "/VNTYPY.TAB --report -");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {" ODBER10   A    110.0", " ODBER12   C    110.0",
                           "\n   A      0.0     10.0", "\n   B      0.0      0.0",
                           "\n   C      0.0      8.0", "\n              C      0.0      3.0"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST(BatchCommandLine, UnreadableInputsSayWhy) {
  struct Case { std::string args, says; } cases[] = {
      {"--batch " + kData + "/base --types " + kData + "/VNTYPY.TAB", "/base: Is a directory"},
      {"--batch " + kData + "/RADIAL22.DAT --types " + kData + "/types", "/types: Is a directory"},
      {"--batch " + kData + "/NO_SUCH.DAT", "NO_SUCH.DAT: No such file or directory"},
      {"--batch /dev/null --types " + kData + "/VNTYPY.TAB", "/dev/null: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = Sitcalc(c.args);
    EXPECT_EQ(r.status, 66);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// Without a type table a network whose branches name no type (a written
// MATPOWER import, own parameters only) is read and computed, and the run
// says that it had no table; a network that names types still needs one.
TEST(BatchCommandLine, ANetworkThatNamesNoTypeComputesWithoutATypeTable) {
  const testing::ScratchDir scratch("sitcalc_no_types_");
  const std::filesystem::path dir = scratch.path();
  std::filesystem::copy_file(kData + "/base/TR_OWN.DAT", dir / "OWN.DAT");
  std::filesystem::copy_file(kData + "/RADIAL22.DAT", dir / "TYPED.DAT");
  struct Case {
    const char* file;
    int status;
    const char* says;
  } cases[] = {
      {"OWN.DAT", 0, "\nTYPOVA TABULKA NENALEZENA, SIT SE CTE BEZ NI\n"},
      {"TYPED.DAT", 66, "NEEXISTUJE TYPOVA TABULKA VNTYPY.TAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult r = Sitcalc(std::string("--batch ") + c.file, dir.string());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(BatchCommandLine, AllFaultsOfAFileAreShownInFileOrder) {
  RunResult r = Sitcalc("--batch " + kData + "/base/MANY_FAULTS.DAT --types " + kData + "/VNTYPY.TAB");
  const std::vector<std::string> in_order = {
      "HODNOTA PARAMETRU UJMEN", "CHYBA V ZADANI PARAMETRU : PODB", "NEPRIPUSTNY TYP VETY: Y",
      "NENI DEFINOVAN UZEL : X", "RUZNA JMENOVITA NAPETI NA VEDENI L2",
      "NEPRIPUSTNA DELKA VEDENI L2"};
  std::size_t at = 0;
  for (const std::string& m : in_order) {
    std::size_t found = r.err.find(m, at);
    ASSERT_NE(found, std::string::npos) << m << "\n" << r.err;
    at = found;
  }
  EXPECT_EQ(r.status, 1);
}

// A number longer than its field and a value beyond its limits are data
// errors: the run names the file and line of each, computes nothing and
// exits 1.
TEST(BatchCommandLine, AnOverlongOrOutOfRangeValueIsADataError) {
  RunResult r =
      Sitcalc("--batch " + kData + "/base/LONG_NUMBER.DAT --types " + kData + "/VNTYPY.TAB");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("  LONG_NUMBER.DAT(6): U ODBER    ,1,22,,,,0.8,0.30000000000000004,,,,\n"
                       "!! CHYBA: CISLO DELSI NEZ POLE PARAMETRU QODB (7 ZNAKU) : "
                       "0.30000000000000004\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("  LONG_NUMBER.DAT(8): V V1 "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ITER."), std::string::npos) << r.err;
}

// Nobody can press Esc in a batch run: the protocol's title does not offer it.
TEST(BatchCommandLine, TheProtocolTitleOffersNoEsc) {
  RunResult r = Sitcalc("--batch MALA.DAT", std::string(SITCALC_TESTDATA) + "/../examples");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\n----- VYPOCET NAPETI USTALENEHO CHODU -----\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("ESC"), std::string::npos) << r.err;
}

TEST(BatchCommandLine, TheInputSummaryIsAReportLineAndAScreenLine) {
  RunResult r = Sitcalc("--batch MALA.DAT", std::string(SITCALC_TESTDATA) + "/../examples");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   VSTUPNI SOUBOR : MALA.DAT\n"), std::string::npos);
  EXPECT_NE(r.out.find("              SIT : MALA UKAZKOVA SIT 110/22 KV\n"), std::string::npos);
  EXPECT_NE(r.out.find("      CISLO VERSE :   1\n"), std::string::npos);
  EXPECT_NE(r.err.find("  TYPOVA TABULKA : VNTYPY.TAB\n"), std::string::npos);
}

TEST(BatchCommandLine, ExamplesReadWithoutAMessage) {
  for (const char* f : {"MALA.DAT", "VN22.DAT", "VVN110.DAT"}) {
    SCOPED_TRACE(f);
    RunResult r = Sitcalc(std::string("--batch ") + f, std::string(SITCALC_TESTDATA) + "/../examples");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("CHYBA"), std::string::npos) << r.err;
  }
}

// Standard output that cannot be opened by name (closed, a socket): the
// report is written to the descriptor itself, or the run ends with a message
// and status 73 when there is none to write to.
TEST(BatchCommandLine, ReportToStandardOutputWhateverItIs) {
  const std::string examples = kData + "/../examples";
  const SpawnResult to_socket = SitcalcWithStdout(Stdout::kSocket, {"--batch", "MALA.DAT"}, examples);
  EXPECT_EQ(to_socket.signal, 0);
  EXPECT_EQ(to_socket.status, 0) << to_socket.err;
  EXPECT_NE(to_socket.out.find("   VSTUPNI SOUBOR : MALA.DAT\n"), std::string::npos);
  EXPECT_NE(to_socket.out.find("CELKOVA BILANCE"), std::string::npos);
  EXPECT_NE(to_socket.out.find("KONEC PROGRAMU"), std::string::npos);

  const SpawnResult closed = SitcalcWithStdout(Stdout::kClosed, {"--batch", "MALA.DAT"}, examples);
  EXPECT_EQ(closed.signal, 0);
  EXPECT_EQ(closed.status, 73);
  EXPECT_NE(closed.err.find("standard output"), std::string::npos) << closed.err;
}

// A variant saved with "DB" holds the program's report device, the screen,
// which a batch run has not got: the run writes its report where the
// command line says and computes and writes every output.
TEST(BatchCommandLine, AVariantSavedOnTheScreenIsReportedWhereBatchSays) {
  const testing::ScratchDir scratch("sitcalc_batch_variant_");
  const std::string dir = scratch.str();
  for (const bool computed : {false, true}) {
    SCOPED_TRACE(computed ? "saved after computing" : "saved as read");
    auto net = std::make_unique<Network>();
    testing::QuietSink quiet;
    net->sink = &quiet;
    ReportChannel channel(*net, nullptr);
    channel.Init();  // the report on the screen, as the program starts
    BaseDataSources src;
    src.base_path = kData + "/RADIAL22.DAT";
    src.type_path = kData + "/VNTYPY.TAB";
    net->c.VERSE = 1;
    ReadBaseData(*net, src);
    if (computed) {
      auto work = std::make_unique<LoadFlowWork>();
      ASSERT_TRUE(ComputeBatch(*net, *work).computed());
    }
    ASSERT_EQ(SaveVariantFile(*net, dir + "/VAR.BIN"), VariantStatus::kOk);
    std::filesystem::remove_all(dir + "/out");

    const RunResult to_file = Sitcalc("--batch VAR.BIN --csv out --report r.txt", dir);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/out/nodes.csv"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/out/branches.csv"));
    const std::string report = FileText(dir + "/r.txt");
    EXPECT_NE(report.find("   VSTUPNI SOUBOR : "), std::string::npos);  // the variant's summary
    EXPECT_NE(report.find("VYSLEDNE HODNOTY UZLU"), std::string::npos);
    EXPECT_NE(report.find("KONEC PROGRAMU"), std::string::npos);

    const RunResult to_stdout = Sitcalc("--batch VAR.BIN", dir);
    EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_NE(to_stdout.out.find("CELKOVA BILANCE"), std::string::npos);
  }
}

TEST(BatchArguments, OptionsAndTypeTableLookup) {
  BatchOptions o;
  std::string error;
  const char* argv[] = {"sitcalc", "--batch", "dir/NET.DAT", "--wide", "--select", "P"};
  ASSERT_TRUE(ParseBatchArguments(6, const_cast<char**>(argv), o, error)) << error;
  EXPECT_EQ(o.base, "dir/NET.DAT");
  EXPECT_TRUE(o.wide);
  EXPECT_EQ(o.select, 'P');
  o.base = kData + "/RADIAL22.DAT";
  EXPECT_EQ(FindTypeTable(o), kData + "/VNTYPY.TAB");
  o.types = "given.TAB";
  EXPECT_EQ(FindTypeTable(o), "given.TAB");
}

// Where the type table is looked for when none is given: beside the base,
// then in the working folder; the exact spelling before other letter cases,
// and only a readable regular file.
TEST(BatchArguments, TypeTableBesideTheBaseInAnyLetterCase) {
  namespace fs = std::filesystem;
  struct Case {
    const char* base;
    std::vector<const char*> files;  // created in the scratch folder; "x/" makes a folder
    const char* want;
  };
  const Case cases[] = {
      {"NET.DAT", {"VNTYPY.TAB"}, "VNTYPY.TAB"},
      {"sub/NET.DAT", {"sub/VNTYPY.TAB", "VNTYPY.TAB"}, "sub/VNTYPY.TAB"},
      {"sub/NET.DAT", {"VNTYPY.TAB"}, "VNTYPY.TAB"},
      {"sub/NET.DAT", {"sub/vntypy.tab"}, "sub/vntypy.tab"},
      {"sub/NET.DAT", {"sub/vntypy.tab", "sub/VnTyPy.TaB", "sub/VNTYPY.TAB"}, "sub/VNTYPY.TAB"},
      {"sub/NET.DAT", {"sub/vntypy.tab", "sub/VnTyPy.TaB"}, "sub/VnTyPy.TaB"},
      {"sub/NET.DAT", {"sub/VNTYPY.TAB/", "sub/Vntypy.tab"}, "sub/Vntypy.tab"},
      {"sub/NET.DAT", {"sub/VNTYPY.TAB/", "vntypy.TAB"}, "vntypy.TAB"},
      {"sub//NET.DAT", {"sub/VNTYPY.TAB"}, "sub/VNTYPY.TAB"},
      {"sub/NET.DAT", {"sub/VNTYPY.TA", "sub/XVNTYPY.TAB"}, ""},
  };
  const fs::path old = fs::current_path();
  for (const Case& c : cases) {
    const testing::ScratchDir scratch("sitcalc-types-");
    const fs::path dir = scratch.path();
    fs::create_directories(dir / "sub");
    for (std::string f : c.files) {
      if (f.back() == '/') {
        fs::create_directories(dir / f);
      } else {
        std::ofstream(dir / f) << "*\n";
      }
    }
    fs::current_path(dir);
    BatchOptions o;
    o.base = c.base;
    EXPECT_EQ(FindTypeTable(o), c.want) << c.base << " with " << c.files.front();
    fs::current_path(old);
  }
}

}  // namespace
}  // namespace sitcalc
