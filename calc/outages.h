#pragma once
// Outage screening (N-1): every branch of a list taken out in turn, on a
// copy of the computed network, each outage computed alone.
//
// For each outage the element is switched off completely (both ends, no
// state kept to restore), the connectivity check runs silently with its
// preset answers and isolates the nodes left without supply, and the load
// flow runs as a warm step from the base case's voltages and supply limit
// states (calc/loadflow.h: limits checked from the first iteration, the
// Jacobian renewed at each); an outage whose warm step does not converge
// is computed again as "VZ" after a successful computation computes it. The network handed in is never written to: its data,
// results and change log stay as they are.
//
// Everything lives in OutageWork, which the caller creates once: it is
// sized for the list and the network at the start of a screening, and
// allocates nothing more however many outages it computes (an outage whose
// structure needs more room than any before grows a store once). A
// screening on several threads gives each thread a work area of its own
// (made at its first screening and kept); each outage is computed from the
// base case alone, so the results do not depend on the number of threads.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "calc/compute.h"
#include "calc/flows.h"
#include "calc/loadflow.h"
#include "calc/measures.h"
#include "calc/outcome.h"
#include "model/network.h"

namespace sitcalc {

// Every branch the classic slots hold: the room the lists start with.
inline constexpr int kMaxOutages = kMaxLines + kMaxTrafo2 + kMaxTrafo3;

// A branch taken out: a line, two-winding or three-winding transformer.
using OutageElement = BranchRef;

struct OutageList {
  OutageList();
  std::vector<OutageElement> element;  // the first count entries
  int count = 0;
  bool Add(OutageElement e);  // false when the list is full
};

// Every branch in service (STAV != 0): lines, then two-winding, then
// three-winding transformers, each in data order.
void ListBranchesInService(const Network& net, OutageList& list);

// The band of the preselection ("TN") when one is set, else 90-110 %.
VoltageBand ScreeningBand(const Network& net);

// "line", "trafo2", "trafo3".
std::string_view OutageKindCode(ElementKind kind);

struct OutageResult {
  OutageElement element;
  ComputeOutcome outcome = ComputeOutcome::DataError;  // how its computation ended
  int iterations = 0;
  int isolated_nodes = 0;        // connected in the base case, cut off now
  double lost_p = 0, lost_q = 0; // the loads of those nodes as the data gives them
  double lost_gen_p = 0;         // the active power those nodes' deliveries had in the base case
  bool computed = false;         // the figures below hold
  double min_u = 0, max_u = 0;   // per unit, network nodes in the computation
  int min_u_node = 0, max_u_node = 0;
  double max_loading = 0;        // %, as the results report computes it
  OutageElement max_loading_branch;  // index 0: no branch has a limit
  int overloaded = 0;            // branches above 100 %
  int out_of_band = 0;           // nodes outside the band
};

// An outage computed that cut nodes off.
bool OutageIslanded(const OutageResult& r);

// The outcome's word as the report and CSV print it: the computation's
// (calc/outcome.h), "islanded" for an outage computed that cut nodes off.
std::string_view OutageOutcomeWord(const OutageResult& r);

// An outage computed whose result leaves the screening band or overloads a
// branch: the report marks it and lists it right after the outages that
// did not compute.
bool OutageMarked(const OutageResult& r);

// Who watches a screening: told before each outage, may stop it.
class OutageProgress {
 public:
  virtual ~OutageProgress() = default;
  // Before outage k of n (from 1); false stops the screening before it.
  virtual bool Next(int k, int n, const Name9& element) = 0;
};

// The admittance structure of the computed base case. An outage that
// leaves every node of the computation in it (most do: only the branch's
// own positions go) has its matrix placed into this structure, zeros where
// the branch was, so that the ordering and the elimination program of the
// base case serve it as they are, without being searched for or derived
// again. Read only while the outages are computed.
struct BaseStructure {
  BaseStructure();  // with room for every network the fixed tables hold
  bool valid = false;
  int32_t nnodes = 0, ref = 0;
  std::vector<int32_t> adm_row, adm_col;
  std::vector<char> in_computation;  // per node (index node - 1)
};

// The ordering and the elimination program of the structures that do not
// fit the base structure (nodes cut off), kept apart, so that those of the
// base structure stay in the load flow's store for the outages that fit.
struct OtherStructure {
  KeptOrdering ordering;
  EliminationProgram program;
};

// Where one thread computes its outages.
struct OutageArea {
  Network net;                   // the outage being computed
  LoadFlowWork lf;
  FlowTable flows;               // its branch flows, as the results report has them
  BranchRows rows;               // their rows
  OtherStructure other;
};

struct OutageWork {
  Network net;                   // the outage being computed (the first thread's area)
  LoadFlowWork lf;
  FlowTable flows;               // its branch flows, as the results report has them
  BranchRows rows;               // their rows
  OtherStructure other;
  std::vector<OutageResult> result = std::vector<OutageResult>(kMaxOutages);
  int count = 0;                 // results held, in the order of the list
  std::vector<std::unique_ptr<OutageArea>> more_areas;  // of the second thread on
  BaseStructure base_structure;  // of the base case the screening computed
};

enum class ScreeningEnd {
  Screened,         // every outage of the list computed
  Stopped,          // the progress watcher stopped it (the results so far held)
  BaseNotComputed,  // the base case does not compute: no screening
};

struct ScreeningOutcome {
  ScreeningEnd end = ScreeningEnd::Screened;
  ComputeOutcome base = ComputeOutcome::Computed;  // how the base case ended
};

// Screens the outages of list on copies of base, on jobs threads (1: on
// the calling thread, in the order of the list). The progress watcher is
// asked on the calling thread; k counts the outages finished. Stopped, the
// results held are those of the list's first outages that finished.
ScreeningOutcome ScreenOutages(const Network& base, const OutageList& list, VoltageBand band,
                               OutageWork& work, OutageProgress* progress = nullptr, int jobs = 1);

// One outage alone: result from the outage of e on a copy of base.
void ComputeOutage(const Network& base, OutageElement e, VoltageBand band, OutageWork& work,
                   OutageResult& result);

// The name of a branch.
const Name9& BranchElementName(const Network& net, ElementKind kind, int index);

}  // namespace sitcalc
