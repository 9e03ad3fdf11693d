// Package tables as the setup program reads them from its own file: any bytes after
// package_offset must either parse within their length or be refused.
#include <cstddef>
#include <cstdint>

#include "engine/package_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  installer::InstallSettings settings;
  uint32_t tables_size = 0;
  if (installer::parse_package_tables(data, size, "Remove  %s", settings, tables_size)) {
    if (tables_size > size || settings.menu_shortcuts.size() == 1) __builtin_trap();
  }
  return 0;
}
