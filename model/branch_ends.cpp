#include "model/branch_ends.h"

#include "model/message.h"
#include "model/name_index.h"

namespace sitcalc {

int BranchEndCount(ElementKind kind) { return kind == ElementKind::Trafo3 ? 3 : 2; }

namespace {

// Appends a further finding two blanks after the last non-blank character.
void AppendFinding(std::string& text, std::string_view more) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += "  ";
  text.append(more);
}

// The findings on ends whose node numbers are looked up.
std::string FindingsOnEnds(ElementKind kind, std::string_view branch_name, const BranchEnds& ends) {
  const int n = BranchEndCount(kind);
  std::string text;
  // The first finding names the branch.
  auto first_finding = [&](std::string_view finding) {
    text = "VE VETVI ";
    text.append(Name9(branch_name).view());
    text.append(finding);
  };
  for (int e = 0; e < n; ++e) {
    if (ends.node[e] != 0) continue;
    if (text.empty()) {
      first_finding(" NENI DEFINOVAN UZEL : ");
      text.append(ends.name[e].view());
    } else {
      AppendFinding(text, ends.name[e].view());
    }
  }
  bool equal = false;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (ends.name[a] == ends.name[b]) equal = true;
  if (equal) {
    if (text.empty())
      first_finding(" ZADANY SHODNE UZLY");
    else
      AppendFinding(text, "! SHODNE UZLY");
  }
  return text;
}

}  // namespace

std::string BranchEndFindings(const Network& net, ElementKind kind, std::string_view branch_name,
                              BranchEnds& ends) {
  for (int e = 0; e < BranchEndCount(kind); ++e)
    ends.node[e] = FindName(net, ElementKind::Node, ends.name[e].view());
  return FindingsOnEnds(kind, branch_name, ends);
}

std::string BranchEndFindings(const Network& net, ElementKind kind, std::string_view branch_name,
                              BranchEnds& ends, NameIndex& nodes) {
  for (int e = 0; e < BranchEndCount(kind); ++e) ends.node[e] = nodes.Find(net, ends.name[e].view());
  return FindingsOnEnds(kind, branch_name, ends);
}

bool ResolveBranchEnds(Network& net, ElementKind kind, std::string_view branch_name,
                       BranchEnds& ends) {
  std::string text = BranchEndFindings(net, kind, branch_name, ends);
  if (text.empty()) return true;
  ShowMessage(net, 3, kToScreen | kToReport, text);
  return false;
}

void NoteBranchEnds(ControlBlock& c, const BranchEnds& ends, int n_ends) {
  for (int e = 0; e < n_ends && e < 3; ++e) c.end_nodes[e] = ends.node[e];
}

}  // namespace sitcalc
