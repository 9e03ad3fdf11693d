#include "system/product_registry_keys.h"

#include "engine/install_settings.h"
#include "system/bounded_text.h"
#include "system/exe_base_name.h"

namespace installer {

// Without a product name the paths would name the shared parent keys themselves.
bool product_key_path(char (&out)[MAX_PATH]) {
  return install_settings().product_name[0] != '\0' &&
         JoinText(out, "Software\\Zelnor\\", install_settings().product_name);
}

bool uninstall_key_path(char (&out)[MAX_PATH]) {
  return install_settings().product_name[0] != '\0' &&
         JoinText(out, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
                  install_settings().product_name);
}

bool run_value_name(char (&out)[255]) {
  return exe_base_name(install_settings().main_exe, out, sizeof out) && out[0] != '\0';
}

}  // namespace installer
