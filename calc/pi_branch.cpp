/*
 * Copies the working branch record into the pi-section shape field by field. The sub-branch number
 * is kept for three-winding transformers and set to 0 otherwise.
 */
#include "calc/pi_branch.h"

namespace sitcalc {

PiBranch ToPiBranch(const BranchRecord& rec) {
  PiBranch br;
  br.name = rec.name;
  br.params_ok = rec.params_ok;
  br.kind = rec.kind;
  br.element = rec.element;
  br.sub = static_cast<int8_t>(rec.kind == BranchKind::Trafo3 ? rec.subbranch : 0);
  br.a = rec.end_node[0];
  br.b = rec.end_node[1];
  br.g = rec.g;
  br.b_series = rec.b;
  br.g1 = rec.g1;
  br.b1 = rec.b1;
  br.g2 = rec.g2;
  br.b2 = rec.b2;
  return br;
}

}  // namespace sitcalc
