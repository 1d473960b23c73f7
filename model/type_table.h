#pragma once
// Reader of the type table file (VNTYPY.TAB): catalogue data of line types,
// two-winding and three-winding transformer types that branch records refer
// to by number.

#include <string>

#include "model/field_scanner.h"
#include "model/input_file.h"
#include "model/network.h"

namespace sitcalc {

// Reads the type table at `path` into the three type tables and the eight
// counts of the control block, reporting through `log`. Leaves the error flag
// set when the table is unusable. The type table title is set from the first
// line that is not a comment.
void ReadTypeTable(Network& net, ReadLog& log, const std::string& path);
// The same from an input (a text in memory or a file; model/input_file.h),
// whose name the messages show.
void ReadTypeTable(Network& net, ReadLog& log, const InputSource& in);

// The title of a type table: columns 3 to 62 of its first line that is not
// a comment; empty when it cannot be read or has no such line.
std::string TypeTableTitle(const std::string& path);
std::string TypeTableTitle(const InputSource& in);

// The type table a network file is read with when none is named:
// VNTYPY.TAB beside the file, else in the working directory, in any letter
// case (the exact spelling first, else the first other spelling in name
// order); empty when there is none.
std::string TypeTableFor(const std::string& base);

}  // namespace sitcalc
