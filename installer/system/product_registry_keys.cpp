#include "system/product_registry_keys.h"

#include "engine/install_settings.h"
#include "system/bounded_text.h"
#include "system/exe_base_name.h"

namespace installer {

bool product_key_path(char (&out)[MAX_PATH]) {
  return JoinText(out, "Software\\Zelnor\\", install_settings().product_name);
}

bool uninstall_key_path(char (&out)[MAX_PATH]) {
  return JoinText(out, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
                  install_settings().product_name);
}

bool run_value_name(char (&out)[255]) {
  return exe_base_name(install_settings().main_exe, out, sizeof out) && out[0] != '\0';
}

}  // namespace installer
