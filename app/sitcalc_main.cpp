// sitcalc: load flow of 110 kV / 22 kV networks.
#include "app/batch.h"
#include "app/interactive.h"

int main(int argc, char** argv) {
  if (sitcalc::IsBatchCommandLine(argc, argv)) return sitcalc::RunBatch(argc, argv);
  return sitcalc::RunInteractive(sitcalc::NetworkArgument(argc, argv));
}
