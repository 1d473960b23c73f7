// libFuzzer target: the menu file reader must refuse or accept any bytes
// without reading past them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/menu_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sitcalc::ui::MenuFile file;
  std::string error;
  if (file.Parse({reinterpret_cast<const char*>(data), size}, error)) {
    for (int set = 1; set <= 2; ++set)
      for (int m = 1; m <= 15; ++m)
        if (const sitcalc::ui::MenuBlock* b = file.Find(set, m))
          for (const auto& e : b->entries) (void)e.hot_letter();
  }
  return 0;
}
