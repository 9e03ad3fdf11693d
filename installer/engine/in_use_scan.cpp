#include "engine/in_use_scan.h"

#include "engine/exclusive_open.h"
#include "engine/folder_entries.h"
#include "system/resolved_path.h"

namespace installer {

int scan_folder_in_use(const char* folder) {
  int count = 0;
  bool in_use = false;
  for_each_entry(folder, [&](const WIN32_FIND_DATAA& found) {
    if (in_use) return;
    char path[kPathBytes];
    // An entry past the path limit cannot be opened, nor deleted later: it stays.
    if (!join_path(path, folder, found.cFileName)) return;
    if (is_folder(found)) {
      if (is_folder_link(found)) return;
      const int below = scan_folder_in_use(path);
      if (below == kFolderInUse) {
        in_use = true;
      } else {
        count += below;
      }
      return;
    }
    // A read-only file would refuse the open for writing and pass for one in use. Its
    // attributes go back afterwards: the user has not agreed to any change yet and may
    // still leave, and removal clears them itself where it deletes.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    const bool free = opens_exclusively(path);
    SetFileAttributesA(path, found.dwFileAttributes);
    if (!free) {
      in_use = true;
      return;
    }
    ++count;
  });
  return in_use ? kFolderInUse : count;
}

uint32_t count_present_files() {
  const InstallSettings& settings = install_settings();
  uint32_t present = 0;
  for (const FileEntry& file : settings.installed_files) {
    char path[kPathBytes];
    // Counted as the removal will find them: only names that stay inside the folder.
    if (!join_path(path, settings.install_dir, file.name) ||
        !lies_inside(path, settings.install_dir)) {
      continue;
    }
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ++present;
    }
  }
  return present;
}

}  // namespace installer
