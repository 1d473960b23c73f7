// libFuzzer target: any text read as a type table leaves counts within the
// tables and never reads or writes outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "model/type_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const sitcalc::InputSource table = sitcalc::InputFromText(
      std::string_view(reinterpret_cast<const char*>(data), size), "FUZZ.TAB");
  static auto net = std::make_unique<sitcalc::Network>();
  net->c.error = 0;
  sitcalc::ReadLog log(*net);
  sitcalc::ReadTypeTable(*net, log, table);
  const sitcalc::ControlBlock& c = net->c;
  // Each count within the table it counts (the tables grow with the file).
  auto fits = [](int count, std::size_t slots) {
    return count >= 0 && static_cast<std::size_t>(count) <= slots && count <= sitcalc::kMaxTableEntries;
  };
  if (!fits(c.n_line_types, net->line_types.size())) std::abort();
  if (!fits(c.n_trafo2_types, net->trafo2_types.size())) std::abort();
  if (!fits(c.n_trafo3_types, net->trafo3_types.size())) std::abort();
  if (log.worst() >= 3 && c.error == 0) std::abort();
  sitcalc::TypeTableTitle(table);
  return 0;
}
