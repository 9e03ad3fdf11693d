/*
 * Creates each folder prefix of a path in turn, one per separator from `start` on, and reports
 * only the last level's outcome along with that prefix and the leaf name.
 */
#include "system/folder_creation.h"

#include <cstring>

#include "system/separator_scan.h"

namespace installer {

FolderCreation create_folders(const char* path, size_t start, char (&last_folder)[MAX_PATH],
                              char (&remainder)[MAX_PATH]) {
  last_folder[0] = '\0';
  remainder[0] = '\0';
  if (!path) return kFolderCreationFailed;
  const size_t length = strnlen(path, MAX_PATH);
  if (length >= MAX_PATH || length < start) return kFolderCreationFailed;

  FolderCreation result = kFolderExisted;
  size_t name_start = start;
  for (size_t i = next_separator(path, start, length); i < length;
       i = next_separator(path, i + 1, length)) {
    // Copying i + 1 bytes keeps the '\' itself; i is below length, which is below MAX_PATH, so the
    // terminator always fits.
    std::memcpy(last_folder, path, i + 1);
    last_folder[i + 1] = '\0';
    name_start = i + 1;
    if (CreateDirectoryA(last_folder, nullptr)) {
      result = kFolderCreated;
    } else {
      result = GetLastError() == ERROR_ALREADY_EXISTS ? kFolderExisted : kFolderCreationFailed;
    }
  }
  // The + 1 copies the terminator too, so "C:\a\b.txt" leaves "b.txt" here; with no separator at
  // all, the text from `start` on is copied.
  std::memcpy(remainder, path + name_start, length - name_start + 1);
  return result;
}

}  // namespace installer
