// Paths inside the install folder, composed in MAX_PATH buffers. install_dir ends with
// "\" when the system-integration actions run. A path that would not fit is refused.
#pragma once

#include <windows.h>

namespace installer {

// install_dir + name ("%s%s").
bool install_dir_path(char (&out)[MAX_PATH], const char* name);

// install_dir without its final "\", as the registry and shortcuts name the folder.
bool install_dir_folder(char (&out)[MAX_PATH]);

}  // namespace installer
