// The real binary on a pseudo-terminal: raw keys with escape sequences
// mixed in, the screen texts, the end after the Un = 0 pass and the
// terminal settings put back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

class PtyRun {
 public:
  PtyRun() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // The child waits until the parent has read the terminal's modes, so
    // that "before" is never taken after the program went raw.
    int go[2];
    if (pipe(go) != 0) return;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(go[1]);
      char ch;
      while (read(go[0], &ch, 1) < 0) {
      }
      close(go[0]);
      execl(SITCALC_BIN_DIR "/trafcalc", "trafcalc", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(go[0]);
    if (master_ >= 0) tcgetattr(master_, &before_);
    close(go[1]);
  }
  ~PtyRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }
  // Collects output until `text` has appeared (false if the program stops
  // talking first; the wait only guards against a hung program).
  bool WaitFor(const std::string& text) {
    while (output.find(text, seen_) == std::string::npos) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 10000) <= 0) return false;
      char buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) {
        closed_ = true;  // the program has let go of the terminal
        return false;
      }
      output.append(buf, static_cast<std::size_t>(n));
    }
    seen_ = output.find(text, seen_) + text.size();
    return true;
  }
  // Reads what is left until the program has closed the terminal.
  void Drain() {
    while (WaitFor(std::string(1, '\0'))) {
    }
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  // After Drain: false when the program still holds the terminal (it did
  // not end on what was typed); otherwise its status.
  bool Ended(int* status) {
    if (!closed_) return false;
    *status = Wait();
    return true;
  }
  bool SettingsRestored() {
    termios after{};
    tcgetattr(master_, &after);
    return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
           after.c_oflag == before_.c_oflag;
  }
  std::string output;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  std::size_t seen_ = 0;
  termios before_{};
};

TEST(TerminalTest, PassesOnTheRawTerminal) {
  PtyRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitFor("Výpočet podélných parametrů transformátoru"));
  ASSERT_TRUE(run.WaitFor("Napětí Un (=Uv) [kV]:"));
  // Arrow keys, a lone Esc and a typing error with Backspace, then Enter:
  // none of them may eat the keys around them.
  run.Type("\x1b[A2\x1b[D3\x7f" "2\x1b\r");
  ASSERT_TRUE(run.WaitFor("Výkon Sn [MVA]:"));
  run.Type("0\r");
  ASSERT_TRUE(run.WaitFor("Výkon Sn musí být větší než 0"));
  run.Type("25\r");
  ASSERT_TRUE(run.WaitFor("Ztráty ▲Pk [kW]:"));
  run.Type("150\r8\r");
  ASSERT_TRUE(run.WaitFor("Reaktance        [Ohm]: 1.54"));
  ASSERT_TRUE(run.WaitFor("klávesu..."));
  run.Type("\x1bOP");  // F1 as the key that ends the pass
  ASSERT_TRUE(run.WaitFor("Napětí Un (=Uv) [kV]:"));
  run.Type("0\r25\r150\r8\r");
  ASSERT_TRUE(run.WaitFor("Rezistance       [Ohm]: 0.00"));
  ASSERT_TRUE(run.WaitFor("klávesu..."));
  run.Type(" ");
  run.Drain();
  const int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(run.SettingsRestored());
  EXPECT_NE(run.output.find("\x1b[?1049l"), std::string::npos);
}

// A lone Esc (nothing follows it at once) ends the program with status 0,
// at a prompt and at "klávesu...", the terminal put back.
TEST(TerminalTest, EscEndsWithStatus0AndRestores) {
  for (bool at_key : {false, true}) {
    SCOPED_TRACE(at_key ? "at the key after the results" : "at a prompt");
    PtyRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.WaitFor("Napětí Un (=Uv) [kV]:"));
    if (at_key) {
      run.Type("22\r25\r150\r8\r");
      ASSERT_TRUE(run.WaitFor("klávesu..."));
    } else {
      run.Type("22\r");
      ASSERT_TRUE(run.WaitFor("Výkon Sn [MVA]:"));
    }
    run.Type("\x1b");
    run.Drain();
    int status = 0;
    ASSERT_TRUE(run.Ended(&status)) << "still running after Esc";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(run.SettingsRestored());
    EXPECT_NE(run.output.find("\x1b[?1049l"), std::string::npos);
  }
}

TEST(TerminalTest, CtrlCEndsWithStatus130AndRestores) {
  PtyRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitFor("Napětí Un (=Uv) [kV]:"));
  run.Type("22\x03");
  const int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(run.SettingsRestored());
}

}  // namespace
