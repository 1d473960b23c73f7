#include "trafcalc/raw_terminal.h"

#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace trafcalc {
namespace {

// Alternate screen, cleared, cursor home; and the way back.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[H\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// First screen row of the prompts (title, two empty lines before them) and
// of the results (right under the last prompt).
constexpr int kFirstPromptRow = 4;
constexpr int kFirstResultRow = kFirstPromptRow + kFieldCount;
constexpr std::size_t kMaxTyped = 30;

termios g_saved;
volatile sig_atomic_t g_raw_active = 0;
volatile sig_atomic_t g_pending_signal = 0;

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Only async-signal-safe calls: put the terminal back, then die of the
// same signal.
void OnFatalSignal(int sig) {
  if (g_raw_active) {
    WriteAll(kLeaveScreen, sizeof kLeaveScreen - 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnQuitSignal(int sig) { g_pending_signal = sig; }

void InstallHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnQuitSignal;
  for (int sig : kQuitSignals) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
  // The quit signals stay blocked except while waiting for a key, so one
  // arriving between two reads is never lost.
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kQuitSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, nullptr);
}

// Waits until stdin is readable; false when a quit signal came first.
bool WaitReadable() {
  sigset_t during;
  sigprocmask(SIG_BLOCK, nullptr, &during);
  for (int sig : kQuitSignals) sigdelset(&during, sig);
  for (;;) {
    if (g_pending_signal) return false;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(STDIN_FILENO, &fds);
    const int n = pselect(STDIN_FILENO + 1, &fds, nullptr, nullptr, nullptr,
                          &during);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let read() report it
  }
}

// Next byte of an escape sequence, which follows its Esc at once; -1 when
// nothing comes within a short time (a lone Esc).
int SequenceByte() {
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  unsigned char c;
  if (poll(&pfd, 1, 30) > 0 && read(STDIN_FILENO, &c, 1) == 1) return c;
  return -1;
}

// Consumes the rest of a sequence after Esc: CSI (Esc [ ... final byte) or
// SS3 (Esc O x). Any other byte is a key of its own typed right after the
// Esc and is returned to be read again; -1 when nothing followed (a lone
// Esc) or the sequence was consumed. *lone tells which.
int SkipSequenceTail(bool* lone) {
  const int first = SequenceByte();
  *lone = first < 0;
  if (first != '[' && first != 'O') return first;
  if (first == 'O') {
    SequenceByte();
  } else if (first == '[') {
    for (int c = SequenceByte(); c >= 0 && !(c >= 0x40 && c <= 0x7e);
         c = SequenceByte()) {
    }
  }
  return -1;
}

}  // namespace

EditStep EditLine(int key, std::size_t max_length, std::string* text,
                  std::string* echo) {
  echo->clear();
  if (key == '\r' || key == '\n') return EditStep::kDone;
  if (key == kKeyCtrlC) return EditStep::kAbort;
  if (key == kKeyEsc) return EditStep::kLeave;
  if (key == 127 || key == 8) {
    if (!text->empty()) {
      text->pop_back();
      *echo = "\b \b";
    }
  } else if (key == 21) {  // Ctrl+U
    for (std::size_t i = 0; i < text->size(); ++i) *echo += "\b \b";
    text->clear();
  } else if (key >= 32 && key < 127 && text->size() < max_length) {
    text->push_back(static_cast<char>(key));
    echo->push_back(static_cast<char>(key));
  }
  return EditStep::kContinue;
}

bool RawTerminal::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  InstallHandlers();
  g_raw_active = 1;
  open_ = true;
  Write(kEnterScreen);
  return true;
}

void RawTerminal::Close() {
  if (!open_) return;
  Write(kLeaveScreen);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  g_raw_active = 0;
  open_ = false;
}

int RawTerminal::ReadKey() {
  if (pushback_ >= 0) {
    const int key = pushback_;
    pushback_ = -1;
    return key;
  }
  for (;;) {
    if (!WaitReadable()) return kKeySignal;
    unsigned char c;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return kKeyEnd;
    if (c != 0x1b) return c;
    bool lone = false;
    pushback_ = SkipSequenceTail(&lone);
    return lone ? kKeyEsc : kKeySequence;
  }
}

void RawTerminal::Write(std::string_view text) {
  WriteAll(text.data(), text.size());
}

void RawTerminal::ReraisePending() {
  const int sig = g_pending_signal;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void TermConsole::MoveTo(int row, int column) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
  term_.Write(buf);
}

void TermConsole::BeginPass() {
  term_.Write("\x1b[H\x1b[2J");
  term_.Write(kTitle);
}

ReadResult TermConsole::ReadValue(Field field, std::string* text) {
  MoveTo(kFirstPromptRow + field, 1);
  term_.Write(kPrompts[field]);
  term_.Write("\x1b[K\x1b[?25h");
  text->clear();
  std::string echo;
  for (;;) {
    const int key = term_.ReadKey();
    if (key == kKeySignal) return ReadResult::kInterrupt;
    if (key == kKeyEnd) return ReadResult::kEnd;
    const EditStep step = EditLine(key, kMaxTyped, text, &echo);
    if (step == EditStep::kAbort) return ReadResult::kInterrupt;
    if (step == EditStep::kLeave) return ReadResult::kLeave;
    if (step == EditStep::kDone) return ReadResult::kLine;
    term_.Write(echo);
  }
}

void TermConsole::ShowError(Field field, std::string_view message) {
  MoveTo(kFirstPromptRow + field + 1, 1);
  term_.Write("\x1b[1m");
  term_.Write(message);
  term_.Write("\x1b[0m\x1b[K");
}

void TermConsole::ShowResults(const ResultLines& lines) {
  MoveTo(kFirstResultRow, 1);
  for (const std::string& line : lines.line) {
    term_.Write(line);
    term_.Write("\x1b[K\r\n");
  }
  term_.Write("\r\n\r\n");
  term_.Write(kPressKey);
}

ReadResult TermConsole::WaitKey() {
  const int key = term_.ReadKey();
  if (key == kKeyCtrlC || key == kKeySignal) return ReadResult::kInterrupt;
  return key == kKeyEsc ? ReadResult::kLeave : ReadResult::kLine;
}

}  // namespace trafcalc
