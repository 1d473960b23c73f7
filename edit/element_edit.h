#pragma once
// Pieces shared by the node, line and transformer changes: the entry mode,
// the request flags a stored change raises, the limit messages, the change
// log lines and the check that new branch data still give a usable
// pi-equivalent.

#include <algorithm>
#include <memory>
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

// The first log line of a stored change, also shown on the screen:
// "* DOPLNENO" for a new element, else "* OPRAVENO", then the element word
// ("VEDENI", "TRAFO", ...) and the name.
void LogChangeTitle(Network& net, bool is_new, std::string_view element, const Name9& name);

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
// them): a refusal naming the missing or repeated nodes, else "". Ends
// left blank are refused first, named by their labels (P.UZ, K.UZ; S.UZ,
// T.UZ). The numbers are written into nodes.
std::string ResolveEnds(Network& net, ElementKind kind, std::string_view branch_name,
                        const Name9* names, int n_ends, int32_t* nodes);

// Sub-branch index (FillBranch numbering) of element k of the kind.
int FirstSubBranch(const Network& net, ElementKind kind, int k);

// True when element k of the kind has a usable pi-equivalent in net; else
// the refusal text ("NEPRIPUSTNE PARAMETRY ..." and the name) in *why.
bool BranchUsable(Network& net, ElementKind kind, int k, std::string* why);

// BranchUsable for the branch as the form would store it: the form is
// stored into a copy of the network (its messages dropped), which is
// checked; net itself is not changed.
template <typename Form>
bool UsableOnceStored(const Network& net, ElementKind kind, Form f,
                      void (*store)(Network&, Form&), std::string* why) {
  auto trial = std::make_unique<Network>(net);
  trial->sink = nullptr;
  store(*trial, f);
  return BranchUsable(*trial, kind, f.index, why);
}

// The position (1-based) of a switching state code in the state list, and
// back.
inline int StatePosition(int code) { return code + 1; }
inline int StateCode(int position) { return position - 1; }

// The switching code with the bit of branch end `end` (0-based) set or
// cleared.
inline int WithEndBit(int code, int end, bool on) {
  const int bit = 1 << end;
  return on ? (code | bit) : (code & ~bit);
}

// The branch forms (line, two- and three-winding transformer) share the way
// they refer to their parameters: ITYP >= 1 is a type of the type table,
// ITYP 0 means own parameters in record `own`; a stored branch keeps the
// type number, or minus the own record number, in its `type` field.

// Takes the stored type reference of an existing branch into the form.
template <typename Form>
void TakeTypeRef(Form& f, int type) {
  f.orig_type = type;
  if (type > 0) {
    f.ITYP = static_cast<int16_t>(type);
  } else {
    f.ITYP = 0;
    f.own = static_cast<int32_t>(-type);
    f.own_loaded = true;
  }
}

// The type reference the form stores.
template <typename Form>
int StoredTypeRef(const Form& f) {
  return f.ITYP >= 1 ? f.ITYP : -f.own;
}

// The own-parameter record a branch without one gets: the first of the
// records in use (n_own, at most capacity) that no branch other than
// `except` refers to, else the next one (which may lie beyond the table; the
// check refuses it). type_of(i) is the stored type reference of branch i of
// n_branches.
template <typename TypeOf>
int FreeOwnRecord(int n_own, int capacity, int n_branches, int except, TypeOf type_of) {
  const int count = std::clamp(n_own, 0, capacity);
  for (int k = 1; k <= count; ++k) {
    bool used = false;
    for (int i = 1; i <= n_branches && !used; ++i) used = i != except && type_of(i) == -k;
    if (!used) return k;
  }
  return count + 1;
}

// Switches the form to type ityp (0: own parameters). A type is loaded at
// the next refresh. Own parameters: a form that has an own record reloads
// it when it holds the branch's values; else the branch gets a free record
// (free_own(except)), and a new branch starts from defaults(f), while an
// existing typed branch keeps the values it showed as a typed one.
template <typename Form, typename FreeOwn, typename Defaults>
void SetBranchType(Form& f, int ityp, FreeOwn free_own, Defaults defaults) {
  if (ityp == f.ITYP) return;
  f.ITYP = static_cast<int16_t>(ityp);
  if (ityp >= 1) {
    f.reload = true;
    return;
  }
  f.type_name.clear();
  if (f.own == 0) {
    f.own = static_cast<int32_t>(free_own(f.is_new ? 0 : f.index));
    if (f.is_new) defaults(f);
  } else {
    f.reload = f.own_loaded;
  }
}

// Switches the form to the type of that name of the kind's type table, or
// to own parameters for a blank name; false (form unchanged) when no type
// has the name. set_type(ityp) is the form's own type switch.
template <typename SetType>
bool SetBranchTypeByName(const Network& net, ElementKind kind, const Name9& type_name,
                         SetType set_type) {
  if (type_name.blank()) {
    set_type(0);
    return true;
  }
  const int t = FindTypeName(net, kind, type_name);
  if (t == 0) return false;
  set_type(t);
  return true;
}

}  // namespace sitcalc::edit
