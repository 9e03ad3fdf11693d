/*
 * Reads one string value into a caller's buffer, refusing types other than REG_SZ and
 * REG_EXPAND_SZ, and values that would not fit with a terminator.
 */
#include "system/registry_text.h"

#include "system/win_handles.h"

namespace installer {

bool read_registry_text(HKEY root, const char* subkey, const char* name, char* out, DWORD size) {
  if (size == 0) return false;
  out[0] = '\0';
  RegistryKey key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD bytes = size;
  if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) !=
      ERROR_SUCCESS) {
    out[0] = '\0';
    return false;
  }
  // The stored bytes need not end with a terminator; one must still fit.
  const bool terminated = bytes > 0 && out[bytes - 1] == '\0';
  // Example: size 20 and 20 unterminated bytes is refused; 19 unterminated bytes get out[19] set
  // to the terminator.
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || (!terminated && bytes >= size)) {
    out[0] = '\0';
    return false;
  }
  if (!terminated) out[bytes] = '\0';
  return true;
}

}  // namespace installer
