// Walking one folder's entries the way the uninstaller does: names starting with "."
// are never touched, and folder links are told apart so that nothing follows them out
// of the install folder.
#pragma once

#include <windows.h>

#include "engine/install_settings.h"
#include "engine/path_text.h"
#include "system/win_handles.h"

namespace installer {

inline bool is_folder(const WIN32_FIND_DATAA& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A junction or folder link: removing it must not reach into the folder it points at.
inline bool is_folder_link(const WIN32_FIND_DATAA& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Calls `visit(found)` for every entry of `folder` ("%s\*.*") whose name does not begin
// with ".". False when the folder cannot be listed.
template <typename Visit>
bool for_each_entry(const char* folder, Visit visit) {
  char pattern[kPathBytes];
  if (!join_path(pattern, folder, "*.*")) return false;
  WIN32_FIND_DATAA found;
  FindHandle search(FindFirstFileA(pattern, &found));
  if (!search) return false;
  do {
    if (found.cFileName[0] != '.') visit(found);
  } while (FindNextFileA(search.get(), &found));
  return true;
}

}  // namespace installer
