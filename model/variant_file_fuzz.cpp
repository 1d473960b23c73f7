// libFuzzer target: any byte string fed to the variant decoder (either
// version) is either refused, leaving the model as it was, or loads a model
// whose own file decodes back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/variant_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto net = std::make_unique<sitcalc::Network>();
  net->Reset();
  const sitcalc::VariantImage before = sitcalc::EncodeVariant(*net);
  const std::size_t slots = net->nodes.size();
  std::string why;
  if (!sitcalc::DecodeVariant(data, size, *net, why)) {
    if (why.empty() || sitcalc::EncodeVariant(*net) != before || net->nodes.size() != slots) std::abort();
    return 0;
  }
  std::vector<unsigned char> file;
  if (!sitcalc::EncodeVariantFile(*net, file, why)) std::abort();
  auto again = std::make_unique<sitcalc::Network>();
  if (!sitcalc::DecodeVariant(file.data(), file.size(), *again, why)) std::abort();
  std::vector<unsigned char> file_again;
  if (!sitcalc::EncodeVariantFile(*again, file_again, why) || file_again != file) std::abort();
  return 0;
}
