// What the uninstaller checks before the user is asked anything: that no file of the
// install folder is held open, and how many files there are to remove.
#pragma once

#include <cstdint>

namespace installer {

constexpr int kFolderInUse = -1;

// Opens every file below `folder` exclusively (with its read-only, hidden and system
// attributes cleared for the moment and then put back), closing it again. Returns the
// number of files, or kFolderInUse as soon as one cannot be opened (the rest are not
// looked at). Names starting with "." are skipped; a folder that cannot be listed
// counts 0.
int scan_folder_in_use(const char* folder);

// The installed_files entries that exist as files in install_dir.
uint32_t count_present_files();

}  // namespace installer
