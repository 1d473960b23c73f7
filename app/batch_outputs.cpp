/*
 * Writes the variant file and then the data file, as far as asked for; a failure of the first does
 * not stop the second.
 */
#include "app/batch_outputs.h"

#include <cstdio>
#include <string>

#include "model/data_writer.h"
#include "model/variant_file.h"

namespace sitcalc {

namespace {

void Refused(const std::string& error) { std::fprintf(stderr, "sitcalc: %s\n", error.c_str()); }

}  // namespace

int WriteBatchOutputs(Network& net, const BatchOptions& opts) {
  int rc = kExitComputed;
  std::string error;
  if (!opts.save_variant.empty()) {
    // The network carries the name of the file being written, so it is set anew before each write.
    net.c.output_file.set(opts.save_variant);
    if (SaveVariantFile(net, opts.save_variant, &error) != VariantStatus::kOk) {
      Refused(error);
      rc = kExitCannotWrite;
    }
  }
  if (!opts.write_data.empty()) {
    net.c.output_file.set(opts.write_data);
    if (!WriteDataFile(net, opts.write_data, &error)) {
      Refused(error);
      rc = kExitCannotWrite;
    }
  }
  return rc;
}

}  // namespace sitcalc
