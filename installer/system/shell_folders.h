// Shell special folders (Programs menu, Start menu, desktop, Program Files, ...) by
// CSIDL identifier. Which identifier a caller asks for depends on whether the
// all-users folders are in use.
#pragma once

#include <windows.h>

namespace installer {

// Fills `out` with the folder's file-system path; false when the shell has no such
// folder or it has no file-system path.
bool special_folder_path(char (&out)[MAX_PATH], int csidl);

}  // namespace installer
