// Branch inputs of the flow computation, taken from the branch working
// record so that the report sees the branches exactly as the load flow did.
#include "calc/flows.h"

#include "model/branch_record.h"

namespace sitcalc {

namespace {

void FillTwoEnded(const BranchRecord& rec, BranchInput& in) {
  in.name = rec.name;
  in.in_service = rec.in_service;
  in.selected = rec.print_selected;
  in.n_sections = 1;
  in.n_terminals = 2;
  in.section[0] = ToPiBranch(rec);
  for (int k = 0; k < 2; ++k) {
    in.terminal_node[k] = rec.end_node[k];
    in.terminal_area[k] = rec.end_area[k];
    in.terminal_name[k] = rec.printed_end_name[k];
    in.stored_name[k] = rec.end_name[k];
  }
  in.imax[0] = rec.IMAX;
  in.noload = rec.noload_losses;
}

// One filling gives the three windings: with the first winding selected the
// printed names are those of windings 1, 2, 3 in turn, and the limit of each
// winding is on the nameplate.
void FillThreeWinding(const Network& net, int k, BranchRecord& rec, BranchInput& in) {
  in.n_sections = 3;
  in.n_terminals = 3;
  rec.winding = 1;
  rec.subbranch = 1;
  FillThreeWindingRecord(net, k, kFillShow, rec);
  for (int w = 0; w < 3; ++w) {
    in.terminal_node[w] = rec.winding_nodes[w];
    in.terminal_name[w] = rec.printed_end_name[w];
    in.stored_name[w] = rec.end_name[w];
    in.terminal_area[w] = rec.winding_area[w];
    in.imax[w] = rec.plate.IN[w];
  }
  // Sections 1-2, 1-3, 2-3, always the first one first.
  static constexpr int kFirstWinding[3] = {1, 1, 2};
  in.section[0] = ToPiBranch(rec);
  for (int m = 2; m <= 3; ++m) {
    SelectThreeWindingSubBranch(net, k, m, kFirstWinding[m - 1], kFillShow, rec);
    in.section[m - 1] = ToPiBranch(rec);
  }
  in.name = rec.name;
  in.in_service = rec.in_service;
  in.selected = rec.print_selected;
  in.noload = rec.noload_losses;
}

// An end without a node (bad data) cannot be evaluated.
bool NodesPresent(const BranchInput& in) {
  for (int m = 0; m < in.n_sections; ++m)
    if (in.section[m].a <= 0 || in.section[m].b <= 0) return false;
  for (int t = 0; t < in.n_terminals; ++t)
    if (in.terminal_node[t] <= 0) return false;
  return true;
}

}  // namespace

void FillBranchInput(const Network& net, BranchKind kind, int index, BranchInput& in) {
  BranchRecord rec;
  FillBranchInput(net, kind, index, rec, in);
}

void FillBranchInput(const Network& net, BranchKind kind, int index, BranchRecord& rec,
                     BranchInput& in) {
  in = BranchInput{};
  in.kind = kind;
  in.index = index;
  switch (kind) {
    case BranchKind::Line:
      FillLineRecord(net, index, kFillShow, rec);
      FillTwoEnded(rec, in);
      break;
    case BranchKind::Trafo2:
      FillTransformerRecord(net, index, kFillShow, rec);
      FillTwoEnded(rec, in);
      break;
    case BranchKind::Trafo3:
      FillThreeWinding(net, index, rec, in);
      break;
  }
  if (in.in_service && !NodesPresent(in)) in.in_service = false;
}

}  // namespace sitcalc
