// The screen on a real terminal: a child process in a pseudo-terminal takes
// the terminal over; whatever ends it, the terminal must come back as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/screen.h"
#include "ui/term/real_terminal.h"

namespace sitcalc::ui {
namespace {

using term::RealTerminal;

// The child: a screen with one line of text, then keys until it ends.
// 'a' aborts the process, 'q' ends it normally.
[[noreturn]] void RunChild(int rows) {
  const struct rlimit no_core{0, 0};  // the signals that dump core leave no file
  setrlimit(RLIMIT_CORE, &no_core);
  RealTerminal con;
  RealTerminal::Options opt;
  opt.rows = 25;
  RealTerminal::StartResult r = con.Start(opt);
  (void)rows;
  if (r != RealTerminal::StartResult::kOk) {
    std::printf("START FAILED: %s\n", RealTerminal::StartMessage(r, opt.rows).c_str());
    std::fflush(stdout);
    _exit(1);
  }
  Screen ui(con);
  ui.UseMouse(true);
  ui.ClearWindow(1);
  ui.SetScheme(3);
  ui.WriteAt(0, 0, "SITCALC READY");
  for (;;) {
    Key k = ui.GetKey();
    if (k.ch == 'a') std::abort();
    if (k.ch == 'q') {
      con.Shutdown();
      _exit(0);
    }
    ui.WriteAt(1, 0, "KEY");
  }
}

// The child of a long computation: it only looks for keys between its
// steps, as the load flow and the outage screening do, and says what it saw.
[[noreturn]] void RunPollingChild(int) {
  RealTerminal con;
  RealTerminal::Options opt;
  if (con.Start(opt) != RealTerminal::StartResult::kOk) _exit(1);
  Screen ui(con);
  ui.ClearWindow(1);
  ui.WriteAt(0, 0, "SITCALC BUSY");
  for (int seen = 0; seen < 2;) {
    Key k;
    if (!ui.TestKey(&k)) continue;
    ui.WriteAt(1 + seen, 0, term::Is(k, keys::kEsc) ? "ESC-SEEN" : k.ch == 'x' ? "X-SEEN" : "OTHER");
    ui.console().Flush();
    ++seen;
  }
  con.Shutdown();
  _exit(0);
}

// Job control as a shell does it: the program runs in its own process group
// in the foreground; when it stops, "STOPPED" is written and the terminal
// taken back; a 'c' typed then puts it in the foreground again and
// continues it. The program's end status is handed on.
[[noreturn]] void RunUnderShell(int rows) {
  signal(SIGTTOU, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    RunChild(rows);
  }
  setpgid(job, job);
  tcsetpgrp(0, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) _exit(99);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      ssize_t n = write(1, "STOPPED\r\n", 9);
      (void)n;
      char ch = 0;
      while (read(0, &ch, 1) == 1 && ch != 'c') {
      }
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

class PtyChild {
 public:
  explicit PtyChild(int rows = 25, int cols = 80, bool shell = false, bool polling = false) {
    struct winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // The child waits until the parent has read the terminal's modes, so
    // that "before" is never taken after the child went raw.
    int go[2];
    if (pipe(go) != 0) std::abort();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      close(go[1]);
      char ch;
      while (read(go[0], &ch, 1) < 0) {
      }
      close(go[0]);
      if (shell) RunUnderShell(rows);
      if (polling) RunPollingChild(rows);
      RunChild(rows);
    }
    close(go[0]);
    tcgetattr(master_, &before_);  // what the child starts from
    close(go[1]);
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads output until `needle` appears or the time is up.
  // Only output from offset `from` on counts.
  bool ReadUntil(std::string_view needle, int ms = 5000, std::size_t from = 0) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (out_.find(needle, from) != std::string::npos) return true;
      struct pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
        if (n <= 0) break;
      }
    }
    return out_.find(needle, from) != std::string::npos;
  }
  // A new size; the terminal signals the child.
  int Resize(int rows, int cols) {
    struct winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    return ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Send(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  int Wait(int options = 0) {
    int status = 0;
    waitpid(pid_, &status, options);
    if (!(options & WUNTRACED) || !WIFSTOPPED(status)) reaped_ = true;
    return status;
  }
  struct termios Modes() const {
    struct termios t;
    tcgetattr(master_, &t);
    return t;
  }
  bool Cooked() const {
    struct termios t = Modes();
    return (t.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
           (t.c_iflag & ICRNL) && t.c_lflag == before_.c_lflag && t.c_iflag == before_.c_iflag &&
           t.c_oflag == before_.c_oflag;
  }
  bool Raw() const {
    struct termios t = Modes();
    return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0;
  }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return out_; }
  std::string After(std::string_view mark) const {
    std::size_t p = out_.rfind(mark);
    return p == std::string::npos ? std::string() : out_.substr(p + mark.size());
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  struct termios before_;
  std::string out_;
};

constexpr const char* kEnterAlt = "\x1b[?1049h";
constexpr const char* kLeaveAlt = "\x1b[?1049l";

TEST(ScreenPty, CtrlCRestoresTheTerminalAndEndsWith130) {
  PtyChild c;
  ASSERT_TRUE(c.ReadUntil("READY"));
  EXPECT_NE(c.output().find(kEnterAlt), std::string::npos);
  EXPECT_TRUE(c.Raw());
  c.Send("x");
  ASSERT_TRUE(c.ReadUntil("KEY"));
  c.Send("\x03");
  ASSERT_TRUE(c.ReadUntil("PROGRAM ZRUSEN OBSLUHOU"));
  int status = c.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(c.Cooked());
  // the message comes on the normal screen, after leaving the alternate one
  EXPECT_NE(c.After(kLeaveAlt).find("PROGRAM ZRUSEN OBSLUHOU"), std::string::npos);
  EXPECT_NE(c.output().find("\x1b[?1000l"), std::string::npos);
}

TEST(ScreenPty, TerminatingSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtyChild c;
    ASSERT_TRUE(c.ReadUntil("READY"));
    kill(c.pid(), sig);
    c.ReadUntil(kLeaveAlt);
    int status = c.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_TRUE(c.Cooked()) << sig;
    EXPECT_NE(c.output().find(kLeaveAlt), std::string::npos) << sig;
  }
}

// Every signal whose default action ends the process gives the terminal
// back first. Those that ask the program to end end it at the key request
// with 128 + the signal; those that report a fault still kill it by the
// signal; a broken pipe or a file grown past its limit only makes that
// write fail, and the program goes on.
TEST(ScreenPty, EverySignalThatWouldEndTheProgramRestoresTheTerminal) {
  enum class End { kStatus, kKilled, kGoesOn };
  struct Case {
    int sig;
    End end;
  };
  const Case cases[] = {
      {SIGTERM, End::kStatus},   {SIGHUP, End::kStatus},    {SIGINT, End::kStatus},
      {SIGQUIT, End::kStatus},   {SIGUSR1, End::kStatus},   {SIGUSR2, End::kStatus},
      {SIGALRM, End::kStatus},   {SIGVTALRM, End::kStatus}, {SIGPROF, End::kStatus},
      {SIGIO, End::kStatus},     {SIGPWR, End::kStatus},    {SIGSTKFLT, End::kStatus},
      {SIGRTMIN, End::kStatus},  {SIGRTMAX, End::kStatus},  {SIGSYS, End::kKilled},
      {SIGTRAP, End::kKilled},   {SIGXCPU, End::kKilled},   {SIGSEGV, End::kKilled},
      {SIGPIPE, End::kGoesOn},   {SIGXFSZ, End::kGoesOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    PtyChild child;
    ASSERT_TRUE(child.ReadUntil("READY"));
    kill(child.pid(), c.sig);
    if (c.end == End::kGoesOn) {
      child.Send("x");
      ASSERT_TRUE(child.ReadUntil("KEY"));
      EXPECT_TRUE(child.Raw());
      child.Send("q");
      child.ReadUntil(kLeaveAlt);
      const int status = child.Wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      child.ReadUntil(kLeaveAlt);
      const int status = child.Wait();
      if (c.end == End::kStatus)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.sig) << std::hex << status;
      else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << std::hex << status;
    }
    EXPECT_TRUE(child.Cooked());
    EXPECT_NE(child.output().find(kLeaveAlt), std::string::npos);
    EXPECT_NE(child.output().find("\x1b[?1000l"), std::string::npos);  // mouse reporting off
  }
}

TEST(ScreenPty, AFatalSignalRestoresTheTerminalAndStillKills) {
  PtyChild c;
  ASSERT_TRUE(c.ReadUntil("READY"));
  c.Send("a");  // abort()
  c.ReadUntil(kLeaveAlt);
  int status = c.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(c.Cooked());
}

TEST(ScreenPty, SuspendGivesTheTerminalBackAndResumeRedraws) {
  PtyChild c(25, 80, true);
  ASSERT_TRUE(c.ReadUntil("READY"));
  std::size_t before = c.output().size();
  c.Send("\x1a");  // Ctrl+Z
  ASSERT_TRUE(c.ReadUntil("STOPPED"));
  EXPECT_NE(c.output().find(kLeaveAlt, before), std::string::npos);
  EXPECT_TRUE(c.Cooked());
  before = c.output().size();
  c.Send("c\r");  // the shell reads a whole line
  ASSERT_TRUE(c.ReadUntil(kEnterAlt, 5000, before));
  ASSERT_TRUE(c.ReadUntil("READY", 5000, before));  // redrawn
  for (int i = 0; i < 100 && !c.Raw(); ++i) usleep(10000);
  EXPECT_TRUE(c.Raw());
  c.Send("q");
  int status = c.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(c.Cooked());
}

// A program busy computing looks for keys without waiting: what was typed
// meanwhile must reach it, a lone Esc too.
TEST(ScreenPty, KeysTypedDuringAComputationAreSeenWithoutWaiting) {
  PtyChild child(25, 80, false, true);
  ASSERT_TRUE(child.ReadUntil("SITCALC BUSY"));
  child.Send("x");
  ASSERT_TRUE(child.ReadUntil("X-SEEN"));
  child.Send("\x1b");
  ASSERT_TRUE(child.ReadUntil("ESC-SEEN"));
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ScreenPty, ATerminalTooSmallIsRefusedUntouched) {
  PtyChild c(24, 80);
  ASSERT_TRUE(c.ReadUntil("START FAILED: NEPOUZITELNY GRAFICKY MOD"));
  int status = c.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(c.output().find(kEnterAlt), std::string::npos);
  PtyChild narrow(25, 79);
  ASSERT_TRUE(narrow.ReadUntil("START FAILED: NEPOUZITELNY GRAFICKY MOD"));
}

TEST(ScreenPty, ShrinkingShowsANoticeAndGrowingRedraws) {
  PtyChild c;
  ASSERT_TRUE(c.ReadUntil("READY"));
  ASSERT_EQ(c.Resize(20, 70), 0);
  ASSERT_TRUE(c.ReadUntil("TERMINAL JE PRILIS MALY"));
  c.Send("x");  // keys wait while the terminal is too small
  std::size_t before = c.output().size();
  ASSERT_EQ(c.Resize(30, 100), 0);
  ASSERT_TRUE(c.ReadUntil("READY", 5000, before));
  c.Send("\x03");
  int status = c.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130);
}

TEST(ScreenPty, StandardInputThatIsNoTerminalIsRefused) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  RealTerminal con;
  RealTerminal::Options opt;
  opt.in_fd = p[0];
  opt.out_fd = p[1];
  EXPECT_EQ(con.Start(opt), RealTerminal::StartResult::kNotATerminal);
  EXPECT_FALSE(con.started());
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace sitcalc::ui
