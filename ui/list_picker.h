#pragma once
// Picking from a list of the network: the list browser below a title line,
// shown again until the user takes an entry (or marks several), leaves the
// list and answers "Pokracovat" (or Esc), or the list is empty. F3 switches
// between the "vsechny" view and the "manualne" view where the list has
// both; the list shown right after F3 keeps the cursor where the user left
// it.
//
// A picker saves what the list covers (the rows from its title down to the
// message line) and the working row when it is made; PutBack restores them
// once the caller has done what it does while the list is still shown (the
// chosen name written into its field, a message).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.h"
#include "ui/term/console.h"

namespace sitcalc::ui {

// What a list shows: names of 9 characters, the same in both views; the
// title and the in-service flags follow the view (manual: "manualne").
struct PickSource {
  std::span<const std::string> names;
  std::function<void(int row, bool manual)> title;
  std::function<std::vector<uint8_t>(bool manual)> states;
  bool has_views = true;  // F3 switches the view; else it only shows the list again
};

enum class PickEnd {
  kTaken,  // marks holds the entry taken, or the entries marked
  kEmpty,  // there was nothing to show
  kLeft,   // left without a choice
};

class ListPicker {
 public:
  // The title goes on title_row (the restart row of the work area), kept
  // three rows above the message line at the least.
  ListPicker(Screen& screen, int title_row);

  // mode 'M': several entries may be marked, else one is taken. mask: the
  // search text the list starts on (not after F3). cursor: the entry to
  // start on, and where the cursor was when the list was left.
  PickEnd Run(const PickSource& source, char mode, std::string_view mask, std::string& cursor,
              std::vector<uint8_t>& marks);

  // The screen under the list and the working row as they were.
  void PutBack();

 private:
  Screen& s_;
  int title_row_;
  term::SavedCells saved_;
  int16_t saved_row_;
};

}  // namespace sitcalc::ui
