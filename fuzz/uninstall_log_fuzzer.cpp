// Uninstall logs as the uninstaller reads them from "Uninstall.exe": whatever the bytes,
// the log parses within its length or is refused.
#include <cstddef>
#include <cstdint>

#include "engine/uninstall_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  installer::InstallSettings settings;
  char folder[installer::kPathBytes];
  if (installer::parse_uninstall_log(data, size, folder, settings)) {
    if (settings.installed_files.size() != settings.file_count) __builtin_trap();
  }
  return 0;
}
