#pragma once
// Choosing the files of a network: the base data and, unless the base data
// is a variant file, the type table.
//
// The file dialogue has two fields and a listing:
//   row      "ADRESAR :"              the directory (60 characters)
//   row + 1  "MASKA/JMENO SOUBORU :"  a mask with '*' or '?' lists the
//                                     matching files; a plain name is taken
//                                     as the file itself
//   row + 2  the listing title; the list browser below it. ".." and the
//            subdirectories are listed first (with a final '/'), also when
//            no file matches the mask: taking one changes into it and lists
//            again.
// Esc in either field or in the list cancels the dialogue.
//
// Whatever the user types or picks is used as a path only after it has been
// checked to name an existing regular file that can be read (a name that
// names nothing is reported as not existing, so that the caller can offer
// to create it).

#include <string>

#include "model/network.h"
#include "ui/screen.h"

namespace sitcalc::ui {

// Width of the mask field (plain names longer than that must be picked from
// the listing).
inline constexpr int kMaskWidth = 40;

// Kept for the whole run.
struct FileChoice {
  // Where the dialogue starts, ending in '/': the working directory, and
  // after a choice the folder of the base-data file chosen.
  std::string data_directory;
  std::string data_mask = "*.DAT";   // offered for base data
  std::string table_mask = "*.TAB";  // offered for type tables
};

// Start-up: the data directory becomes the working directory.
void InitDataDirectory(FileChoice& choice);

enum class DialogEnd {
  kChosen,     // path, exists and not_variant are set
  kGaveUp,     // the user answered N to "opakovat zadani": nothing changed
  kCancelled,  // Esc in a field or in the list: nothing changed
};

// The dialogue at screen row `row`. directory and mask are edited in place
// (directory keeps its final '/'); path, exists and not_variant are set only
// on kChosen. not_variant is true unless the file begins with 'K'.
DialogEnd FileDialog(Screen& screen, int row, std::string& directory, std::string& mask,
                     std::string& path, bool& exists, bool& not_variant);

// Results of ChooseFromDirectory.
inline constexpr int kDirChosen = 0;        // name is a file of the directory
inline constexpr int kDirNone = 1;          // the list was left without a choice (Esc)
inline constexpr int kDirEmpty = -1;        // nothing to list: no file matches, no subdirectory
inline constexpr int kDirUnreadable = -2;   // the directory cannot be listed (name: why)
inline constexpr int kDirEntered = 2;       // name is a subdirectory (or "..") to go into

// Lists directory by mask (title on row 6, list from row 7) and lets the
// user pick. More matches than the list holds: "PREKROCEN ROZSAH ADRESARE".
// When no file matches, the subdirectories are listed and the message line
// says "prazdny vyber <directory and mask>".
int ChooseFromDirectory(Screen& screen, const std::string& directory, const std::string& mask,
                        std::string& name);

enum class SelectEnd {
  kChosen,       // the base-data file (and the type table when needed) are set
  kCancelled,    // the user left with Esc: nothing changed
  kNoTypeTable,  // no type table can be found: the caller ends the program
                 // with kNoTypeTableMessage and kNoTypeTableStatus
};

// "DV": the base-data file, then the type table unless the base data is a
// variant file. base and types hold the current names (the type table name
// "VNTYPY.TAB" after start-up) and receive the new ones on kChosen only.
SelectEnd SelectDataFiles(Screen& screen, FileChoice& choice, std::string& base,
                          std::string& types);
// The same on the file names of the control block.
SelectEnd SelectDataFiles(Screen& screen, Network& net, FileChoice& choice);

inline constexpr const char* kNoTypeTableMessage = "NEEXISTUJE TYPOVA TABULKA VNTYPY.TAB";
inline constexpr int kNoTypeTableStatus = 66;

}  // namespace sitcalc::ui
