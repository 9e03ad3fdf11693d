/*
 * Loads the uninstall-entry string and the licence resource from the running module and maps the
 * setup program file. It parses the package tables into a staged copy of the settings, then adds
 * the file table's offset, the licence text and, when a program menu is wanted, the Programs
 * folder and its existing sub-folders. The caller's settings are replaced only after every step
 * succeeds.
 */
#include "engine/package_reader.h"

#include <windows.h>

#include <cstring>

#include "engine/mapped_file.h"
#include "engine/package_format.h"
#include "engine/stub_config.h"
#include "resources/resource_ids.h"
#include "system/bounded_text.h"
#include "system/system_actions.h"

namespace installer {
namespace {

// "卸载  %s": the name of the uninstall shortcut added to the program menu.
constexpr UINT kStringUninstallShortcut = 11;

bool load_license_text(char (&out)[kLicenseTextBytes]) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kLicenseTextId), kLicenseTextType);
  if (!found) return false;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* text = loaded ? LockResource(loaded) : nullptr;
  // The resource's bytes are copied as they stand and terminated here, so size must leave room for
  // that NUL; a resource of kLicenseTextBytes bytes is refused.
  if (!text || size >= kLicenseTextBytes) return false;
  std::memcpy(out, text, size);
  out[size] = '\0';
  return true;
}

bool find_programs_dir(bool all_users, char (&out)[kPathBytes]) {
  const ShortcutFolders folders = shortcut_folders(all_users);
  // An empty Programs folder counts as failure; otherwise a trailing "\" is added to it.
  return folders.programs[0] != '\0' && JoinText(out, folders.programs, "\\");
}

}  // namespace

MenuFolderList& programs_subfolders() {
  static MenuFolderList list;
  return list;
}

bool read_package_from(const char* program_path, uint32_t package_offset,
                       InstallSettings& settings) {
  char uninstall_format[kEntryTextBytes];
  if (LoadStringA(GetModuleHandleA(nullptr), kStringUninstallShortcut, uninstall_format,
                  sizeof uninstall_format) <= 0) {
    return false;
  }
  MappedFile program;
  // This check keeps size - offset below from wrapping; an offset equal to the size leaves zero
  // bytes to parse.
  if (!program.open(program_path) || package_offset > program.size()) return false;

  InstallSettings staged = settings;
  uint32_t tables_size = 0;
  if (!parse_package_tables(program.data() + package_offset, program.size() - package_offset,
                            uninstall_format, staged, tables_size)) {
    return false;
  }
  // This is an absolute offset in the program file: package_offset 50000 with 980 bytes of tables
  // puts the file table at 50980.
  staged.file_table_offset = package_offset + tables_size;
  if (!load_license_text(staged.license_text)) return false;
  if (staged.want_menu_folder &&
      (!find_programs_dir(staged.all_users, staged.programs_dir) ||
       list_subfolders(programs_subfolders(), staged.programs_dir) < 0)) {
    return false;
  }
  settings = std::move(staged);
  return true;
}

bool read_package() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // GetModuleFileNameA returns the buffer's size when it cuts the path, so a length of MAX_PATH is
  // refused.
  if (length == 0 || length >= sizeof path) return false;  // cut paths are not ours
  return read_package_from(path, stub_config.package_offset, install_settings());
}

}  // namespace installer
