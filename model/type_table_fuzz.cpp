// libFuzzer target: any text read as a type table leaves counts within the
// tables and never reads or writes outside them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/type_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/sitcalc_fuzz_table_" + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  static auto net = std::make_unique<sitcalc::Network>();
  net->c.error = 0;
  sitcalc::ReadLog log(*net);
  sitcalc::ReadTypeTable(*net, log, path);
  const sitcalc::ControlBlock& c = net->c;
  if (c.n_line_types < 0 || c.n_line_types > sitcalc::kMaxLineTypes) std::abort();
  if (c.n_trafo2_types < 0 || c.n_trafo2_types > sitcalc::kMaxTrafo2Types) std::abort();
  if (c.n_trafo3_types < 0 || c.n_trafo3_types > sitcalc::kMaxTrafo3Types) std::abort();
  if (log.worst() >= 3 && c.error == 0) std::abort();
  sitcalc::TypeTableTitle(path);
  return 0;
}
