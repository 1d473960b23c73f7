#pragma once
// Which elements the results report prints: name masks, area and level
// filters turned into the per-element flags of the report selection block
// (net.selection), and the clearing of what is out of service.
//
// A mask has 6 characters: '*' first selects everything, all blanks
// selects nothing, a mask with '?' is compared position by position from
// the start of the name ('?' matches any character) over the mask's length
// without trailing blanks, any other mask selects the names that contain it
// (without trailing blanks) anywhere.
//
// The rules only ever set flags, except the last one, which clears the
// flags of isolated nodes and switched-off branches when those are not to
// be printed. Nothing here allocates or touches the screen.

#include <cstdint>
#include <span>

#include "model/fixed_text.h"
#include "model/network.h"

namespace sitcalc {

using Mask6 = FixedText<6>;

// The kinds of the selection block's masks, filters and bands.
enum SelectionKind : int { kSelNodes = 0, kSelLines = 1, kSelTrafos = 2 };

// Whether the mask selects the name (see above).
bool MaskMatches(const Mask6& mask, const Name9& name);

// Sets flags[i] to 1 for every names[i] the mask selects (never clears a
// flag). Returns the number of names selected; a blank mask selects
// nothing and returns 0.
int MarkByMask(std::span<const Name9> names, std::span<uint8_t> flags, const Mask6& mask);

// Clears every selection flag of the elements the network has (the first
// step of the preselection dialogue).
void ClearSelectionFlags(Network& net);

// Masks that matched nothing in one ApplySelectionRules call.
struct MaskFindings {
  bool not_found[3] = {false, false, false};  // by SelectionKind
  bool any() const { return not_found[0] || not_found[1] || not_found[2]; }
};

// The rules that end the preselection form, in order: the masks (the
// transformer mask over two- and three-winding transformers together), the
// area filters, the level filters (nominal voltage within 1 kV), and, when
// print_switched_off is false, the clearing of isolated nodes and
// switched-off branches. A non-blank mask that finds nothing in a kind that
// has elements is set to blanks and reported in the result.
MaskFindings ApplySelectionRules(Network& net, bool print_switched_off);

// The node the results report lists for node i: i itself, or the node it
// is joined into.
int ListedNode(const Network& net, int i);

}  // namespace sitcalc
