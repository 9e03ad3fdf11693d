// Writing "Uninstall.exe" (the setup program's image with its marker flipped, followed
// by the uninstall log) and reading the log back in uninstall mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/install_settings.h"

namespace installer {

// Writes `image` (the running setup program's first package_offset bytes) and the log of
// install_settings() to `destination`. False when the image holds no StubConfig pair, a
// log field does not fit or a write fails; a partial file may then be left behind.
bool write_uninstaller(const char* destination, const uint8_t* image, size_t length);

// The same for a given image's StubConfig words and settings.
bool write_uninstaller_with(const char* destination, const uint8_t* image, size_t length,
                            uint32_t setup_marker, uint32_t package_offset,
                            const InstallSettings& settings);

// Reads the log of "Uninstall.exe" in install_settings().install_dir at the running
// program's package_offset. False when the file or log is missing, short or inconsistent,
// or names another install folder (compared ignoring case); nothing is changed then.
bool read_uninstall_log();

// The same with a given package_offset and settings (install_dir names the folder).
bool read_uninstall_log_at(uint32_t package_offset, InstallSettings& settings);

}  // namespace installer
