// The earlier installation of this product recorded in the registry, and what the
// setup program or the uninstaller makes of it before the wizard opens.
#pragma once

#include <windows.h>

#include "system/previous_install_rules.h"

namespace installer {

// Reads "InstallPath", "Version" and "GUID" of HKLM "Software\Zelnor\<product_name>";
// true only when all three were read within their size limits.
bool read_previous_install(PreviousInstall& earlier);

// Install mode: proposes install_dir, asks (owned by `splash`) before installing over
// an older or newer version, sets is_upgrade, and enables the wizard's install pages.
// Uninstall mode: decides clean_registry and leaves only the uninstall pages. False when
// the user declined or the registry names our product in another folder (the message
// has been shown): the program stops.
bool check_previous_install(HWND splash);

// The proposed install folder: Program Files (the shell's folder with all_users, else
// the registry's "ProgramFilesDir", else "C:") + "\" + default_folder, without a
// trailing backslash.
void default_install_dir(char (&out)[MAX_PATH]);

}  // namespace installer
