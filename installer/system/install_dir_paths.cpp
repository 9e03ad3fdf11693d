/*
 * Builds install-folder paths with JoinText, so a result too long for MAX_PATH comes back empty
 * and false.
 */
#include "system/install_dir_paths.h"

#include <cstring>

#include "engine/install_settings.h"
#include "engine/path_text.h"
#include "system/bounded_text.h"

namespace installer {

bool install_dir_path(char (&out)[MAX_PATH], const char* name) {
  return JoinText(out, install_settings().install_dir, name);
}

bool install_dir_folder(char (&out)[MAX_PATH]) {
  if (!JoinText(out, install_settings().install_dir)) return false;
  // Drops only one trailing separator: "C:\Prog\" gives "C:\Prog".
  if (ends_with_separator(out)) out[std::strlen(out) - 1] = '\0';
  return true;
}

}  // namespace installer
