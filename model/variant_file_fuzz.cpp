// libFuzzer target: any byte string fed to the variant decoder is either
// refused or loads a model whose own file image decodes back to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/variant_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto net = std::make_unique<sitcalc::Network>();
  net->Reset();
  const sitcalc::VariantImage before = sitcalc::EncodeVariant(*net);
  std::string why;
  if (!sitcalc::DecodeVariant(data, size, *net, why)) {
    if (why.empty() || sitcalc::EncodeVariant(*net) != before) std::abort();
    return 0;
  }
  const sitcalc::VariantImage image = sitcalc::EncodeVariant(*net);
  auto again = std::make_unique<sitcalc::Network>();
  if (!sitcalc::DecodeVariant(image.data(), image.size(), *again, why)) std::abort();
  if (sitcalc::EncodeVariant(*again) != image) std::abort();
  return 0;
}
