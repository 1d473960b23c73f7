#pragma once
// Working area of the branch parameters (model/element_params.*): for every
// element the data its pi-equivalent is computed from, and the result. The
// fill operations of the branch working record gather an element's data,
// compute its parameters only when they differ from the data kept here and
// otherwise take the kept result; so the parameters are computed once for
// each state of the network, and any change of the data (a correction, a
// file read, another variant, a copy of the network changed afterwards) is
// seen at the next filling. Not part of the variant file.
//
// The data structs are plain data without default values: they are gathered
// into zeroed storage and compared byte for byte.

#include <cstdint>

#include "model/pair_f.h"

namespace sitcalc {

// A line: its type reference, length, first end's UJMEN, the power unit and
// the impedance data of its type (per km) or own record (whole line).
struct LineParamData {
  int32_t type;
  uint8_t ref_ok;  // the type reference names a record of the tables
  char jedv;
  float DELKA;
  float U1;
  PairF z;
  float B;
  int16_t IMAX;
  PairF ratio0;
};

// A two-winding transformer: its own fields, both ends' UJMEN, the power
// unit and the data of its type or own record (they hold the same fields).
struct Trafo2ParamData {
  int32_t type;
  uint8_t ref_ok;
  char jedv;
  char letter;
  int16_t NODB;
  float PREVOD;
  float u1, u2;
  PairF z;
  float SN, UN1, UN2, Ek, Pk, P0, I0, EOD;
  int16_t IN1, IN2;
  char REG, zap1, zap2;
  PairF ratio0, earth1, earth2;
};

// A three-winding transformer: tap, the windings' UJMEN, the power unit and
// the data of its type or own record.
struct Trafo3ParamData {
  int32_t type;
  uint8_t ref_ok;
  char jedv;
  int8_t NODB;
  float u[3];
  float SN[3], UN[3];
  float Pk[3], Ek[3];  // pairs 1-2, 1-3, 2-3
  float P0, I0, EOD;
  int16_t IN[3];
  char REG;
  char zap[3];
  PairF ratio0;
  PairF earth[3];
};

// The computed parameters of one (sub-)branch, fields as in the working
// record. The no-load losses depend on the voltages and are evaluated at
// each filling from the terms kept here.
struct BranchParamResult {
  PairF z;
  float B = 0;
  float effective_ratio = 1.0f, tap_factor = 1.0f;
  bool ratios_set = true;  // false: the filling leaves both ratios as they were
  float t1 = 1.0f, t2 = 1.0f;
  double g = 0, b = 0, g1 = 0, b1 = 0, g2 = 0, b2 = 0;
  bool params_ok = true;
  // Two-winding: (ua^2/t[0]^2 + ub^2/t[1]^2) * c[0] * scale; three-winding:
  // the sum over the windings of u^2 * c / t^2, times scale.
  double noload_t[3] = {1, 1, 1};
  double noload_c[3] = {0, 0, 0};
  double noload_scale = 0;
};

struct LineParamEntry {
  uint8_t kept = 0;  // data and result belong together
  LineParamData data;
  BranchParamResult result;
};

struct Trafo2ParamEntry {
  uint8_t kept = 0;
  Trafo2ParamData data;
  BranchParamResult result;
};

struct Trafo3ParamEntry {
  uint8_t kept = 0;
  Trafo3ParamData data;
  BranchParamResult sub[3];  // sub-branches 1-2, 1-3, 2-3
};

}  // namespace sitcalc
