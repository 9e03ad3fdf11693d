#include "system/install_path_check.h"

#include <cstdio>
#include <cstring>

#include "resources/resource_ids.h"
#include "system/disk_space.h"
#include "system/install_path_rules.h"
#include "system/status_messages.h"

namespace installer {
namespace {

// Finds the first candidate root of `search` that is a real volume; false when there
// is none or the volume is a RAM disk.
bool FindVolumeRoot(VolumeRootSearch& search) {
  while (search.Next()) {
    switch (GetDriveTypeA(search.root())) {
      case DRIVE_UNKNOWN:
      case DRIVE_NO_ROOT_DIR:
        if (search.at_end()) return false;
        break;  // "\\server\" is no volume yet; "\\server\share\" may be
      case DRIVE_RAMDISK:
        return false;
      default:
        return true;
    }
  }
  return false;
}

void ShowFreeSpace(HWND folder_page) {
  char pattern[100];
  char line[100 + kSizeTextBytes];
  if (!LoadStringA(GetModuleHandleA(nullptr), kStringFreeSpace, pattern, sizeof pattern)) return;
  std::snprintf(line, sizeof line, pattern, disk_space_texts().free);
  SetDlgItemTextA(folder_page, kFreeSpaceLineId, line);
}

}  // namespace

bool validate_install_path(HWND folder_page, const char* path) {
  if (folder_page) SetDlgItemTextA(folder_page, kFreeSpaceLineId, "");
  if (!path) return false;
  const size_t length = strnlen(path, kInstallPathLimit);
  if (length >= kInstallPathLimit) {
    show_message(folder_page, kStatusInstallPathTooLong);
    return false;
  }
  if (length == 0) return false;

  VolumeRootSearch search(path);
  if (!FindVolumeRoot(search)) return false;
  if (!has_enough_space(search.root())) return false;
  if (folder_page) ShowFreeSpace(folder_page);
  return search.NamesFolderBelowRoot();
}

}  // namespace installer
