/*
 * Fills a MenuFolderList with the names of a folder's direct sub-folders and returns how many were
 * added. It returns -1 when the folder is missing or not a folder, when the search pattern does
 * not fit, or when the search fails.
 */
#include <windows.h>

#include <cstring>

#include "system/bounded_text.h"
#include "system/menu_folder_list.h"
#include "system/win_handles.h"

namespace installer {

// Searches "<programs_dir>*.*" directly instead of changing the process's current
// folder, which other threads rely on.
int list_subfolders(MenuFolderList& list, const char* programs_dir) {
  if (!programs_dir) return -1;
  const DWORD attributes = GetFileAttributesA(programs_dir);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return -1;
  }
  const size_t length = std::strlen(programs_dir);
  // For example, "C:\Menu\" gets "*.*" appended and "C:\Menu" gets "\*.*".
  const bool has_slash = length > 0 && programs_dir[length - 1] == '\\';
  char pattern[MAX_PATH];
  if (!JoinText(pattern, programs_dir, has_slash ? "*.*" : "\\*.*")) return -1;

  WIN32_FIND_DATAA found;
  FindHandle search(FindFirstFileA(pattern, &found));
  // An empty match set is not an error: it gives 0.
  if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  int added = 0;
  do {
    // This is an exact comparison, so a folder with any further attribute, such as hidden or
    // read-only, is skipped.
    if (found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) continue;
    // Skips "." and "..", and with them every name that starts with a dot.
    if (found.cFileName[0] == '.') continue;
    if (std::strlen(found.cFileName) >= kMenuFolderNameBytes) continue;
    // Stops at the first name the list refuses, keeping what was added so far.
    if (!list.Append(found.cFileName)) break;
    ++added;
  } while (FindNextFileA(search.get(), &found));
  return added;
}

}  // namespace installer
