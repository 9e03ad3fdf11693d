// The product's own key, its Add/Remove Programs entry and its logon entry.
#include <cstring>

#include "engine/install_settings.h"
#include "system/bounded_text.h"
#include "system/install_dir_paths.h"
#include "system/product_registry_keys.h"
#include "system/registry_write.h"
#include "system/system_actions.h"

namespace installer {
namespace {

// A composed text, or null when it did not fit, so that its write fails in order.
const char* composed(bool fitted, const char* text) { return fitted ? text : nullptr; }

}  // namespace

// Writes InstallPath, Exe, Version and GUID under the product key. An empty product name returns
// false before any key is created.
bool write_product_key() {
  const InstallSettings& s = install_settings();
  char key_path[MAX_PATH];
  char folder[MAX_PATH];
  char exe[MAX_PATH];
  if (!product_key_path(key_path)) return false;
  // A path that does not fit becomes a null value, so the write stops at that value; the key
  // itself is still created.
  const bool folder_fits = install_dir_folder(folder);
  const bool exe_fits = install_dir_path(exe, s.main_exe);
  const TextValue values[] = {
      {"InstallPath", composed(folder_fits, folder)},
      {"Exe", composed(exe_fits, exe)},
      {"Version", s.version},
      {"GUID", s.product_guid},
  };
  return write_key_values(HKEY_LOCAL_MACHINE, key_path, values);
}

bool write_uninstall_entry() {
  const InstallSettings& s = install_settings();
  char key_path[MAX_PATH];
  char uninstaller[MAX_PATH];
  char exe[MAX_PATH];
  char readme_path[MAX_PATH];
  char readme_url[MAX_PATH + sizeof "file://"];
  if (!uninstall_key_path(key_path)) return false;
  const bool uninstaller_fits = install_dir_path(uninstaller, "Uninstall.exe");
  const bool exe_fits = install_dir_path(exe, s.main_exe);
  // The join runs only when the path was composed; either failure leaves Readme unwritten.
  const bool readme_fits = install_dir_path(readme_path, s.readme) &&
                           JoinText(readme_url, "file://", readme_path);
  const TextValue values[] = {
      {"DisplayName", s.display_name},
      {"UninstallString", composed(uninstaller_fits, uninstaller)},
      {"DisplayIcon", composed(exe_fits, exe)},
      {"Publisher", s.publisher},
      {"URLInfoAbout", s.url_info_about},
      {"DisplayVersion", s.display_version},
      {"Contact", s.contact},
      {"HelpLink", s.help_link},
      {"HelpTelephone", s.help_telephone},
      {"Readme", composed(readme_fits, readme_url)},
      {"URLUpdateInfo", s.url_update_info},
      {"ProductID", s.product_guid},
      {"Comments", s.comments},
  };
  // Values are written in the listed order; a null UninstallString stops after DisplayName and
  // leaves the later values unwritten.
  return write_key_values(HKEY_LOCAL_MACHINE, key_path, values);
}

bool write_run_entry() {
  char exe[MAX_PATH];
  if (!install_dir_path(exe, install_settings().main_exe)) return false;
  // The Run key belongs to the system: it is opened, never created.
  RegistryKey run;
  // A missing Run key or denied write access ends here with false.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, run.out()) != ERROR_SUCCESS) {
    return false;
  }
  char name[255];
  // The value's name is main_exe's base name and its data the full path; an empty base name fails
  // rather than overwrite the key's default value.
  return run_value_name(name) && write_text_value(run.get(), {name, exe});
}

}  // namespace installer
