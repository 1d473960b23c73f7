#include "report/channel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/atomic_file.h"
#include "model/temporary_files.h"
#include "ui/screen.h"

extern char** environ;

namespace sitcalc {

namespace {

constexpr std::string_view kWidthWarning = "PRI VYSTUPU BUDE PREKROCENA MAXIMALNI DELKA RADKU !";

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string DirOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The program of that name on PATH (or the name itself when it has a '/').
std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs program with the file as its only argument, input and output on
// /dev/null; true when it exits with status 0.
bool RunPrinter(const std::string& program, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  std::string arg0 = program, arg1 = file;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void HeaderBlock::Clear() {
  std::memset(text, ' ', sizeof text);
  for (int i = 0; i < kLines; ++i) {
    length[i] = 0;
    blanks_after[i] = 0;
    colour[i] = 3;
  }
  first_heading = 0;
  last_line = -1;
  lines_per_element = 1;
  element_count = 0;
}

ReportChannel::ReportChannel(Network& net, ui::Screen* screen) : net_(net), screen_(screen) {
  header_.Clear();
}

ReportChannel::~ReportChannel() { Close(); }

namespace {
// Large enough for a whole report of the largest network: one write.
constexpr std::size_t kHeldBytes = std::size_t{1} << 16;
}  // namespace

void ReportChannel::HoldLines() {
  if (out_ == nullptr) return;
  // Not cleared: lines are only written into it, and a short report then
  // touches only the pages it fills.
  if (!held_) held_ = std::make_unique_for_overwrite<char[]>(kHeldBytes);
  // The held lines go to the stream as one block; it keeps none of its own,
  // so the block goes out in one write.
  std::setvbuf(out_, nullptr, _IONBF, 0);
  line_flush_ = false;
}

bool ReportChannel::Hold(const char* record, std::size_t n) {
  const bool ok = held_size_ + n <= kHeldBytes || WriteHeld();
  std::memcpy(held_.get() + held_size_, record, n);
  held_size_ += n;
  return ok;
}

bool ReportChannel::WriteHeld() {
  const std::size_t n = held_size_;
  held_size_ = 0;
  return n == 0 || (out_ != nullptr && std::fwrite(held_.get(), 1, n, out_) == n);
}

void ReportChannel::Init() {
  net_.c.output_unit = screen_unit_;
  net_.c.report_file.set("CON");
  wide_ = 0;
  if (net_.c.NRS == 0) net_.c.NRS = 66;
  if (net_.c.NZR == 0) net_.c.NZR = 132;
  line_count() = 0;
  last_name_.clear();
  // Switched-off elements are listed with "VYPNUTO" unless "TN" turns it
  // off: after switching a line off the engineer expects to see it.
  print_switched_off_ = true;
  SetPageControl();
  CheckWidth();
}

void ReportChannel::set_wide(bool w) { wide_ = w ? 1 : 0; }

int ReportChannel::line_limit() const {
  if (is_screen()) return screen_ != nullptr ? screen_->state().screen_width : 80;
  return wide_ ? net_.c.NZR : 80;
}

void ReportChannel::SetPageControl() {
  if (is_screen()) page_control_ = ' ';
  else if (net_.c.output_unit == kUnitPrinter) page_control_ = net_.c.NRS >= 1 ? '1' : '0';
  else page_control_ = net_.c.NRS >= 1 ? '\f' : '\n';
}

// ---- devices ------------------------------------------------------------------

void ReportChannel::UseScreen() {
  Close();
  net_.c.output_unit = screen_unit_;
  net_.c.report_file.set("CON");
  wide_ = 0;
  SetPageControl();
}

bool ReportChannel::UsePrinter(std::string& error) {
  Close();
  // The spool file is created at the first line written.
  net_.c.output_unit = kUnitPrinter;
  net_.c.report_file.set("PRN");
  target_.clear();
  written_ = false;
  write_failed_ = false;
  SetPageControl();
  (void)error;
  return true;
}

bool ReportChannel::ProtectedTarget(const std::string& path) const {
  return SameFile(path, std::string(net_.c.base_file.trimmed())) ||
         SameFile(path, std::string(net_.c.type_file.trimmed())) || SameFile(path, protected_path_);
}

bool ReportChannel::UseFile(const std::string& path, FileMode mode, std::string& error) {
  if (path.empty() || path.size() > 60) {
    error = "NEPRIPUSTNE JMENO SOUBORU";
    return false;
  }
  if (ProtectedTarget(path)) {
    error = "DO SOUBORU " + path + " NELZE VYSTUP ZAPISOVAT (VSTUPNI DATA NEBO PROTOKOL ZMEN)";
    return false;
  }
  Close();
  if (!OpenStream(path, mode, error)) {
    UseScreen();
    return false;
  }
  net_.c.output_unit = kUnitFile;
  net_.c.report_file.set(path);
  SetPageControl();
  return true;
}

bool ReportChannel::UseDescriptor(int fd, const std::string& name, std::string& error) {
  Close();
  const int flags = fcntl(fd, F_GETFL);
  int err = flags < 0 ? errno : EBADF;
  int copy = -1;
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
    copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    err = errno;
  }
  // "w" on a descriptor neither truncates nor changes its file's flags.
  line_flush_ = true;
  out_ = copy >= 0 ? fdopen(copy, "w") : nullptr;
  if (out_ == nullptr) {
    if (copy >= 0) {
      err = errno;
      close(copy);
    }
    error = "SOUBOR " + name + " NELZE OTEVRIT: " + std::strerror(err);
    return false;
  }
  written_ = false;
  write_failed_ = false;
  target_ = name;
  temp_.clear();
  net_.c.output_unit = kUnitFile;
  net_.c.report_file.set(name);
  SetPageControl();
  return true;
}

bool ReportChannel::OpenStream(const std::string& path, FileMode mode, std::string& error) {
  line_flush_ = true;
  written_ = false;
  reported_ = false;
  write_failed_ = false;
  target_ = path;
  temp_.clear();
  if (mode == FileMode::kAppend) {
    out_ = std::fopen(path.c_str(), "a");
  } else if (mode == FileMode::kNew) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    out_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (fd >= 0 && out_ == nullptr) close(fd);
  } else {
    // Replace: write beside the file (through a symbolic link to the file it
    // names) and rename over it when the report is complete.
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) != nullptr) target_ = real;
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
      error = "SOUBOR " + path + " NELZE OTEVRIT: " + std::strerror(EISDIR);
      target_.clear();
      return false;
    }
    if (stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
      // A device or a pipe is written into; a rename would replace the node.
      out_ = std::fopen(target_.c_str(), "w");
      if (out_ == nullptr) {
        error = "SOUBOR " + path + " NELZE OTEVRIT: " + std::strerror(errno);
        target_.clear();
        return false;
      }
      return true;
    }
    std::string tmpl = DirOf(target_) + "/.sitcalc-report-XXXXXX";
    int fd = CreateTemporary(tmpl, 0, O_CLOEXEC);
    if (fd >= 0) {
      struct stat st {};
      // The replacement gets the old file's permissions, a new file the usual ones.
      fchmod(fd, stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                 : static_cast<mode_t>(NewFileMode()));
      out_ = fdopen(fd, "w");
      if (out_ == nullptr) {
        close(fd);
        RemoveTemporary(tmpl);
      } else {
        temp_ = tmpl;
        HoldLines();  // nobody reads the temporary before it is complete
      }
    }
  }
  if (out_ == nullptr) {
    error = "SOUBOR " + path + " NELZE OTEVRIT: " + std::strerror(errno);
    target_.clear();
    return false;
  }
  return true;
}

void ReportChannel::CommitReplacement() {
  if (temp_.empty() || out_ == nullptr) return;
  // A report can be written again: it is renamed whole, not forced to the disk.
  bool ok = WriteHeld() && std::fflush(out_) == 0 && !write_failed_;
  ok = std::fclose(out_) == 0 && ok;
  out_ = nullptr;
  if (ok && ReplaceFile(temp_, target_, Durability::kRegenerable)) {
    ForgetTemporary(temp_);
    temp_.clear();
    // The file is ours now: later reports are appended to it.
    line_flush_ = true;
    out_ = std::fopen(target_.c_str(), "a");
    if (out_ == nullptr) write_failed_ = true;
    return;
  }
  RemoveTemporary(temp_);
  temp_.clear();
  write_failed_ = true;
  if (screen_ != nullptr)
    screen_->MessageBox(" CHYBA ZAPISU, SOUBOR " + target_ + " ZUSTAVA BEZE ZMENY ");
}

void ReportChannel::HandSpoolToPrinter() {
  if (out_ == nullptr) return;
  bool ok = WriteHeld() && std::fflush(out_) == 0 && !write_failed_;
  ok = std::fclose(out_) == 0 && ok;
  out_ = nullptr;
  std::string spool = target_;
  target_.clear();
  if (!ok) {
    kept_spool_ = spool;
    if (screen_ != nullptr) screen_->MessageBox(" CHYBA ZAPISU TISKU DO SOUBORU " + spool + " ");
    return;
  }
  for (const std::string& name : {lpr_, lp_}) {
    std::string program = FindProgram(name);
    if (!program.empty() && RunPrinter(program, spool)) {
      unlink(spool.c_str());
      kept_spool_.clear();
      return;
    }
  }
  kept_spool_ = spool;
  if (screen_ != nullptr) screen_->MessageBox(" TISK NEODESLAN, ZUSTAVA V SOUBORU " + spool + " ");
}

void ReportChannel::EndOfReport() {
  if (out_ == nullptr) return;
  if (net_.c.output_unit == kUnitPrinter) {
    if (written_) HandSpoolToPrinter();
  } else if (!temp_.empty()) {
    // The frame of a variant alone is no report: the old file stays.
    if (reported_) CommitReplacement();
  } else if (!WriteHeld() || std::fflush(out_) != 0) {
    write_failed_ = true;
  }
  written_ = false;
}

void ReportChannel::CloseStream() {
  if (out_ != nullptr) {
    // The lines of a dropped replacement go nowhere; those of a file that
    // is ours must reach it.
    const bool ours = temp_.empty();
    if (ours && !WriteHeld()) write_failed_ = true;
    if (std::fclose(out_) != 0 && ours) write_failed_ = true;
  }
  held_size_ = 0;
  out_ = nullptr;
  if (!temp_.empty()) RemoveTemporary(temp_);
  temp_.clear();
}

void ReportChannel::Close() {
  // A replacement that no complete report has committed is dropped (Ctrl+C,
  // a change of device before any report): the old file stays whole.
  if (temp_.empty()) EndOfReport();
  CloseStream();
  target_.clear();
}

// ---- lines ------------------------------------------------------------------------

void ReportChannel::WriteScreenLine(std::string_view line) {
  if (screen_ == nullptr) return;
  ui::ScreenState& st = screen_->state();
  if (st.window_row >= st.top_row && st.window_row < st.message_row) {
    int n = std::min<int>(static_cast<int>(line.size()), st.screen_width);
    screen_->WriteAt(st.window_row, st.left_col, line, n);
  }
  ++st.window_row;
}

namespace {
// Room for the longest record (a report line of the widest form, a heading
// line) and its line end.
constexpr std::size_t kRecordRoom = HeaderBlock::kWidth + 256;
}  // namespace

void ReportChannel::WriteRecord(std::string_view record) {
  char buf[kRecordRoom + 1];
  const std::size_t n = std::min(record.size(), kRecordRoom);
  std::memcpy(buf, record.data(), n);
  PutRecord(buf, n);
}

bool ReportChannel::OpenSpool() {
  std::string tmpl = spool_dir_ + "/SITCALC-TISK-XXXXXX.PRN";
  int fd = mkostemps(tmpl.data(), 4, O_CLOEXEC);
  out_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (out_ == nullptr) {
    if (fd >= 0) close(fd);
    write_failed_ = true;
    if (screen_ != nullptr) screen_->MessageBox(" NELZE VYTVORIT SOUBOR PRO TISK V " + spool_dir_ + " ");
    return false;
  }
  target_ = tmpl;
  HoldLines();  // handed over whole at the end of the report
  return true;
}

void ReportChannel::PutRecord(char* buf, std::size_t n) {
  if (net_.c.output_unit == kUnitPrinter && out_ == nullptr && !write_failed_ && !OpenSpool()) return;
  if (out_ == nullptr) return;
  n = std::min(n, static_cast<std::size_t>(std::max(0, line_limit())));
  // The record and its line end go out in one write.
  char* from = buf;
  std::size_t size = n;
  if (net_.c.output_unit == kUnitPrinter) {
    // Carriage control: '1' starts a new page, anything else a new line.
    const bool new_page = n > 0 && buf[0] == '1';
    if (new_page) {
      buf[0] = '\f';
    } else if (n > 0) {
      ++from;
      --size;
    }
    if (!new_page || n > 1) from[size++] = '\n';
  } else {
    from[size++] = '\n';
  }
  bool ok = !line_flush_ ? Hold(from, size) : std::fwrite(from, 1, size, out_) == size;
  if (line_flush_ && net_.c.output_unit != kUnitPrinter) ok = ok && std::fflush(out_) == 0;
  written_ = true;
  if (!framing_) reported_ = true;
  if (!ok && !write_failed_) {
    write_failed_ = true;
    if (screen_ != nullptr)
      screen_->MessageBox(" CHYBA ZAPISU VYSTUPU DO SOUBORU " + std::string(output_name()) + " ");
  }
}

void ReportChannel::WriteLine(int n, std::string_view line) {
  ++line_count();
  if (is_screen()) {
    WriteScreenLine(line);
    return;
  }
  char buf[kRecordRoom + 1];
  const std::size_t size = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(kRecordRoom)));
  const std::size_t take = std::min(line.size(), size);
  std::memcpy(buf, line.data(), take);
  std::memset(buf + take, ' ', size - take);
  PutRecord(buf, size);
}

// ---- width ----------------------------------------------------------------------

void ReportChannel::CheckWidth() {
  int need = wide_ ? kWideNeed : kNarrowNeed;
  if (need > line_limit() && screen_ != nullptr) screen_->MessageBox(std::string(kWidthWarning));
}

}  // namespace sitcalc
