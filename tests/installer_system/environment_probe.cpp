// Runs the start-up system check in a process of its own, so that the test can give
// this program its own Windows version through Wine's per-program settings. Argument:
// the initial all_users flag (0 or 1). Exit code: 10 × query_os() + all_users after a
// passed check, 99 after a failed one.
#include <cstdlib>

#include "engine/install_settings.h"
#include "system/system_check.h"

int main(int argc, char** argv) {
  using namespace installer;
  install_settings().all_users = argc > 1 && std::atoi(argv[1]) != 0;
  if (!check_environment(nullptr)) return 99;
  return 10 * query_os() + (install_settings().all_users ? 1 : 0);
}
