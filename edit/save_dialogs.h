#pragma once
// The two ways of saving the network from the main menu: "DB" writes the
// variant file, "DF" the formatted data file. Both ask for the output file
// name on the message line and, when the file exists, whether to replace it;
// the file itself is replaced only once the new one is written whole.

#include <string>
#include <string_view>

#include "model/network.h"
#include "ui/screen.h"

namespace sitcalc::edit {

// "VYSTUPNI SOUBOR :" with the control block's output file name as the
// field; for an existing file "soubor existuje, premazat Ne/Ano" (N asks for
// another name); a name that stands for something other than a regular
// file is refused with "NENI OBYCEJNY SOUBOR". Returns false when the user leaves with Esc; path is the
// name without trailing blanks.
bool AskOutputFile(Network& net, ui::Screen& screen, std::string& path);

// The name a save offers: the name the network in memory was last saved
// under with that kind of file (last), else the name of its base-data file
// with the kind's extension (".VAR" variant, ".DAT" formatted data; in lower
// case when the base-data file's own extension has lower-case letters).
// Blank when there is nothing to go by or the name would not fit the field.
std::string OfferedName(const Network& net, const std::string& last, std::string_view extension);

inline constexpr std::string_view kVariantExtension = ".VAR";
inline constexpr std::string_view kDataExtension = ".DAT";

// Both saves first check that there is a network: without one (no node)
// they say so and ask for nothing. They offer OfferedName with last, which
// receives the name written to. A write is confirmed on the message line
// ("ZAPSANO: name", waits for Enter); a failed one is reported on the screen
// (the old file stays).
//
// "DB": asks for the name and writes the variant file. Returns true when the
// file was written.
bool SaveVariant(Network& net, ui::Screen& screen, std::string& last);

// "DF": asks for the name and writes the formatted data file.
bool WriteFormattedData(Network& net, ui::Screen& screen, std::string& last);

}  // namespace sitcalc::edit
