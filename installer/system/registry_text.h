// Reading a text value from the registry into a fixed-size buffer.
#pragma once

#include <windows.h>

namespace installer {

// Reads string value `name` of `subkey` under `root` (opened for query only) into
// out[size]. False when the key or value is missing, is not a string, or does not fit
// with its terminator: a value larger than its buffer is refused, never cut.
bool read_registry_text(HKEY root, const char* subkey, const char* name, char* out, DWORD size);

}  // namespace installer
