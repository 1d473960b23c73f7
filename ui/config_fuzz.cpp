// libFuzzer target: the configuration reader on any text.
#include <cstddef>
#include <cstdint>

#include "ui/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sitcalc::ui::ScreenConfig cfg;
  sitcalc::ui::ParseConfig({reinterpret_cast<const char*>(data), size}, cfg);
  return 0;
}
