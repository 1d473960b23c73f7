#include "app/batch_outputs.h"

#include <cstdio>
#include <string>

#include "model/data_writer.h"
#include "model/variant_file.h"

namespace sitcalc {

namespace {

void Refused(const std::string& error) { std::fprintf(stderr, "sitcalc: %s\n", error.c_str()); }

}  // namespace

int WriteBatchOutputs(Network& net, const RunOutputs& out) {
  int rc = kExitComputed;
  std::string error;
  if (const std::string& variant = out[RunOutput::kSaveVariant]; !variant.empty()) {
    net.c.output_file.set(variant);
    if (SaveVariantFile(net, variant, &error) != VariantStatus::kOk) {
      Refused(error);
      rc = kExitCannotWrite;
    }
  }
  if (const std::string& data = out[RunOutput::kWriteData]; !data.empty()) {
    net.c.output_file.set(data);
    if (!WriteDataFile(net, data, &error)) {
      Refused(error);
      rc = kExitCannotWrite;
    }
  }
  return rc;
}

}  // namespace sitcalc
