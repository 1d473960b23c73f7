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
#include <system_error>

#include "model/atomic_file.h"
#include "model/temporary_files.h"
#include "report/branches_csv.h"

namespace sitcalc {

namespace {

// The error number comes in as a value, so building the string cannot change it before strerror
// reads it.
std::string Failure(const char* what, const std::string& path, int err) {
  return std::string(what) + path + " (" + std::strerror(err) + ")";
}

std::string_view NodeName(const Network& net, int i) { return i > 0 ? net.node(i).name.view() : ""; }

void Empty(CsvRows& f, int fields) {
  for (int k = 0; k < fields; ++k) f.Empty();
}

void Name(CsvRows& f, std::string_view name) { f.Text(WithoutTrailingBlanks(name)); }

void SummaryFields(CsvRows& f, const Network& net, const FlowTable& flows, const BranchRows& rows,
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
}

void SummaryRow(CsvRows& f, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) {
  SummaryFields(f, net, flows, rows, label, s);
  f.EndRow();
}

void TextOrEmpty(CsvRows& f, std::string_view text) {
  if (text.empty()) {
    f.Empty();
  } else {
    f.Text(text);
  }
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

// ---- TextRows -----------------------------------------------------------------------

void TextRows::Separate() {
  if (!first_) text_.push_back(',');
  first_ = false;
}

void TextRows::Text(std::string_view s) {
  Separate();
  AppendCsvField(text_, s);
}

void TextRows::Integer(long long v) {
  Separate();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  text_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// The shortest text that reads back as the value in single precision:
// seven significant digits or more, and no digits of the computation's
// noise beyond them.
void TextRows::Number(double v) {
  Separate();
  if (!std::isfinite(v)) return;  // an empty field rather than "nan"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  text_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void TextRows::EndRow() {
  text_.push_back('\n');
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
  ProfileStepRows(net, flows, rows, label, s, step_rows_, node_rows_, branch_rows_);
}

void ProfileRows::Add(const Network& net, const FlowTable& flows, const BranchRows& rows,
                      std::string_view label, const StepSummary& s, const WorstOutageCells& worst) {
  SummaryFields(step_rows_, net, flows, rows, label, s);
  TextOrEmpty(step_rows_, worst.outage);
  TextOrEmpty(step_rows_, worst.outcome);
  step_rows_.EndRow();
  NodeRows(node_rows_, net, label, s.computed);
  BranchRowsOfStep(branch_rows_, flows, rows, label, s.computed);
}

bool ProfileCsv::Open(const ProfileCsvFiles& files, std::string& error, bool worst_outage) {
  for (const std::string* file : {&files.steps, &files.nodes, &files.branches})
    if (!CreateParentFolders(*file, error)) return false;
  if (!steps_.Open(files.steps, error) || !nodes_.Open(files.nodes, error) ||
      !branches_.Open(files.branches, error))
    return false;
  std::string header = CsvHeader(kProfileStepsColumns);
  if (worst_outage) {
    header.pop_back();  // the line end, to go after the trailing columns
    header += "," + CsvHeader(kProfileWorstOutageColumns);
  }
  steps_.Put(header);
  nodes_.Put(CsvHeader(kProfileNodesColumns));
  branches_.Put(CsvHeader(kProfileBranchesColumns));
  return true;
}

void ProfileCsv::Prepare(const ProfileRun& run, int slots) {
  // Room for a whole block in each slot, so that no step grows a buffer.
  const std::size_t label = LongestLabel(run);
  const std::size_t nodes = static_cast<std::size_t>(run.base().network_node_slots());
  const std::size_t rows = static_cast<std::size_t>(run.rows().count);
  while (slots_.size() < static_cast<std::size_t>(slots)) slots_.push_back(std::make_unique<ProfileRows>());
  for (const std::unique_ptr<ProfileRows>& r : slots_) {
    r->Clear();
    r->steps.reserve(kStepsPerBlock * (label + kSummaryRowText));
    r->nodes.reserve(kStepsPerBlock * nodes * (label + kNodeRowText));
    r->branches.reserve(kStepsPerBlock * rows * (label + kBranchRowText));
  }
}

void ProfileCsv::Computed(int slot, const Network& net, const FlowTable& flows,
                          const BranchRows& rows, std::string_view label, const StepSummary& s) {
  slots_[static_cast<std::size_t>(slot)]->Add(net, flows, rows, label, s);
}

void ProfileCsv::Computed(int slot, const Network& net, const FlowTable& flows,
                          const BranchRows& rows, std::string_view label, const StepSummary& s,
                          const WorstOutageCells& worst) {
  slots_[static_cast<std::size_t>(slot)]->Add(net, flows, rows, label, s, worst);
}

void ProfileCsv::Complete(int slot) {
  ProfileRows& r = *slots_[static_cast<std::size_t>(slot)];
  steps_.Put(r.steps);
  nodes_.Put(r.nodes);
  branches_.Put(r.branches);
  r.Clear();
}

bool ProfileCsv::Commit(std::string& error) {
  // All three are completed; the first failure is the one reported.
  std::string e1, e2, e3;
  // Three separate values rather than one && chain, which would skip the later commits after a
  // failure.
  const bool a = steps_.Commit(e1), b = nodes_.Commit(e2), c = branches_.Commit(e3);
  error = !a ? e1 : !b ? e2 : e3;
  return a && b && c;
}

}  // namespace sitcalc
