// sitcalc: load flow of 110 kV / 22 kV networks.
#include <cstdio>

#include "calc/app/batch.h"

int main(int argc, char** argv) {
  if (sitcalc::IsBatchCommandLine(argc, argv)) return sitcalc::RunBatch(argc, argv);
  std::puts("PROGRAM SITCALC  - VYPOCET USTALENEHO CHODU SITE VVN/VN V2.40");
  return 0;
}
