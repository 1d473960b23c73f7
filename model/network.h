#pragma once
// The network model: the tables holding the whole network, its type tables,
// the control block and the computation's working areas. Created once and
// passed by reference.
//
// Every table has at least the slots of the classic layout below (so a
// network that fits them is held exactly as it always was) and grows as a
// network needs: the readers and the entry and edit paths call Reserve*
// before they add an element. A table never shrinks within a run, so a
// copy of the model into a working copy of the same size does not allocate.
//
// Tables are numbered from 1 through the accessors below; index 0 means
// "none". Indices and counts are 32-bit; the variant file stores the
// classic slots with its own field widths (see model/variant_file.*).

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/branch_params.h"
#include "model/fixed_text.h"
#include "model/pair_f.h"

namespace sitcalc {

// ---- the classic slots -------------------------------------------------------
// Every table starts with these many entries; the variant file holds exactly
// these.
inline constexpr int kMaxNodes = 40;          // network nodes (UZEL)
inline constexpr int kMaxFictitious = 5;      // open branch ends
inline constexpr int kMaxCompNodes = 45;      // nodes + fictitious nodes
inline constexpr int kMaxLevels = 5;          // voltage levels
inline constexpr int kMaxSupply = 5;          // supply records (supply nodes)
inline constexpr int kMaxDelivery = 10;       // delivery records
inline constexpr int kMaxLoadChars = 5;       // load characteristics
inline constexpr int kMaxShortImp = 5;        // short-circuit impedance records
inline constexpr int kMaxShortRating = 5;     // short-circuit rating records
inline constexpr int kMaxAreas = 9;           // areas (OBLAST)
// The most areas a network takes: as many as the one-character area code
// of the reports shows (1..9, then A..Z for 10..35). The area table always
// has them all; the classic variant file holds the first kMaxAreas.
inline constexpr int kMaxAreaNumber = 35;
inline constexpr int kMaxLines = 30;          // lines (VEDENI)
inline constexpr int kMaxLineOwn = 15;        // lines with own parameters
inline constexpr int kMaxTrafo2 = 15;         // two-winding transformers
inline constexpr int kMaxTrafo2Own = 5;       // ... with own parameters
inline constexpr int kMaxTrafo3 = 5;          // three-winding transformers
inline constexpr int kMaxTrafo3Own = 5;       // ... with own parameters
inline constexpr int kMaxLineTypes = 10;
inline constexpr int kMaxTrafo2Types = 8;
inline constexpr int kMaxTrafo3Types = 5;
// The most entries any table takes: what keeps every index, count and
// matrix position (a few per branch, with the fill-ins) within 32 bits.
inline constexpr int kMaxTableEntries = 1 << 24;
// Network matrix block.
inline constexpr int kMaxOffDiag = 120;       // admittance / factor positions
inline constexpr int kOrderSlots = 46;        // row pointers, elimination order


// ---- shared encodings -----------------------------------------------------
inline constexpr int32_t kNodeConnected = -126;
inline constexpr int32_t kNodeIsolated = -127;

// Switching state bits (STAV).
inline constexpr int8_t kEnd1 = 1;
inline constexpr int8_t kEnd2 = 2;
inline constexpr int8_t kEnd3 = 4;     // tertiary of a three-winding trafo
inline constexpr int8_t kBranchOn = 3;  // line / two-winding, both ends
inline constexpr int8_t kTrafo3On = 7;

// ---- glossary ------------------------------------------------------------------
// The fields keep the short names of the data format and its reports; most
// are Czech abbreviations. In English:
//
// Computation parameters (the 'P' record, the "VN" form):
//   EDP    tolerance of the active-power mismatch, in the power unit (MW or kW)
//   EDQ    tolerance of the reactive-power mismatch (Mvar or kvar)
//   EDS    kept in the file and printed; no computation uses it
//   EPSU   allowed deviation of a node voltage from 1 p.u. (the band
//          1 - EPSU .. 1 + EPSU), enforced from iteration NIMN on
//   NTM    trace of the load flow: 0 none, 1 the protocol (title, start,
//          a line per iteration), 2 also the nodes still out of tolerance
//          from NIMN on, 3 every node each iteration; 4 + n prints as 3
//   NIMN   iteration from which the reactive limits and the voltage band
//          are enforced and at which the Jacobian is renewed
//   NIMX   iterations before the question whether to go on, and the budget
//          added when the user goes on
//   NRS    lines per printed page (below 1: no page breaks)
//   NZR    characters per line of wide printing
//   CZV    kept in the file; no computation uses it
//   PJAK   renew the Jacobian in every iteration (else at the first, at
//          NIMN and when a held supply changes state)
//   PNAP   reactive limits of the supplies (qlimit_mode): O both, D lower
//          only, H upper only, Z none
//   JEDV   power unit of the data: M (MW, Mvar) or K (kW, kvar)
//   RKP, RKQ  default exponents of the loads' voltage dependence,
//          P = PODB U^RKP, Q = QODB U^RKQ (a node's load characteristic,
//          KP and KQ, overrides them)
//   start_mode  start voltages: N the reference supply's EZAD (nodes of
//          voltage-holding supplies their own), J nominal (1 p.u.), P the
//          previous results
//
// Counts of the control block: NUZ network nodes, NNODES computational
// nodes (with the fictitious ones at open branch ends), NAP supply records,
// NVED lines, NT2 two-winding and NT3 three-winding transformers, NOBL areas
// (the highest area number), NEQ nodes eliminated by the ordering, VERSE the
// variant's number; NGN, NMT, NSR, NTW and NVAZ are carried from the 'C'
// record and not used.
//
// Elements:
//   UZEL   node; OBLAST its area; UJMEN its level's nominal voltage, kV
//   PODB, QODB  the node's load at 1 p.u. (power unit)
//   QKOMP  the node's compensation at 1 p.u., reactive power it supplies,
//          growing with U^2; GKOMP its shunt conductance, active power it
//          takes at 1 p.u.
//   PDOD, QDOD  a delivery (generation) into the node
//   EZAD   a supply's set voltage, p.u.; above 0.01 the supply holds its
//          node's voltage (HoldsVoltage), else it only delivers
//   QMIN, QMAX  a supply's reactive limits (9999: none)
//   VEDENI line; DELKA its length, km; POC.UZ, KON.UZ its from and to node
//   STAV   a branch's switching state: bit 1 the first end, bit 2 the
//          second, bit 4 a three-winding transformer's tertiary; 0 off
//   PREVOD a two-winding transformer's off-nominal ratio; NODB its tap
//   IMAX   a branch's current limit, A
//
// Per unit: node voltages are per unit of their level's UJMEN and angles
// in radians. The admittance matrix and the branches' pi-equivalents hold
// scaled admittances: an element's admittance in siemens times the square
// of its reference voltage in kV (times 1000 for kW data), i.e. per unit
// on a base of 1 MVA (1 kVA) at that voltage. With voltages in per unit,
// admittance times voltage squared is then power in the network's unit, so
// mismatches, loads and deliveries share one unit and need no base power.

// ---- control block ----------------------------------------------------------
// Field order follows the variant file's records 1 and 2; fields that are not
// stored there come after them. A few stored fields are working notes the
// file keeps as the program last left them (end_nodes, answer,
// record_letter): they are written where that happens and read by nothing
// else; values travel between the parts of the program as parameters.
struct ControlBlock {
  // record 1: reals
  float EDP = 0, EDQ = 0, EDS = 0, EPSU = 0;
  float reserved_r = 0;
  int32_t n_load_chars = 0;  // load characteristics in use (<= 5)
  float RKP = 0, RKQ = 0;
  // record 1: the 66 I16 fields from NTM to VERSE
  int16_t NTM = 0, NIMX = 0, NIMN = 0;
  int32_t NUZ = 0;            // nodes
  int32_t NNODES = 0;         // computational nodes (nodes + fictitious)
  int32_t conn_counts[2] = {0, 0};  // node counts of the connectivity check
  int32_t NAP = 0;            // supply records
  int32_t n_delivery = 0;     // delivery records
  int32_t NEQ = 0;            // eliminated nodes
  int32_t n_short_imp = 0;
  int32_t n_joined = 0;       // nodes joined into other nodes
  int32_t n_fict = 0;         // fictitious nodes in use
  int32_t n_fict_lines = 0;
  int32_t n_fict_trafo2 = 0;
  int32_t n_fict_reserved[2] = {0, 0};  // always 0, enter the numbering
  int32_t n_fict_trafo3 = 0;
  int32_t n_levels = 0;       // voltage levels
  int32_t n_short_rating = 0;
  int32_t work1 = 0;
  int32_t NOBL = 0;           // areas = highest area number used
  int32_t ref_node = 0;       // reference (slack) node
  int32_t n_branches = 0;     // lines + transformers
  int32_t NVED = 0;           // lines
  int32_t work2 = 0;
  int32_t NVAZ = 0;           // carried counts of the 'C' record
  int32_t NT2 = 0;            // two-winding transformers
  int32_t NTW = 0, NSR = 0;   // carried
  int32_t NT3 = 0;            // three-winding transformers
  int32_t NGN = 0, NMT = 0;   // carried
  int32_t n_line_own = 0;     // own-parameter records
  int32_t n_trafo2_own = 0;
  int32_t n_trafo3_own = 0;
  int16_t work6[6] = {0, 0, 0, 0, 0, 0};
  int32_t n_line_types = 0;   // counts line of the type table
  int32_t n_trafo2_types = 0;
  int32_t type_count5 = 0, type_count6 = 0;  // carried
  int32_t n_trafo3_types = 0;
  int32_t type_count3 = 0, type_count7 = 0;  // carried
  int16_t load_char_limit = 0;  // upper limit of CZODB
  int16_t CZV = 0;
  int16_t name_width = 9;
  int16_t error = 0;          // computation error flag
  int16_t input_unit = 0, report_unit = 0, output_unit = 0, log_unit = 0;
  int32_t end_nodes[3] = {0, 0, 0};  // note: ends of the branch last resolved or walked
  int16_t line_counter = 0;   // printed lines on the current page
  // (four I16 the file keeps for screen rows; the screen keeps its own)
  int16_t VERSE = 0;          // current variant number
  // record 2
  int16_t page_state = 0;
  int16_t NRS = 0;            // lines per printed page
  int16_t NZR = 0;            // characters per wide line
  uint8_t check_request = 0;   // connection check requested
  uint8_t order_request = 0;   // elimination ordering requested
  uint8_t config_request = 0;  // admittance matrix requested
  uint8_t PJAK = 0;            // new Jacobian in every iteration
  // Report and change-log switches.
  uint8_t echo_input = 0;          // echo data lines while reading
  uint8_t log_on = 0;              // change log switched on
  uint8_t numeric_reported = 0;    // first arithmetic failure reported
  uint8_t header_pending = 0;      // report header still to be written
  uint8_t flags_more[3] = {0, 0, 0};
  FixedText<60> type_title;
  FixedText<60> network_name;  // JMENO SITE
  FixedText<60> version_name;  // JMENO VERSE
  FixedText<12> date_text;
  FixedText<8> time_text;
  FixedText<300> message;      // text of the message being built
  FixedText<60> base_file;
  FixedText<60> report_file;
  FixedText<60> type_file;
  FixedText<60> output_file;
  FixedText<60> other_file;
  char warning_mark = 'N';     // 'A' after a message of severity >= 2
  char answer = ' ';           // note: last one-letter prompt answer
  char record_letter = ' ';    // note: letter of the last base-data record read
  char start_mode = 'N';       // 'P', 'N' or 'J'
  char qlimit_mode = 'O';      // 'O', 'Z', 'D' or 'H'
  char JEDV = 'M';             // 'M' MW, 'K' kW
  char flag_chars[2] = {' ', ' '};
  Name9 ref_name;              // VZTAZNY UZEL
  // not stored in the variant file
  FixedText<4> heading_filler{"    "};
  // Set by a converged load flow, cleared when a network is read or the
  // computation fails: the node voltages belong to the current network.
  uint8_t results_valid = 0;
  // Lines given to the change log (kind bit 1) in this run, whether or not
  // a log is open. Every correction logs what it changed, so an operation
  // that leaves this count as it was has changed nothing.
  uint32_t log_lines = 0;
  int32_t n_sources = 0;  // further sources of nodes (the sources table)
};

// ---- nodes ------------------------------------------------------------------
// One entry per computational node. Fields marked "node" are used for the
// network nodes 1..NUZ only (the variant file stores 40 of them); the others
// also describe the fictitious nodes NUZ+1..NNODES (45 stored).
struct Node {
  Name9 name;                  // node
  float PODB = 0, QODB = 0;    // node: load
  double U = 1.0;              // per unit of the level's UJMEN
  double angle = 0.0;          // radians
  int32_t state = kNodeIsolated;  // -126 connected, -127 isolated, k>0 joined
  float QKOMP = 0;             // node: compensation at 1 p.u. (Mvar or kvar)
  uint8_t auto_isolated = 0;   // isolated by the connectivity check itself
  int32_t group = 0;           // node: joined group this node heads
  int32_t delivery = 0;        // node: delivery record index
  int32_t supply = 0;          // node: supply record index
  int32_t level = 0;           // voltage level index
  int32_t load_char = 0;       // node: load characteristic index
  int32_t short_imp = 0;      // node: short-circuit impedance index
  int32_t short_rating = 0;    // node: short-circuit rating index
  int8_t area = 1;             // OBLAST 1..kMaxAreaNumber
  float GKOMP = 0;             // node: shunt conductance, active power at 1 p.u.
};

struct Delivery { float PDOD = 0, QDOD = 0; };
// A reactive limit of this size (in the network's power unit, MW or kW
// alike) is no limit: the value a blank limit field reads as.
inline constexpr int kNoReactiveLimit = 9999;
struct Supply {
  float EZAD = 0;
  float QMIN = -kNoReactiveLimit;  // lower reactive limit
  float QMAX = kNoReactiveLimit;   // upper limit: QDOD rounded, or its own field
  int8_t source_state = 0;     // set by the load flow
};
// Whether a supply has a lower (upper) reactive limit at all.
inline bool HasLowerLimit(const Supply& s) { return s.QMIN != -kNoReactiveLimit; }
inline bool HasUpperLimit(const Supply& s) { return s.QMAX != kNoReactiveLimit; }
// A supply record whose EZAD is above this holds its node's voltage; at or
// below it the node only delivers.
inline constexpr float kHeldVoltage = 0.01f;
inline bool HoldsVoltage(const Supply& s) { return s.EZAD > kHeldVoltage; }
// A further source of a node (a second generator of a bus): the node's
// delivery and supply records hold the sums of all its sources
// (model/node_sources.h); this keeps the source's own part for the files
// and reports.
struct Source {
  int32_t node = 0;
  float PDOD = 0, QDOD = 0;
  float QMIN = -kNoReactiveLimit, QMAX = kNoReactiveLimit;  // its reactive limits; none by default
  uint8_t holds = 0;                // it holds the node's voltage (EZAD)
};
struct Level { float UJMEN = 0; };
struct LoadChar { float KP = 0, KQ = 0; };
struct ShortImp { PairF z1, z0; };        // (RN1,XN1), (RN0,XN0) ohms
struct ShortRating { int16_t S3MAX = 0, S1MAX = 0; };
struct Area {
  float exchange_p = 0, exchange_q = 0;   // accumulated by the load flow
  uint8_t connected = 0;
};

// ---- lines ------------------------------------------------------------------
struct Line {
  Name9 name;
  float DELKA = 0;             // km
  int32_t from = 0, to = 0;    // POC.UZ, KON.UZ
  int8_t STAV = 0;
  uint8_t check_mark = 0;      // working flag of the connectivity check
  int32_t type = 0;            // k>0 line type k, -k own record k
  int8_t saved_state = 0;      // state to restore on reconnection
};
struct LineOwn {
  PairF z;                     // (R, X) of the whole line, ohms
  float B = 0;                 // charging of the whole line, uS
  int16_t IMAX = 0;            // A
  PairF ratio0;                // (R0/R1, X0/X1)
};

// ---- two-winding transformers ----------------------------------------------
struct Trafo2 {
  Name9 name;
  int32_t to = 0;              // secondary side node
  int8_t STAV = 0;
  float PREVOD = 1.0f;         // off-nominal ratio
  int16_t NODB = 0;            // tap position
  char letter = 'T';           // 'T' impedance data, 't' nameplate data
  int32_t type = 0;            // k>0 type k, -k own record k
  int8_t saved_state = 0;
  int32_t from = 0;            // primary side node
};
struct Trafo2Own {
  PairF z;                     // series impedance, ohms
  char zap1 = ' ', zap2 = ' '; // connection letters
  PairF ratio0, earth1, earth2;
  float SN = 0, UN1 = 0, UN2 = 0, Ek = 0, Pk = 0, P0 = 0, I0 = 0, EOD = 0;
  int16_t IN1 = 0, IN2 = 0;
  char REG = ' ';
};

// ---- three-winding transformers --------------------------------------------
struct Trafo3 {
  Name9 name;
  int8_t STAV = 0;             // bits 1, 2, 4
  int32_t node[3] = {0, 0, 0}; // primary, secondary, tertiary
  int8_t NODB = 0;
  int32_t type = 0;
  int8_t saved_state = 0;
};
struct Trafo3Own {
  float SN[3] = {0, 0, 0}, UN[3] = {0, 0, 0};
  float Pk[3] = {0, 0, 0};     // Pk12, Pk13, Pk23
  float Ek[3] = {0, 0, 0};     // Ek12, Ek13, Ek23
  float P0 = 0, I0 = 0;
  int16_t IM[3] = {0, 0, 0};
  float EODB = 0;
  char REG = ' ';
  char zap[3] = {' ', ' ', ' '};
  PairF ratio0;
  PairF earth[3];
};

// ---- type tables ------------------------------------------------------------
struct LineType {
  Name9 name;
  PairF z;                     // ohm/km
  float B = 0;                 // uS/km
  int16_t IMAX = 0;
  PairF ratio0;
};
struct Trafo2Type {
  PairF z;
  Name9 name;
  char letter = 'T';
  float SN = 0, UN1 = 0, UN2 = 0, Ek = 0, Pk = 0, P0 = 0, I0 = 0, EOD = 0;
  int16_t IN1 = 0, IN2 = 0;
  char REG = ' ', zap1 = ' ', zap2 = ' ';
  PairF ratio0, earth1, earth2;
};
struct Trafo3Type {
  Name9 name;
  float SN[3] = {0, 0, 0}, UN[3] = {0, 0, 0};
  float Pk[3] = {0, 0, 0}, Ek[3] = {0, 0, 0};
  float P0 = 0, I0 = 0;
  int16_t IN[3] = {0, 0, 0};
  float EOD = 0;
  char REG = ' ';
  char zap[3] = {' ', ' ', ' '};
  PairF ratio0;
  PairF earth[3];
};

// ---- report selection ---------------------------------------------------------
struct ReportSelection {
  int16_t level_filter[3] = {0, 0, 0};  // nodes, lines, transformers
  std::vector<uint8_t> node = std::vector<uint8_t>(kMaxNodes);
  std::vector<uint8_t> line = std::vector<uint8_t>(kMaxLines);
  std::vector<uint8_t> trafo2 = std::vector<uint8_t>(kMaxTrafo2);
  int16_t band[6] = {0, 0, 0, 0, 0, 0};  // node min,max, line min,max, trafo min,max
  FixedText<6> mask[3];                  // nodes, lines, transformers
  int16_t area_filter[3] = {0, 0, 0};
  std::vector<uint8_t> trafo3 = std::vector<uint8_t>(kMaxTrafo3);
  ReportSelection() { SelectAll(); }
  // All elements selected, masks "******", filters 0. The bands are kept:
  // they start at 0 with the program and stay as the user set them across
  // the networks read.
  void SelectAll();
};

// ---- network matrix block ---------------------------------------------------------
// Admittance matrix in compact row storage with its factor structure and the
// elimination order. Off-diagonal positions are shared by the matrix (g, b)
// and the factor pattern (fill-ins included).
// Rows: one per computational node (the row pointers and the order one
// more); positions: as many as the factor pattern needs.
struct MatrixBlock {
  std::vector<double> diag_g = std::vector<double>(kMaxCompNodes);
  std::vector<double> diag_b = std::vector<double>(kMaxCompNodes);
  std::vector<double> off_g = std::vector<double>(kMaxOffDiag);
  std::vector<double> off_b = std::vector<double>(kMaxOffDiag);
  // NEQ is ControlBlock::NEQ; the variant file stores it here.
  int32_t n_factor = 0;                                              // factor positions in use
  std::vector<int32_t> adm_row = std::vector<int32_t>(kOrderSlots);  // row pointers of the admittance structure
  std::vector<int32_t> fac_row = std::vector<int32_t>(kOrderSlots);  // row pointers of the factor structure
  std::vector<int32_t> adm_col = std::vector<int32_t>(kMaxOffDiag);  // neighbour of each admittance position
  std::vector<int32_t> fac_col = std::vector<int32_t>(kMaxOffDiag);  // neighbour of each factor position
  std::vector<int32_t> order = std::vector<int32_t>(kOrderSlots);    // elimination order

  int rows() const { return static_cast<int>(diag_g.size()); }
  int positions() const { return static_cast<int>(off_g.size()); }
  // Room for this many rows (computational nodes) and off-diagonal positions.
  void Reserve(int n_rows, int n_positions);
};

// The branch parameters of every element with the data they were computed
// from (see model/branch_params.h).
struct BranchParamMemo {
  std::vector<LineParamEntry> line = std::vector<LineParamEntry>(kMaxLines);
  std::vector<Trafo2ParamEntry> trafo2 = std::vector<Trafo2ParamEntry>(kMaxTrafo2);
  std::vector<Trafo3ParamEntry> trafo3 = std::vector<Trafo3ParamEntry>(kMaxTrafo3);
};

class MessageSink;
class MessageRecorder;

// ---- the model --------------------------------------------------------------------
struct Network {
  ControlBlock c;

  template <class T>
  using Table = std::vector<T>;

  Table<Node> nodes = Table<Node>(kMaxCompNodes);
  Table<Delivery> deliveries = Table<Delivery>(kMaxDelivery);
  Table<Supply> supplies = Table<Supply>(kMaxSupply);
  Table<Source> sources;  // further sources of nodes, 1..n_sources
  Table<Level> levels = Table<Level>(kMaxLevels);
  Table<LoadChar> load_chars = Table<LoadChar>(kMaxLoadChars);
  Table<ShortImp> short_imps = Table<ShortImp>(kMaxShortImp);
  Table<ShortRating> short_ratings = Table<ShortRating>(kMaxShortRating);
  Area areas[kMaxAreaNumber];

  Table<Line> lines = Table<Line>(kMaxLines);
  Table<LineOwn> line_own = Table<LineOwn>(kMaxLineOwn);
  Table<Trafo2> trafo2s = Table<Trafo2>(kMaxTrafo2);
  Table<Trafo2Own> trafo2_own = Table<Trafo2Own>(kMaxTrafo2Own);
  Table<Trafo3> trafo3s = Table<Trafo3>(kMaxTrafo3);
  Table<Trafo3Own> trafo3_own = Table<Trafo3Own>(kMaxTrafo3Own);

  Table<LineType> line_types = Table<LineType>(kMaxLineTypes);
  Table<Trafo2Type> trafo2_types = Table<Trafo2Type>(kMaxTrafo2Types);
  Table<Trafo3Type> trafo3_types = Table<Trafo3Type>(kMaxTrafo3Types);

  ReportSelection selection;
  MatrixBlock matrix;
  BranchParamMemo branch_params;

  // Where ShowMessage sends its lines; not part of the stored model.
  MessageSink* sink = nullptr;
  // Who keeps the messages as records while a computation runs (nullptr:
  // nobody); not part of the stored model.
  MessageRecorder* recorder = nullptr;
  // For a working copy: its messages go to nobody, neither to the sink nor
  // to a recorder of the network it was copied from.
  void DetachMessages() {
    sink = nullptr;
    recorder = nullptr;
  }

  // 1-based accessors; index 0 is "none" and must not be dereferenced.
  Node& node(int i) { return at(nodes, i); }
  const Node& node(int i) const { return at(nodes, i); }
  Delivery& delivery(int i) { return at(deliveries, i); }
  const Delivery& delivery(int i) const { return at(deliveries, i); }
  Supply& supply(int i) { return at(supplies, i); }
  const Supply& supply(int i) const { return at(supplies, i); }
  Level& level(int i) { return at(levels, i); }
  const Level& level(int i) const { return at(levels, i); }
  LoadChar& load_char(int i) { return at(load_chars, i); }
  ShortImp& short_imp(int i) { return at(short_imps, i); }
  ShortRating& short_rating(int i) { return at(short_ratings, i); }
  Area& area(int i) { return at(areas, i); }
  const Area& area(int i) const { return at(areas, i); }
  Line& line(int i) { return at(lines, i); }
  const Line& line(int i) const { return at(lines, i); }
  LineOwn& line_own_rec(int i) { return at(line_own, i); }
  const LineOwn& line_own_rec(int i) const { return at(line_own, i); }
  Trafo2& trafo2(int i) { return at(trafo2s, i); }
  const Trafo2& trafo2(int i) const { return at(trafo2s, i); }
  Trafo2Own& trafo2_own_rec(int i) { return at(trafo2_own, i); }
  const Trafo2Own& trafo2_own_rec(int i) const { return at(trafo2_own, i); }
  Trafo3& trafo3(int i) { return at(trafo3s, i); }
  const Trafo3& trafo3(int i) const { return at(trafo3s, i); }
  Trafo3Own& trafo3_own_rec(int i) { return at(trafo3_own, i); }
  const Trafo3Own& trafo3_own_rec(int i) const { return at(trafo3_own, i); }
  LineType& line_type(int i) { return at(line_types, i); }
  const LineType& line_type(int i) const { return at(line_types, i); }
  Trafo2Type& trafo2_type(int i) { return at(trafo2_types, i); }
  const Trafo2Type& trafo2_type(int i) const { return at(trafo2_types, i); }
  Trafo3Type& trafo3_type(int i) { return at(trafo3_types, i); }
  const Trafo3Type& trafo3_type(int i) const { return at(trafo3_types, i); }

  // Nominal voltage of a computational node (kV), 0 when it has no level.
  float UJMEN(int node_index) const {
    int l = node(node_index).level;
    return l > 0 ? level(l).UJMEN : 0.0f;
  }

  // The model's state before a formatted read: every count 0 and every
  // table slot as a new model has it, whatever was read before, so that a
  // network read next is stored the same in any run.
  void Reset();

  // ---- room in the tables ----------------------------------------------------
  // Each call makes sure the tables can hold that many entries (1..n), with
  // what goes with them: the nodes' tables take the fictitious nodes after
  // them, the selection and the matrix rows; a branch table its memo and
  // selection. New slots hold what a fresh model holds. Never shrinks.
  void ReserveNodes(int n);
  void ReserveLines(int n);
  void ReserveTrafo2s(int n);
  void ReserveTrafo3s(int n);
  // A side table (deliveries, supplies, levels, own-parameter records, type
  // tables, ...): the next entry k of a count needs Reserve(table, k).
  template <typename T>
  static void Reserve(Table<T>& table, int n) {
    if (n > static_cast<int>(table.size())) table.resize(GrownSize(table.size(), n));
  }
  // How many entries the tables hold now: the highest index each may take.
  int node_slots() const { return static_cast<int>(nodes.size()); }       // computational nodes
  int network_node_slots() const { return node_slots() - kMaxFictitious; }

  // The table sizes of another model, so that a copy of it into this one
  // allocates nothing (working copies taken once per case).
  void ReserveLike(const Network& other);

 private:
  static std::size_t GrownSize(std::size_t now, int needed) {
    // Half again at least, so that adding elements one by one stays linear.
    return std::max(static_cast<std::size_t>(needed), now + now / 2);
  }
  template <typename T>
  static T& at(std::vector<T>& a, int i) {
    assert(i >= 1 && i <= static_cast<int>(a.size()));
    return a[static_cast<std::size_t>(i - 1)];
  }
  template <typename T>
  static const T& at(const std::vector<T>& a, int i) {
    assert(i >= 1 && i <= static_cast<int>(a.size()));
    return a[static_cast<std::size_t>(i - 1)];
  }
  template <typename T, int N>
  static T& at(T (&a)[N], int i) {
    assert(i >= 1 && i <= N);
    return a[i - 1];
  }
  template <typename T, int N>
  static const T& at(const T (&a)[N], int i) {
    assert(i >= 1 && i <= N);
    return a[i - 1];
  }
};

// ---- lookups and small helpers ----------------------------------------------------
enum class ElementKind { Node, Line, Trafo2, Trafo3 };

// First element of the kind whose whole 9-character name equals name
// (blank-padded), or 0.
int FindName(const Network& net, ElementKind kind, std::string_view name);

// The branch kinds in their order: lines, two-winding, three-winding
// transformers.
inline constexpr ElementKind kBranchKinds[] = {ElementKind::Line, ElementKind::Trafo2,
                                               ElementKind::Trafo3};

// A line, two-winding or three-winding transformer by its table number.
struct BranchRef {
  ElementKind kind = ElementKind::Line;
  int index = 0;  // within its kind; 0: none
  explicit operator bool() const { return index > 0; }
};

// The branch of that name (blank-padded to 9 characters): lines first, then
// two-winding, then three-winding transformers (the first kind that has it
// wins). None when no branch has it.
BranchRef FindBranch(const Network& net, std::string_view name);

// First type of the branch kind's type table (line, two- or three-winding
// transformer types) whose whole name equals name, or 0.
int FindTypeName(const Network& net, ElementKind kind, const Name9& name);

// Joined-node mapping: the node a branch end really sits at.
// (Inline: every branch filling asks it for each of its ends.)
inline int JoinedNode(const Network& net, int node_index) {
  if (node_index < 1 || node_index > net.node_slots()) return node_index;
  const int s = net.node(node_index).state;
  return s > 0 ? s : node_index;
}

// True while a computational node takes part in the computation.
// (Inline: the load flow and the check ask it of every node on every run.)
inline bool NodeInComputation(const Network& net, int node_index) {
  if (node_index < 1 || node_index > net.c.NNODES) return false;
  const Node& n = net.node(node_index);
  return n.state == kNodeConnected && !n.auto_isolated;
}

// The voltage exponents of network node i's loads: those of its load
// characteristic, else the network's RKP and RKQ.
struct LoadExponents {
  double kp, kq;
};
inline LoadExponents NodeLoadExponents(const Network& net, int i) {
  const int lc = net.node(i).load_char;
  if (lc >= 1 && lc <= static_cast<int>(net.load_chars.size()))
    return {net.load_chars[lc - 1].KP, net.load_chars[lc - 1].KQ};
  return {net.c.RKP, net.c.RKQ};
}

// A load of base at voltage u (p.u.): base * u^k; an exponent of exactly 0
// keeps it constant. (Inline: the load flow asks it of every node on every
// evaluation.)
inline double LoadAtVoltage(double base, double u, double k) {
  return k == 0.0 ? base : base * std::pow(u, k);
}

// Area number -> "0".."9", "A".."Z"; anything else "*".
char AreaChar(int area);

// A count of the control block kept within 0..capacity: how many rows of its
// table a loop may visit, so a damaged count never runs past the table.
inline int ClampCount(int count, int capacity) { return std::clamp(count, 0, capacity); }
template <typename T>
int ClampCount(int count, const std::vector<T>& table) {
  return std::clamp(count, 0, static_cast<int>(table.size()));
}

// How many entries a table holds now (the highest 1-based index it takes).
template <typename T>
int Slots(const std::vector<T>& table) {
  return static_cast<int>(table.size());
}

// How many elements of the kind the network holds (within the capacity).
// (Inline: loops over the nodes ask it on every pass.)
inline int ElementCount(const Network& net, ElementKind kind) {
  switch (kind) {
    case ElementKind::Node: return ClampCount(net.c.NUZ, net.network_node_slots());
    case ElementKind::Line: return ClampCount(net.c.NVED, net.lines);
    case ElementKind::Trafo2: return ClampCount(net.c.NT2, net.trafo2s);
    case ElementKind::Trafo3: return ClampCount(net.c.NT3, net.trafo3s);
  }
  return 0;
}

// True when a node of the network has a shunt conductance GKOMP (which the
// classic variant file and the classic node layouts do not hold).
bool AnyShuntConductance(const Network& net);

}  // namespace sitcalc
