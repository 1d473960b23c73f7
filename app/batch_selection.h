#pragma once
// What a batch report prints: the choices of the preselection form ("TN")
// given on the command line, and the data printouts.
//
//   --mask-nodes M   --mask-lines M   --mask-trafos M
//        name mask of up to 6 characters: '*' first = all, '?' = any one
//        character (compared from the start of the name), other text = the
//        names that contain it; a mask of blanks selects none
//   --band-nodes LO:HI  --band-lines LO:HI  --band-trafos LO:HI
//        percent (node voltage of nominal, loading of lines and two-winding
//        transformers); only elements at or outside the band are printed.
//        Each limit is 0 (off) or 80..120 (whole numbers), LO below HI
//        when both are set.
//   --hide-switched-off    leave isolated nodes and switched-off branches out
//   --print-switched-off   list them (the default)
//   --print-input          the input-data printout before the results
//   --print-types          the type-table printout before the results
//
// A mask given rebuilds the element flags as the form does when it ends:
// masks not given keep the network's own (all "******" after a formatted
// read, the saved ones of a variant file). The selection is saved with
// --save-variant.

#include <cstdint>
#include <string>

#include "model/network.h"

namespace sitcalc {

struct BatchSelection {
  bool mask_given[3] = {false, false, false};  // nodes, lines, transformers
  std::string mask[3];
  bool band_given[3] = {false, false, false};
  int16_t band[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  bool print_switched_off = true;
  bool print_input = false;
  bool print_types = false;

  bool any_mask() const { return mask_given[0] || mask_given[1] || mask_given[2]; }
};

// Parses one of the options above at argv[i] (moving i over its value).
// Returns 1 when it was one, 0 when argv[i] is another option, -1 on a bad
// value with the reason in error.
int ParseSelectionOption(int argc, char** argv, int& i, BatchSelection& s, std::string& error);

// The help text of these options.
extern const char* const kSelectionHelp;
// Their usage lines.
extern const char* const kSelectionUsage;

// Applies the selection to a network that has been read and checked.
// A mask that selects nothing is reported on standard error and left blank.
void ApplyBatchSelection(Network& net, const BatchSelection& s);

}  // namespace sitcalc
