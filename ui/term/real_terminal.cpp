#include "ui/term/real_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sitcalc::term {

namespace {

// ---- process-wide state the signal handlers may touch ------------------------
struct termios g_saved;
int g_in_fd = 0;
int g_out_fd = 1;
volatile sig_atomic_t g_entered = 0;  // terminal in our mode: reset needed
// The undo sequences are kept ready as plain bytes, because a signal handler must not build
// strings or allocate.
char g_reset[256];
volatile sig_atomic_t g_reset_len = 0;
int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_quit = 0;
volatile sig_atomic_t g_tstp = 0;
volatile sig_atomic_t g_cont = 0;
volatile sig_atomic_t g_winch = 0;

// The byte stays in the pipe, so a signal that lands between a flag check and the poll still ends
// that poll. If the pipe is full the write fails harmlessly, as the unread bytes already wake the
// reader. errno is kept because the handler may interrupt code about to examine it.
void Wake() {
  int saved = errno;
  if (g_wake[1] >= 0) {
    ssize_t n = write(g_wake[1], "x", 1);
    (void)n;
  }
  errno = saved;
}

void RestoreFromHandler() {
  if (!g_entered) return;
  ssize_t n = write(g_out_fd, g_reset, static_cast<size_t>(g_reset_len));
  (void)n;
  tcsetattr(g_in_fd, TCSANOW, &g_saved);
  g_entered = 0;
}

// Restores the terminal, then raises the signal again with its default action, so that the parent
// process sees the true cause of death. Called through OnQuit the signal is still blocked, and
// takes effect when the handler returns.
void OnFatal(int sig) {
  RestoreFromHandler();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnQuit(int sig) {
  if (g_quit) {  // asked twice and the program did not come to a key request
    OnFatal(sig);
    return;
  }
  g_quit = sig;
  Wake();
}

// A write to a pipe without a reader or past the file size limit: the
// write fails (EPIPE, EFBIG) and its writer says so. A handler rather than
// SIG_IGN, so that programs started from here get the default action.
void OnWriteRefused(int) {}

void OnStop(int) {
  g_tstp = 1;
  Wake();
}
void OnCont(int) {
  g_cont = 1;
  Wake();
}
void OnWinch(int) {
  g_winch = 1;
  Wake();
}

// Every signal whose default action ends the process is caught here, so
// that the terminal is given back before the process ends: the requests to
// end (and the real-time signals, below) through OnQuit, the faults through
// OnFatal.
struct Handler {
  int sig;
  void (*fn)(int);
  bool fatal;  // one shot, default action from inside the handler
};
constexpr Handler kHandlers[] = {
    {SIGTERM, OnQuit, false},   {SIGHUP, OnQuit, false},    {SIGINT, OnQuit, false},
    {SIGQUIT, OnQuit, false},   {SIGUSR1, OnQuit, false},   {SIGUSR2, OnQuit, false},
    {SIGALRM, OnQuit, false},   {SIGVTALRM, OnQuit, false}, {SIGPROF, OnQuit, false},
    {SIGIO, OnQuit, false},     {SIGPWR, OnQuit, false},    {SIGSTKFLT, OnQuit, false},
    {SIGPIPE, OnWriteRefused, false}, {SIGXFSZ, OnWriteRefused, false},
    {SIGTSTP, OnStop, false},   {SIGCONT, OnCont, false},   {SIGWINCH, OnWinch, false},
    {SIGSEGV, OnFatal, true},   {SIGBUS, OnFatal, true},    {SIGFPE, OnFatal, true},
    {SIGILL, OnFatal, true},    {SIGABRT, OnFatal, true},   {SIGSYS, OnFatal, true},
    {SIGTRAP, OnFatal, true},   {SIGXCPU, OnFatal, true},
};
struct sigaction g_old[NSIG];  // by signal number

void Install(int sig, void (*fn)(int), bool fatal) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  // Without SA_RESTART an interrupted write returns EINTR and the caller's loop decides. For
  // faults, SA_RESETHAND makes a second fault inside the handler end the process, and SA_NODEFER
  // lets the raise act at once.
  sa.sa_flags = fatal ? static_cast<int>(SA_RESETHAND | SA_NODEFER) : 0;
  sigaction(sig, &sa, &g_old[sig]);
}

void InstallHandlers() {
  for (const Handler& h : kHandlers) Install(h.sig, h.fn, h.fatal);
  // The real-time range is known only at run time in glibc, so it can't stand in the constexpr
  // table.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnQuit, false);
}

void RemoveHandlers() {
  for (const Handler& h : kHandlers) sigaction(h.sig, &g_old[h.sig], nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &g_old[sig], nullptr);
}

// ---- the set-up steps, each with its undo ------------------------------------
struct Step {
  const char* enter;
  const char* leave;
};
constexpr Step kAltScreen{"\x1b[?1049h", "\x1b[?1049l"};
constexpr Step kNoWrap{"\x1b[?7l", "\x1b[?7h"};
// Nothing is sent on entry, but painting hides the cursor and may change its shape, so leaving has
// to reset both.
constexpr Step kCursorBack{"", "\x1b[0 q\x1b[?25h"};
constexpr Step kAttrs{"\x1b[0m\x1b[2J", "\x1b[0m"};
constexpr Step kMouse{"\x1b[?1000h\x1b[?1003h\x1b[?1006h", "\x1b[?1006l\x1b[?1003l\x1b[?1000l"};

std::vector<Step> g_applied;  // touched outside handlers only

// Joins the undo strings, last step first. The length is zero while the bytes change, so that a
// handler arriving then sends nothing rather than a mixture. With all five steps the string has 52
// bytes, well within the buffer.
void RebuildReset() {
  std::string s;
  for (auto it = g_applied.rbegin(); it != g_applied.rend(); ++it) s += it->leave;
  std::size_t n = s.size() < sizeof g_reset ? s.size() : sizeof g_reset;
  g_reset_len = 0;
  std::memcpy(g_reset, s.data(), n);
  g_reset_len = static_cast<sig_atomic_t>(n);
}

// A monotonic clock keeps timeouts right when the system time is changed.
int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void DrainWake() {
  char buf[64];
  // Ends when the empty pipe returns an error, which requires the read end to be non-blocking.
  // Several wake-ups may collapse into one, since the flags carry the meaning.
  while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

RealTerminal::RealTerminal() = default;

RealTerminal::~RealTerminal() { Shutdown(); }

std::string RealTerminal::TooSmallNotice(int rows) {
  char notice[96];
  std::snprintf(notice, sizeof notice, "TERMINAL JE PRILIS MALY, ZVETSETE HO NA %dx%d", kCols, rows);
  return notice;
}

std::string RealTerminal::StartMessage(StartResult r, int rows) {
  switch (r) {
    case StartResult::kOk: return "";
    case StartResult::kTooSmall: return "NEPOUZITELNY GRAFICKY MOD\n" + TooSmallNotice(rows);
    case StartResult::kNotATerminal:
      return "STANDARDNI VSTUP NEBO VYSTUP NENI TERMINAL; PROGRAM POTREBUJE TERMINAL "
             "(VYPOCET BEZ OBRAZOVKY: sitcalc --batch)";
    case StartResult::kFailed: return "NEPOUZITELNY GRAFICKY MOD";
  }
  return "";
}

bool RealTerminal::LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* set = nl_langinfo(CODESET);
    utf8 = set != nullptr && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "UTF8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

bool RealTerminal::EnvironmentWantsMonochrome() {
  const char* nc = std::getenv("NO_COLOR");
  if (nc && *nc) return true;
  const char* t = std::getenv("TERM");
  if (!t || !*t) return true;
  static const char* const kNoColour[] = {"dumb", "vt52", "vt100", "vt102", "vt220", "vt320"};
  // The name must match whole or be followed by a hyphen: "vt100-am" counts, "vt1000" does not.
  for (const char* n : kNoColour)
    if (std::strcmp(t, n) == 0 || (std::strncmp(t, n, std::strlen(n)) == 0 && t[std::strlen(n)] == '-'))
      return true;
  return false;
}

bool RealTerminal::TerminalSize(int* rows, int* cols) const {
  struct winsize ws;
  // A size of zero means the terminal doesn't know it, and is treated like a failed call; the
  // outputs then stay unset.
  if (ioctl(opt_.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

RealTerminal::StartResult RealTerminal::Start(const Options& options) {
  if (started_) return StartResult::kOk;
  opt_ = options;
  if (!isatty(opt_.in_fd) || !isatty(opt_.out_fd)) return StartResult::kNotATerminal;
  if (tcgetattr(opt_.in_fd, &g_saved) != 0) return StartResult::kFailed;
  int r = 0, c = 0;
  if (!TerminalSize(&r, &c)) return StartResult::kFailed;
  if (c < kCols || r < opt_.rows) return StartResult::kTooSmall;
  if (pipe(g_wake) != 0) return StartResult::kFailed;
  for (int fd : g_wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  g_in_fd = opt_.in_fd;
  g_out_fd = opt_.out_fd;
  g_quit = 0;
  g_tstp = 0;
  g_cont = 0;
  g_winch = 0;
  mono_ = opt_.monochrome || EnvironmentWantsMonochrome();
  ascii_ = !LocaleIsUtf8();
  unsigned char erase = g_saved.c_cc[VERASE];
  decoder_ = KeyDecoder(erase == 0x08 ? 0x08 : 0x7F);
  InstallHandlers();
  started_ = true;
  if (!SetRows(opt_.rows) || !Enter()) {
    Shutdown();
    return StartResult::kFailed;
  }
  RedrawAll();
  return StartResult::kOk;
}

bool RealTerminal::Enter() {
  if (entered_) return true;
  struct termios raw = g_saved;
  // With ICRNL off Enter arrives as CR, which the decoder expects; with ISTRIP off the high bit of
  // UTF-8 bytes survives; with IXON off Ctrl+Q is a key.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // With ISIG off Ctrl+C and Ctrl+Z come as bytes 3 and 26 instead of signals; WaitEvent handles
  // the latter itself.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(opt_.in_fd, TCSAFLUSH, &raw) != 0) return false;
  entered_ = true;
  g_entered = 1;  // from here on the saved termios is put back on every exit
  g_applied.clear();
  std::string out;
  for (const Step& s : {kAltScreen, kNoWrap, kCursorBack, kAttrs}) {
    out += s.enter;
    g_applied.push_back(s);
    // The undo is armed before the sequences are written below, so a fatal signal in the middle of
    // the write still reverses them.
    RebuildReset();
  }
  if (mouse_on_) {
    out += kMouse.enter;
    g_applied.push_back(kMouse);
    RebuildReset();
  }
  WriteAll(out);
  out_state_ = OutputState{};
  return true;
}

// Undoes Enter, newest step first. g_entered is cleared last, so a fatal signal on the way still
// gets the saved settings restored.
void RealTerminal::Leave() {
  if (!entered_) return;
  std::string out;
  for (auto it = g_applied.rbegin(); it != g_applied.rend(); ++it) out += it->leave;
  WriteAll(out);
  g_applied.clear();
  RebuildReset();
  tcsetattr(opt_.in_fd, TCSAFLUSH, &g_saved);
  g_entered = 0;
  entered_ = false;
}

// The handlers go before the pipe is closed, so that none can write to a descriptor that is closed
// or already reused. Further calls do nothing.
void RealTerminal::Shutdown() {
  if (!started_) return;
  Leave();
  RemoveHandlers();
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  started_ = false;
}

void RealTerminal::SetMouseReporting(bool on) {
  // Remembered even outside the session, and applied by the next Enter, also after a suspension.
  mouse_on_ = on;
  if (!entered_) return;
  if (on) {
    WriteAll(kMouse.enter);
    g_applied.push_back(kMouse);
  } else {
    WriteAll(kMouse.leave);
    for (auto it = g_applied.begin(); it != g_applied.end(); ++it)
      if (it->enter == kMouse.enter) {
        g_applied.erase(it);
        break;
      }
  }
  RebuildReset();
}

void RealTerminal::WriteAll(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  // A write may take part of the bytes, so the rest is sent again. EAGAIN occurs on a non-blocking
  // descriptor; the poll then waits up to 100 ms for room before retrying.
  while (left > 0) {
    ssize_t n = write(opt_.out_fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf{opt_.out_fd, POLLOUT, 0};
        poll(&pf, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing more to show
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool RealTerminal::CanShowRows(int rows) {
  if (!started_) return true;
  int r = 0, c = 0;
  // An unknown size counts as large enough.
  if (!TerminalSize(&r, &c)) return true;
  return c >= kCols && r >= rows;
}

void RealTerminal::Flush() {
  if (!entered_) return;
  std::string cells;
  int n = AppendChangedCells(grid_, shown_, rows(), !shown_valid_, mono_, out_state_, cells, ascii_);
  shown_valid_ = true;
  std::string out;
  if (n > 0) {
    out = "\x1b[?25l";
    out += cells;
    out_state_.shape_known = false;
  }
  AppendCursor(cursor_row(), cursor_col(), cursor_shape(), out_state_, out);
  if (!out.empty()) WriteAll(out);
}

void RealTerminal::RedrawAll() {
  if (!entered_) return;
  WriteAll("\x1b[0m\x1b[2J");
  out_state_ = OutputState{};
  // The screen was just cleared, so the record of what it shows must go before Flush compares
  // against it.
  ForgetShown();
  Flush();
}

// Local time of day in hundredths of a second: 01:02:03.45 gives 3723 * 100 + 45 = 372345. It
// starts again from 0 at midnight, so a difference taken across midnight is negative.
int64_t RealTerminal::ClockHundredths() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm lt;
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &lt);
  return (static_cast<int64_t>(lt.tm_hour) * 3600 + lt.tm_min * 60 + lt.tm_sec) * 100 +
         ts.tv_nsec / 10000000;
}

void RealTerminal::Sleep(int cs) {
  // Painted first, so that the pause shows the current screen.
  Flush();
  int64_t end = MonotonicMs() + static_cast<int64_t>(cs) * 10;
  for (;;) {
    int64_t left = end - MonotonicMs();
    // A request to quit ends the pause early. Otherwise the remainder is computed afresh: 1500 ms
    // becomes 1 s and 500000000 ns.
    if (left <= 0 || g_quit) return;
    struct timespec ts{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
    nanosleep(&ts, nullptr);  // a signal cuts it short; the loop goes on
  }
}

RealTerminal::Input RealTerminal::ReadInput(int timeout_ms) {
  struct pollfd fds[2] = {{opt_.in_fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  int r = poll(fds, 2, timeout_ms);
  if (r == 0) return Input::kTimeout;
  if (r < 0) return Input::kWoken;  // EINTR: a signal, its flag says which
  // Emptied before the caller looks at the flags; a signal arriving later leaves a new byte.
  if (fds[1].revents & POLLIN) DrainWake();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[512];
    ssize_t n = read(opt_.in_fd, buf, sizeof buf);
    // With VMIN at 1 a read of zero bytes can't mean "nothing typed yet", so it is the end of the
    // terminal.
    if (n == 0) return Input::kGone;
    if (n < 0) return (errno == EINTR || errno == EAGAIN) ? Input::kWoken : Input::kGone;
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return Input::kBytes;
  }
  return Input::kWoken;
}

// The terminal is given back before stopping, so the shell finds it in its normal mode. SIGTSTP
// needs its default action meanwhile, since OnStop would merely set a flag.
void RealTerminal::Suspend() {
  Leave();
  struct sigaction dfl, old;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  kill(0, SIGTSTP);  // the whole job stops, as with Ctrl+Z in cooked mode
  sigaction(SIGTSTP, &old, nullptr);
  g_tstp = 0;
  // Being continued raises SIGCONT, whose flag would make WaitEvent enter and redraw a second
  // time.
  g_cont = 0;
  Enter();
  RedrawAll();
}

Event RealTerminal::WaitUntilBigEnough() {
  Event resized;
  resized.type = Event::kResize;
  for (;;) {
    int r = 0, c = 0;
    if (!TerminalSize(&r, &c) || (c >= kCols && r >= rows())) {
      RedrawAll();
      return resized;
    }
    const std::string notice = TooSmallNotice(rows());
    std::string out = "\x1b[0m\x1b[2J\x1b[1;1H";
    out.append(notice, 0, std::min<std::size_t>(notice.size(), static_cast<std::size_t>(c)));
    WriteAll(out);
    out_state_ = OutputState{};
    g_winch = 0;
    while (!g_winch) {
      if (g_quit) {
        Event q;
        q.type = Event::kQuit;
        q.signal = g_quit;
        return q;
      }
      if (g_tstp) Suspend();
      if (ReadInput(-1) == Input::kGone) {
        Event q;
        q.type = Event::kQuit;
        q.signal = SIGHUP;
        return q;
      }
      Event e;
      while (decoder_.Next(&e, true))
        if (e.type == Event::kKey && e.key == keys::kCtrlC) return e;  // everything else waits
      if (g_cont) {
        g_cont = 0;
        break;
      }
    }
  }
}

Event RealTerminal::WaitEvent(int timeout_cs) {
  Event resized;
  resized.type = Event::kResize;
  if (!started_) {
    Event q;
    q.type = timeout_cs < 0 ? Event::kQuit : Event::kNone;
    q.signal = SIGHUP;
    return q;
  }
  const int64_t deadline = timeout_cs < 0 ? -1 : MonotonicMs() + static_cast<int64_t>(timeout_cs) * 10;
  bool escape_waited = false;
  bool looked = false;  // a zero timeout still reads what has come in
  for (;;) {
    if (g_quit) {
      Event q;
      q.type = Event::kQuit;
      q.signal = g_quit;
      return q;
    }
    if (g_tstp) {
      Suspend();
      return resized;
    }
    if (g_cont) {  // stopped from outside (SIGSTOP) and continued
      g_cont = 0;
      Leave();
      Enter();
      RedrawAll();
      return resized;
    }
    if (g_winch) {
      g_winch = 0;
      int r = 0, c = 0;
      if (TerminalSize(&r, &c) && (c < kCols || r < rows())) return WaitUntilBigEnough();
      RedrawAll();
      return resized;
    }
    Event e;
    if (decoder_.Next(&e, escape_waited)) {
      if (e.type == Event::kKey && e.key == keys::kCtrlZ) {
        Suspend();
        return resized;
      }
      return e;
    }
    escape_waited = false;
    int64_t now = MonotonicMs();
    if (deadline >= 0 && now >= deadline && !decoder_.incomplete() && looked) return Event{};
    int wait_ms = deadline < 0 ? -1 : static_cast<int>(deadline - now);
    if (wait_ms < 0 && deadline >= 0) wait_ms = 0;
    const bool partial = decoder_.incomplete();
    if (partial) wait_ms = opt_.escape_timeout_cs * 10;  // the rest of a sequence, even past the deadline
    Input got = ReadInput(wait_ms);
    looked = true;
    if (got == Input::kGone) {  // the terminal hung up
      Event q;
      q.type = Event::kQuit;
      q.signal = SIGHUP;
      return q;
    }
    // nothing more came within the escape wait: settle the partial sequence
    if (got == Input::kTimeout && partial) escape_waited = true;
  }
}

}  // namespace sitcalc::term
