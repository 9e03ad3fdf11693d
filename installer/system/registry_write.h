// Writing the setup program's registry values: keys opened or created for writing,
// text values stored with their terminator.
#pragma once

#include <windows.h>

#include <cstddef>

#include "system/win_handles.h"

namespace installer {

// One text value; a null `data` stands for a text that could not be composed (too long)
// and fails its write.
struct TextValue {
  const char* name;  // null: the key's default value
  const char* data;
};

// Opens `subkey` of `root` for writing, creating it when missing.
bool create_key_for_writing(HKEY root, const char* subkey, RegistryKey& key);

// Writes REG_SZ `value`; false when it is not composed or the write fails.
bool write_text_value(HKEY key, const TextValue& value);

// Writes the values in order and stops at the first that fails; those written stay.
bool write_text_values(HKEY key, const TextValue* values, size_t count);
template <size_t N>
bool write_text_values(HKEY key, const TextValue (&values)[N]) {
  return write_text_values(key, values, N);
}

// Creates `subkey` and writes its values, as one step.
template <size_t N>
bool write_key_values(HKEY root, const char* subkey, const TextValue (&values)[N]) {
  RegistryKey key;
  return create_key_for_writing(root, subkey, key) && write_text_values(key.get(), values, N);
}

}  // namespace installer
