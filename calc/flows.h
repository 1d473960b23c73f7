#pragma once
// Branch flows, currents, loadings and losses from the converged node
// voltages. One place computes them; the results report, the balances and
// the branches.csv of batch runs all read the same figures.
//
// A branch is a set of pi-sections between computational nodes: one for a
// line or a two-winding transformer, three (windings 1-2, 1-3, 2-3) for a
// three-winding transformer. The power at a terminal is the sum of what its
// sections draw there. Nothing here allocates.

#include <cstdint>

#include "calc/pi_branch.h"
#include "calc/work_array.h"
#include "model/branch_record.h"
#include "model/fixed_text.h"
#include "model/network.h"

namespace sitcalc {

// Complex power drawn into a section at each of its ends.
struct SectionFlow {
  double p1 = 0, q1 = 0, p2 = 0, q2 = 0;
};

// P1 + jQ1 = V1 conj((y + y10) V1 - y V2), end 2 alike.
SectionFlow SectionFlows(const PiBranch& s, double u1, double th1, double u2, double th2);

// What a branch needs to be evaluated, taken from the branch working record.
struct BranchInput {
  BranchKind kind = BranchKind::Line;
  int index = 0;               // element number within its kind
  Name9 name;
  bool in_service = false;     // at least one end (winding) connected
  bool selected = true;        // preselection flag
  int n_sections = 1;          // 1, or 3 for a three-winding transformer
  PiBranch section[3];
  int n_terminals = 2;         // 2, or 3 windings
  int terminal_node[3] = {0, 0, 0};   // computational node of each terminal
  int8_t terminal_area[3] = {1, 1, 1};
  Name9 terminal_name[3];      // as printed ('-' + 8 characters when open)
  Name9 stored_name[3];        // the stored end nodes' names
  int imax[3] = {0, 0, 0};     // current limit: branch (index 0) or per winding
  double noload = 0;           // transformer no-load losses at these voltages
};

struct TerminalResult {
  double p = 0, q = 0;         // into the branch at this terminal
  double u_kv = 0, angle_deg = 0;
  double current_a = 0;
  double charging = 0;         // line charging B·U² at this end, else 0
  double loading = 0;          // three-winding: this winding's loading %
};

struct BranchResult {
  bool in_service = false;
  double losses = 0;           // |sum of P over the terminals|
  double charging = 0;         // both ends of a line
  double loading = 0;          // %, max end current / IMAX (0 without IMAX)
  TerminalResult t[3];
  SectionFlow section[3];      // each section's own end flows
};

// 1000/sqrt(3) for MW, 1/sqrt(3) for kW: I = f·S/U_kV in amperes.
double CurrentFactor(char jedv);

// The printed angle factor (radians to degrees as the reports have it).
inline constexpr double kDegreesPerRadian = 57.2958;

// Evaluates one branch at the node voltages of net.
void EvaluateBranch(const Network& net, const BranchInput& in, BranchResult& out);

// Every branch of the network, filled from the branch working record and
// evaluated. Switched-off branches keep in_service false and zero flows.
// (Inline for the classic slots; ComputeAllFlows grows it for a larger
// network.)
// A node voltage in rectangular form, per unit.
struct Phasor {
  double e = 0, f = 0;
};

struct FlowTable {
  WorkArray<BranchInput, kMaxLines> line_in;
  WorkArray<BranchResult, kMaxLines> line;
  WorkArray<BranchInput, kMaxTrafo2> trafo2_in;
  WorkArray<BranchResult, kMaxTrafo2> trafo2;
  WorkArray<BranchInput, kMaxTrafo3> trafo3_in;
  WorkArray<BranchResult, kMaxTrafo3> trafo3;
  int n_lines = 0, n_trafo2 = 0, n_trafo3 = 0;
  // The voltages of the computational nodes (index node) the last filling
  // took, each node's once.
  WorkArray<Phasor, kMaxCompNodes + 1> node_phasor;
};

// Fills the input of one element from the branch working record.
void FillBranchInput(const Network& net, BranchKind kind, int index, BranchInput& in);
// The same through a working record the caller keeps for a walk over many
// elements; what it held before does not matter.
void FillBranchInput(const Network& net, BranchKind kind, int index, BranchRecord& rec,
                     BranchInput& in);

// Fills and evaluates every branch of net.
void ComputeAllFlows(const Network& net, FlowTable& table);

}  // namespace sitcalc
