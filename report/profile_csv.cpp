#include "report/profile_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string_view NodeName(const Network& net, int i) { return i > 0 ? net.node(i).name.view() : ""; }

void Empty(CsvRows& f, int fields) {
  for (int k = 0; k < fields; ++k) f.Empty();
}

void Name(CsvRows& f, std::string_view name) { f.Text(WithoutTrailingBlanks(name)); }

void SummaryRow(CsvRows& f, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) {
  f.Text(label);
  f.Text(OutcomeWord(s.outcome));
  f.Integer(s.iterations);
  if (!s.computed) {
    Empty(f, 12);
  } else {
    f.Number(s.min_u);
    Name(f, NodeName(net, s.min_u_node));
    f.Number(s.max_u);
    Name(f, NodeName(net, s.max_u_node));
    if (s.max_loading_row >= 0) {
      f.Number(s.max_loading);
      Name(f, RowInput(flows, rows.row[s.max_loading_row]).name.view());
    } else {
      Empty(f, 2);
    }
    for (double v : {s.losses_p, s.losses_q, s.slack_p, s.slack_q}) f.Number(v);
    f.Integer(s.overloaded);
    f.Integer(s.out_of_band);
  }
  f.EndRow();
}

void NodeRows(CsvRows& f, const Network& net, std::string_view label, bool computed) {
  const int n = net.c.NUZ < net.network_node_slots() ? net.c.NUZ : net.network_node_slots();
  for (int i = 1; i <= n; ++i) {
    f.Text(label);
    Name(f, net.node(i).name.view());
    const int head = JoinedNode(net, i);
    if (computed && NodeInComputation(net, head)) {
      f.Number(net.node(head).U);
      f.Number(net.node(head).angle * kDegreesPerRadian);
    } else {
      Empty(f, 2);
    }
    f.EndRow();
  }
}

void BranchRowsOfStep(CsvRows& f, const FlowTable& flows, const BranchRows& rows,
                      std::string_view label, bool computed) {
  for (int k = 0; k < rows.count; ++k) {
    const BranchRow& r = rows.row[k];
    f.Text(label);
    Name(f, RowInput(flows, r).name.view());
    f.Integer(r.winding);
    if (computed && RowResult(flows, r).in_service) {
      const TerminalResult& t = RowTerminal(flows, r);
      f.Number(RowLoading(flows, r));
      f.Number(t.p);
      f.Number(t.q);
    } else {
      Empty(f, 3);
    }
    f.EndRow();
  }
}

bool NeedsQuotes(std::string_view s) {
  for (char c : s)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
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
    // Longer than the buffer (a long label): written through.
    for (char c : text) Put(c);
    return;
  }
  std::memcpy(buf_ + n_, text.data(), text.size());
  n_ += text.size();
}

void StreamedFile::Flush() {
  const char* p = buf_;
  std::size_t left = n_;
  n_ = 0;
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

// ---- StreamedRows -------------------------------------------------------------------

void StreamedRows::Separate() {
  if (!first_) f_.Put(',');
  first_ = false;
}

void StreamedRows::Text(std::string_view s) {
  Separate();
  if (!NeedsQuotes(s)) return f_.Put(s);
  f_.Put('"');
  for (char c : s) {
    if (c == '"') f_.Put('"');
    f_.Put(c);
  }
  f_.Put('"');
}

void StreamedRows::Integer(long long v) {
  Separate();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  f_.Put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The shortest text that reads back as the value in single precision:
// seven significant digits or more, and no digits of the computation's
// noise beyond them.
void StreamedRows::Number(double v) {
  Separate();
  if (!std::isfinite(v)) return;  // an empty field rather than "nan"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  f_.Put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void StreamedRows::EndRow() {
  f_.Put('\n');
  first_ = true;
}

// ---- the rows of a step ---------------------------------------------------------------

void ProfileStepRows(const Network& net, const FlowTable& flows, const BranchRows& rows,
                     std::string_view label, const StepSummary& s, CsvRows& steps, CsvRows& nodes,
                     CsvRows& branches) {
  SummaryRow(steps, net, flows, rows, label, s);
  NodeRows(nodes, net, label, s.computed);
  BranchRowsOfStep(branches, flows, rows, label, s.computed);
}

// ---- ProfileCsv ---------------------------------------------------------------------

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
  steps_.Put(CsvHeader(kProfileStepsColumns));
  nodes_.Put(CsvHeader(kProfileNodesColumns));
  branches_.Put(CsvHeader(kProfileBranchesColumns));
  return true;
}

void ProfileCsv::Step(const ProfileRun& run, std::size_t k) {
  Step(run.network(), run.flows(), run.rows(), run.label(k), run.summary(k));
}

void ProfileCsv::Step(const Network& net, const FlowTable& flows, const BranchRows& rows,
                      std::string_view label, const StepSummary& s) {
  ProfileStepRows(net, flows, rows, label, s, step_rows_, node_rows_, branch_rows_);
}

bool ProfileCsv::Commit(std::string& error) {
  // All three are completed; the first failure is the one reported.
  std::string e1, e2, e3;
  const bool a = steps_.Commit(e1), b = nodes_.Commit(e2), c = branches_.Commit(e3);
  error = !a ? e1 : !b ? e2 : e3;
  return a && b && c;
}

}  // namespace sitcalc
