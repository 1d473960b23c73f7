#pragma once
// Reader of the formatted base-data file: the text form of a network with
// its general data, computation parameters, nodes, lines, two- and
// three-winding transformers and joined nodes. Reading always reads the type
// table first and rebuilds the network model from scratch; every bad record
// is reported and left out, and reading goes on to the end of the file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/field_scanner.h"
#include "model/input_file.h"
#include "model/network.h"

namespace sitcalc {

// The numbers of elements a network is expected to have: the count record
// of a file, or the planned numbers typed in for a new network.
struct PlannedCounts {
  int32_t nodes = 0, lines = 0, trafo2 = 0, areas = 0, supply = 0, trafo3 = 0;
};

// Interactive entry of a new network when the base-data file does not exist.
// Called after the type table has been read and the model reset; fills the
// model and the planned numbers, which the reader then compares with what
// was entered.
using NewNetworkEntry = std::function<void(Network& net, PlannedCounts& planned)>;

struct BaseDataSources {
  // The formatted base-data file or variant file; with base_text, the name
  // under which the text stands in the messages and the control block.
  std::string base_path;
  // The type table file (or its text's name); empty: none, the type tables
  // stay empty.
  std::string type_path;
  // Contents already in memory: read from here instead of the files named
  // above.
  std::optional<std::string> base_text, type_text;
  NewNetworkEntry enter_new_network = nullptr;
  // Data that refer to no type (every branch with own parameters) read
  // without a type table: type_path is not read and the type tables stay
  // empty.
  bool without_types = false;
  // The input summary (the files, the network's and the table's names) is
  // shown on the screen and written to the report where the read reaches
  // it, as the program and a batch run show it; otherwise only the names
  // are set.
  bool show_summary = false;
};

enum class BaseDataKind { Formatted, Variant, New };

struct BaseDataOutcome {
  BaseDataKind kind = BaseDataKind::Formatted;
  int worst_severity = 0;  // of all messages of the read
  bool error = false;      // the error flag after the read
  bool refers_to_types = false;  // a branch record named a type of the type table
};

// Shown instead of the type table's reading when there is none.
inline constexpr const char* kNoTypeTableText =
    "TYPOVA TABULKA NENALEZENA, SIT SE CTE BEZ NI";

// Reads the network named by `src` into `net`, each input read once. An
// input whose first byte is 'K' is a variant file and is handed to the
// variant file reader. The control block's base-data
// and type table file names are set from the paths (cut to their 60
// columns); the error flag is set when the data are not usable.
BaseDataOutcome ReadBaseData(Network& net, const BaseDataSources& src);

// ---- input summary and variant header ------------------------------------------

inline constexpr int kSummaryLines = 8;
inline constexpr char kSummaryExisting = 'E';  // names from the base-data file
inline constexpr char kSummaryNew = 'N';       // a network entered from the keyboard
inline constexpr char kSummaryVariant = 'B';   // names as the variant file gave them

// The eight lines of the input summary from the control block's names and
// file names (each line as shown on the screen; the report adds one blank).
void InputSummaryLines(const Network& net, std::string (&lines)[kSummaryLines]);

// Sets the names for the summary mode (for 'E' from the inputs themselves,
// for 'N' the texts of a new network; for 'B' they are left as they are).
void SetSummaryNames(Network& net, char mode, const InputSource& base, const InputSource& types);

// Shows the summary of the current network on the screen and writes it to
// the report.
void ShowInputSummary(Network& net);

// Writes the summary of the current network to the report only.
void WriteVariantHeader(Network& net);

// ---- checks of element data ----------------------------------------------------
// Checks made on the element data right after a record is scanned. They sit
// apart so that the element parameter conversion can share them.

// A node's nominal voltage that cannot scale anything (not above 0).
bool NominalVoltageUsable(float ujmen);

// Whether a node record with the exponents kp, kq, read while the network's
// exponents are rkp, rkq, gets a load characteristic of its own: an
// exponent of 0 in the record stands for the network's.
bool LoadCharNeeded(float kp, float kq, float rkp, float rkq);

}  // namespace sitcalc
