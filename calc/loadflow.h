#pragma once
// Newton-Raphson load flow in polar form with relative voltage corrections.
//
// The unknowns of each node are the angle change and the relative magnitude
// change (dθ, dU/U); the Jacobian is kept as 2x2 blocks per node pair in the
// factor structure the elimination ordering prepared. Diagonal blocks are
// double, off-diagonal blocks, factors, mismatches and corrections single
// precision. All working arrays live in LoadFlowWork, created once by the
// caller: the iteration allocates nothing.

#include <cstdint>
#include <string_view>

#include "calc/admittance.h"
#include "calc/connectivity.h"
#include "calc/work_array.h"
#include "calc/elimination_program.h"
#include "calc/ordering.h"
#include "calc/outcome.h"
#include "model/network.h"

namespace sitcalc {

// 2x2 block [h n; j l] of the Jacobian or of a factor.
struct Block2F {
  float h = 0, n = 0, j = 0, l = 0;
};

// The figures of one node in one evaluation of the node equations (powers
// as the power unit gives them, mismatches as the right-hand side holds them).
struct NodeFigures {
  double p = 0, q = 0;            // injected by the network
  double p_spec = 0, q_spec = 0;  // specified generation
  double p_load = 0, q_load = 0, q_comp = 0;
  float dp = 0, dq = 0;           // mismatches
  int state = 0;                  // source state of the node
  double p_shunt = 0;             // taken by the shunt conductance, GKOMP U^2
};

// What the node equations take of one node, fixed for one run (loads and
// supply data of a network node; zero for a fictitious node).
struct LoadFlowNode {
  double p_load = 0, q_load = 0;  // PODB, QODB
  double kp = 0, kq = 0;          // load exponents
  double q_komp = 0;              // QKOMP
  double ezad = 0;                // EZAD of a voltage-holding supply
  int32_t supply = 0;             // supply record, 0 none
  int32_t delivery = 0;           // delivery record, 0 none
  bool load_node = false;         // a network node (not fictitious)
  bool held = false;              // its supply holds the voltage (HoldsVoltage)
  double g_komp = 0;              // GKOMP
};

// Supplies that keep switching between holding their voltage and a
// reactive limit: the switching counted, then the states held
// (calc/held_supplies.h).
struct SupplyHold {
  WorkArray<int, kMaxSupply> switches;  // state changes of each supply in this window
  bool held = false;       // the states are held: the limit check no longer switches them
  bool changed = false;    // a held state changed: renew the Jacobian
  int changes = 0;         // held states changed so far
  // The reactive generation each voltage-holding supply needed at the last
  // evaluation.
  WorkArray<double, kMaxSupply> q_needed;

  // As a new run starts (the arrays keep their size).
  void Restart();
};

// The working figures of one computational node, kept together: the
// iteration visits them node by node.
struct NodeWork {
  double dh = 0, dn = 0, dj = 0, dl = 0;  // Jacobian diagonal block
  double cos_angle = 1, sin_angle = 0;    // of the node's angle, turned with each correction
  float dp = 0, dq = 0;                   // right-hand sides
  float dtheta = 0, du = 0;               // solution
  bool has_u = false;                     // a magnitude variable (not voltage-held)
};

// The last iterate at one node: its voltage, mismatches and source state.
struct IterateFigures {
  double u = 0;
  float dp = 0, dq = 0;
  int32_t state = 0;
};

struct LoadFlowWork {
  // Per computational node (index node - 1): the Jacobian diagonal block,
  // the right-hand sides and solution, whether it has a magnitude variable,
  // the cos and sin of its angle.
  WorkArray<NodeWork, kMaxCompNodes> node;
  // Off-diagonal blocks in the slots of the elimination program; after the
  // factorisation the normalised upper rows and in place of the blocks they
  // come from the lower factors (multipliers), one per block of a pivot row.
  WorkArray<Block2F, 2 * kMaxOffDiag> off;
  // The last ordering with its structure (a re-solve of the same structure
  // takes it as it is).
  KeptOrdering ordering;
  // The elimination program of the structure being computed.
  EliminationProgram program;
  // The branches the admittance matrix was assembled from (the area
  // exchange of the result takes its tie branches from them).
  AssembledBranches branches;
  // The working lists of the connectivity check.
  CheckWork check;
  // Right-hand sides and solution.
  // True when the node has a magnitude variable (not voltage-held).
  // True when the node takes part in the computation (fixed for one run).
  WorkArray<bool, kMaxCompNodes> in_service;
  // Rectangular voltages of the current evaluation.
  WorkArray<double, kMaxCompNodes> e;
  WorkArray<double, kMaxCompNodes> f;
  // cos and sin of each node's angle, turned with each correction.
  // The nodes' data for this run.
  WorkArray<LoadFlowNode, kMaxCompNodes> node_data;

  // A warm step (an outage or a profile step re-solved from a converged
  // state): the run starts from the voltages and the supplies' limit states
  // the network holds, checks the reactive limits from the first iteration
  // on (not from NIMN) and builds the Jacobian at every iteration (whatever
  // PJAK says): a small change then converges in two or three iterations.
  // Off for the user's own computation, whose parameters keep their meaning.
  bool warm = false;
  // A profile step re-solved from the previous step: the run starts, as a
  // warm step does, from the voltages and the supplies' limit states the
  // network holds (the reactive power of a supply at a limit as its
  // delivery holds it), but checks the limits from NIMN on and builds the
  // Jacobian as PJAK says, as the network's parameters have it. Checking
  // the limits from the first iteration on, far from the solution when the
  // supply voltages move, sends large networks out of the band.
  bool keep_limit_states = false;

  // Iteration state.
  int iter = 0;
  int nimn = 0;     // working copy of NIMN
  int limit = 0;    // working iteration limit
  bool new_jacobian = false;
  SupplyHold hold;

  // Figures of the last evaluation: the largest mismatches and the nodes
  // that have them (0: none), and per node (index node - 1, nodes in
  // service) its figures, kept only when the intermediate results are asked
  // for (NTM >= 2).
  float dpmax = 0, dqmax = 0;
  int dp_node = 0, dq_node = 0;
  bool keep_node_figures = false;
  WorkArray<NodeFigures, kMaxCompNodes> node_figures;

  // The last iterate: per node in service (index node - 1) the mismatches
  // and the source state of the last evaluation, and the voltage there or,
  // after a failed computation, where it stopped. A failed computation puts
  // the network's own figures back; these stay, so the failure can be
  // looked into.
  WorkArray<IterateFigures, kMaxCompNodes> iterate;

  // The messages of the last computation with this store (ComputeNetwork
  // keeps them).
  ComputeMessages messages;

  // What the computation found at its start, put back when it fails.
  WorkArray<double, kMaxCompNodes> saved_u;
  WorkArray<double, kMaxCompNodes> saved_angle;
  WorkArray<Delivery, kMaxDelivery> saved_delivery;
  WorkArray<int8_t, kMaxSupply> saved_source_state;
  Area saved_area[kMaxAreaNumber];

  // Sizes the areas for the network (never smaller than they are): called
  // before a computation, so that the solve itself allocates nothing. A
  // network within the classic slots needs nothing more than the areas
  // start with.
  void Reserve(const Network& net);
};

// Who watches the iteration: it hears of the start and of every
// evaluation, may stop the iteration by Esc and answers whether to go on
// when the iteration limit comes. The load flow shows nothing itself: the
// protocol (title, start voltages, a line per iteration) and the
// intermediate results are formatted from these figures by the watcher
// (report/loadflow_protocol.h): the interactive program draws them into its
// working window, a batch run writes them to standard error, and either
// writes the report's protocol.
class LoadFlowConsole {
 public:
  virtual ~LoadFlowConsole() = default;
  // The iteration starts, from the start voltages net.c.start_mode names.
  virtual void Started(Network& net) = 0;
  // An evaluation is complete: its iteration w.iter, its largest mismatches
  // w.dpmax and w.dqmax with the nodes that have them (WorstMismatchNode),
  // and with NTM >= 2 every node's figures (node_figures, in_service).
  // Nothing the watcher does touches the computation (the network is not
  // const only because the report's lines go through the message routine).
  virtual void Evaluated(Network& net, const LoadFlowWork& w) = 0;
  // Polls without waiting: true when Esc (or the right mouse button) came
  // since the previous poll.
  virtual bool EscPressed() = 0;
  // "pokracovat v iteracich Ano/Ne" with N preset; true for A.
  virtual bool ContinueIterating() = 0;
};

// Sizes the working store for the network and brings its elimination
// program up to date with the matrix block and the nodes in service: what a
// load flow needs before it iterates. Done by every run; done after the
// ordering as well, so that the first load flow of a structure allocates
// nothing either.
void PrepareLoadFlow(const Network& net, LoadFlowWork& work);

// Runs the load flow on the admittance matrix and elimination order already
// built in net.matrix. On success (Computed) the node voltages, the
// deliveries of the reference and the supply nodes, the source states and
// the area exchange are updated. On failure the error flag is set and the
// voltages and powers found at the start are put back, so no report sees a
// half-iterated or non-finite state. Without a console nobody watches:
// nothing is shown or formatted, Esc never comes and the question whether
// to go on takes its preset answer N.
ComputeOutcome RunLoadFlow(Network& net, LoadFlowWork& work, LoadFlowConsole* console);

// The node with the largest mismatch, active or reactive, of the last
// evaluation (0 when every mismatch was 0).
inline int WorstMismatchNode(const LoadFlowWork& w) {
  return w.dpmax >= w.dqmax ? w.dp_node : w.dq_node;
}

// How messages name computational node i: a network node by its name, a
// fictitious node (the open end of a branch switched on at one end) by
// '*' and its number.
Name9 NodeLabel(const Network& net, int i);

// Exposed for tests: true when node i (1-based) has a magnitude variable.
bool NodeHasVoltageVariable(const Network& net, int i);

// The supply's last load flow left it at its lower or upper reactive limit.
bool AtReactiveLimit(const Supply& s);

}  // namespace sitcalc
