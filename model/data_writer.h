#pragma once
// The formatted data writer: turns the network model back into a base-data
// text file that the reader accepts, so that a network entered or corrected
// in the program can be kept as text, edited by hand and read again. It
// writes the current state (switching states, parameters, type references)
// with the data of joined nodes separated again; load-flow results and
// fictitious nodes are not written.

#include <string>

#include "model/network.h"

namespace sitcalc {

// One 7-column numeric field of the data file for value v with (at most
// usually) d decimals: blank for 0, the exponent form without its decimal
// point for very large or very small values, else a fixed or an integer
// form. Where that form would change the value, another form that the 7
// columns hold and the reader takes gives it back (the value whole, more
// decimals, an exponent form with more digits); a value that no 7 columns
// hold gets the nearest of them. out receives exactly 7 characters.
void WriteNumber(char* out, double v, int d);

// The value the reader takes back from the 7-column field that the writer
// writes for a real such as QKOMP or a reactive limit: v to the resolution
// that a data file holds (the nearest such value when the field cannot give
// v back exactly).
float AsWrittenInField(double v);

// The whole file as text, lines ended by '\n'. The identification lines
// carry the date and time texts of the control block.
std::string FormatBaseData(const Network& net);

// As FormatBaseData; false when the text would not read back to this
// network, with why naming the first element and field that the file cannot
// hold (a value that is not a finite number, a load characteristic with no
// form in the file).
bool FormatBaseDataChecked(const Network& net, std::string& text, std::string& why);

// Stamps the control block with today's date and time, then writes the file
// through a temporary file that replaces path only when complete (an old
// file is left as it was when anything fails). No dialogue: the caller has
// asked for the name and confirmed an overwrite. A network that the file
// could not give back is not written. On failure error (when given) holds a
// message naming the file (and the element and field refused).
bool WriteDataFile(Network& net, const std::string& path, std::string* error = nullptr);

// The date and time texts as the control block keeps them ("dd.mm.yyyy.",
// "hh:mm:ss"), for the given local time.
void StampDateTime(Network& net, int year, int month, int day, int hour, int minute,
                   int second);

}  // namespace sitcalc
