// The setup program's process-wide record and the build-time words in its image.
// Portable: text fields are fixed-size 8-bit ANSI buffers, NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace installer {

// Sizes of the fixed text fields, as the package and the uninstall log store them.
constexpr size_t kHeaderTextBytes = 40;
constexpr size_t kCommentsBytes = 400;
constexpr size_t kEntryTextBytes = 100;
constexpr size_t kPathBytes = 260;
constexpr size_t kLicenseTextBytes = 3000;
constexpr size_t kServerAddressBytes = 64;

// run_marker values: a setup program carries the first, its uninstaller copy the second.
constexpr uint32_t kSetupMarker = 0x12345678;
constexpr uint32_t kUninstallMarker = 0x87654321;

// Build-time words in the program's initialised data. The package builder finds the
// pair by the 4-byte-aligned run_marker and patches package_offset and show_server_page;
// the uninstaller writer flips run_marker. The program itself only reads them.
struct StubConfig {
  uint32_t run_marker;
  uint32_t package_offset;  // where the appended package or log begins; 0: none
  uint8_t show_server_page;  // 1: the wizard shows the tasks page
};

// One shortcut of a package table: display name (.lnk name without extension) and
// target relative to the install folder.
struct ShortcutEntry {
  char name[kEntryTextBytes];
  char target[kEntryTextBytes];
};

// One installed file, relative to the install folder.
struct FileEntry {
  char name[kEntryTextBytes];
};

// Full path of one .lnk file actually created.
struct LinkEntry {
  char path[kPathBytes];
};

// The lists keep file order; a list's size is its count.
struct InstallSettings {
  // Package header fields (the uninstall log carries only product_name, version,
  // main_exe and product_guid).
  char product_name[kHeaderTextBytes]{};
  char version[kHeaderTextBytes]{};
  char default_folder[kHeaderTextBytes]{};
  char display_name[kHeaderTextBytes]{};
  char main_exe[kHeaderTextBytes]{};
  char publisher[kHeaderTextBytes]{};
  char url_info_about[kHeaderTextBytes]{};
  char display_version[kHeaderTextBytes]{};
  char contact[kHeaderTextBytes]{};
  char help_link[kHeaderTextBytes]{};
  char help_telephone[kHeaderTextBytes]{};
  char readme[kHeaderTextBytes]{};
  char url_update_info[kHeaderTextBytes]{};
  char product_guid[kHeaderTextBytes]{};
  char comments[kCommentsBytes]{};
  uint32_t required_space{};

  bool want_menu_folder{};
  char menu_folder[kHeaderTextBytes]{};
  std::vector<ShortcutEntry> menu_shortcuts;  // package table plus the uninstall entry
  bool want_start_menu_icon{};
  bool want_desktop_icon{};
  bool want_quick_launch_icon{};
  std::vector<ShortcutEntry> start_menu_icons;
  std::vector<ShortcutEntry> desktop_icons;
  std::vector<ShortcutEntry> quick_launch_icons;

  uint32_t file_table_offset{};  // absolute offset in the setup program's file
  uint32_t file_count{};
  std::vector<FileEntry> installed_files;

  char install_dir[kPathBytes]{};
  char programs_dir[kPathBytes]{};  // trailing "\"; later the program-menu folder itself
  std::vector<LinkEntry> menu_links;
  std::vector<LinkEntry> start_menu_links;
  std::vector<LinkEntry> desktop_links;
  std::vector<LinkEntry> quick_launch_links;

  bool all_users{};
  char license_text[kLicenseTextBytes]{};

  bool is_silent{};
  bool is_uninstall{};
  uintptr_t progress_window{};  // window handle of the driving program in "-d" mode

  bool complete_removal = false;
  bool clean_registry = true;
  uint32_t folder_file_count{};
  uint32_t present_file_count{};
  bool is_upgrade{};
  char server_address[kServerAddressBytes]{};
};

// The one record the whole process works from.
InstallSettings& install_settings();

}  // namespace installer
