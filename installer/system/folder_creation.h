// Creation of every missing folder along a path, used for the install folder and for
// the folders of each extracted file and shortcut.
#pragma once

#include <windows.h>

#include <cstddef>

namespace installer {

enum FolderCreation {
  kFolderCreationFailed = 0,
  kFolderCreated = 1,
  kFolderExisted = 2,
};

// For every '\' at or after `start` in `path`, creates the prefix up to and including
// it. Returns the outcome of the last level (kFolderExisted when there is none); a
// level that fails does not stop the later ones. `last_folder` receives the last prefix
// tried (with its '\'), `remainder` the text after the last '\' (the file's own name).
// A path shorter than `start` or of MAX_PATH characters or more fails with both
// outputs empty.
FolderCreation create_folders(const char* path, size_t start, char (&last_folder)[MAX_PATH],
                              char (&remainder)[MAX_PATH]);

}  // namespace installer
