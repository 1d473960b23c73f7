#pragma once
// A pair (re, im) stored as two R32, real part first.

namespace sitcalc {

struct PairF {
  float re = 0.0f;
  float im = 0.0f;
};

}  // namespace sitcalc
