#include "calc/outages.h"

#include <algorithm>
#include <utility>

#include "calc/compute.h"
#include "calc/parallel_cases.h"

namespace sitcalc {

namespace {

int8_t& Stav(Network& net, OutageElement e) {
  switch (e.kind) {
    case ElementKind::Trafo2: return net.trafo2(e.index).STAV;
    case ElementKind::Trafo3: return net.trafo3(e.index).STAV;
    default: return net.line(e.index).STAV;
  }
}

int8_t& SavedState(Network& net, OutageElement e) {
  switch (e.kind) {
    case ElementKind::Trafo2: return net.trafo2(e.index).saved_state;
    case ElementKind::Trafo3: return net.trafo3(e.index).saved_state;
    default: return net.line(e.index).saved_state;
  }
}

int8_t StavOf(const Network& net, ElementKind kind, int index) {
  switch (kind) {
    case ElementKind::Trafo2: return net.trafo2(index).STAV;
    case ElementKind::Trafo3: return net.trafo3(index).STAV;
    default: return net.line(index).STAV;
  }
}

// The copy a computation of the screening runs on: silent (no message
// reaches the user's screen, report or change log, no protocol), and
// starting from the voltages the copy holds, as "VZ" does after a
// successful computation.
void PrepareCopy(const Network& base, Network& net) {
  net = base;
  net.DetachMessages();
  ControlBlock& c = net.c;
  c.error = 0;
  c.numeric_reported = 0;
  c.NTM = 0;
  c.start_mode = 'P';
  c.NIMN = 3;
  c.PJAK = 0;
}

// Switched off at every end, with nothing saved that a check would restore.
void SwitchOffCompletely(Network& net, OutageElement e) {
  Stav(net, e) = 0;
  SavedState(net, e) = 0;
}

// Nodes in the computation of the base case that the outage cut off.
void CountCutOff(const Network& base, const Network& net, OutageResult& r) {
  const int n = ElementCount(base, ElementKind::Node);
  for (int i = 1; i <= n; ++i) {
    if (!NodeInComputation(base, i) || NodeInComputation(net, i)) continue;
    const Node& node = base.node(i);
    ++r.isolated_nodes;
    r.lost_p += node.PODB;
    r.lost_q += node.QODB;
    if (node.delivery >= 1 && node.delivery <= kMaxDelivery)
      r.lost_gen_p += base.deliveries[node.delivery - 1].PDOD;
  }
}

// The voltages and the loadings (a three-winding transformer at its most
// loaded winding) of the computed outage, from its branch flows.
void Measure(Network& net, VoltageBand band, FlowTable& flows, BranchRows& rows, OutageResult& r) {
  ComputeAllFlows(net, flows);
  ListBranchRows(flows, rows);
  NetworkMeasures m;
  MeasureVoltages(net, band, m);
  MeasureLoadings(flows, rows, m);
  r.min_u = m.min_u, r.max_u = m.max_u;
  r.min_u_node = m.min_u_node, r.max_u_node = m.max_u_node;
  r.out_of_band = m.out_of_band;
  r.overloaded = m.overloaded;
  if (m.max_loading_row < 0) return;
  const BranchRow& most = rows.row[m.max_loading_row];
  r.max_loading = m.max_loading;
  r.max_loading_branch = {ElementKindOf(most.kind), most.index + 1};
}

void KeepBaseStructure(const Network& net, BaseStructure& b) {
  const MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  b.nnodes = nn;
  b.ref = net.c.ref_node;
  b.adm_row.assign(m.adm_row.begin(), m.adm_row.begin() + nn + 1);
  b.adm_col.assign(m.adm_col.begin(), m.adm_col.begin() + (m.adm_row[nn] - 1));
  b.in_computation.resize(nn);
  for (int i = 1; i <= nn; ++i) b.in_computation[i - 1] = NodeInComputation(net, i);
  b.valid = true;
}

// Whether the matrix of net fits into the base structure: the same nodes
// in the computation and the same reference, each row's neighbours among
// those of the base row, in the same order.
bool FitsBaseStructure(const Network& net, const BaseStructure& b) {
  const int nn = net.c.NNODES;
  if (!b.valid || nn != b.nnodes || net.c.ref_node != b.ref) return false;
  for (int i = 1; i <= nn; ++i)
    if (NodeInComputation(net, i) != static_cast<bool>(b.in_computation[i - 1])) return false;
  const MatrixBlock& m = net.matrix;
  for (int i = 1; i <= nn; ++i) {
    int q = b.adm_row[i - 1] - 1;
    const int q_end = b.adm_row[i] - 1;
    for (int p = m.adm_row[i - 1] - 1; p < m.adm_row[i] - 1; ++p, ++q) {
      while (q < q_end && b.adm_col[q] != m.adm_col[p]) ++q;
      if (q == q_end) return false;
    }
  }
  return true;
}

// Places the matrix of net (which fits) into the base structure: each
// value moves to its neighbour's position in the base row, the positions
// of the branch taken out hold zeros. Rows are moved from the last one
// back, each from its end: a value never lands before where it stood, so
// nothing is overwritten before it has moved.
void PlaceIntoBaseStructure(Network& net, const BaseStructure& b) {
  MatrixBlock& m = net.matrix;
  const int nn = net.c.NNODES;
  for (int i = nn; i >= 1; --i) {
    int q = b.adm_row[i] - 2;
    const int q_first = b.adm_row[i - 1] - 1;
    for (int p = m.adm_row[i] - 2; p >= m.adm_row[i - 1] - 1; --p, --q) {
      for (; b.adm_col[q] != m.adm_col[p]; --q) m.off_g[q] = m.off_b[q] = 0.0;
      m.off_g[q] = m.off_g[p];
      m.off_b[q] = m.off_b[p];
    }
    for (; q >= q_first; --q) m.off_g[q] = m.off_b[q] = 0.0;
  }
  std::copy(b.adm_row.begin(), b.adm_row.end(), m.adm_row.begin());
  std::fill(m.adm_row.begin() + nn + 1, m.adm_row.end(), b.adm_row[nn]);
  std::copy(b.adm_col.begin(), b.adm_col.end(), m.adm_col.begin());
}

// The outage of e computed on a copy of base in net, as a warm step or
// from the base case's voltages with the network's own parameters; its
// matrix in the base structure where it fits.
ComputeResult ComputeOutageCopy(const Network& base, const BaseStructure& structure,
                                OutageElement e, bool warm, Network& net, LoadFlowWork& lf,
                                OtherStructure& other) {
  PrepareCopy(base, net);
  SwitchOffCompletely(net, e);
  lf.warm = warm;
  lf.iter = 0;
  const ComputeResult built = ComputeNetwork(net, lf, kCheckStage | kMatrixStage);
  if (!built.computed()) return built;
  if (FitsBaseStructure(net, structure)) {
    PlaceIntoBaseStructure(net, structure);
    return ComputeNetwork(net, lf, kOrderStage | kLoadFlowStage);
  }
  std::swap(lf.ordering, other.ordering);
  std::swap(lf.program, other.program);
  const ComputeResult r = ComputeNetwork(net, lf, kOrderStage | kLoadFlowStage);
  std::swap(lf.ordering, other.ordering);
  std::swap(lf.program, other.program);
  return r;
}

// A warm step checks the reactive limits from its first iteration on: far
// from the solution that may switch supplies it should not, and the
// iteration fail where the computation with the network's parameters
// (limits from NIMN on) converges. Such an outage is computed again so.
bool WarmStepMayFail(ComputeOutcome o) {
  return o == ComputeOutcome::NotConverged || o == ComputeOutcome::OutOfBand ||
         o == ComputeOutcome::ArithmeticFailure;
}

// One outage alone in the given area.
void ComputeOutageIn(const Network& base, const BaseStructure& structure, OutageElement e,
                     VoltageBand band, Network& net, LoadFlowWork& lf, FlowTable& flows,
                     BranchRows& rows, OtherStructure& other, OutageResult& r) {
  r = OutageResult{};
  r.element = e;
  ComputeResult computed = ComputeOutageCopy(base, structure, e, true, net, lf, other);
  if (WarmStepMayFail(computed.outcome))
    computed = ComputeOutageCopy(base, structure, e, false, net, lf, other);
  r.outcome = computed.outcome;
  r.iterations = computed.iterations;
  CountCutOff(base, net, r);
  if (!computed.computed()) return;
  r.computed = true;
  Measure(net, band, flows, rows, r);
}

// The screening's progress watcher told of the outages finished, with the
// name of the first outage of the list not yet finished.
class ProgressWatch : public CaseWatch {
 public:
  ProgressWatch(const Network& base, const OutageList& list, OutageProgress* progress)
      : base_(base), list_(list), progress_(progress) {}
  bool Going(int finished) override {
    const OutageElement e = list_.element[std::min(finished, list_.count - 1)];
    return progress_->Next(finished + 1, list_.count, BranchElementName(base_, e.kind, e.index));
  }

 private:
  const Network& base_;
  const OutageList& list_;
  OutageProgress* progress_;
};

}  // namespace

OutageList::OutageList() : element(kMaxOutages) {}

BaseStructure::BaseStructure() {
  adm_row.reserve(kOrderSlots);
  adm_col.reserve(kMaxOffDiag);
  in_computation.reserve(kMaxCompNodes);
}

bool OutageList::Add(OutageElement e) {
  if (count >= kMaxTableEntries) return false;
  if (count == static_cast<int>(element.size())) element.resize(2 * element.size() + 1);
  element[count++] = e;
  return true;
}

void ListBranchesInService(const Network& net, OutageList& list) {
  list.count = 0;
  int branches = 0;
  for (ElementKind kind : kBranchKinds) branches += ElementCount(net, kind);
  if (static_cast<int>(list.element.size()) < branches) list.element.resize(branches);
  for (ElementKind kind : kBranchKinds) {
    const int n = ElementCount(net, kind);
    for (int i = 1; i <= n; ++i)
      if (StavOf(net, kind, i) != 0) list.Add({kind, i});
  }
}

VoltageBand ScreeningBand(const Network& net) {
  const int16_t lo = net.selection.band[0], hi = net.selection.band[1];
  // The preselection holds per cent: 95 and 105 give 0.95 to 1.05. A lower limit of 0 or less, or
  // an upper one not above it, counts as no band, and the defaults of VoltageBand apply.
  if (lo > 0 && hi > lo) return {lo / 100.0, hi / 100.0};
  return {};
}

bool OutageIslanded(const OutageResult& r) { return r.computed && r.isolated_nodes > 0; }

std::string_view OutageOutcomeWord(const OutageResult& r) {
  return OutageIslanded(r) ? "islanded" : OutcomeWord(r.outcome);
}

std::string_view OutageKindCode(ElementKind kind) {
  switch (kind) {
    case ElementKind::Trafo2: return "trafo2";
    case ElementKind::Trafo3: return "trafo3";
    default: return "line";
  }
}

bool OutageMarked(const OutageResult& r) {
  return r.computed && (r.out_of_band > 0 || r.overloaded > 0);
}

const Name9& BranchElementName(const Network& net, ElementKind kind, int index) {
  switch (kind) {
    case ElementKind::Trafo2: return net.trafo2(index).name;
    case ElementKind::Trafo3: return net.trafo3(index).name;
    default: return net.line(index).name;
  }
}

void ComputeOutage(const Network& base, OutageElement e, VoltageBand band, OutageWork& work,
                   OutageResult& r) {
  ComputeOutageIn(base, work.base_structure, e, band, work.net, work.lf, work.flows, work.rows,
                  work.other, r);
}

ScreeningOutcome ScreenOutages(const Network& base, const OutageList& list, VoltageBand band,
                               OutageWork& work, OutageProgress* progress, int jobs) {
  ScreeningOutcome out;
  work.count = 0;
  if (static_cast<int>(work.result.size()) < list.count) work.result.resize(list.count);
  PrepareCopy(base, work.net);
  work.lf.warm = false;
  out.base = ComputeNetwork(work.net, work.lf, kAllStages).outcome;
  work.base_structure.valid = false;
  if (out.base != ComputeOutcome::Computed) {
    out.end = ScreeningEnd::BaseNotComputed;
    return out;
  }
  KeepBaseStructure(work.net, work.base_structure);
  const int threads = std::max(1, std::min(jobs, list.count));
  while (static_cast<int>(work.more_areas.size()) < threads - 1)
    work.more_areas.push_back(std::make_unique<OutageArea>());
  const auto compute = [&](int area, int k) {
    OutageResult& r = work.result[k];
    const OutageElement e = list.element[k];
    if (area == 0)
      return ComputeOutageIn(base, work.base_structure, e, band, work.net, work.lf, work.flows,
                             work.rows, work.other, r);
    OutageArea& a = *work.more_areas[area - 1];
    ComputeOutageIn(base, work.base_structure, e, band, a.net, a.lf, a.flows, a.rows, a.other, r);
  };
  ProgressWatch watch(base, list, progress);
  work.count = ComputeCases(list.count, threads, compute, progress != nullptr ? &watch : nullptr);
  if (work.count < list.count) out.end = ScreeningEnd::Stopped;
  return out;
}

}  // namespace sitcalc
