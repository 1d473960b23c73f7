#pragma once
// The two ways of saving the network from the main menu: "DB" writes the
// variant file, "DF" the formatted data file. Both ask for the output file
// name on the message line and, when the file exists, whether to replace it;
// the file itself is replaced only once the new one is written whole.

#include "model/network.h"
#include "ui/screen.h"

namespace sitcalc {

// "VYSTUPNI SOUBOR :" with the control block's output file name as the
// field; for an existing file "soubor existuje, premazat Ne/Ano" (N asks for
// another name); a name that stands for something other than a regular
// file is refused with "NENI OBYCEJNY SOUBOR". Returns false when the user leaves with Esc; path is the
// name without trailing blanks.
bool AskOutputFile(Network& net, ui::Screen& screen, std::string& path);

// Both saves first check that there is a network: without one (no node)
// they say so and ask for nothing.
//
// "DB": asks for the name and writes the variant file. Nothing is shown on
// success; a failed write is reported on the screen (the old file stays).
// Returns true when the file was written.
bool SaveVariant(Network& net, ui::Screen& screen);

// "DF": asks for the name and writes the formatted data file.
bool WriteFormattedData(Network& net, ui::Screen& screen);

}  // namespace sitcalc
