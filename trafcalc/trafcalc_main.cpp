// trafcalc: transformer series parameters from the nameplate.
#include <cstdio>

int main() {
  std::puts("trafcalc");
  return 0;
}
