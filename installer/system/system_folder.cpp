// The folder the shared components are placed in.
#include <shlobj.h>

#include "engine/install_settings.h"
#include "system/bounded_text.h"
#include "system/registry_text.h"
#include "system/shell_folders.h"
#include "system/system_actions.h"

namespace installer {

bool system_folder(char (&out)[MAX_PATH]) {
  if (install_settings().all_users) return special_folder_path(out, CSIDL_SYSTEM);
  // The 9x family names its Windows folder here; its components live in "system".
  char root[MAX_PATH];
  if (!read_registry_text(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                          "SystemRoot", root, sizeof root)) {
    out[0] = '\0';
    return false;
  }
  return JoinText(out, root, "\\system");
}

}  // namespace installer
