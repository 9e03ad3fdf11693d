#include "system/disk_space.h"

#include <windows.h>

#include "engine/install_settings.h"

namespace installer {

DiskSpaceTexts& disk_space_texts() {
  static DiskSpaceTexts texts;
  return texts;
}

uint64_t free_disk_bytes(const char* root) {
  // The first Windows 95 has no GetDiskFreeSpaceExA, so it is looked up by name.
  using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  const auto free_space_ex = kernel ? reinterpret_cast<FreeSpaceEx>(reinterpret_cast<void*>(
                                          GetProcAddress(kernel, "GetDiskFreeSpaceExA")))
                                    : nullptr;
  if (free_space_ex) {
    ULARGE_INTEGER caller_free, total, total_free;
    if (!free_space_ex(root, &caller_free, &total, &total_free)) return kUnknownFreeBytes;
    return total_free.QuadPart;
  }
  DWORD sectors_per_cluster, bytes_per_sector, free_clusters, clusters;
  if (!GetDiskFreeSpaceA(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                         &clusters)) {
    return kUnknownFreeBytes;
  }
  // In 64 bits: the 32-bit product wraps on volumes with 4 GB or more free.
  return uint64_t(sectors_per_cluster) * bytes_per_sector * free_clusters;
}

bool has_enough_space(const char* root) {
  const uint64_t free = free_disk_bytes(root);
  if (free == kUnknownFreeBytes) return false;
  format_size(disk_space_texts().free, free);
  // required_space is an unsigned count: a package that needs 2 GB or more must not
  // pass as needing nothing.
  return free > uint64_t(install_settings().required_space);
}

}  // namespace installer
