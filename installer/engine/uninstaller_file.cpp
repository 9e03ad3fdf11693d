#include "engine/uninstaller_file.h"

#include <windows.h>

#include <vector>

#include "engine/mapped_file.h"
#include "engine/package_format.h"
#include "engine/path_text.h"
#include "engine/stub_config.h"
#include "engine/uninstall_log.h"
#include "system/win_handles.h"

namespace installer {
namespace {

bool write_all(HANDLE file, const uint8_t* data, size_t size) {
  while (size != 0) {
    const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk) return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace

bool write_uninstaller_with(const char* destination, const uint8_t* image, size_t length,
                            uint32_t setup_marker, uint32_t package_offset,
                            const InstallSettings& settings) {
  // Everything is checked before the file is touched, so a bad log leaves no file behind.
  UninstallerImage prepared;
  std::vector<uint8_t> log;
  if (!prepare_uninstaller_image(image, length, setup_marker, package_offset, prepared) ||
      !build_uninstall_log(settings, log)) {
    return false;
  }
  FileHandle file(CreateFileA(destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const size_t after_pair = prepared.pair_offset + sizeof prepared.pair;
  return write_all(file.get(), image, prepared.pair_offset) &&
         write_all(file.get(), prepared.pair, sizeof prepared.pair) &&
         write_all(file.get(), image + after_pair, length - after_pair) &&
         write_all(file.get(), log.data(), log.size());
}

bool write_uninstaller(const char* destination, const uint8_t* image, size_t length) {
  // The marker to look for is read from this program's own words rather than written as
  // a constant, so that no second aligned copy of it can end up in the code.
  return write_uninstaller_with(destination, image, length, stub_config.run_marker,
                                stub_config.package_offset, install_settings());
}

bool read_uninstall_log_at(uint32_t package_offset, InstallSettings& settings) {
  char path[kPathBytes];
  if (!join_path(path, settings.install_dir, kUninstallerName)) return false;
  MappedFile uninstaller;
  if (!uninstaller.open(path) || package_offset > uninstaller.size()) return false;
  InstallSettings staged = settings;
  char stored_folder[kPathBytes];
  if (!parse_uninstall_log(uninstaller.data() + package_offset,
                           uninstaller.size() - package_offset, stored_folder, staged)) {
    return false;
  }
  // Code-page aware, so the second byte of a two-byte character is never case-folded.
  if (lstrcmpiA(stored_folder, settings.install_dir) != 0) return false;
  settings = std::move(staged);
  return true;
}

bool read_uninstall_log() {
  return read_uninstall_log_at(stub_config.package_offset, install_settings());
}

}  // namespace installer
