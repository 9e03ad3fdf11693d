// Removing what the registry writers and the file types put in the registry. The
// Sample Grabber, the components' own registrations and the printer stay: other
// programs may share them.
#include "system/file_type_keys.h"
#include "system/product_registry_keys.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {
namespace {

bool delete_key(const bool composed, const char* key_path) {
  return composed && RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_path) == ERROR_SUCCESS;
}

bool delete_run_value() {
  RegistryKey run;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, run.out()) != ERROR_SUCCESS) {
    return false;
  }
  char name[255];
  // No name means no value was written; the key's default value is not ours to delete.
  if (!run_value_name(name)) return true;
  const LONG result = RegDeleteValueA(run.get(), name);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool remove_file_type(FileType type) {
  const FileTypeKeys& keys = file_type_keys(type);
  const bool extension_deleted = RegDeleteKeyA(HKEY_CLASSES_ROOT, keys.extension) == ERROR_SUCCESS;
  const bool prog_id_deleted = delete_key_tree(HKEY_CLASSES_ROOT, keys.prog_id);
  return extension_deleted && prog_id_deleted;
}

}  // namespace

bool remove_registry_entries() {
  char key_path[MAX_PATH];
  bool all_removed = delete_key(product_key_path(key_path), key_path);
  all_removed = delete_key(uninstall_key_path(key_path), key_path) && all_removed;
  all_removed = delete_run_value() && all_removed;
  for (FileType type : kFileTypes) all_removed = remove_file_type(type) && all_removed;
  return all_removed;
}

}  // namespace installer
