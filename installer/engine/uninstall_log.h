// The uninstaller file: the setup program's image with run_marker flipped, followed at
// package_offset by the uninstall log. Integers unsigned 32-bit little-endian; text
// fields ANSI, NUL-terminated within their size, the bytes after the NUL undefined.
//
//   product_name, version, main_exe, product_guid   4 × 40
//   install folder, without a trailing "\"           260
//   file_count                                       4
//   file names, relative to the install folder       100 × file_count
//   M1, program-menu folder path (260, present even when M1 = 0), M1 × 260 link paths
//   M2, M2 × 260 Start-menu link paths
//   M3, M3 × 260 desktop link paths
//   M4, M4 × 260 Quick Launch link paths
//
// Nothing follows. 8 files, 3 program-menu and 1 desktop shortcut make 2,540 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/install_settings.h"

namespace installer {

// The image to write as the uninstaller, in three parts so that the caller's image is
// never changed: before the StubConfig pair, the rewritten pair, after it.
struct UninstallerImage {
  size_t pair_offset = 0;
  uint8_t pair[8] = {};
};

// Finds the first aligned `setup_marker` word whose next word is `package_offset` (the
// pair the package builder patched) and prepares it with the uninstall marker. False when
// the image holds no such pair.
bool prepare_uninstaller_image(const uint8_t* image, size_t length, uint32_t setup_marker,
                               uint32_t package_offset, UninstallerImage& prepared);

// Builds the log from the four header fields, install_dir, file_count, installed_files,
// programs_dir and the four link lists. False when installed_files does not hold
// file_count entries or a text does not fit its field.
bool build_uninstall_log(const InstallSettings& settings, std::vector<uint8_t>& out);

// Reads a log (the bytes from package_offset to the end of the file) into the log's
// fields of `settings`; `stored_folder` receives the install folder it names, for the
// caller to compare with install_dir. A short, overlong or inconsistent log returns false
// and leaves `settings` untouched, and so does one listing a file name that would lead
// out of the install folder (is_contained_name).
bool parse_uninstall_log(const uint8_t* data, size_t size, char (&stored_folder)[kPathBytes],
                         InstallSettings& settings);

}  // namespace installer
