// A second process for the shared-section test: loads panecast.dll, prints the shared
// words it sees and answers by writing word 6 = word 5 + 1.
#include <cstdio>

#include "panecast_binding.h"

int main() {
  PanecastDll dll;
  if (!dll.Load()) return 2;
  volatile uint32_t* words = dll.SharedWords();
  if (!words) return 3;
  std::printf("%u %u", unsigned(words[5]), unsigned(words[7]));
  words[6] = words[5] + 1;
  return 0;
}
