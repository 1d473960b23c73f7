#include "model/temporary_files.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace sitcalc {

namespace {

// A run keeps a few temporaries at a time (a report, the profile's three
// tables, one file being replaced); one beyond the table is still written
// and renamed, only not removed by a signal.
// A slot's name is written only while the slot is kFilling and compared
// only while it is kChecking, each state held by one thread at a time, so
// that threads writing files at once never read a name being written.
constexpr int kSlots = 16;
enum SlotState : int { kFree, kFilling, kHeld, kChecking };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

Slot g_slots[kSlots];

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void Register(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (Slot& s : g_slots) {
    int free = kFree;
    if (!s.state.compare_exchange_strong(free, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.state.store(kHeld, std::memory_order_release);
    return;
  }
}

// Only async-signal-safe calls: unlink what is registered, then the
// signal's own action (reset by SA_RESETHAND) once the handler returns.
void RemoveAndQuit(int sig) {
  for (Slot& s : g_slots) {
    const int state = s.state.load(std::memory_order_acquire);
    if (state == kHeld || state == kChecking) unlink(s.path);
  }
  raise(sig);
}

// Whether slot s held path, which is then forgotten. A slot another thread
// is comparing is waited for: it may be this one.
bool ForgetIfHeld(Slot& s, const std::string& path) {
  for (;;) {
    int state = s.state.load(std::memory_order_acquire);
    if (state == kChecking) continue;
    if (state != kHeld) return false;
    if (s.state.compare_exchange_weak(state, kChecking, std::memory_order_acquire)) break;
  }
  const bool same = std::strcmp(s.path, path.c_str()) == 0;
  s.state.store(same ? kFree : kHeld, std::memory_order_release);
  return same;
}

// Holds the quitting signals back in this thread while it lives.
class QuitSignalsHeld {
 public:
  QuitSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kQuitSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~QuitSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  QuitSignalsHeld(const QuitSignalsHeld&) = delete;
  QuitSignalsHeld& operator=(const QuitSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

int CreateTemporary(std::string& tmpl, int suffix_length, int flags) {
  QuitSignalsHeld held;
  const int fd = mkostemps(tmpl.data(), suffix_length, flags);
  if (fd >= 0) Register(tmpl);
  return fd;
}

void ForgetTemporary(const std::string& path) {
  for (Slot& s : g_slots)
    if (ForgetIfHeld(s, path)) return;
}

void RemoveTemporary(const std::string& path) {
  unlink(path.c_str());
  ForgetTemporary(path);
}

void RemoveTemporariesOnSignals() {
  struct sigaction sa {};
  sa.sa_handler = RemoveAndQuit;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kQuitSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace sitcalc
