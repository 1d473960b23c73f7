#pragma once
// The branch working record: one line, two-winding transformer or
// three-winding sub-branch at a time, seen the same way by everything that
// walks branches (connectivity check, admittance matrix, reports, writer,
// corrections).
//
// A fill operation resolves the branch's ends to computational nodes (a
// node joined into another counts as its head, an open end of a branch
// switched on at one side only is its fictitious node), sets the switching
// flags and, in the parameter modes, the scaled pi-equivalent of
// model/element_params.h. A three-winding transformer is presented as three
// sub-branches between its winding nodes: 1 = windings 1-2, 2 = 1-3,
// 3 = 2-3; the load flow adds the three and gets the transformer whole.
//
// Typical use (admittance matrix):
//
//   BranchRecord rec;
//   for (int i = 1; i <= SubBranchCount(net); ++i) {
//     FillBranch(net, i, kFillValues, rec);
//     if (!rec.in_service) continue;
//     int a = rec.end_node[0], b = rec.end_node[1];   // 0: no node there
//     // off-diagonal a-b: -(g + jb); diagonal a: (g + g1) + j(b + b1),
//     // diagonal b: (g + g2) + j(b + b2); powers in JEDV units at u = 1.
//   }
//
// Nothing here allocates; the record is a plain value the caller owns.

#include <cstdint>

#include "model/network.h"

namespace sitcalc {

// Fill modes.
inline constexpr char kFillTopology = 'K';  // names, states, end nodes
inline constexpr char kFillCheck = 'O';     // as 'K', saved state in place of STAV
inline constexpr char kFillShow = 'S';      // everything, printed texts included
inline constexpr char kFillValues = 'V';    // everything but the printed texts
                                            // (any letter other than K, O, S)

// Kind codes of the branch (the results report prints them).
enum class BranchKind : int8_t { Line = 1, Trafo2 = 2, Trafo3 = 5 };

// The element table a branch kind lives in.
inline ElementKind ElementKindOf(BranchKind k) {
  return k == BranchKind::Line     ? ElementKind::Line
         : k == BranchKind::Trafo2 ? ElementKind::Trafo2
                                   : ElementKind::Trafo3;
}

// Nameplate and zero-sequence data of the element, copied unchanged for the
// writer, the corrections and the reports. Index 0..2 = winding or end 1..3.
// Two-winding: SN[0], UN[0..1], Ek[0], Pk[0], IN[0..1], zap[0..1],
// earth[0..1]. Three-winding: SN1..3, UN1..3, Ek and Pk in the order
// 12, 13, 23, IN = IM1..3.
struct BranchNameplate {
  PairF ratio0;                // (R0/R1, X0/X1)
  float SN[3] = {0, 0, 0};     // MVA
  float UN[3] = {0, 0, 0};     // kV
  float Ek[3] = {0, 0, 0};     // %
  float Pk[3] = {0, 0, 0};     // kW
  float P0 = 0;                // kW (also "T" data)
  float I0 = 0;                // %
  float EOD = 0;               // % per tap step (E-OD, E/ODB)
  char REG = ' ';              // regulated winding letter
  int16_t NODB = 0;            // tap position
  float PREVOD = 1.0f;         // two-winding "T" data: off-nominal ratio
  char letter = ' ';           // two-winding: 'T' impedance or 't' nameplate data
  int16_t IN[3] = {0, 0, 0};   // A
  char zap[3] = {' ', ' ', ' '};
  PairF earth[3];              // neutral earthing impedances, ohms
};

struct BranchRecord {
  BranchKind kind = BranchKind::Line;
  int32_t element = 0;         // element number in its table

  // ---- common part (all modes) ----
  Name9 name;
  int16_t n_windings = 1;      // 3 for a three-winding transformer
  int16_t n_subbranches = 1;   // 3 for a three-winding transformer
  int16_t reserved = 0;
  int16_t STAV = 0;            // switching state used for this filling
  int16_t saved_state = 0;     // the element's saved switching state
  bool print_selected = false; // report preselection flag of the element
  bool end_connected[2] = {false, false};  // bits of STAV for the two ends
  bool in_service = false;     // at least one end (winding) connected
  bool fully_connected = false;  // both ends; three-winding: two windings or more
  // Computational nodes of the (sub-)branch ends; 0 = no node there (an open
  // end whose fictitious node does not exist, bad data).
  int32_t end_node[2] = {0, 0};
  // Fictitious node at that end, 0 when the end is connected or the branch
  // is fully off.
  int32_t fict_node[2] = {0, 0};
  // Stored (unmapped) end nodes of the (sub-)branch.
  int32_t stored_node[2] = {0, 0};
  // Names of the stored end nodes, before any mapping: the two ends, or the
  // three windings of a three-winding transformer.
  Name9 end_name[3];

  // The fictitious nodes the elements of its kind before it open (a walk in
  // order counts on from them; -1: not counted).
  int32_t open_before = -1;

  // Three-winding only. Set by the caller before filling; FillBranch sets
  // them itself.
  int16_t winding = 1;         // selected winding 1..3
  int16_t subbranch = 1;       // selected sub-branch 1..3
  // Filled: computational node of each winding (fictitious node when open),
  // and of the selected winding.
  int32_t winding_nodes[3] = {0, 0, 0};
  int32_t winding_node = 0;
  bool winding_connected = false;
  // Area of each winding for the reports: its node's, or for an open winding
  // that of a connected other winding.
  int8_t winding_area[3] = {0, 0, 0};

  // ---- parameter part (modes other than K and O) ----
  int32_t type_number = 0;     // k > 0 for a typed element, else 0
  Name9 type_name;             // name of that type, blank for own parameters
  int32_t own_number = 0;      // k for own-parameter record k, else 0
  float DELKA = 0;             // line length, km
  float U1 = 0;                // UJMEN of the first end (three-winding: primary)
  BranchNameplate plate;
  PairF z;                     // (R, X) as used, ohms (see element_params.h)
  float B = 0;                 // line charging of the whole line, uS
  float effective_ratio = 1.0f;  // two-winding transformers
  float tap_factor = 1.0f;       // two-winding transformers
  float t1 = 1.0f, t2 = 1.0f;    // ratios of the (sub-)branch's windings to their nodes
  int16_t IMAX = 0;            // current limit, A
  // Scaled pi-equivalent: series y = g + jb, shunts at end 1 and end 2;
  // admittance x (per-unit voltage)^2 gives power in the unit of JEDV.
  double g = 0, b = 0, g1 = 0, b1 = 0, g2 = 0, b2 = 0;
  double noload_losses = 0;    // transformers, at the current voltages
  // False when the element data give no usable pi-equivalent (rated power 0,
  // short-circuit losses too large for Ek, a zero star impedance, a type
  // reference outside the tables, a node without voltage level); the six
  // admittances are then 0. CheckBranchParameters reports such elements.
  bool params_ok = true;

  // ---- printed texts (mode S only) ----
  char state_mark = ' ';       // '-' when STAV is 0
  int8_t end_area[2] = {0, 0}; // area of each end's node
  // End node names as printed: '-' and the first 8 characters for an open
  // end. Three-winding: [0] the selected winding, [1], [2] windings 2 and 3.
  Name9 printed_end_name[3];
};

// Fill operations; they only read the network. The parameters of a mode
// that has them are those of model/element_params.h, kept in keep when it
// is given.
void FillLineRecord(const Network& net, int k, char mode, BranchRecord& rec,
                    BranchParamMemo* keep = nullptr);
void FillTransformerRecord(const Network& net, int k, char mode, BranchRecord& rec,
                           BranchParamMemo* keep = nullptr);
// rec.winding and rec.subbranch select the winding and the sub-branch.
void FillThreeWindingRecord(const Network& net, int k, char mode, BranchRecord& rec,
                            BranchParamMemo* keep = nullptr);
// Selects sub-branch m and winding w in a record that FillThreeWindingRecord
// filled for transformer k in the same mode, with nothing in the network
// changed since: the record is then the same as a filling with these
// selections, without resolving the windings again. A record of another
// element is filled anew.
void SelectThreeWindingSubBranch(const Network& net, int k, int m, int w, char mode,
                                 BranchRecord& rec, BranchParamMemo* keep = nullptr);

// The variant file keeps, in the control block's end_nodes, the winding
// nodes of the last three-winding transformer that the check, the matrix
// assembly or the editor walked (after the branch ends last resolved, see
// NoteBranchEnds); nothing reads them back. Those walks note a record they
// filled here (a record of another kind is left alone).
void NoteWindingNodes(ControlBlock& c, const BranchRecord& rec);

// All (sub-)branches in one sequence: lines 1..NVED, two-winding
// transformers 1..NT2, then each three-winding transformer as sub-branches
// 1, 2, 3 (selected winding: the first winding of the sub-branch).
int SubBranchCount(const Network& net);
void FillBranch(const Network& net, int index, char mode, BranchRecord& rec,
                BranchParamMemo* keep = nullptr);
// The same filling for a walk over the sequence in order: when rec holds
// the sub-branch before index of the same three-winding transformer, filled
// in this mode with nothing in the network changed since, only the
// sub-branch is selected anew; when it holds the element before of the same
// kind, filled with nothing changed since, the numbers of the fictitious
// nodes count on from it (a walk in order is linear in the elements).
void FillNextBranch(const Network& net, int index, char mode, BranchRecord& rec,
                    BranchParamMemo* keep = nullptr);

// Number of the fictitious node a branch end gets; the connectivity check
// creates them in this same order. 0 when the element is fully on or off.
int LineFictitiousNode(const Network& net, int k);
int TransformerFictitiousNode(const Network& net, int k);
// Fictitious node of winding w (1..3) of three-winding transformer k, 0 when
// the winding is connected or the transformer is off.
int ThreeWindingFictitiousNode(const Network& net, int k, int w);

}  // namespace sitcalc
