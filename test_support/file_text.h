#pragma once
// A whole file's bytes, for tests that compare what a program wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace sitcalc::testing {

// The file's bytes as they are on the disk (no line-end translation); empty
// when it cannot be opened.
std::string FileText(const std::filesystem::path& path);
// The same bytes, for comparing with an encoded binary file.
std::vector<unsigned char> FileBytes(const std::filesystem::path& path);

}  // namespace sitcalc::testing
