#pragma once
// The diagnosis of a failed computation as the user reads it: the text
// "ROZBOR NEUSPESNEHO VYPOCTU" (the worst nodes of the last iterate, the
// loadability with the limit that set it and the weak point of the
// network, the flat-start check and the suspect data) and diagnosis.csv of
// batch runs.
//
// The weak point's branch is the branch with the highest loading at the
// loadability, from the flows of the copy the diagnosis computed there.

#include <string>
#include <string_view>

#include "calc/diagnosis.h"
#include "model/network.h"
#include "calc/flows.h"

namespace sitcalc {

struct WeakBranch {
  bool found = false;
  Name9 name;
  double loading = 0;  // %
};

struct DiagnosisResult {
  FailureDiagnosis found;
  WeakBranch branch;
};

// Everything a diagnosis works in; create it once (it is large).
struct DiagnosisScratch {
  DiagnosisWork calc;
  FlowTable flows;
};

// The whole diagnosis of net's failed computation (calc/diagnosis.h) and
// the most loaded branch at the loadability. net is only read.
void DiagnoseComputation(const Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                         DiagnosisScratch& scratch, DiagnosisResult& out);

// Where the lines of the diagnosis go.
class DiagnosisLines {
 public:
  virtual ~DiagnosisLines() = default;
  virtual void Line(std::string_view line) = 0;
};

// The text, line by line (no line wider than 79 characters).
void WriteDiagnosis(const Network& net, const DiagnosisResult& d, DiagnosisLines& out);

// The text through the message routine with the kind bits given (kToReport:
// the report when it is a printer or file; kToScreen: the working window,
// in batch runs standard error).
void ShowDiagnosis(Network& net, const DiagnosisResult& d, int kind);

// diagnosis.csv: a header and one row.
//   outcome,iterations,worst_node,worst_dp,worst_dq,loadability,weak_node,
//   weak_u_pu,weak_branch,weak_loading_pct,limit,solvable_to,fails_at,
//   computes_again_at,switching_supplies
// outcome is not_converged, out_of_band or arithmetic_failure; loadability
// the factor k (0..1), empty when the outcome is not monotone in the load;
// the weak fields empty when no trial computed (or no figure holds). limit
// is what set the loadability: none (the full load computes), out_of_band,
// not_converged, arithmetic_failure or not_monotone. solvable_to is the
// factor up to which the network has a solution past the band (only with
// out_of_band); fails_at and computes_again_at the loads that show an
// outcome not monotone, switching_supplies the supply nodes whose limit
// states differ between them (separated by ';').
std::string DiagnosisCsv(const Network& net, const DiagnosisResult& d);

}  // namespace sitcalc
