// Loading the running setup program's own package into InstallSettings at start.
#pragma once

#include <cstdint>

#include "engine/install_settings.h"
#include "system/menu_folder_list.h"

namespace installer {

// Reads the package of the running executable (its module path, stub_config's
// package_offset) into install_settings(). False on any failure; nothing is changed then.
bool read_package();

// The same for the program file at `program_path` with its package at `package_offset`.
// The licence text and the uninstall shortcut's name come from the running module's
// resources; the Programs sub-folders go to programs_subfolders().
bool read_package_from(const char* program_path, uint32_t package_offset,
                       InstallSettings& settings);

// The existing sub-folders of the Programs menu, listed while the package is read.
MenuFolderList& programs_subfolders();

}  // namespace installer
