// The check the install-folder page runs on every edit of the path.
#pragma once

#include <windows.h>

namespace installer {

// Control of the folder page that shows the free space of the path's volume.
constexpr int kFreeSpaceLineId = 1027;

// True when `path` names a folder below the root of a local, removable, network or
// CD volume with more free space than the package needs, so that Next may be enabled.
// Clears `folder_page`'s free-space line, then shows the volume's free space there once
// the root is known. A path of 258 characters or more is refused with a warning owned
// by `folder_page`.
bool validate_install_path(HWND folder_page, const char* path);

}  // namespace installer
