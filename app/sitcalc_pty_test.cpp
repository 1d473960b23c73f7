// The real sitcalc binary in a pseudo-terminal: how it ends, what it leaves
// on the terminal and its exit statuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <algorithm>
#include <vector>

#include "test_support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(SITCALC_BIN_DIR) + "/sitcalc";

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
  bool termios_restored = false;
};

class PtyProgram {
 public:
  // env: variables set for the program, as NAME=VALUE.
  PtyProgram(const std::string& binary, const fs::path& cwd, int rows = 25,
             std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(120);
      const struct rlimit no_core{0, 0};  // a signal that dumps core leaves no file
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("NO_COLOR");
      for (std::string& e : env) putenv(e.data());
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads until text has appeared (true), the terminal has closed or the
  // time is up. A program slow to start (under a sanitizer, on a busy
  // machine) may show nothing for a while.
  bool WaitFor(const std::string& text, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!ReadSome(50) && closed_) return false;
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    (void)n;
  }
  // Reads to the end and reaps the child.
  Outcome Finish(int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Outcome r;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      ReadSome(50);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        break;
      }
    }
    while (ReadSome(20)) {
    }
    if (!reaped_) return r;
    termios t{};
    if (tcgetattr(master_, &t) == 0)
      r.termios_restored = (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.output = output_;
    return r;
  }
  const std::string& output() const { return output_; }

 private:
  // Whether anything came within ms; closed_ once the terminal has closed.
  bool ReadSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  std::string output_;
};

struct TempDir {
  explicit TempDir(const char* tag) : scratch("sitcalc_pty_" + std::string(tag) + "_"), path(scratch.path()) {}
  sitcalc::testing::ScratchDir scratch;
  fs::path path;
};

constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";

TEST(SitcalcInTerminal, VKEndsWithTheClosingTextOnTheRestoredTerminal) {
  TempDir dir("vk");
  PtyProgram p(kBinary, dir.path);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("NAPOVEDA")) << p.output();
  p.Send("\x1b");  // leave the data menu (a lone Esc)
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  p.Send("vk");
  Outcome r = p.Finish();
  EXPECT_EQ(r.status, 0);
  std::size_t left = r.output.rfind(kLeaveAlternateScreen);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(r.output.find("------ KONEC PROGRAMU -------", left), std::string::npos);
  EXPECT_TRUE(r.termios_restored);
}

// The menu's box is drawn in UTF-8 where the locale's character set is
// UTF-8, and in ASCII where it is not: no byte of the screen is then above
// ASCII.
TEST(SitcalcInTerminal, BoxesFollowTheCharacterSetOfTheLocale) {
  struct Case {
    const char* locale;
    bool utf8;
  } cases[] = {{"C", false}, {"C.UTF-8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TempDir dir("charset");
    PtyProgram p(kBinary, dir.path, 25, {}, {std::string("LC_ALL=") + c.locale});
    ASSERT_TRUE(p.WaitFor("NAPOVEDA")) << p.output();
    p.Send("\x03");
    Outcome r = p.Finish();
    const std::string& out = r.output;
    const bool high = std::any_of(out.begin(), out.end(), [](char ch) { return (ch & 0x80) != 0; });
    EXPECT_EQ(high, c.utf8);
    EXPECT_EQ(out.find("\u2550") != std::string::npos, c.utf8) << out;  // a double line
    if (!c.utf8) {
      EXPECT_NE(out.find("+==="), std::string::npos) << out;
    }
  }
}

TEST(SitcalcInTerminal, CtrlCRestoresTheTerminalAndSaysSo) {
  TempDir dir("ctrlc");
  PtyProgram p(kBinary, dir.path);
  ASSERT_TRUE(p.WaitFor("NAPOVEDA")) << p.output();
  p.Send("\x03");
  Outcome r = p.Finish();
  EXPECT_EQ(r.status, 130);
  std::size_t left = r.output.rfind(kLeaveAlternateScreen);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(r.output.find("PROGRAM ZRUSEN OBSLUHOU", left), std::string::npos);
  EXPECT_TRUE(r.termios_restored);
}

// A signal that would end the program gives the terminal back first; the
// shell then sees 128 + the signal (143 after SIGTERM, 129 after SIGHUP). A
// broken pipe or a file grown past its limit does not end the program.
TEST(SitcalcInTerminal, SignalsEndTheProgramWithTheTerminalRestored) {
  struct Case {
    int sig;
    int status;  // -1: the program goes on
  } cases[] = {
      {SIGTERM, 143}, {SIGHUP, 129},  {SIGINT, 130},     {SIGUSR1, 128 + SIGUSR1},
      {SIGALRM, 128 + SIGALRM},       {SIGSYS, 128 + SIGSYS}, {SIGPIPE, -1}, {SIGXFSZ, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    TempDir dir("signal");
    PtyProgram p(kBinary, dir.path);
    ASSERT_TRUE(p.WaitFor("NAPOVEDA")) << p.output();
    kill(p.pid(), c.sig);
    if (c.status < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      p.Send("\x03");  // still there: Ctrl+C ends it
    }
    Outcome r = p.Finish();
    EXPECT_EQ(r.status, c.status < 0 ? 130 : c.status);
    EXPECT_NE(r.output.rfind(kLeaveAlternateScreen), std::string::npos);
    EXPECT_NE(r.output.find("\x1b[?1000l"), std::string::npos);  // mouse reporting off
    EXPECT_TRUE(r.termios_restored);
  }
}

TEST(SitcalcInTerminal, ExitStatusesOfTheStartUp) {
  // A copy of the program without its data folder beside it.
  TempDir alone("alone");
  fs::create_directories(alone.path / "bin");
  fs::copy_file(kBinary, alone.path / "bin" / "sitcalc");
  fs::permissions(alone.path / "bin" / "sitcalc", fs::perms::owner_all);
  const std::string lonely = (alone.path / "bin" / "sitcalc").string();

  struct Case {
    const char* name;
    bool lonely_binary;
    const char* file;  // written into the working directory
    std::string content;
    int rows;
    int status;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"no menu file anywhere", true, nullptr, "", 25, 78, {"MENULF.DIR"}},
      {"damaged menu file in the working directory", false, "menulf.dir", "0123456789", 25, 78,
       {"POSKOZENY SOUBOR MENU"}},
      {"a video mode the program cannot show", false, "LFJS.CFG", "1 0\n", 25, 1,
       {"NEPOUZITELNY GRAFICKY MOD"}},
      // The size needed is said on a line of its own.
      {"a terminal too small", false, nullptr, "", 20, 1,
       {"NEPOUZITELNY GRAFICKY MOD\r\nTERMINAL JE PRILIS MALY, ZVETSETE HO NA 80x25\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("status");
    if (c.file != nullptr) std::ofstream(dir.path / c.file) << c.content;
    PtyProgram p(c.lonely_binary ? lonely : kBinary, dir.path, c.rows);
    Outcome r = p.Finish();
    EXPECT_EQ(r.status, c.status);
    for (const std::string& text : c.texts)
      EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
    EXPECT_TRUE(r.termios_restored);
  }
  // The places searched are named.
  TempDir dir("searched");
  PtyProgram p(lonely, dir.path);
  Outcome r = p.Finish();
  EXPECT_NE(r.output.find(dir.path.string()), std::string::npos) << r.output;
}

// A batch profile run on a terminal draws its progress on standard error
// and clears the line when it is done.
TEST(SitcalcInTerminal, AProfileRunShowsItsProgressOnTheTerminal) {
  TempDir dir("profile");
  for (const char* f : {"RADIAL22.DAT", "VNTYPY.TAB"})
    fs::copy_file(fs::path(SITCALC_TESTDATA) / f, dir.path / f);
  std::ofstream(dir.path / "d.csv") << "step,p\n1,1\n2,1.1\n3,0.9\n";
  PtyProgram p(kBinary, dir.path, 25,
               {"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--report", "r.txt"});
  Outcome r = p.Finish();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\rprofile ["), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("] 3/3 steps"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("steps/s"), std::string::npos) << r.output;
  EXPECT_NE(r.output.rfind("\r\x1b[K"), std::string::npos) << r.output;
}

// On an 80-column terminal a long profile's line (five-digit counts) stays
// on its line: it never reaches the last column, so it does not wrap and
// leave a line per update.
TEST(SitcalcInTerminal, AProfileProgressLineFitsEightyColumns) {
  TempDir dir("profile-wide");
  for (const char* f : {"RADIAL22.DAT", "VNTYPY.TAB"})
    fs::copy_file(fs::path(SITCALC_TESTDATA) / f, dir.path / f);
  {
    std::ofstream steps(dir.path / "d.csv");
    steps << "step,p\n";
    for (int k = 0; k < 20000; ++k) steps << k << ',' << (k % 2 ? "1.05" : "0.95") << '\n';
  }
  PtyProgram p(kBinary, dir.path, 25,
               {"--batch", "RADIAL22.DAT", "--profile", "d.csv", "--report", "r.txt"});
  Outcome r = p.Finish(30000);
  EXPECT_EQ(r.status, 0) << r.output;
  int lines = 0;
  for (std::size_t at = 0; (at = r.output.find("\rprofile", at)) != std::string::npos; ++at) {
    const std::size_t end = r.output.find("\x1b[K", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(end - at - 1, 80u) << r.output.substr(at + 1, end - at - 1);
    ++lines;
  }
  EXPECT_GT(lines, 0) << r.output;
  EXPECT_NE(r.output.find("20000/20000 steps"), std::string::npos) << r.output;
}

// A new user's first pass: "DV" lists the networks of the working
// directory, the example is picked and its type table too, without typing a
// path; it is read, checked and computed.
TEST(SitcalcInTerminal, DvPicksANetworkFromTheListingAndVzComputesIt) {
  TempDir dir("dv");
  const fs::path examples = fs::path(SITCALC_TESTDATA) / ".." / "examples";
  // Copies, links followed: the example table may be a link into data/.
  fs::copy_file(examples / "MALA.DAT", dir.path / "MALA.DAT");
  fs::copy_file(examples / "VNTYPY.TAB", dir.path / "VNTYPY.TAB");
  PtyProgram p(kBinary, dir.path);
  ASSERT_TRUE(p.WaitFor("NAPOVEDA")) << p.output();
  struct Step {
    const char* keys;
    const char* then;  // shown after the keys
  } steps[] = {
      {"\r", "ZAKLADNICH"},         // "DV" is offered first
      {"\r\r", "MALA.DAT____"},       // directory and mask as offered: the listing
      {"\r", "TYPOVE"},             // the cursor starts on the only network
      {"\r\r", "VNTYPY.TAB__"},      // the type table listing
      {"\r", "POKRACUJTE"},         // read and checked: the pause
      {"\r", "AHAJENI"},            // back in the menu, the computation offered
      {"\r", "O.K."},               // computed
  };
  for (const Step& s : steps) {
    p.Send(s.keys);
    ASSERT_TRUE(p.WaitFor(s.then)) << s.then << "\n" << p.output();
  }
  EXPECT_NE(p.output().find(dir.path.string() + "/MALA.DAT"), std::string::npos);
  p.Send("\x03");
  EXPECT_EQ(p.Finish().status, 130);
}

// "sitcalc NET.DAT" opens the network as an editor opens a file: it is read
// at once with the type table beside it and the computation is offered; a
// file that cannot be read is said before the screen is taken.
TEST(SitcalcInTerminal, ANetworkNamedOnTheCommandLineIsReadAtOnce) {
  TempDir dir("named");
  const fs::path examples = fs::path(SITCALC_TESTDATA) / ".." / "examples";
  fs::create_directories(dir.path / "nets");
  fs::copy_file(examples / "MALA.DAT", dir.path / "nets" / "MALA.DAT");
  fs::copy_file(examples / "VNTYPY.TAB", dir.path / "nets" / "VNTYPY.TAB");
  {
    PtyProgram p(kBinary, dir.path, 25, {"nets/MALA.DAT"});
    ASSERT_TRUE(p.WaitFor("TYPOVA TABULKA : nets/VNTYPY.TAB")) << p.output();
    ASSERT_TRUE(p.WaitFor("POKRACUJTE")) << p.output();
    p.Send("\r");
    ASSERT_TRUE(p.WaitFor("AHAJENI")) << p.output();  // the computation offered
    p.Send("\r");
    ASSERT_TRUE(p.WaitFor("O.K.")) << p.output();
    p.Send("\x03");
    EXPECT_EQ(p.Finish().status, 130);
  }
  PtyProgram missing(kBinary, dir.path, 25, {"NOSUCH.DAT"});
  Outcome r = missing.Finish();
  EXPECT_EQ(r.status, 66);
  EXPECT_NE(r.output.find("cannot read NOSUCH.DAT"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("\x1b[?1049h"), std::string::npos);  // the screen was not taken
}

}  // namespace
