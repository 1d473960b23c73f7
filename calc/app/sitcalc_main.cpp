// sitcalc: load flow of 110 kV / 22 kV networks.
#include <cstdio>

int main() {
  std::puts("PROGRAM SITCALC  - VYPOCET USTALENEHO CHODU SITE VVN/VN V2.40");
  return 0;
}
