#include "edit/element_edit.h"

#include <cstdio>

#include "model/branch_ends.h"
#include "model/branch_record.h"
#include "model/element_params.h"
#include "model/message.h"

namespace sitcalc::edit {

// Flags are only raised here; passing false leaves a pending request standing.
void RaiseRequests(Network& net, bool check, bool order, bool config) {
  if (check) net.c.check_request = 1;
  if (order) net.c.order_request = 1;
  if (config) net.c.config_request = 1;
}

std::string LimitText(std::string_view text, int limit) {
  char num[16];
  std::snprintf(num, sizeof num, "%5d", limit);
  return std::string(text) + num;
}

void LogText(Network& net, int kind, std::string_view text) { ShowMessage(net, 0, kind, text); }

// The minus sign takes one column, so the ninth character is dropped to keep the width at nine.
std::string EndLogName(const Name9& name, bool on) {
  if (on) return name.str();
  return "-" + std::string(name.view().substr(0, 8));
}

void LogChangeTitle(Network& net, bool is_new, std::string_view element, const Name9& name) {
  LogText(net, kToScreen | kToReport | kToLog,
          std::string("* ") + (is_new ? "DOPLNENO" : "OPRAVENO") + " " + std::string(element) +
              " : " + std::string(name.trimmed()));
}

// Warnings are shown even when the verdict is a refusal, and before it.
void ShowVerdict(Network& net, const Verdict& v) {
  for (const std::string& w : v.warnings) ShowMessage(net, 0, kToScreen, w);
  if (!v.ok()) ShowMessage(net, 0, kToScreen, v.refusal);
}

namespace {

// The ends left blank in a form, named by their labels in one refusal:
// "VE VETVI TX        NENI DEFINOVAN UZEL P.UZ, K.UZ (PRAZDNE JMENO)".
// Empty when every end has a name.
std::string BlankEndsRefusal(ElementKind kind, std::string_view branch_name, const Name9* names,
                             int n_ends) {
  static constexpr const char* kTwoEnds[2] = {"P.UZ", "K.UZ"};
  static constexpr const char* kThreeEnds[3] = {"P.UZ", "S.UZ", "T.UZ"};
  const char* const* labels = kind == ElementKind::Trafo3 ? kThreeEnds : kTwoEnds;
  std::string ends;
  // Only Trafo3 has a third label, so other kinds must come with at most two ends.
  for (int e = 0; e < n_ends && e < 3; ++e) {
    if (!names[e].blank()) continue;
    if (!ends.empty()) ends += ", ";
    ends += labels[e];
  }
  if (ends.empty()) return ends;
  return "VE VETVI " + std::string(Name9(branch_name).view()) + " NENI DEFINOVAN UZEL " + ends +
         " (PRAZDNE JMENO)";
}

}  // namespace

std::string ResolveEnds(Network& net, ElementKind kind, std::string_view branch_name,
                        const Name9* names, int n_ends, int32_t* nodes) {
  if (std::string blank = BlankEndsRefusal(kind, branch_name, names, n_ends); !blank.empty()) {
    for (int e = 0; e < n_ends; ++e) nodes[e] = 0;
    return blank;
  }
  BranchEnds ends;
  for (int e = 0; e < n_ends; ++e) ends.name[e] = names[e];
  std::string text = BranchEndFindings(net, kind, branch_name, ends);
  NoteBranchEnds(net.c, ends, n_ends);
  for (int e = 0; e < n_ends; ++e) nodes[e] = ends.node[e];
  return text;
}

int FirstSubBranch(const Network& net, ElementKind kind, int k) {
  switch (kind) {
    case ElementKind::Line: return k;
    case ElementKind::Trafo2: return net.c.NVED + k;
    // Each three-winding transformer takes three consecutive numbers: with NVED 5 and NT2 2, k = 2
    // starts at 11 and ends at 13.
    case ElementKind::Trafo3: return net.c.NVED + net.c.NT2 + 3 * (k - 1) + 1;
    default: return 0;
  }
}

bool BranchUsable(Network& net, ElementKind kind, int k, std::string* why) {
  BranchRecord rec;
  const int first = FirstSubBranch(net, kind, k);
  const int n = kind == ElementKind::Trafo3 ? 3 : 1;
  for (int i = 0; i < n; ++i) {
    FillBranch(net, first + i, kFillValues, rec, &net.branch_params);
    NoteWindingNodes(net.c, rec);
    if (rec.params_ok) continue;
    if (why != nullptr) {
      PutUnusableBranchMessage(net, rec);
      *why = std::string(net.c.message.trimmed());
    }
    return false;
  }
  return true;
}

}  // namespace sitcalc::edit
