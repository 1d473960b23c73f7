#include "python/script_network.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "calc/compute.h"
#include "calc/flows.h"
#include "calc/outages.h"
#include "calc/parallel_cases.h"
#include "calc/params.h"
#include "calc/profile_run.h"
#include "edit/element_edit.h"
#include "edit/node_edit.h"
#include "edit/scaling.h"
#include "edit/switching.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/line_reader.h"
#include "model/matpower_case.h"
#include "model/matpower_import.h"
#include "model/message.h"
#include "model/profile_file.h"
#include "model/relative_changes.h"
#include "model/type_table.h"
#include "model/variant_file.h"
#include "report/branches_csv.h"
#include "report/diagnosis.h"
#include "report/loadflow_protocol.h"
#include "report/dot_graph.h"
#include "report/matpower_export.h"
#include "report/nodes_csv.h"
#include "report/outages_report.h"
#include "report/profile_csv.h"

namespace sitcalc::script {

namespace {

// The echo of a record the readers show before their message about it:
// "  NAME(LINE): record".
bool RecordEcho(std::string_view line, std::string& file, int& number) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.find("): ");
  if (line.substr(0, 2) != "  " || open == std::string_view::npos || close == std::string_view::npos ||
      close < open + 2)
    return false;
  int n = 0;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    n = n * 10 + (line[i] - '0');
  }
  file.assign(line.substr(2, open - 2));
  number = n;
  return true;
}

// The error of messages that stopped a read: its text the error lines (all
// lines of the worst severity), its place the record echoed before the
// first of them.
ScriptError DataErrorOf(const std::vector<Message>& messages, const std::string& fallback) {
  int worst = 0;
  for (const Message& m : messages) worst = std::max(worst, m.severity);
  std::string text, file;
  int line = 0;
  std::string echo_file;
  int echo_line = 0;
  for (const Message& m : messages) {
    if (RecordEcho(m.text, echo_file, echo_line)) continue;
    if (worst == 0 || m.severity != worst) continue;
    if (!text.empty()) text += '\n';
    text += m.text;
    if (file.empty() && echo_line > 0) file = echo_file, line = echo_line;
  }
  ScriptError e(ScriptError::Kind::kDataError, text.empty() ? fallback : text);
  e.file = file;
  e.line = line;
  e.messages = messages;
  return e;
}

ScriptError CannotRead(const std::string& path) {
  ScriptError e(ScriptError::Kind::kCannotRead, "cannot read " + path);
  e.file = path;
  return e;
}

ScriptError BadArgument(const std::string& text) {
  return ScriptError(ScriptError::Kind::kBadArgument, text);
}

// The batch load flow's console: the protocol kept, no Esc, "pokracovat v
// iteracich Ano/Ne" answered N.
class ScriptConsole : public ScreenProtocol {
 public:
  explicit ScriptConsole(std::vector<std::string>& out) : out_(out) {}
  void Begin(std::string_view title) override { out_.emplace_back(title); }
  void ProtocolLine(std::string_view line, bool) override { out_.emplace_back(line); }
  bool EscPressed() override { return false; }
  bool TakesEsc() const override { return false; }
  bool ContinueIterating() override {
    out_.emplace_back(" pokracovat v iteracich Ano/Ne N");
    return false;
  }

 private:
  std::vector<std::string>& out_;
};

// The observer of a batch computation: the check's messages shown, its
// question answered by its preset answer, the protocol kept.
class ScriptObserver : public ComputeObserver {
 public:
  explicit ScriptObserver(std::vector<std::string>& out) : console_(out) {}
  bool ShowsCheck() const override { return true; }
  LoadFlowConsole* Protocol() override { return &console_; }

 private:
  ScriptConsole console_;
};

std::string ElementText(const Network& net, ElementKind kind, int index) {
  if (index <= 0) return {};
  if (kind == ElementKind::Node) return std::string(NodeLabel(net, index).trimmed());
  return std::string(BranchElementName(net, kind, index).trimmed());
}

Message MessageOf(const Network& net, const ComputeMessage& m) {
  return {m.severity,
          std::string(m.text()),
          std::string(StageWord(m.stage)),
          std::string(MessageCodeWord(m.code)),
          ElementText(net, m.element_kind, m.element),
          m.shown};
}

}  // namespace

// The program's lines: the screen's as messages, the change log's as its
// file holds them; the report is the screen (its lines are the screen's).
// A message's severity comes with its record, which comes just before its
// line; a line without one (an echoed record, a summary) is plain.
class ScriptNetwork::Sink : public MessageSink, public MessageRecorder {
 public:
  std::vector<Message> messages;
  std::vector<std::string> log;
  void Record(const MessageRecord& m) override {
    recorded_ = m.line;
    severity_ = m.severity;
  }
  void ScreenLine(std::string_view line) override {
    messages.push_back({line == recorded_ ? severity_ : 0, std::string(line), {}, {}, {}, true});
    recorded_.clear();
  }
  void ReportLine(std::string_view) override {}
  void LogLine(std::string_view line) override { log.emplace_back(line); }
  bool ReportIsScreen() const override { return true; }
  bool LogOn() const override { return true; }

 private:
  std::string recorded_;
  int severity_ = 0;
};

ScriptNetwork::ScriptNetwork()
    : sink_(std::make_unique<Sink>()),
      net_(std::make_unique<Network>()),
      work_(std::make_unique<LoadFlowWork>()),
      flows_(std::make_unique<FlowTable>()) {
  SetComputationDefaults(*net_);  // as the program starts; a 'P' record overrides them
  net_->c.VERSE = 1;
  net_->sink = sink_.get();
  net_->recorder = sink_.get();
}

ScriptNetwork::~ScriptNetwork() = default;

std::unique_ptr<ScriptNetwork> ScriptNetwork::Read(const ReadSources& src) {
  if (!src.base_text && !ReadableFile(src.base_path)) throw CannotRead(src.base_path);
  BaseDataSources in;
  in.base_path = src.base_path;
  in.base_text = src.base_text;
  in.type_path = src.type_path;
  in.type_text = src.type_text;
  if (!src.type_text && src.type_path.empty() && !src.base_text) in.type_path = TypeTableFor(src.base_path);
  if (!in.type_text && !in.type_path.empty() && !ReadableFile(in.type_path)) throw CannotRead(in.type_path);
  auto s = std::make_unique<ScriptNetwork>();
  const BaseDataOutcome r = ReadBaseData(*s->net_, in);
  if (r.error) {
    ScriptError e = DataErrorOf(s->sink_->messages, "the data have errors");
    // The echo names a file as the reader shows it; the error the path read.
    for (const std::string& path : {in.base_path, in.type_path})
      if (!e.file.empty() && std::filesystem::path(path).filename() == e.file) e.file = path;
    throw e;
  }
  return s;
}

std::unique_ptr<ScriptNetwork> ScriptNetwork::ReadMatpower(const std::string& path,
                                                           const std::optional<std::string>& text) {
  MatpowerCase mpc;
  std::string why;
  if (text) {
    if (!ParseMatpowerCase(*text, mpc, why)) throw DataErrorOf({}, path + ":" + why);
  } else {
    switch (ReadMatpowerCaseFile(path, mpc, why)) {
      case MatpowerRead::kOk: break;
      case MatpowerRead::kCannotRead: throw CannotRead(path);
      case MatpowerRead::kSyntax: throw DataErrorOf({}, path + ":" + why);
    }
  }
  auto converted = std::make_unique<Network>();
  if (!ConvertMatpowerCase(mpc, *converted, why)) throw DataErrorOf({}, path + ": " + why);
  // Read back from the text of the data file the import writes, so that
  // the network is the one that file holds.
  std::string data;
  if (!FormatBaseDataChecked(*converted, data, why))
    throw DataErrorOf({}, path + ": the data file cannot hold the converted case (" + why + ")");
  ReadSources src;
  src.base_path = std::filesystem::path(path).replace_extension(".DAT").string();
  src.base_text = std::move(data);
  return Read(src);
}

std::size_t ScriptNetwork::MessageMark() const { return sink_->messages.size(); }

std::vector<Message> ScriptNetwork::MessagesSince(std::size_t mark) const {
  return {sink_->messages.begin() + static_cast<std::ptrdiff_t>(mark), sink_->messages.end()};
}

ComputeReport ScriptNetwork::Compute() {
  std::lock_guard hold(lock_);
  ComputeReport report;
  ScriptObserver observer(report.protocol);
  flows_valid_ = false;
  const ComputeResult r = ComputeNetwork(*net_, *work_, kAllStages, &observer);
  report.outcome = r.outcome;
  report.stage = StageWord(r.stage);
  report.iterations = r.iterations;
  if (r.worst_node > 0) report.worst_node = std::string(NodeLabel(*net_, r.worst_node).trimmed());
  report.worst_dp = r.worst_dp;
  report.worst_dq = r.worst_dq;
  for (const ComputeMessage& m : r.messages) report.messages.push_back(MessageOf(*net_, m));
  report.messages_left_out = r.messages_left_out;
  last_ = r;
  computed_ = r.computed();
  load_flow_ran_ = r.stage == ComputeStage::LoadFlow;
  return report;
}

bool ScriptNetwork::computed() const { return computed_; }

void ScriptNetwork::RequireComputed(const char* what) const {
  if (!computed_)
    throw BadArgument(std::string(what) + ": the network is not computed (compute() first; it must converge)");
}

// The branch flows as branches.csv has them: from the voltages when the
// computation converged, else every branch without flows.
void ScriptNetwork::FillFlows() {
  if (flows_valid_) return;
  ComputeAllFlows(*net_, *flows_);
  if (!computed_) {
    for (BranchResult& r : flows_->line) r = BranchResult{};
    for (BranchResult& r : flows_->trafo2) r = BranchResult{};
    for (BranchResult& r : flows_->trafo3) r = BranchResult{};
  }
  flows_valid_ = true;
}

Columns ScriptNetwork::Nodes() {
  std::lock_guard hold(lock_);
  Columns c(kNodesCsvColumns);
  NodesCsvRows(*net_, computed_, c);
  return c;
}

Columns ScriptNetwork::Branches() {
  std::lock_guard hold(lock_);
  FillFlows();
  Columns c(kBranchesCsvColumns);
  BranchesCsvRows(*flows_, c);
  return c;
}

namespace {

Name9 ElementName(const std::string& name) {
  if (name.empty() || name.size() > Name9::size())
    throw BadArgument("\"" + name + "\": a name has 1 to 9 characters");
  return Name9(name);
}

}  // namespace

void ScriptNetwork::SetLoad(const std::string& node, double p, double q) {
  std::lock_guard hold(lock_);
  edit::NodeForm f;
  if (edit::LoadNodeForm(*net_, ElementName(node), f) != edit::NodeStart::kExisting)
    throw BadArgument("no node named \"" + node + "\"");
  if (!std::isfinite(p) || !std::isfinite(q)) throw BadArgument("set_load: the load must be finite");
  f.PODB = static_cast<float>(p);
  f.QODB = static_cast<float>(q);
  const std::size_t mark = MessageMark();
  if (!edit::ApplyNode(*net_, f, edit::EditMode::kCorrection)) {
    ScriptError e = BadArgument("set_load " + node + " refused");
    e.messages = MessagesSince(mark);
    if (!e.messages.empty()) e = DataErrorOf(e.messages, e.what());
    e.kind = ScriptError::Kind::kBadArgument;
    throw e;
  }
  computed_ = false;
  flows_valid_ = false;
}

void ScriptNetwork::Switch(const std::string& branch, int state) {
  std::lock_guard hold(lock_);
  const BranchRef b = FindBranch(*net_, ElementName(branch).view());
  if (!b) throw BadArgument("no line or transformer named \"" + branch + "\"");
  const int full = edit::BranchFullState(b.kind);
  const int code = state < 0 ? full : state;
  if (code > full || !edit::SetBranchState(*net_, b, code))
    throw BadArgument("switch " + branch + ": the state is 0 to " + std::to_string(full));
  computed_ = false;
  flows_valid_ = false;
}

void ScriptNetwork::Scale(double p, std::optional<double> q, int area) {
  std::lock_guard hold(lock_);
  const double kq = q ? *q : p;  // as "P" presets Q to P
  if (area < 0 || area > net_->c.NOBL) throw BadArgument("scale: no area " + std::to_string(area));
  if (!PowerFactorAllowed(p) || !PowerFactorAllowed(kq))
    throw BadArgument("scale: the factors are 0 to 10");
  if (!edit::ScalePowers(*net_, area, static_cast<float>(p), static_cast<float>(kq)))
    throw BadArgument("scale: refused");
  computed_ = false;
  flows_valid_ = false;
}

void ScriptNetwork::ScaleVoltages(double u, int area) {
  std::lock_guard hold(lock_);
  if (area < 0 || area > net_->c.NOBL) throw BadArgument("scale: no area " + std::to_string(area));
  if (!VoltageFactorAllowed(u)) throw BadArgument("scale: the voltage factor is 0.5 to 1.5");
  if (!edit::ScaleSupplyVoltages(*net_, area, static_cast<float>(u))) throw BadArgument("scale: refused");
  computed_ = false;
  flows_valid_ = false;
}

std::vector<std::string> ScriptNetwork::ChangeLog() {
  std::lock_guard hold(lock_);
  return sink_->log;
}

std::vector<Message> ScriptNetwork::Messages() {
  std::lock_guard hold(lock_);
  return sink_->messages;
}

Columns ScriptNetwork::Outages(const OutageRequest& request) {
  std::lock_guard hold(lock_);
  RequireComputed("outages");
  if (!(request.band_lo > 0 && request.band_hi > request.band_lo && request.band_hi < 1000))
    throw BadArgument("outages: the band is (LO, HI) in percent of nominal, 0 < LO < HI");
  auto list = std::make_unique<OutageList>();
  if (!request.names) {
    ListBranchesInService(*net_, *list);
  } else {
    for (const std::string& name : *request.names) {
      const OutageElement e = FindBranch(*net_, ElementName(name).view());
      if (!e)
        throw BadArgument("outages: no line or transformer named \"" + name + "\"");
      bool listed = false;  // a branch named twice is screened once
      for (int k = 0; k < list->count; ++k)
        listed |= list->element[k].kind == e.kind && list->element[k].index == e.index;
      if (!listed && !list->Add(e)) throw BadArgument("outages: more names than branches");
    }
  }
  auto work = std::make_unique<OutageWork>();
  const VoltageBand band{request.band_lo / 100.0, request.band_hi / 100.0};
  ScreenOutages(*net_, *list, band, *work, nullptr, ThreadsFor(request.jobs));
  Columns c(kOutagesCsvColumns);
  OutagesCsvRows(*net_, *work, c);
  return c;
}

ProfileTables::ProfileTables()
    : steps(kProfileStepsColumns), nodes(kProfileNodesColumns), branches(kProfileBranchesColumns) {}

void ProfileTables::TakeRows(ProfileTables& part) {
  steps.TakeRows(part.steps);
  nodes.TakeRows(part.nodes);
  branches.TakeRows(part.branches);
}

namespace {

// The steps of a run into tables: each slot's block into tables of its
// own, moved to the end of the run's tables when the block's turn comes,
// so that the rows stand in step order whatever thread computed them.
class ProfileTablesSink : public ProfileStepSink {
 public:
  explicit ProfileTablesSink(ProfileTables& tables) : tables_(tables) {}
  void Prepare(const ProfileRun&, int slots) override {
    while (slots_.size() < static_cast<std::size_t>(slots)) slots_.push_back(std::make_unique<ProfileTables>());
  }
  void Computed(int slot, const Network& net, const FlowTable& flows, const BranchRows& rows,
                std::string_view label, const StepSummary& s) override {
    ProfileTables& t = *slots_[static_cast<std::size_t>(slot)];
    ProfileStepRows(net, flows, rows, label, s, t.steps, t.nodes, t.branches);
  }
  void Complete(int slot) override { tables_.TakeRows(*slots_[static_cast<std::size_t>(slot)]); }

 private:
  ProfileTables& tables_;
  std::vector<std::unique_ptr<ProfileTables>> slots_;
};

}  // namespace

ProfileTables ScriptNetwork::Profile(const ProfileRequest& request) {
  std::lock_guard hold(lock_);
  if (!load_flow_ran_) throw BadArgument("profile: the network is not computed (compute() first)");
  const std::string& path = request.path;
  std::string steps;
  if (request.text)
    steps = *request.text;
  else if (!ReadableFile(path) || !ReadWholeFile(path, steps))
    throw CannotRead(path);
  auto profile = std::make_unique<LoadProfile>();
  ProfileFault fault;
  if (!ParseProfile(steps, *profile, fault) || !CheckProfileAreas(*profile, net_->c.NOBL, fault))
    throw DataErrorOf({}, DescribeProfileFault(path, fault));
  auto run = std::make_unique<ProfileRun>(*net_, *profile, ThreadsFor(request.jobs));
  ProfileTables t;
  ProfileTablesSink sink(t);
  run->Run(&sink);
  return t;
}

Diagnosis ScriptNetwork::Diagnose() {
  std::lock_guard hold(lock_);
  if (!load_flow_ran_ || !DiagnosableFailure(last_))
    throw BadArgument("diagnose: the last computation did not fail in the load flow");
  auto scratch = std::make_unique<DiagnosisScratch>();
  DiagnosisResult result;
  DiagnoseComputation(*net_, *work_, last_, *scratch, result);
  struct Lines : DiagnosisLines {
    std::vector<std::string> lines;
    void Line(std::string_view line) override { lines.emplace_back(line); }
  } text;
  WriteDiagnosis(*net_, result, text);
  return {std::move(text.lines), DiagnosisCsv(*net_, result)};
}

void ScriptNetwork::WriteData(const std::string& path) {
  std::lock_guard hold(lock_);
  std::string why;
  if (!WriteDataFile(*net_, path, &why)) throw ScriptError(ScriptError::Kind::kCannotWrite, why);
}

void ScriptNetwork::SaveVariant(const std::string& path) {
  std::lock_guard hold(lock_);
  std::string why;
  if (SaveVariantFile(*net_, path, &why) != VariantStatus::kOk)
    throw ScriptError(ScriptError::Kind::kCannotWrite, why);
}

std::string ScriptNetwork::ToMatpower(const std::string& name) {
  std::lock_guard hold(lock_);
  RequireComputed("to_matpower");
  if (!IsMatlabFunctionName(name))
    throw BadArgument("to_matpower: \"" + name +
                      "\" cannot be a MATLAB function name (a letter, then letters, digits or _, "
                      "and no keyword), by which MATPOWER calls the case");
  return MatpowerCaseText(*net_, name);
}

std::string ScriptNetwork::ToDot() {
  std::lock_guard hold(lock_);
  RequireComputed("to_dot");
  return DotGraphText(*net_);
}

std::string ScriptNetwork::Name() {
  std::lock_guard hold(lock_);
  return std::string(WithoutTrailingBlanks(net_->c.network_name.view()));
}

int ScriptNetwork::NodeCount() {
  std::lock_guard hold(lock_);
  return net_->c.NUZ;
}

int ScriptNetwork::BranchCount() {
  std::lock_guard hold(lock_);
  return net_->c.NVED + net_->c.NT2 + net_->c.NT3;
}

}  // namespace sitcalc::script
