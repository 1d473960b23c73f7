#include "report/profile_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/atomic_file.h"
#include "model/temporary_files.h"

namespace sitcalc {

namespace {

std::string Failure(const char* what, const std::string& path, int err) {
  return std::string(what) + path + " (" + std::strerror(err) + ")";
}

bool NeedsQuotes(std::string_view s) {
  for (char c : s)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

// A text field, quoted when it must be.
void Text(std::string& f, std::string_view s) {
  if (!NeedsQuotes(s)) {
    f.append(s);
    return;
  }
  f.push_back('"');
  for (char c : s) {
    if (c == '"') f.push_back('"');
    f.push_back(c);
  }
  f.push_back('"');
}

// The shortest text that reads back as the value in single precision:
// seven significant digits or more, and no digits of the computation's
// noise beyond them.
void Number(std::string& f, double v) {
  f.push_back(',');
  if (!std::isfinite(v)) return;  // an empty field rather than "nan"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  f.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Int(std::string& f, long long v) {
  f.push_back(',');
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  f.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Name(std::string& f, std::string_view name) {
  f.push_back(',');
  Text(f, WithoutTrailingBlanks(name));
}

void Empty(std::string& f, int fields) {
  for (int k = 0; k < fields; ++k) f.push_back(',');
}

std::string_view NodeName(const Network& net, int i) { return i > 0 ? net.node(i).name.view() : ""; }

void SummaryRow(std::string& f, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) {
  Text(f, label);
  f.push_back(',');
  f.append(OutcomeWord(s.outcome));
  Int(f, s.iterations);
  if (!s.computed) {
    Empty(f, 12);
  } else {
    Number(f, s.min_u);
    Name(f, NodeName(net, s.min_u_node));
    Number(f, s.max_u);
    Name(f, NodeName(net, s.max_u_node));
    if (s.max_loading_row >= 0) {
      Number(f, s.max_loading);
      Name(f, RowInput(flows, rows.row[s.max_loading_row]).name.view());
    } else {
      Empty(f, 2);
    }
    for (double v : {s.losses_p, s.losses_q, s.slack_p, s.slack_q}) Number(f, v);
    Int(f, s.overloaded);
    Int(f, s.out_of_band);
  }
  f.push_back('\n');
}

void NodeRows(std::string& f, const Network& net, std::string_view label, bool computed) {
  const int n = net.c.NUZ < net.network_node_slots() ? net.c.NUZ : net.network_node_slots();
  for (int i = 1; i <= n; ++i) {
    Text(f, label);
    Name(f, net.node(i).name.view());
    const int head = JoinedNode(net, i);
    if (computed && NodeInComputation(net, head)) {
      Number(f, net.node(head).U);
      Number(f, net.node(head).angle * kDegreesPerRadian);
    } else {
      Empty(f, 2);
    }
    f.push_back('\n');
  }
}

void BranchRowsOfStep(std::string& f, const FlowTable& flows, const BranchRows& rows,
                      std::string_view label, bool computed) {
  for (int k = 0; k < rows.count; ++k) {
    const BranchRow& r = rows.row[k];
    Text(f, label);
    Name(f, RowInput(flows, r).name.view());
    Int(f, r.winding);
    if (computed && RowResult(flows, r).in_service) {
      const TerminalResult& t = RowTerminal(flows, r);
      Number(f, RowLoading(flows, r));
      Number(f, t.p);
      Number(f, t.q);
    } else {
      Empty(f, 3);
    }
    f.push_back('\n');
  }
}

}  // namespace

// ---- StreamedFile -------------------------------------------------------------------

StreamedFile::~StreamedFile() { Drop(); }

bool StreamedFile::Open(const std::string& path, std::string& error) {
  Drop();
  path_ = path;
  temp_ = path + ".XXXXXX";
  fd_ = CreateTemporary(temp_);
  if (fd_ < 0) {
    error = Failure("NELZE ZAPSAT SOUBOR ", path, errno);
    return false;
  }
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // Keeping the permissions is not worth losing the data over.
  (void)fchmod(fd_, existed ? (st.st_mode & 07777) : static_cast<mode_t>(NewFileMode()));
  failed_ = false;
  n_ = 0;
  return true;
}

void StreamedFile::Put(std::string_view text) {
  if (text.size() > sizeof buf_ - n_) Flush();
  if (text.size() > sizeof buf_) {
    // Longer than the buffer (the rows of a block): written through.
    WriteOut(text.data(), text.size());
    return;
  }
  std::memcpy(buf_ + n_, text.data(), text.size());
  n_ += text.size();
}

void StreamedFile::Flush() {
  const std::size_t n = n_;
  n_ = 0;
  WriteOut(buf_, n);
}

void StreamedFile::WriteOut(const char* p, std::size_t left) {
  while (left > 0 && !failed_ && fd_ >= 0) {
    const ssize_t w = write(fd_, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      errno_ = errno;
      return;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
}

bool StreamedFile::Commit(std::string& error) {
  if (fd_ < 0) return false;
  Flush();
  if (close(fd_) != 0 && !failed_) {
    failed_ = true;
    errno_ = errno;
  }
  fd_ = -1;
  if (!failed_ && !ReplaceFile(temp_, path_, Durability::kRegenerable)) {
    failed_ = true;
    errno_ = errno;
  }
  if (!failed_) {
    ForgetTemporary(temp_);
    temp_.clear();
    return true;
  }
  RemoveTemporary(temp_);
  temp_.clear();
  error = Failure("CHYBA ZAPISU SOUBORU ", path_, errno_);
  return false;
}

void StreamedFile::Drop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) RemoveTemporary(temp_);
  temp_.clear();
}

// ---- ProfileCsv ---------------------------------------------------------------------

namespace {

// The most text a row can take besides its label (quoted, at most twice
// its length and two quotes): names of nine characters quoted, numbers of
// up to 24 characters, each field with its comma.
constexpr std::size_t kSummaryRowText = 20 + 21 * 14 + 1;
constexpr std::size_t kNodeRowText = 21 + 2 * 25 + 1;
constexpr std::size_t kBranchRowText = 21 + 25 + 3 * 25 + 1;

std::size_t LongestLabel(const ProfileRun& run) {
  std::size_t longest = 0;
  for (std::size_t k = 0; k < run.size(); ++k) longest = std::max(longest, run.label(k).size());
  return 2 * longest + 2;
}

}  // namespace

void ProfileRows::Clear() {
  steps.clear();
  nodes.clear();
  branches.clear();
}

void ProfileRows::Add(const Network& net, const FlowTable& flows, const BranchRows& rows,
                      std::string_view label, const StepSummary& s) {
  SummaryRow(steps, net, flows, rows, label, s);
  NodeRows(nodes, net, label, s.computed);
  BranchRowsOfStep(branches, flows, rows, label, s.computed);
}

bool ProfileCsv::Open(const ProfileCsvFiles& files, std::string& error) {
  for (const std::string* file : {&files.steps, &files.nodes, &files.branches}) {
    const std::filesystem::path dir = std::filesystem::path(*file).parent_path();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) {
      error = "cannot create " + dir.string() + ": " + ec.message();
      return false;
    }
  }
  if (!steps_.Open(files.steps, error) || !nodes_.Open(files.nodes, error) ||
      !branches_.Open(files.branches, error))
    return false;
  steps_.Put(
      "step,outcome,iterations,min_u_pu,min_u_node,max_u_pu,max_u_node,max_loading_pct,"
      "max_loading_branch,losses_p,losses_q,slack_p,slack_q,overloaded,out_of_band\n");
  nodes_.Put("step,node,u_pu,angle_deg\n");
  branches_.Put("step,branch,winding,loading_pct,p_from,q_from\n");
  return true;
}

void ProfileCsv::Prepare(const ProfileRun& run, int slots) {
  // Room for a whole block in each slot, so that no step grows a buffer.
  const std::size_t label = LongestLabel(run);
  const std::size_t nodes = static_cast<std::size_t>(run.base().network_node_slots());
  const std::size_t rows = static_cast<std::size_t>(run.rows().count);
  slots_.resize(static_cast<std::size_t>(slots));
  for (ProfileRows& r : slots_) {
    r.Clear();
    r.steps.reserve(kStepsPerBlock * (label + kSummaryRowText));
    r.nodes.reserve(kStepsPerBlock * nodes * (label + kNodeRowText));
    r.branches.reserve(kStepsPerBlock * rows * (label + kBranchRowText));
  }
}

void ProfileCsv::Computed(int slot, const Network& net, const FlowTable& flows,
                          const BranchRows& rows, std::string_view label, const StepSummary& s) {
  slots_[static_cast<std::size_t>(slot)].Add(net, flows, rows, label, s);
}

void ProfileCsv::Complete(int slot) {
  ProfileRows& r = slots_[static_cast<std::size_t>(slot)];
  steps_.Put(r.steps);
  nodes_.Put(r.nodes);
  branches_.Put(r.branches);
  r.Clear();
}

bool ProfileCsv::Commit(std::string& error) {
  // All three are completed; the first failure is the one reported.
  std::string e1, e2, e3;
  const bool a = steps_.Commit(e1), b = nodes_.Commit(e2), c = branches_.Commit(e3);
  error = !a ? e1 : !b ? e2 : e3;
  return a && b && c;
}

}  // namespace sitcalc
