// Deleting a registry key with everything below it, one sub-key at a time.
#include "system/bounded_text.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {

bool delete_key_tree(HKEY root, const char* subkey) {
  {
    RegistryKey key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return false;
    // Always the first sub-key: each one deleted moves the next to index 0. One that
    // cannot be deleted would come back first for ever, so it ends the deletion.
    for (;;) {
      char name[256];
      DWORD name_length = sizeof name;
      if (RegEnumKeyExA(key.get(), 0, name, &name_length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      char child[MAX_PATH];
      if (!JoinText(child, subkey, "\\") || !JoinText(child, child, name) ||
          !delete_key_tree(root, child)) {
        return false;
      }
    }
  }
  return RegDeleteKeyA(root, subkey) == ERROR_SUCCESS;
}

}  // namespace installer
