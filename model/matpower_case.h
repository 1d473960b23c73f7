#pragma once
// Reader of a MATPOWER case file (format version 2): the text of an Octave
// function that assigns the fields of a struct, e.g.
//
//   function mpc = case4
//   mpc.version = '2';
//   mpc.baseMVA = 100;
//   mpc.bus = [ 1 3 0 0 0 0 1 1.0 0 110 1 1.1 0.9; ... ];
//   mpc.gen = [ ... ];
//   mpc.branch = [ ... ];
//   mpc.bus_name = { 'ZDROJ'; ... };
//
// Only assignments of the form `mpc.FIELD = value;` are understood, where
// the value is a number, a quoted text, a matrix of numbers (Inf and NaN
// included) or a column of quoted texts. Fields other than the ones kept
// here (gencost, areas, ...) are read over. Comments (% to the end of the
// line) and continuation dots are allowed anywhere a blank is.
//
// The reader allocates: it runs once, before any network exists.

#include <string>
#include <string_view>
#include <vector>

namespace sitcalc {

// Columns of the three matrices, numbered from 0 (MATPOWER's idx_bus,
// idx_gen and idx_brch less one).
namespace mpc_bus {
inline constexpr int kNumber = 0, kType = 1, kPd = 2, kQd = 3, kGs = 4, kBs = 5, kArea = 6,
                     kVm = 7, kVa = 8, kBaseKV = 9, kZone = 10, kVmax = 11, kVmin = 12;
inline constexpr int kColumns = 13;
inline constexpr int kPQ = 1, kPV = 2, kRef = 3, kIsolated = 4;
}  // namespace mpc_bus
namespace mpc_gen {
inline constexpr int kBus = 0, kPg = 1, kQg = 2, kQmax = 3, kQmin = 4, kVg = 5, kMbase = 6,
                     kStatus = 7, kPmax = 8, kPmin = 9;
inline constexpr int kColumns = 10;
}  // namespace mpc_gen
namespace mpc_branch {
inline constexpr int kFrom = 0, kTo = 1, kR = 2, kX = 3, kB = 4, kRateA = 5, kRateB = 6,
                     kRateC = 7, kTap = 8, kShift = 9, kStatus = 10;
inline constexpr int kColumns = 11;
}  // namespace mpc_branch

// One row of a matrix with the file line it starts on.
struct MatpowerRow {
  std::vector<double> v;
  int line = 0;
};

struct MatpowerCase {
  std::string name;             // the function's name, or empty
  std::string version;          // mpc.version
  double baseMVA = 100.0;
  int baseMVA_line = 0;
  std::vector<MatpowerRow> bus, gen, branch;
  std::vector<std::string> bus_name;  // empty when the case has none
};

// Parses text into mpc. On a syntax error, or a bus, gen or branch row with
// fewer columns than the format needs, returns false with error holding
// "LINE:COLUMN: what" (both counted from 1).
bool ParseMatpowerCase(std::string_view text, MatpowerCase& mpc, std::string& error);

enum class MatpowerRead { kOk, kCannotRead, kSyntax };

// The case file path read whole and parsed into mpc: kCannotRead when it
// cannot be read to its end, kSyntax (error as above) when it does not
// parse.
MatpowerRead ReadMatpowerCaseFile(const std::string& path, MatpowerCase& mpc, std::string& error);

}  // namespace sitcalc
