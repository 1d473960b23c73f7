#include "test_support/file_text.h"

#include <fstream>
#include <iterator>

namespace sitcalc::testing {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
  const std::string text = FileText(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace sitcalc::testing
