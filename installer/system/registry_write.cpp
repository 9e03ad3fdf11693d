/*
 * Creates keys for writing and stores REG_SZ values one by one, failing on a null datum.
 */
#include "system/registry_write.h"

#include <cstring>

namespace installer {

bool create_key_for_writing(HKEY root, const char* subkey, RegistryKey& key) {
  return RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         key.out(), nullptr) == ERROR_SUCCESS;
}

bool write_text_value(HKEY key, const TextValue& value) {
  if (!value.data) return false;
  // The length counts the terminator: "Both" is stored as 5 bytes.
  const DWORD bytes = static_cast<DWORD>(std::strlen(value.data) + 1);
  return RegSetValueExA(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data),
                        bytes) == ERROR_SUCCESS;
}

bool write_text_values(HKEY key, const TextValue* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The first failure ends the loop; earlier values stay written.
    if (!write_text_value(key, values[i])) return false;
  }
  return true;
}

}  // namespace installer
