#pragma once
// Pieces shared by the node, line and transformer changes: the entry mode,
// the request flags a stored change raises, the limit messages, the change
// log lines and the check that new branch data still give a usable
// pi-equivalent.

#include <string>
#include <string_view>
#include <vector>

#include "model/network.h"

namespace sitcalc::edit {

// kCorrection: asked and logged (the corrections dialogue). kEntry: stored
// without the question and without a log line (keyboard entry of a network).
enum class EditMode { kCorrection, kEntry };

// Raises the request flags of the control block (a flag already set stays).
void RaiseRequests(Network& net, bool check, bool order, bool config);

// text followed by limit right-aligned in five columns.
std::string LimitText(std::string_view text, int limit);

// A line of the change log: severity 0 with the kind bits given.
void LogText(Network& net, int kind, std::string_view text);

// The name of a branch end in a log line: the whole name while the end is
// on, "-" and its first 8 characters while it is off.
std::string EndLogName(const Name9& name, bool on);

// The outcome of checking a form before it is stored: a refusal stops the
// store, warnings are only shown.
struct Verdict {
  std::string refusal;
  std::vector<std::string> warnings;
  bool ok() const { return refusal.empty(); }
};

// Shows the warnings and the refusal on the screen channel.
void ShowVerdict(Network& net, const Verdict& v);

// The end node names of a branch form resolved (as the reader resolves
// them): a refusal naming the missing or repeated nodes, else "". The
// numbers are written into nodes.
std::string ResolveEnds(Network& net, ElementKind kind, std::string_view branch_name,
                        const Name9* names, int n_ends, int16_t* nodes);

// Sub-branch index (FillBranch numbering) of element k of the kind.
int FirstSubBranch(const Network& net, ElementKind kind, int k);

// True when element k of the kind has a usable pi-equivalent in net; else
// the refusal text ("NEPRIPUSTNE PARAMETRY ..." and the name) in *why.
bool BranchUsable(Network& net, ElementKind kind, int k, std::string* why);

// The position (1-based) of a switching state code in the state list, and
// back.
inline int StatePosition(int code) { return code + 1; }
inline int StateCode(int position) { return position - 1; }

}  // namespace sitcalc::edit
